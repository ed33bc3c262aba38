// BSTR: UTF-16 units preceded by their 4-byte byte count and followed by a zero unit. The block
// comes from malloc; the units start 8 bytes into it, so that they are 8-aligned and the count lies
// right before them. Strings hold at most 2^31 - 1 bytes.
#include "Bstr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kPrefix = 8;
constexpr std::size_t kTerminator = sizeof(OLECHAR);
constexpr std::uint64_t kMaxBytes = 0x7FFFFFFF;

char *BlockOf(BSTR text) {
    return reinterpret_cast<char *>(text) - kPrefix;
}

std::size_t UnitCount(const OLECHAR *text) {
    std::size_t count = 0;
    while (text[count] != 0)
        ++count;
    return count;
}

// A new string of `bytes` bytes, zero-filled and terminated; null when it cannot be allocated.
BSTR AllocateBytes(std::uint64_t bytes) {
    if (bytes > kMaxBytes) return nullptr;
    auto *block = static_cast<char *>(std::calloc(kPrefix + bytes + kTerminator, 1));
    if (block == nullptr) return nullptr;
    auto count = static_cast<DWORD>(bytes);
    std::memcpy(block + kPrefix - sizeof count, &count, sizeof count);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

BSTR CopyOfBytes(const void *source, std::uint64_t bytes) {
    BSTR text = AllocateBytes(bytes);
    if (text != nullptr && source != nullptr) std::memcpy(text, source, bytes);
    return text;
}

// Replaces *text by a string of `units` units taken from `source`, or from the old string
// (zero-filled past its end) when `source` is null. `source` may point into the old string.
INT Replace(BSTR *text, const OLECHAR *source, std::uint64_t units) {
    if (text == nullptr) return FALSE;
    BSTR replacement = AllocateBytes(units * sizeof(OLECHAR));
    if (replacement == nullptr) return FALSE;
    if (source != nullptr) {
        std::memcpy(replacement, source, units * sizeof(OLECHAR));
    } else if (*text != nullptr) {
        std::uint64_t kept = std::min<std::uint64_t>(units, SysStringLen(*text));
        std::memcpy(replacement, *text, kept * sizeof(OLECHAR));
    }
    SysFreeString(*text);
    *text = replacement;
    return TRUE;
}

}  // namespace

namespace oleaut {

HRESULT DuplicateBstr(BSTR source, BSTR *copy) {
    *copy = nullptr;
    if (source == nullptr) return S_OK;
    *copy = CopyOfBytes(source, SysStringByteLen(source));
    return *copy != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace oleaut

extern "C" {

BSTR SysAllocString(const OLECHAR *psz) {
    if (psz == nullptr) return nullptr;
    return CopyOfBytes(psz, UnitCount(psz) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR *strIn, UINT ui) {
    return CopyOfBytes(strIn, std::uint64_t{ui} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
    return CopyOfBytes(psz, len);
}

INT SysReAllocString(BSTR *pbstr, const OLECHAR *psz) {
    if (pbstr == nullptr) return FALSE;
    if (psz == nullptr) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return Replace(pbstr, psz, UnitCount(psz));
}

INT SysReAllocStringLen(BSTR *pbstr, const OLECHAR *psz, UINT len) {
    return Replace(pbstr, psz, len);
}

void SysFreeString(BSTR bstrString) {
    if (bstrString != nullptr) std::free(BlockOf(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
    if (bstr == nullptr) return 0;
    DWORD count;
    std::memcpy(&count, BlockOf(bstr) + kPrefix - sizeof count, sizeof count);
    return count;
}

UINT SysStringLen(BSTR pbstr) {
    return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

}  // extern "C"
