// A client that includes only the engine's header: it gets the engine and its constants and none
// of the platform's global names, which would clash with names of its own. Each name below is
// claimed here as an alias of a type of its own: if the header declares any of them (a type, a
// function, a variable) or defines it as a macro, this file does not compile.
#include <tresk/Tresk.h>

namespace {

template <int Line>
struct Own {};

}  // namespace

#define CLAIM(name) using name = Own<__LINE__>;

// Base types and handles.
CLAIM(BOOL)
CLAIM(TRUE)
CLAIM(FALSE)
CLAIM(BYTE)
CLAIM(WORD)
CLAIM(DWORD)
CLAIM(UINT)
CLAIM(LONG)
CLAIM(ULONG)
CLAIM(WCHAR)
CLAIM(LPSTR)
CLAIM(LPCSTR)
CLAIM(LPWSTR)
CLAIM(LPVOID)
CLAIM(HANDLE)
CLAIM(HLOCAL)
CLAIM(INVALID_HANDLE_VALUE)
CLAIM(MAX_PATH)
CLAIM(HandleFromDescriptor)
CLAIM(DescriptorFromHandle)
CLAIM(FILETIME)
CLAIM(OSVERSIONINFOA)

// File and system services.
CLAIM(CreateFileA)
CLAIM(CreateFileW)
CLAIM(ReadFile)
CLAIM(WriteFile)
CLAIM(SetFilePointer)
CLAIM(GetFileSize)
CLAIM(SetEndOfFile)
CLAIM(FlushFileBuffers)
CLAIM(CloseHandle)
CLAIM(GetLastError)
CLAIM(SetLastError)
CLAIM(GetTickCount)
CLAIM(Sleep)
CLAIM(FormatMessageA)
CLAIM(FormatMessageW)
CLAIM(LocalFree)
CLAIM(MultiByteToWideChar)
CLAIM(WideCharToMultiByte)
CLAIM(GetFullPathNameA)
CLAIM(GetFullPathNameW)
CLAIM(GetFileAttributesA)
CLAIM(GetFileTime)
CLAIM(CopyFileA)
CLAIM(CopyFileW)
CLAIM(DeleteFileA)
CLAIM(DeleteFileW)
CLAIM(GetTempPathA)
CLAIM(GetCurrentDirectoryA)

// Error numbers and results.
CLAIM(ERROR_SUCCESS)
CLAIM(ERROR_INVALID_PARAMETER)
CLAIM(ERROR_OUTOFMEMORY)
CLAIM(ERROR_SHARING_VIOLATION)
CLAIM(HRESULT)
CLAIM(S_OK)
CLAIM(E_INVALIDARG)
CLAIM(SUCCEEDED)
CLAIM(FAILED)

// OLE Automation and COM.
CLAIM(IUnknown)
CLAIM(IDispatch)
CLAIM(IRecordInfo)
CLAIM(OLECHAR)
CLAIM(BSTR)
CLAIM(VARTYPE)
CLAIM(VARIANT_BOOL)
CLAIM(VARIANT_TRUE)
CLAIM(CY)
CLAIM(DECIMAL)
CLAIM(DATE)
CLAIM(SAFEARRAY)
CLAIM(SAFEARRAYBOUND)
CLAIM(VT_EMPTY)
CLAIM(VT_I4)
CLAIM(VT_BSTR)
CLAIM(VT_VARIANT)
CLAIM(VT_ARRAY)
CLAIM(SysAllocString)
CLAIM(SysFreeString)
CLAIM(SafeArrayCreate)
CLAIM(VariantInit)
CLAIM(VariantClear)

// The engine itself is all there.
std::int32_t ReadOneNumber(const char *path) {
    Tresk file;
    std::int32_t value = 0;
    if (file.Initialize(ZVX_MODE_READ | ZVX_MODE_CLOSE, 4096) < 0 || file.Open(path, 0, 0, 0) < 0) {
        return ZVX_FAILURE_INTERNAL;
    }
    const std::int32_t read = file.GetLong(&value, 1, -1);
    return read == 1 && file.GetFailure() == 0 ? value : read;
}

std::int32_t ReadOneVariant(Tresk &file, VARIANT *value) {
    return file.GetVariant(value, 1, 0, ZVX_VARIANT_VARIANT);
}
