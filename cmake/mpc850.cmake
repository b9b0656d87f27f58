# The programmer's controller: an MPC850, which has no floating-point unit. Only the module is built for it.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(CMAKE_CXX_COMPILER powerpc-linux-gnu-g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(NANDGANG_CONTROLLER ON)

# A load module has no small-data register of its own, and is relocated by the loader.
set(CMAKE_CXX_FLAGS_INIT "-mcpu=860 -msoft-float -msdata=none -fno-pie -fno-stack-protector -fno-threadsafe-statics -O2")
