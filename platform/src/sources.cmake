# File and system services of the platform layer.
target_sources(treskplatform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CodePages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CreateFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Descriptors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ErrnoMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FaultPlan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileHandle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileIo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilePosition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FullPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LastError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalMemory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Messages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PathText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingleByte.cpp
    ${CMAKE_CURRENT_LIST_DIR}/System.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemCodePages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utf7.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utf8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utf8Text.cpp)
