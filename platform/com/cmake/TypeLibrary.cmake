# tresk_add_type_library(TARGET <module> SOURCE <library.idl>)
#
# Compiles the library source at build time, embeds the image in the module (its
# ".tresk_typelib" section, which LoadTypeLib reads from the module file) and writes it beside
# the module as a .tlb file of the module's name (libname.so -> libname.tlb). importlib finds
# "stdole2.tlb" and files beside the source. The module's property TRESK_TYPE_LIBRARY_SOURCE
# names the source.
set(TRESKCOM_STDOLE_FOLDER ${CMAKE_CURRENT_BINARY_DIR} CACHE INTERNAL "")

function(tresk_add_type_library)
    cmake_parse_arguments(ARG "" "TARGET;SOURCE" "" ${ARGN})
    if(NOT ARG_TARGET OR NOT ARG_SOURCE)
        message(FATAL_ERROR "tresk_add_type_library needs TARGET and SOURCE")
    endif()
    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    get_filename_component(name ${source} NAME_WE)
    set(tlb ${CMAKE_CURRENT_BINARY_DIR}/${name}.tlb)
    set(image ${CMAKE_CURRENT_BINARY_DIR}/${name}Image.cpp)
    add_custom_command(
        OUTPUT ${tlb} ${image}
        COMMAND tresk-tlbc ${source} -o ${tlb} --embed ${image} -I ${TRESKCOM_STDOLE_FOLDER}
        DEPENDS tresk-tlbc treskcom_stdole2 ${source}
        COMMENT "Compiling the type library ${name}")
    target_sources(${ARG_TARGET} PRIVATE ${image})
    set_target_properties(${ARG_TARGET} PROPERTIES TRESK_TYPE_LIBRARY_SOURCE ${source})
    add_custom_command(TARGET ${ARG_TARGET} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy ${tlb}
                $<TARGET_FILE_DIR:${ARG_TARGET}>/$<TARGET_FILE_PREFIX:${ARG_TARGET}>$<TARGET_FILE_BASE_NAME:${ARG_TARGET}>.tlb)
endfunction()
