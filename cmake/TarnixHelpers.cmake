# Every target includes the project's headers by their path from the source root
# ("platform/dialogs.h"), so that each include shows the layer it reaches into.
include_directories(${PROJECT_SOURCE_DIR})

# One library per source folder. Static unless SHARED.
function(tarnix_add_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()
