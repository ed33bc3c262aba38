// File and system services under their Windows names and results, in the namespace winapi: no
// other language calls them, and global names such as ReadFile or Sleep would clash in a client.
#pragma once

#include <cstdarg>

#include <winapi/Errors.h>
#include <winapi/Export.h>
#include <winapi/SystemTime.h>
#include <winapi/Types.h>

namespace winapi {

// CreateFile access, sharing and disposition.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// File attributes. GetFileAttributes reports a folder as 0x10 and any other file as 0x20 (archive),
// adding 0x1 when the owner's write bit is clear and 0x2 when the last component of the name
// begins with a dot ("." and ".." excepted). It never reports 0x80 (normal): archive is always
// set for a file, and normal means that no other bit is.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// SetFilePointer and GetFileSize.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// FormatMessage.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Code pages.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_SYMBOL = 42;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

// GetVersionEx.
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

constexpr DWORD MAX_PATH = 260;

// A point in time: the count of 100-nanosecond intervals since 1601-01-01 00:00 UTC, low half
// first.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME *;

// A transfer at an explicit offset: ReadFile and WriteFile given one move the bytes at
// Offset + OffsetHigh * 2^32 and leave the handle's file pointer where it was. Events are not
// offered: hEvent must be null. InternalHigh receives the bytes moved.
struct OVERLAPPED {
    std::uintptr_t Internal;
    std::uintptr_t InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED *;

// A module of the process; only the null module, the program itself, is known.
using HMODULE = void *;

WINAPI_EXPORT DWORD GetLastError();
WINAPI_EXPORT void SetLastError(DWORD error);

WINAPI_EXPORT HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 LPVOID securityAttributes, DWORD creationDisposition,
                                 DWORD flagsAndAttributes, HANDLE templateFile);
WINAPI_EXPORT HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 LPVOID securityAttributes, DWORD creationDisposition,
                                 DWORD flagsAndAttributes, HANDLE templateFile);
WINAPI_EXPORT BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                            LPOVERLAPPED overlapped);
WINAPI_EXPORT BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                             LPOVERLAPPED overlapped);
WINAPI_EXPORT DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh,
                                   DWORD moveMethod);
WINAPI_EXPORT DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
WINAPI_EXPORT BOOL SetEndOfFile(HANDLE file);
// Takes disk space for `length` bytes from `offset` (posix_fallocate), growing the file when the
// range reaches past its end, so that writes into the range cannot run out of room. When the
// space cannot be had (112 on a full disk), the file keeps its size and its bytes.
WINAPI_EXPORT BOOL AllocateFileRange(HANDLE file, std::int64_t offset, std::int64_t length);
// A new, empty anonymous file in memory (memfd_create(2)), open for reading and writing, at
// position 0; it lives until its last descriptor is closed.
WINAPI_EXPORT HANDLE CreateMemoryFile();
WINAPI_EXPORT BOOL FlushFileBuffers(HANDLE file);
WINAPI_EXPORT BOOL CloseHandle(HANDLE object);

WINAPI_EXPORT DWORD GetTickCount();
// The current date and time in the local time zone (localtime_r, TZ read again), with
// milliseconds and the day of the week.
WINAPI_EXPORT void GetLocalTime(LPSYSTEMTIME systemTime);
WINAPI_EXPORT void Sleep(DWORD milliseconds);
WINAPI_EXPORT BOOL GetVersionExA(OSVERSIONINFOA *versionInformation);

WINAPI_EXPORT DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                                   LPSTR buffer, DWORD size, va_list *arguments);
WINAPI_EXPORT DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                                   LPWSTR buffer, DWORD size, va_list *arguments);
WINAPI_EXPORT HLOCAL LocalFree(HLOCAL memory);

WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte,
                                      int multiByteCount, LPWSTR wideChar, int wideCharCount);
WINAPI_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar,
                                      int wideCharCount, LPSTR multiByte, int multiByteCount,
                                      LPCSTR defaultChar, BOOL *usedDefaultChar);

WINAPI_EXPORT DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer,
                                     LPSTR *filePart);
WINAPI_EXPORT DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer,
                                     LPWSTR *filePart);

// Attributes from stat(2), following symbolic links; INVALID_FILE_ATTRIBUTES with error 2, or 3
// when a folder of the name is missing, for a name that does not exist.
WINAPI_EXPORT DWORD GetFileAttributesA(LPCSTR fileName);
WINAPI_EXPORT DWORD GetFileAttributesW(LPCWSTR fileName);

// Copies the contents, the permission bits and the modification time of a regular file. The copy
// is written to an unnamed file in the destination's folder (O_TMPFILE; else a name fixed for the
// destination, which the next copy to it clears), synced to the disk and given the destination's
// name, whose folder is synced after: a failure or a crash leaves no partial destination, no
// stray copy and an existing destination unchanged. With failIfExists an existing destination fails
// with 80; a folder as source, or a destination that is a folder or read-only, fails with 5. A
// symbolic link at the destination is replaced, not followed.
WINAPI_EXPORT BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
WINAPI_EXPORT BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
// Whether the destination name (itself, not a link's target) is the file that the source name
// reaches (links followed): the same device and inode. FALSE when either cannot be reached.
WINAPI_EXPORT BOOL IsSameFileA(LPCSTR source, LPCSTR destination);
WINAPI_EXPORT BOOL IsSameFileW(LPCWSTR source, LPCWSTR destination);
// Removes the name (unlink(2)) and syncs its folder, so that the removal survives a crash; a
// folder fails with 5.
WINAPI_EXPORT BOOL DeleteFileA(LPCSTR fileName);
WINAPI_EXPORT BOOL DeleteFileW(LPCWSTR fileName);

// Creation is the birth time where the file system keeps one, else the modification time. Any
// output may be null. A time before 1601 or beyond the FILETIME range fails with 13.
WINAPI_EXPORT BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                               LPFILETIME lastWriteTime);
// Adds the local time zone's offset from UTC at that instant (localtime_r), daylight saving
// included.
WINAPI_EXPORT BOOL FileTimeToLocalFileTime(const FILETIME *fileTime, LPFILETIME localFileTime);
// Calendar fields with milliseconds and the day of the week; times from 2^63 on fail with 87.
WINAPI_EXPORT BOOL FileTimeToSystemTime(const FILETIME *fileTime, LPSYSTEMTIME systemTime);

// Folder queries. Each returns the length without terminator when the name fits the buffer with
// its terminator, else the size needed with the terminator, and 0 on failure. The Windows folder
// is /usr, the system folder /usr/lib; the temporary folder is $TMPDIR when that is an absolute
// name of a folder, else /tmp, and always ends with "/"; the current folder is getcwd(3).
WINAPI_EXPORT UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
WINAPI_EXPORT UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
WINAPI_EXPORT UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
WINAPI_EXPORT UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
WINAPI_EXPORT DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
WINAPI_EXPORT DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
WINAPI_EXPORT DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
WINAPI_EXPORT DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);

// The program file (/proc/self/exe) for the null module; another module fails with 6. A name
// that does not fit is cut to size - 1 characters and terminated, and the result is size with
// error 122.
WINAPI_EXPORT DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
WINAPI_EXPORT DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

}  // namespace winapi
