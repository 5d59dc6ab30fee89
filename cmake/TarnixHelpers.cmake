# Every target includes the project's headers by their path from the source root
# ("platform/dialogs.h"), so that each include shows the layer it reaches into.
include_directories(${PROJECT_SOURCE_DIR})

# The product code builds with Qt's strict string casts; tests, benchmarks and fuzzers, which
# hold hundreds of literal texts, do not.
set(TARNIX_STRICT_STRINGS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING)

# One library per source folder. Static unless SHARED.
function(tarnix_add_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    target_compile_definitions(${name} PRIVATE ${TARNIX_STRICT_STRINGS})
endfunction()
