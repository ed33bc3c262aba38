# Installation: libraries, headers, a CMake package (find_package(tresk)) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS tresksystem tresksystem_static treskoleaut treskoleaut_static tresk tresk_static
    EXPORT treskTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/system/include/
    ${PROJECT_SOURCE_DIR}/platform/oleaut/include/ ${PROJECT_SOURCE_DIR}/platform/com/include/
    ${PROJECT_SOURCE_DIR}/engine/include/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT treskTargets NAMESPACE tresk:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tresk)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/treskConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/treskConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tresk)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/treskConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/treskConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/treskConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tresk)

configure_file(${CMAKE_CURRENT_LIST_DIR}/tresk.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tresk.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tresk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The automation component for late-bound clients (the Python client looks for these in the
# prefix's lib folder): the COM runtime, the module with its type libraries, the register tool.
install(TARGETS treskcom zavrix zavrix-register
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES $<TARGET_FILE_DIR:zavrix>/zavrix.tlb $<TARGET_FILE_DIR:zavrix>/zavrix2.tlb
        DESTINATION ${CMAKE_INSTALL_LIBDIR})
