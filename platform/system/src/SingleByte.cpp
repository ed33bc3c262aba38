// Table-driven single-byte code pages and the symbol code page.
#include <algorithm>
#include <array>

#include "Codecs.h"
#include "SingleByteTables.h"

namespace winapi {
namespace {

// One character of the upper half and the byte that stands for it.
struct ReverseEntry {
    char16_t unit;
    unsigned char byte;
};

using ReverseHalf = std::array<ReverseEntry, 128>;

// The upper half sorted by code point, for lookups from UTF-16.
constexpr ReverseHalf Reverse(const UpperHalf &upper) {
    ReverseHalf reverse{};
    for (std::size_t i = 0; i < upper.size(); ++i) {
        // The index becomes the byte before sorting loses it: upper[5] is paired with byte 0x85.
        reverse[i] = {upper[i], static_cast<unsigned char>(0x80 + i)};
    }
    std::sort(reverse.begin(), reverse.end(),
              [](const ReverseEntry &a, const ReverseEntry &b) { return a.unit < b.unit; });
    return reverse;
}

// `upper` serves decoding by index, `reverse` serves encoding by search.
struct Page {
    const UpperHalf &upper;
    ReverseHalf reverse;
};

// PageOf uses the SingleBytePage value as an index, so the order here must follow that
// enumeration.
constexpr Page kPages[] = {
    {kWindows1252, Reverse(kWindows1252)},
    {kOem437, Reverse(kOem437)},
    {kMacRoman, Reverse(kMacRoman)},
};

const Page &PageOf(SingleBytePage page) {
    return kPages[static_cast<std::size_t>(page)];
}

void PutByte(ByteSink &out, unsigned value) {
    out.Put(static_cast<char>(value));
}

// `used` lets the caller learn that at least one character was replaced.
void PutDefault(ByteSink &out, DefaultChar &fallback) {
    out.Put(fallback.byte);
    fallback.used = true;
}

constexpr char16_t kSymbolBase = 0xF000;

}  // namespace

void DecodeSingleByte(SingleBytePage page, ByteSpan in, WideSink &out) {
    const UpperHalf &upper = PageOf(page).upper;
    for (const unsigned char byte : in) {
        // Bytes below 0x80 are the same in UTF-16; the table starts at byte 0x80.
        out.Put(byte < 0x80 ? char16_t{byte} : upper[byte - 0x80]);
    }
}

// Each unit is encoded on its own, so the two halves of a surrogate pair are looked up separately.
void EncodeSingleByte(SingleBytePage page, WideSpan in, ByteSink &out, DefaultChar &fallback) {
    const ReverseHalf &reverse = PageOf(page).reverse;
    for (const char16_t unit : in) {
        if (unit < 0x80) {
            PutByte(out, unit);
            continue;
        }
        const auto found =
            std::lower_bound(reverse.begin(), reverse.end(), unit,
                             [](const ReverseEntry &entry, char16_t u) { return entry.unit < u; });
        // lower_bound gives the first entry not below `unit`, which may be a different character
        // or the end, so equality must be checked.
        if (found != reverse.end() && found->unit == unit) {
            PutByte(out, found->byte);
        } else {
            PutDefault(out, fallback);
        }
    }
}

// Each byte moves into the private use area: 0x41 becomes U+F041.
void DecodeSymbol(ByteSpan in, WideSink &out) {
    for (const unsigned char byte : in) {
        out.Put(static_cast<char16_t>(kSymbolBase + byte));
    }
}

// Both U+F000..U+F0FF and U+0000..U+00FF name the byte of their low eight bits.
void EncodeSymbol(WideSpan in, ByteSink &out, DefaultChar &fallback) {
    for (const char16_t unit : in) {
        // U+0041 gives byte 0x41 here, and U+F041 gives the same byte in the next branch.
        if (unit <= 0xFF) {
            PutByte(out, unit);
        } else if (unit >= kSymbolBase && unit <= kSymbolBase + 0xFF) {
            PutByte(out, unit - kSymbolBase);
        } else {
            PutDefault(out, fallback);
        }
    }
}

}  // namespace winapi
