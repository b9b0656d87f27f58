# GoogleTest for every preset, and nandgang_test_program.

# Debian's libraries are native, so a cross build compiles GoogleTest from Debian's copy of its sources.
if(CMAKE_CROSSCOMPILING)
    set(NANDGANG_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
    set(gtest ${NANDGANG_GOOGLETEST_SOURCE}/googletest)
    set(gmock ${NANDGANG_GOOGLETEST_SOURCE}/googlemock)
    # GoogleTest can stream its results to a socket, which no test here does, and a static link of glibc's name lookup
    # warns for each program that it needs glibc's shared libraries at run time. This lookup finds nothing.
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/no_name_lookup.cpp CONTENT [[
#include <netdb.h>
extern "C" int getaddrinfo(const char*, const char*, const addrinfo*, addrinfo** found) {
    *found = nullptr;
    return EAI_FAIL;
}
extern "C" void freeaddrinfo(addrinfo*) {}
]])
    add_library(gmock STATIC ${gtest}/src/gtest-all.cc ${gmock}/src/gmock-all.cc
                ${CMAKE_CURRENT_BINARY_DIR}/no_name_lookup.cpp)
    target_include_directories(gmock SYSTEM PUBLIC ${gtest}/include ${gmock}/include PRIVATE ${gtest} ${gmock})
    target_compile_options(gmock PRIVATE -w -O0)
    add_library(gmock_main STATIC ${gmock}/src/gmock_main.cc)
    target_link_libraries(gmock_main PUBLIC gmock)
    add_library(GTest::gmock ALIAS gmock)
    add_library(GTest::gmock_main ALIAS gmock_main)
else()
    find_package(GTest REQUIRED)
endif()

# Optimising GoogleTest's macros would take most of the build's time. The code under test keeps its own level.
set(test_options -Og)

# Parsing GoogleTest once halves the time for each test file. A compiler cache does better still, and is
# hindered by a precompiled header.
if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/test_headers.cpp CONTENT "")
    add_library(test_headers OBJECT ${CMAKE_CURRENT_BINARY_DIR}/test_headers.cpp)
    target_link_libraries(test_headers PRIVATE GTest::gmock)
    target_compile_options(test_headers PRIVATE ${test_options})
    target_precompile_headers(test_headers PRIVATE <gmock/gmock.h> <gtest/gtest.h> <algorithm> <span>)
endif()

# nandgang_test_program(NAME source...) makes a GoogleTest program. CTest runs it in two shards for each of its
# sources, up to a limit, so that a large program keeps every core busy.
function(nandgang_test_program program)
    add_executable(${program} ${ARGN})
    target_compile_options(${program} PRIVATE ${test_options})
    if(TARGET test_headers)
        target_precompile_headers(${program} REUSE_FROM test_headers)
    endif()

    list(LENGTH ARGN sources)
    math(EXPR shards "2 * ${sources}")
    if(shards GREATER 8)
        set(shards 8)
    endif()
    foreach(shard RANGE 1 ${shards})
        math(EXPR index "${shard} - 1")
        add_test(NAME ${program}.${shard} COMMAND ${program} --gtest_brief=1)
        set_tests_properties(${program}.${shard} PROPERTIES
                             TIMEOUT 900 ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()
