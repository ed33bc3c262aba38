/*
 * Converts between UTF-8 and UTF-16 by running the shared codecs into counting sinks.
 */
#include <winapi/UnicodeText.h>

#include "Codecs.h"

namespace winapi {

// The result counts units past `room` too, so a result above `room` means the output was cut; room
// 0 only measures.
std::size_t ConvertUtf8ToUtf16(const char *text, std::size_t length, char16_t *out,
                               std::size_t room) {
    WideSink sink(out, static_cast<std::int64_t>(room));
    DecodeUtf8(ByteSpan(reinterpret_cast<const unsigned char *>(text), length), sink);
    return static_cast<std::size_t>(sink.Count());
}

std::size_t ConvertUtf16ToUtf8(const char16_t *text, std::size_t length, char *out,
                               std::size_t room) {
    ByteSink sink(out, static_cast<std::int64_t>(room));
    EncodeUtf8(WideSpan(text, length), sink);
    return static_cast<std::size_t>(sink.Count());
}

}  // namespace winapi
