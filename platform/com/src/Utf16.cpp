#include "Utf16.h"

#include <winapi/UnicodeText.h>

namespace com {

namespace {

char16_t FoldUnit(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

}  // namespace

std::u16string ToUtf16(std::string_view text) {
    std::u16string out(winapi::ConvertUtf8ToUtf16(text.data(), text.size(), nullptr, 0), u'\0');
    winapi::ConvertUtf8ToUtf16(text.data(), text.size(), out.data(), out.size());
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out(winapi::ConvertUtf16ToUtf8(text.data(), text.size(), nullptr, 0), '\0');
    winapi::ConvertUtf16ToUtf8(text.data(), text.size(), out.data(), out.size());
    return out;
}

std::u16string_view TerminatedText(const char16_t *text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

std::u16string FoldCase(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t &unit : folded) unit = FoldUnit(unit);
    return folded;
}

bool EqualFolded(std::u16string_view first, std::u16string_view second) {
    // Folding keeps the length, so different sizes cannot match.
    if (first.size() != second.size()) return false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (FoldUnit(first[i]) != FoldUnit(second[i])) return false;
    }
    return true;
}

}  // namespace com
