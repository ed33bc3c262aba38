# OLE Automation services.
target_sources(treskoleaut_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ArrayCells.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bstr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DecimalMath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DecimalText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Number.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberToDecimal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberToInteger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberToReal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeArrayCopy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeArrayCreate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeArrayDestroy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeArrayElement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeArrayLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeArrayQuery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeArrayRedim.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VarNumericFunctions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VarTypes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Variant.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VariantChangeType.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VariantTime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VariantValue.cpp
)
