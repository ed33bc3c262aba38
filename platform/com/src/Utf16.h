// UTF-8 and UTF-16 text: the registry store and the sources keep UTF-8, the interfaces UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace com {

// The platform's conversion: ill-formed UTF-8 and unpaired surrogates become U+FFFD.
std::u16string ToUtf16(std::string_view text);
std::string ToUtf8(std::u16string_view text);
// The text up to its terminator; a null pointer is the empty text.
std::u16string_view TerminatedText(const char16_t *text);
// ASCII letters folded to lower case: names are matched without regard to case.
std::u16string FoldCase(std::u16string_view text);
bool EqualFolded(std::u16string_view first, std::u16string_view second);

}  // namespace com
