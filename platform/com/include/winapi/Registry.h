// The registry: HKEY_CLASSES_ROOT only, a per-user tree of keys with string values that survives
// the process. It lives in an SQLite database, $XDG_DATA_HOME/tresk/registry.db (else
// ~/.local/share/tresk/registry.db); every call is one transaction, so concurrent writers in
// several processes are safe. Names are compared without regard to ASCII case. Results are
// Windows error numbers (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA, ...).
#pragma once

#include <cstdint>

#include <winapi/ComErrors.h>
#include <winapi/Errors.h>
#include <winapi/Export.h>
#include <winapi/OleTypes.h>

struct HKEY__;
using HKEY = HKEY__ *;
using PHKEY = HKEY *;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

extern "C" {

// `subKey` may name several levels separated by backslashes; every missing level is created.
WINAPI_EXPORT LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                                   DWORD options, REGSAM desired, void *security, PHKEY result,
                                   LPDWORD disposition);
WINAPI_EXPORT LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired,
                                 PHKEY result);
WINAPI_EXPORT LONG RegCloseKey(HKEY key);
// Only REG_SZ: `data` holds zero-terminated UTF-16, `size` its bytes. A null or empty name is the
// key's default value.
WINAPI_EXPORT LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type,
                                  const BYTE *data, DWORD size);
// Writes the value with its terminator when `*size` bytes are enough, else ERROR_MORE_DATA;
// `*size` becomes the bytes needed. A null `data` asks for the size only.
WINAPI_EXPORT LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                                    BYTE *data, LPDWORD size);
// The default value of `subKey` (or of `key` for a null one), with the sizes in bytes as above.
WINAPI_EXPORT LONG RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG size);
WINAPI_EXPORT LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// The subkeys in order of their names; `*nameLength` is in characters without the terminator.
WINAPI_EXPORT LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength,
                                 LPDWORD reserved, LPWSTR keyClass, LPDWORD classLength,
                                 void *lastWriteTime);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED otherwise) and its values.
WINAPI_EXPORT LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes `subKey` with all its subkeys, or everything below `key` for a null `subKey`.
WINAPI_EXPORT LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);

}  // extern "C"
