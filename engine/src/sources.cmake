# The engine's sources by family: the window and the binding of a file, typed values and texts,
# variants, search, restructuring, and the file-system services.
target_include_directories(tresk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(tresk_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/window/Binding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Counters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Entry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Errors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Handle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Lifetime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/MemoryFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Position.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/RawIo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Size.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Switches.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/Window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typed/Bits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typed/ByteOrder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typed/Elements.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typed/TextRead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typed/TextWrite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/variants/VarMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/variants/VariantCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/variants/VariantRead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/variants/VariantSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/variants/VariantWrite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/search/Find.cpp
    ${CMAKE_CURRENT_LIST_DIR}/search/Search.cpp
    ${CMAKE_CURRENT_LIST_DIR}/restructure/CopyBlock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/restructure/Restructure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/restructure/Room.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filesystem/FileNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filesystem/FileTimes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filesystem/Folders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filesystem/Paths.cpp)
