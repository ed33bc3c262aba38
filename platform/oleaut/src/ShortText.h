// A short ASCII text built in place (numbers and dates as text), and its BSTR.
#pragma once

#include <string_view>

#include <winapi/OleAuto.h>

namespace oleaut {

struct ShortText {
    static constexpr int kCapacity = 64;
    char chars[kCapacity];
    int length = 0;

    void Append(char unit) { chars[length++] = unit; }
    void Append(std::string_view text) {
        for (char unit : text)
            Append(unit);
    }
    std::string_view View() const { return {chars, static_cast<std::size_t>(length)}; }
};

// E_OUTOFMEMORY when the string cannot be allocated.
inline HRESULT BstrFromText(std::string_view text, BSTR *result) {
    BSTR units = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (units == nullptr) return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < text.size(); ++i)
        units[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
    *result = units;
    return S_OK;
}

}  // namespace oleaut
