# tresk_add_library(NAME INCLUDE DIR [LINKS LIB...])
# One set of objects, NAME_objects (add its sources with target_sources), linked as the shared
# library NAME with a versioned SONAME and as the static library NAME_static, both named NAME on
# disk. Each form links the same form of the libraries in LINKS.
function(tresk_add_library name)
    cmake_parse_arguments(ARG "" "INCLUDE" "LINKS" ${ARGN})
    add_library(${name}_objects OBJECT)
    target_link_libraries(${name}_objects PUBLIC ${ARG_LINKS})
    target_include_directories(${name}_objects PUBLIC $<BUILD_INTERFACE:${ARG_INCLUDE}>)
    target_compile_features(${name}_objects PUBLIC cxx_std_20)

    add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
    add_library(${name}_static STATIC $<TARGET_OBJECTS:${name}_objects>)
    set(static_links)
    foreach(link IN LISTS ARG_LINKS)
        list(APPEND static_links ${link}_static)
    endforeach()
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    target_link_libraries(${name}_static PUBLIC ${static_links})
    foreach(target ${name} ${name}_static)
        target_include_directories(${target} PUBLIC
            $<BUILD_INTERFACE:${ARG_INCLUDE}>
            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
        target_compile_features(${target} PUBLIC cxx_std_20)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
    endforeach()
    set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION}
                                             SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()
