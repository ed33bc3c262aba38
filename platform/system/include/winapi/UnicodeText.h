// UTF-8 and UTF-16 conversion, a service of this platform layer with no Windows counterpart: code
// page 65001's rules, as MultiByteToWideChar and WideCharToMultiByte follow them, for texts of any
// length, so that the platform's other libraries convert as its file services do.
#pragma once

#include <cstddef>

#include <winapi/Export.h>

namespace winapi {

// Each converts the `length` units at `text`, stores the results that fit `room` units at `out`
// (a room of 0 only counts them) and returns how many results there are, stored or not. Ill-formed
// UTF-8 becomes one U+FFFD for each maximal subpart of an ill-formed sequence; an unpaired
// surrogate becomes U+FFFD.
WINAPI_EXPORT std::size_t ConvertUtf8ToUtf16(const char *text, std::size_t length, char16_t *out,
                                             std::size_t room);
WINAPI_EXPORT std::size_t ConvertUtf16ToUtf8(const char16_t *text, std::size_t length, char *out,
                                             std::size_t room);

}  // namespace winapi
