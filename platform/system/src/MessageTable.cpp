/*
 * Turns a message number into fixed English text by searching a constant table from front to back.
 * FindMessageText tries the number as given; only when that finds nothing and the number is an
 * HRESULT wrapping a Win32 error does it search again with the low 16 bits. The table is constant,
 * so no call affects a later one. An empty view is the sole sign of a miss, which
 * FormatSystemMessage turns into ERROR_MR_MID_NOT_FOUND.
 */
#include "MessageTable.h"

#include <winapi/ComErrors.h>
#include <winapi/Errors.h>
#include <winapi/HResult.h>

namespace winapi {
namespace {

// A message number: a Windows error number, or an HRESULT taken as its 32 bits.
struct Message {
    constexpr Message(DWORD number, std::string_view message) : id(number), text(message) {}
    // HRESULT is signed, so failure codes are negative. The cast keeps their bit pattern: E_FAIL
    // is stored as 0x80004005, the form in which a caller passes it as a DWORD.
    constexpr Message(HRESULT result, std::string_view message)
        : id(static_cast<DWORD>(result)), text(message) {}
    DWORD id;
    std::string_view text;
};

// Each text must be non-empty, since empty means not found, and plain ASCII, since
// FormatSystemMessage widens it char by char for UTF-16 callers. If two rows share an id, the
// first one wins.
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
    {ERROR_INVALID_NAME, "The name is not valid for a file or folder.\r\n"},
    {ERROR_NEGATIVE_SEEK, "The file position cannot be moved before the start of the file.\r\n"},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty.\r\n"},
    {ERROR_BUSY, "The resource is busy.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, "The file name is too long.\r\n"},
    {ERROR_FILE_TOO_LARGE, "The file is too large for this operation.\r\n"},
    {ERROR_MR_MID_NOT_FOUND, "No message text exists for this number.\r\n"},
    {ERROR_INVALID_FLAGS, "The flags given are not valid.\r\n"},
    {ERROR_NO_UNICODE_TRANSLATION, "A character has no mapping in the code page.\r\n"},
    {ERROR_IO_DEVICE, "An input or output error occurred on the device.\r\n"},
    {E_UNEXPECTED, "An unexpected failure occurred.\r\n"},
    {E_NOTIMPL, "The operation is not implemented.\r\n"},
    {E_NOINTERFACE, "The object does not offer the interface asked for.\r\n"},
    {E_POINTER, "A pointer argument is not valid.\r\n"},
    {E_FAIL, "The operation failed.\r\n"},
    {CLASS_E_NOAGGREGATION, "The class cannot be created as part of an aggregate.\r\n"},
    {CLASS_E_CLASSNOTAVAILABLE,
     "The class factory cannot make an object of the class asked for.\r\n"},
    {REGDB_E_CLASSNOTREG, "The class is not registered.\r\n"},
    {DISP_E_UNKNOWNINTERFACE, "The interface identifier is not known.\r\n"},
    {DISP_E_MEMBERNOTFOUND, "The member could not be found.\r\n"},
    {DISP_E_PARAMNOTFOUND, "A parameter could not be found.\r\n"},
    {DISP_E_TYPEMISMATCH, "An argument has a type that does not match.\r\n"},
    {DISP_E_UNKNOWNNAME, "The name is not known.\r\n"},
    {DISP_E_NONAMEDARGS, "Named arguments are not supported.\r\n"},
    {DISP_E_BADVARTYPE, "The variant type is not valid.\r\n"},
    {DISP_E_EXCEPTION, "An exception occurred during the call.\r\n"},
    {DISP_E_OVERFLOW, "The value is outside the range of its type.\r\n"},
    {DISP_E_BADINDEX, "The index is out of range.\r\n"},
    {DISP_E_ARRAYISLOCKED, "The array is locked.\r\n"},
    {DISP_E_BADPARAMCOUNT, "The number of parameters is not valid.\r\n"},
    {DISP_E_PARAMNOTOPTIONAL, "A parameter that is not optional was left out.\r\n"},
    {DISP_E_NOTACOLLECTION, "The object is not a collection.\r\n"},
    {TYPE_E_ELEMENTNOTFOUND, "The element could not be found in the type library.\r\n"},
    {TYPE_E_LIBNOTREGISTERED, "The type library is not registered.\r\n"},
    {TYPE_E_CANTLOADLIBRARY, "The type library could not be loaded.\r\n"},
};

// The upper half of an HRESULT that wraps a Win32 error: the failure bit and facility 7.
constexpr DWORD kWin32Facility = 0x80070000;

// The view returned points into a string literal, so it stays valid for the life of the program
// and nobody frees it.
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
    // Comparing the whole upper half keeps other facilities from borrowing Win32 texts through
    // their low bits. For 0x80070005 the first search misses, and 5 then gives the text of
    // ERROR_ACCESS_DENIED. A low half of 0 is refused, or the failure 0x80070000 would read as
    // success.
    if ((messageId & 0xFFFF0000) == kWin32Facility && win32 != 0) return Lookup(win32);
    return {};
}

}  // namespace winapi
