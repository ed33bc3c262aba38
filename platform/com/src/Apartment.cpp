// Apartments: a thread enters one with CoInitialize(Ex) and leaves it with the last
// CoUninitialize. The thread's error object is released when it leaves.
#include <winapi/ComErrors.h>
#include <winapi/ComRuntime.h>
#include <winapi/ErrorInfo.h>

#include "Apartment.h"

namespace {

struct ThreadApartment {
    int entries = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};

thread_local ThreadApartment apartment;

constexpr DWORD kModelBits = COINIT_APARTMENTTHREADED;

}  // namespace

namespace com {

bool InApartment() {
    return apartment.entries > 0;
}

}  // namespace com

extern "C" {

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
    DWORD model = dwCoInit & kModelBits;
    if (apartment.entries > 0 && apartment.model != model) return RPC_E_CHANGED_MODE;
    apartment.model = model;
    return ++apartment.entries == 1 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {
    if (apartment.entries == 0) return;
    if (--apartment.entries == 0) SetErrorInfo(0, nullptr);
}

}  // extern "C"
