# nandgang_layer(NAME [DEPENDS layer...]) makes the target nandgang_NAME from the sources in the folder NAME.
#
# Headers are included as "NAME/file.h". Each layer gets an include root of its own that holds only a link
# to its folder, so that a header of a layer that is not among its dependencies is not found.
function(nandgang_layer name)
    cmake_parse_arguments(LAYER "" "FOLDER" "DEPENDS" ${ARGN})
    if(NOT LAYER_FOLDER)
        set(LAYER_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    endif()
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${LAYER_FOLDER} ${root}/${name} SYMBOLIC)

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${LAYER_FOLDER}/*.cpp)
    list(TRANSFORM LAYER_DEPENDS PREPEND nandgang_)
    if(sources)
        add_library(nandgang_${name} OBJECT ${sources})
        set(scope PUBLIC)
    else()
        add_library(nandgang_${name} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_include_directories(nandgang_${name} ${scope} ${root})
    target_link_libraries(nandgang_${name} ${scope} ${LAYER_DEPENDS})
endfunction()
