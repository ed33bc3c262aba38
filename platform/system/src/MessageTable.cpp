#include "MessageTable.h"

#include <winapi/Errors.h>

namespace winapi {
namespace {

struct Message {
    DWORD id;
    std::string_view text;
};

constexpr Message kMessages[] = {
    {ERROR_SUCCESS, "The operation succeeded.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The file could not be found.\r\n"},
    {ERROR_PATH_NOT_FOUND, "A folder of the path could not be found.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open.\r\n"},
    {ERROR_ACCESS_DENIED, "Access to the file or folder was denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is not valid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory was available to run the command.\r\n"},
    {ERROR_INVALID_ACCESS, "The access asked for is not allowed on this object.\r\n"},
    {ERROR_INVALID_DATA, "The data is not valid for this operation.\r\n"},
    {ERROR_OUTOFMEMORY, "Not enough memory was available to finish the operation.\r\n"},
    {ERROR_NOT_SAME_DEVICE, "The file cannot be moved to another device.\r\n"},
    {ERROR_WRITE_PROTECT, "The device or file system only allows reading.\r\n"},
    {ERROR_GEN_FAILURE, "The system reported a failure of the device.\r\n"},
    {ERROR_SHARING_VIOLATION, "The file is being used by another opener.\r\n"},
    {ERROR_FILE_EXISTS, "A file of that name already exists.\r\n"},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid.\r\n"},
    {ERROR_DISK_FULL, "There is no space left on the disk.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer given is too small for the result.\r\n"},
    {ERROR_INVALID_NAME, "The file or folder name is not valid.\r\n"},
    {ERROR_NEGATIVE_SEEK, "The file position cannot be moved before the start of the file.\r\n"},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty.\r\n"},
    {ERROR_BUSY, "The resource is busy.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, "The file name is too long.\r\n"},
    {ERROR_FILE_TOO_LARGE, "The file is too large for this operation.\r\n"},
    {ERROR_MR_MID_NOT_FOUND, "No message text exists for this number.\r\n"},
    {ERROR_INVALID_FLAGS, "The flags given are not valid.\r\n"},
    {ERROR_NO_UNICODE_TRANSLATION, "A character has no mapping in the code page.\r\n"},
    {ERROR_IO_DEVICE, "An input or output error occurred on the device.\r\n"},
    {0x8000FFFF, "An unexpected failure occurred.\r\n"},                     // E_UNEXPECTED
    {0x80004001, "The operation is not implemented.\r\n"},                   // E_NOTIMPL
    {0x80004002, "The object does not offer the interface asked for.\r\n"},  // E_NOINTERFACE
    {0x80004003, "A pointer argument is not valid.\r\n"},                    // E_POINTER
    {0x80004005, "The operation failed.\r\n"},                               // E_FAIL
    // CLASS_E_NOAGGREGATION
    {0x80040110, "The class cannot be created as part of an aggregate.\r\n"},
    // CLASS_E_CLASSNOTAVAILABLE
    {0x80040111, "The class factory cannot make an object of the class asked for.\r\n"},
    {0x80040154, "The class is not registered.\r\n"},                    // REGDB_E_CLASSNOTREG
    {0x80020001, "The interface identifier is not known.\r\n"},          // DISP_E_UNKNOWNINTERFACE
    {0x80020003, "The member could not be found.\r\n"},                  // DISP_E_MEMBERNOTFOUND
    {0x80020004, "A parameter could not be found.\r\n"},                 // DISP_E_PARAMNOTFOUND
    {0x80020005, "An argument has a type that does not match.\r\n"},     // DISP_E_TYPEMISMATCH
    {0x80020006, "The name is not known.\r\n"},                          // DISP_E_UNKNOWNNAME
    {0x80020007, "Named arguments are not supported.\r\n"},              // DISP_E_NONAMEDARGS
    {0x80020008, "The variant type is not valid.\r\n"},                  // DISP_E_BADVARTYPE
    {0x80020009, "An exception occurred during the call.\r\n"},          // DISP_E_EXCEPTION
    {0x8002000A, "The value is outside the range of its type.\r\n"},     // DISP_E_OVERFLOW
    {0x8002000B, "The index is out of range.\r\n"},                      // DISP_E_BADINDEX
    {0x8002000D, "The array is locked.\r\n"},                            // DISP_E_ARRAYISLOCKED
    {0x8002000E, "The number of parameters is not valid.\r\n"},          // DISP_E_BADPARAMCOUNT
    {0x8002000F, "A parameter that is not optional was left out.\r\n"},  // DISP_E_PARAMNOTOPTIONAL
    {0x80020011, "The object is not a collection.\r\n"},                 // DISP_E_NOTACOLLECTION
    // TYPE_E_ELEMENTNOTFOUND
    {0x8002802B, "The element could not be found in the type library.\r\n"},
    {0x8002801D, "The type library is not registered.\r\n"},    // TYPE_E_LIBNOTREGISTERED
    {0x80029C4A, "The type library could not be loaded.\r\n"},  // TYPE_E_CANTLOADLIBRARY
};

constexpr DWORD kWin32Facility = 0x80070000;

std::string_view Lookup(DWORD id) {
    for (const Message &message : kMessages) {
        if (message.id == id) return message.text;
    }
    return {};
}

}  // namespace

std::string_view FindMessageText(DWORD messageId) {
    const std::string_view text = Lookup(messageId);
    if (!text.empty()) return text;
    const DWORD win32 = messageId & 0xFFFF;
    if ((messageId & 0xFFFF0000) == kWin32Facility && win32 != 0) return Lookup(win32);
    return {};
}

}  // namespace winapi
