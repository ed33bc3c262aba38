// Apartments, class creation through the registry and task memory. One apartment per thread;
// nothing is marshalled between threads; only in-process servers (shared libraries) exist.
#pragma once

#include <winapi/ComInterfaces.h>
#include <winapi/Export.h>

using CLSCTX = DWORD;
constexpr CLSCTX CLSCTX_INPROC_SERVER = 0x1;
constexpr CLSCTX CLSCTX_INPROC_HANDLER = 0x2;
constexpr CLSCTX CLSCTX_LOCAL_SERVER = 0x4;
constexpr CLSCTX CLSCTX_REMOTE_SERVER = 0x10;
constexpr CLSCTX CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER |
                              CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// The entry points that an in-process server exports under these names.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID rclsid, REFIID riid, void **ppv);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

extern "C" {

// The first call on a thread gives S_OK, later ones S_FALSE; each needs its CoUninitialize.
// Asking for the other concurrency model than the thread has gives RPC_E_CHANGED_MODE.
WINAPI_EXPORT HRESULT CoInitialize(LPVOID pvReserved);
WINAPI_EXPORT HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
WINAPI_EXPORT void CoUninitialize();

// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 names the module; it is loaded once and its
// DllGetClassObject is asked for the class.
WINAPI_EXPORT HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved,
                                       REFIID riid, LPVOID *ppv);
WINAPI_EXPORT HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown *pUnkOuter, DWORD dwClsContext,
                                       REFIID riid, LPVOID *ppv);
// Unloads every module whose DllCanUnloadNow gives S_OK.
WINAPI_EXPORT void CoFreeUnusedLibraries();

// HKEY_CLASSES_ROOT\<ProgID>\CLSID, following <ProgID>\CurVer to the current version.
WINAPI_EXPORT HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// The ProgID of the class's key, in task memory that the caller frees with CoTaskMemFree.
WINAPI_EXPORT HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR *lplpszProgID);

WINAPI_EXPORT LPVOID CoTaskMemAlloc(std::size_t cb);
WINAPI_EXPORT void CoTaskMemFree(LPVOID pv);

}  // extern "C"
