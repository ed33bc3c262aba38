// The braced text form of GUIDs.
#include <winapi/ComErrors.h>
#include <winapi/ComRuntime.h>
#include <winapi/Guid.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "GuidText.h"
#include "Utf16.h"

namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";

// The bytes of a GUID in the order of its text: Data1..Data3 most significant digit first, then
// the eight bytes of Data4.
void WriteHex(std::uint64_t value, int digits, char16_t *out) {
    // Works from the last digit back and keeps leading zeros: 0x2A in four digits becomes 002A.
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kDigits[value & 0xF];
        value >>= 4;
    }
}

// One wrong character makes the whole text invalid. Up to 16 digits fit into the result, and the
// longest group read below has 12.
std::optional<std::uint64_t> ReadHex(std::u16string_view text) {
    std::uint64_t value = 0;
    for (char16_t unit : text) {
        int digit;
        if (unit >= u'0' && unit <= u'9') digit = unit - u'0';
        else if (unit >= u'a' && unit <= u'f') digit = unit - u'a' + 10;
        else if (unit >= u'A' && unit <= u'F') digit = unit - u'A' + 10;
        else return std::nullopt;
        // For "1F" the value is first 1, then 1 * 16 + 15 = 31.
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

// Reads "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
std::optional<GUID> ParseBraced(std::u16string_view text) {
    // GUID_STRING_LENGTH counts the terminator, so the text must have exactly 38 characters.
    // Checking this first keeps front(), back() and the fixed positions below within the text.
    if (text.size() != GUID_STRING_LENGTH - 1 || text.front() != u'{' || text.back() != u'}')
        return std::nullopt;
    for (std::size_t dash : {9u, 14u, 19u, 24u}) {
        if (text[dash] != u'-') return std::nullopt;
    }
    auto data1 = ReadHex(text.substr(1, 8));
    auto data2 = ReadHex(text.substr(10, 4));
    auto data3 = ReadHex(text.substr(15, 4));
    auto data4 = ReadHex(text.substr(20, 4));
    auto data5 = ReadHex(text.substr(25, 12));
    if (!data1 || !data2 || !data3 || !data4 || !data5) return std::nullopt;
    GUID guid;
    guid.Data1 = static_cast<DWORD>(*data1);
    guid.Data2 = static_cast<WORD>(*data2);
    guid.Data3 = static_cast<WORD>(*data3);
    // The fourth group holds the first two bytes of Data4: C012 becomes 0xC0 and 0x12.
    guid.Data4[0] = static_cast<BYTE>(*data4 >> 8);
    guid.Data4[1] = static_cast<BYTE>(*data4);
    // The last group has 48 bits and is taken from the top: the shift is 40 for the first byte and
    // 0 for the sixth.
    for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<BYTE>(*data5 >> (40 - 8 * i));
    return guid;
}

}  // namespace

extern "C" {

// Returns the characters written including the terminator, or 0 with the buffer untouched when it
// is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    if (lpsz == nullptr || cchMax < GUID_STRING_LENGTH) return 0;
    char16_t *out = lpsz;
    out[0] = u'{';
    WriteHex(rguid.Data1, 8, out + 1);
    out[9] = u'-';
    WriteHex(rguid.Data2, 4, out + 10);
    out[14] = u'-';
    WriteHex(rguid.Data3, 4, out + 15);
    out[19] = u'-';
    WriteHex(rguid.Data4[0], 2, out + 20);
    WriteHex(rguid.Data4[1], 2, out + 22);
    out[24] = u'-';
    // Each byte takes two characters, filling positions 25 to 36.
    for (int i = 0; i < 6; ++i) WriteHex(rguid.Data4[2 + i], 2, out + 25 + 2 * i);
    out[37] = u'}';
    out[38] = 0;
    return GUID_STRING_LENGTH;
}

// A null text counts as GUID_NULL and succeeds, while a malformed one leaves `*lpiid` as it was.
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
    if (lpiid == nullptr) return E_INVALIDARG;
    if (lpsz == nullptr) {
        *lpiid = GUID_NULL;
        return S_OK;
    }
    std::optional<GUID> guid = ParseBraced(lpsz);
    if (!guid) return E_INVALIDARG;
    *lpiid = *guid;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (pclsid == nullptr) return E_INVALIDARG;
    if (lpsz == nullptr) {
        *pclsid = GUID_NULL;
        return S_OK;
    }
    std::u16string_view text(lpsz);
    // Only a text that starts with a brace is read as a GUID. Anything else, the empty text
    // included, is looked up as a ProgID.
    if (!text.empty() && text.front() == u'{') {
        std::optional<GUID> guid = ParseBraced(text);
        if (!guid) return CO_E_CLASSSTRING;
        *pclsid = *guid;
        return S_OK;
    }
    return CLSIDFromProgID(lpsz, pclsid);
}

}  // extern "C"

namespace com {

std::string GuidText(REFGUID guid) {
    char16_t text[GUID_STRING_LENGTH];
    StringFromGUID2(guid, text, GUID_STRING_LENGTH);
    // The text is pure ASCII, so each UTF-16 unit can be narrowed to one char. The terminator is
    // left out.
    return std::string(text, text + GUID_STRING_LENGTH - 1);
}

}  // namespace com
