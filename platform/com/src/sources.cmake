add_library(treskcom SHARED)
add_library(treskcom_static STATIC)
set(TRESKCOM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Apartment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassCreation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ErrorInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FfiCall.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Guid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Iids.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoadTypeLib.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Modules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgId.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Registrar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistrarScript.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistryStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskMemory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TypeDescription.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TypeInfoInvoke.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TypeLibObject.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TypeLibRegistration.cpp
)
