# tresk_add_type_library(TARGET <module> SOURCE <library.idl> [INDEX <n>])
#
# Compiles the library source at build time, embeds the image in the module as its type library
# resource n (1 when not given: the ".tresk_typelib" section, which LoadTypeLib reads from the
# module file; n: ".tresk_typelib<n>", read as "module\n") and writes it beside the module as a
# .tlb file of the module's name (libname.so -> libname.tlb, resource n: libname<n>.tlb).
# importlib finds "stdole2.tlb", files beside the source and the libraries compiled before for
# the target: by the names of the .tlb files beside it (libname.tlb ...), which a library loaded
# from such a file finds its imports by at run time, or by their sources' names (Name.idl:
# "Name.tlb"). The compiler looks for the names without regard to case. The module's property
# TRESK_TYPE_LIBRARY_SOURCES lists the sources in the order of their resources.
set(TRESKCOM_STDOLE_FOLDER ${CMAKE_CURRENT_BINARY_DIR} CACHE INTERNAL "")

function(tresk_add_type_library)
    cmake_parse_arguments(ARG "" "TARGET;SOURCE;INDEX" "" ${ARGN})
    if(NOT ARG_TARGET OR NOT ARG_SOURCE)
        message(FATAL_ERROR "tresk_add_type_library needs TARGET and SOURCE")
    endif()
    if(NOT ARG_INDEX)
        set(ARG_INDEX 1)
    endif()
    set(suffix "")
    if(NOT ARG_INDEX EQUAL 1)
        set(suffix ${ARG_INDEX})
    endif()
    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    get_filename_component(name ${source} NAME_WE)
    set(tlb ${CMAKE_CURRENT_BINARY_DIR}/${name}.tlb)
    set(image ${CMAKE_CURRENT_BINARY_DIR}/${name}Image.cpp)
    # The module's libraries under the names they have beside it, for the later ones to import.
    get_target_property(prefix ${ARG_TARGET} PREFIX)
    get_target_property(type ${ARG_TARGET} TYPE)
    if(NOT prefix STREQUAL "prefix-NOTFOUND")
    elseif(type STREQUAL "MODULE_LIBRARY")
        set(prefix ${CMAKE_SHARED_MODULE_PREFIX})
    elseif(type STREQUAL "SHARED_LIBRARY")
        set(prefix ${CMAKE_SHARED_LIBRARY_PREFIX})
    else()
        set(prefix "")
    endif()
    get_target_property(base ${ARG_TARGET} OUTPUT_NAME)
    if(NOT base)
        set(base ${ARG_TARGET})
    endif()
    set(imports ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_typelibs)
    set(beside ${imports}/${prefix}${base}${suffix}.tlb)
    get_property(earlier TARGET ${ARG_TARGET} PROPERTY TRESK_TYPE_LIBRARIES)
    add_custom_command(
        OUTPUT ${tlb} ${image} ${beside}
        COMMAND tresk-tlbc ${source} -o ${tlb} --embed ${image} --index ${ARG_INDEX}
                -I ${imports} -I ${CMAKE_CURRENT_BINARY_DIR} -I ${TRESKCOM_STDOLE_FOLDER}
        COMMAND ${CMAKE_COMMAND} -E copy ${tlb} ${beside}
        DEPENDS tresk-tlbc treskcom_stdole2 ${source} ${earlier}
        COMMENT "Compiling the type library ${name}")
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY TRESK_TYPE_LIBRARIES ${beside})
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY TRESK_TYPE_LIBRARY_SOURCES ${source})
    target_sources(${ARG_TARGET} PRIVATE ${image})
    add_custom_command(TARGET ${ARG_TARGET} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy ${tlb}
                $<TARGET_FILE_DIR:${ARG_TARGET}>/$<TARGET_FILE_PREFIX:${ARG_TARGET}>$<TARGET_FILE_BASE_NAME:${ARG_TARGET}>${suffix}.tlb)
endfunction()
