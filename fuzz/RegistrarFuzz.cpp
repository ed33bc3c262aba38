// The registrar on arbitrary scripts, in register and unregister mode, with one replacement.
// The registry lies in a temporary folder set as XDG_DATA_HOME before the first call.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <winapi/ErrorInfo.h>
#include <winapi/Registrar.h>

#include "common/ScratchFile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("XDG_DATA_HOME", MakeScratchFolder("tresk-fuzz-registry").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const BOOL doRegister = data[0] & 1;
    const std::string script(reinterpret_cast<const char *>(data) + 1, size - 1);
    const REGISTRAR_REPLACEMENT replacement{"MODULE", "/tmp/libfuzz.so"};
    RegistrarRunScript(script.c_str(), &replacement, 1, doRegister);
    IErrorInfo *error = nullptr;
    if (GetErrorInfo(0, &error) == S_OK && error != nullptr) error->Release();
    return 0;
}
