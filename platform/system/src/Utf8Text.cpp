/*
 * Makes zero-terminated copies of text in the other encoding. Each direction runs its converter
 * twice, first without a buffer to learn the size, then into an array with one extra element for
 * the terminator.
 */
#include "Utf8Text.h"

#include <new>

#include <winapi/UnicodeText.h>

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
    const std::size_t length = WideLength(text);
    const std::size_t size = ConvertUtf16ToUtf8(text, length, nullptr, 0);
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size + 1]);
    if (!bytes) return nullptr;
    ConvertUtf16ToUtf8(text, length, bytes.get(), size);
    bytes[size] = '\0';
    return bytes;
}

WideText WideFromUtf8(std::string_view text) {
    WideText result;
    result.length = ConvertUtf8ToUtf16(text.data(), text.size(), nullptr, 0);
    result.units.reset(new (std::nothrow) char16_t[result.length + 1]);
    // The length is already set here, so callers must test units to detect a failed allocation.
    if (!result.units) return result;
    ConvertUtf8ToUtf16(text.data(), text.size(), result.units.get(), result.length);
    result.units[result.length] = u'\0';
    return result;
}

}  // namespace winapi
