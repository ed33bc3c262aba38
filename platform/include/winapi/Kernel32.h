// File and system services under their Windows names and results.
#pragma once

#include <cstdarg>

#include <winapi/Errors.h>
#include <winapi/Export.h>
#include <winapi/Types.h>

// CreateFile access, sharing, disposition and attributes.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
// The dispositions are alternatives, not bits: CREATE_NEW | CREATE_ALWAYS would give 3, which is
// OPEN_EXISTING. The access and sharing values above are bits, so reading and writing together is
// 0xC0000000.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// SetFilePointer and GetFileSize.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
// This is also the low half of some valid 64-bit positions, such as 0x1FFFFFFFF. A caller that
// passes a high half must set the last error to 0 first and check GetLastError to tell the two
// apart; the same holds for INVALID_FILE_SIZE.
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// FormatMessage.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Code pages.
constexpr UINT CP_ACP = 0;
// Values 0 to 3 select a code page by role, while 65000 and 65001 are code page numbers
// themselves.
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_SYMBOL = 42;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

// GetVersionEx.
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    // The caller stores sizeof(OSVERSIONINFOA) here before calling GetVersionExA.
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
// Five 4-byte DWORDs and 128 characters make 20 + 128 = 148 bytes, so the layout has no padding.
static_assert(sizeof(OSVERSIONINFOA) == 148);

constexpr DWORD MAX_PATH = 260;

extern "C" {

WINAPI_EXPORT DWORD GetLastError();
WINAPI_EXPORT void SetLastError(DWORD error);

// Failure is INVALID_HANDLE_VALUE, not null, so a null check does not catch it.
WINAPI_EXPORT HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 LPVOID securityAttributes, DWORD creationDisposition,
                                 DWORD flagsAndAttributes, HANDLE templateFile);
WINAPI_EXPORT HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 LPVOID securityAttributes, DWORD creationDisposition,
                                 DWORD flagsAndAttributes, HANDLE templateFile);
// At end of file the call succeeds with 0 bytes read, so a read loop must test the count as well
// as the result.
WINAPI_EXPORT BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                            LPVOID overlapped);
WINAPI_EXPORT BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite,
                             LPDWORD bytesWritten, LPVOID overlapped);
WINAPI_EXPORT DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh,
                                   DWORD moveMethod);
WINAPI_EXPORT DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
WINAPI_EXPORT BOOL SetEndOfFile(HANDLE file);
WINAPI_EXPORT BOOL FlushFileBuffers(HANDLE file);
WINAPI_EXPORT BOOL CloseHandle(HANDLE object);

// The count wraps to 0 after 2^32 milliseconds, about 49.7 days. Unsigned subtraction of two
// readings stays right across one wrap.
WINAPI_EXPORT DWORD GetTickCount();
WINAPI_EXPORT void Sleep(DWORD milliseconds);
WINAPI_EXPORT BOOL GetVersionExA(OSVERSIONINFOA *versionInformation);

// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really the address of a pointer, cast to LPSTR,
// that receives a block the caller releases with LocalFree.
WINAPI_EXPORT DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                                   LPSTR buffer, DWORD size, va_list *arguments);
WINAPI_EXPORT DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                                   LPWSTR buffer, DWORD size, va_list *arguments);
WINAPI_EXPORT HLOCAL LocalFree(HLOCAL memory);

// A wideCharCount of 0 asks for the needed size. A multiByteCount of -1 means zero-terminated
// input, and the result then counts the zero.
WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte,
                                      int multiByteCount, LPWSTR wideChar, int wideCharCount);
WINAPI_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar,
                                      int wideCharCount, LPSTR multiByte, int multiByteCount,
                                      LPCSTR defaultChar, BOOL *usedDefaultChar);

WINAPI_EXPORT DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer,
                                     LPSTR *filePart);
WINAPI_EXPORT DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer,
                                     LPWSTR *filePart);

}  // extern "C"
