/*
 * Converts whole texts between UTF-16 and UTF-8 into newly allocated arrays. Each direction runs
 * its codec twice: a sink with no room only counts the units, then a second sink of exactly that
 * size stores them. The terminator is added afterwards and is not part of the count.
 */
#include "Utf8Text.h"

#include <new>

#include "Codecs.h"

namespace winapi {
namespace {

std::size_t WideLength(const char16_t *text) {
    std::size_t length = 0;
    while (text[length] != u'\0') {
        ++length;
    }
    return length;
}

}  // namespace

std::unique_ptr<char[]> Utf8FromWide(const char16_t *text) {
    const WideSpan units(text, WideLength(text));
    ByteSink measure(nullptr, 0);
    EncodeUtf8(units, measure);
    const auto size = static_cast<std::size_t>(measure.Count());
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size + 1]);
    if (!bytes) return nullptr;
    ByteSink out(bytes.get(), measure.Count());
    EncodeUtf8(units, out);
    bytes[size] = '\0';
    return bytes;
}

WideText WideFromUtf8(std::string_view text) {
    const ByteSpan bytes(reinterpret_cast<const unsigned char *>(text.data()), text.size());
    WideSink measure(nullptr, 0);
    DecodeUtf8(bytes, measure);
    WideText result;
    result.length = static_cast<std::size_t>(measure.Count());
    result.units.reset(new (std::nothrow) char16_t[result.length + 1]);
    // The length is already set here, so a caller detects failure by the null units, not by a zero
    // length.
    if (!result.units) return result;
    WideSink out(result.units.get(), measure.Count());
    DecodeUtf8(bytes, out);
    result.units[result.length] = u'\0';
    return result;
}

}  // namespace winapi
