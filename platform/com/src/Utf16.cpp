/*
 * Converts text between UTF-8 and UTF-16 and compares UTF-16 names without regard to ASCII case.
 * Both conversions go through single code points: one side decodes a sequence or a surrogate pair,
 * the other encodes the result. Malformed input does not stop a conversion; it becomes U+FFFD and
 * decoding goes on behind it.
 */
#include "Utf16.h"

#include <cstdint>

namespace com {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the sequence that `lead` starts, 0 for a byte that starts none.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could start only overlong forms, and leads above 0xF4 only values past
    // U+10FFFF, so they count as invalid, like stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Decodes one code point at `*position` and moves past it.
char32_t DecodeUtf8(std::string_view text, std::size_t *position) {
    auto lead = static_cast<unsigned char>(text[*position]);
    int length = SequenceLength(lead);
    // Moves one byte only, so a sequence cut off by the end, such as E2 82, gives two
    // replacements.
    if (length == 0 || *position + length > text.size()) {
        ++*position;
        return kReplacement;
    }
    if (length == 1) {
        ++*position;
        return lead;
    }
    // The mask keeps the lead's payload bits: five, four or three for lengths 2, 3 and 4. E2 82 AC
    // gives 2, then 0x82, then 0x20AC.
    char32_t point = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[*position + i]);
        // Stops at the offending byte without consuming it, so E2 41 42 yields U+FFFD, "A" and
        // "B".
        if ((next & 0xC0) != 0x80) {
            *position += i;
            return kReplacement;
        }
        point = (point << 6) | (next & 0x3F);
    }
    *position += length;
    // Length 2 needs no test, since its leads start at 0xC2.
    bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    bool invalid = point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF);
    return overlong || invalid ? kReplacement : point;
}

void AppendUtf8(char32_t point, std::string *out) {
    if (point < 0x80) {
        out->push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (point >> 6)));
        out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (point >> 12)));
        out->push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (point >> 18)));
        out->push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

char16_t FoldUnit(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

}  // namespace

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        char32_t point = DecodeUtf8(text, &position);
        if (point < 0x10000) {
            out.push_back(static_cast<char16_t>(point));
        } else {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 | (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (point & 0x3FF)));
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            char32_t point = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(point, &out);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(kReplacement, &out);
        } else {
            AppendUtf8(unit, &out);
        }
    }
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
