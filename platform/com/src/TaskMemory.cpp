// Task memory: the allocator through which COM hands out memory that the caller frees.
#include <winapi/ComRuntime.h>

#include <cstdlib>

extern "C" {

LPVOID CoTaskMemAlloc(std::size_t cb) {
    return std::malloc(cb == 0 ? 1 : cb);
}

void CoTaskMemFree(LPVOID pv) {
    std::free(pv);
}

}  // extern "C"
