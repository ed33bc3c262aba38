// Owned UTF-8 and UTF-16 copies of texts, for the services that hand names to the system.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace winapi {

// The UTF-8 form of a zero-terminated UTF-16 text, zero-terminated; null when memory runs out.
std::unique_ptr<char[]> Utf8FromWide(const char16_t *text);

struct WideText {
    std::unique_ptr<char16_t[]> units;  // Zero-terminated; null when memory ran out.
    std::size_t length = 0;             // Units before the terminator.
};

// The UTF-16 form of a UTF-8 text.
WideText WideFromUtf8(std::string_view text);

}  // namespace winapi
