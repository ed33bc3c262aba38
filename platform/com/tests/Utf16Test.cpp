// The runtime's text conversion (registry, ProgIDs, type library names and paths) decodes as the
// platform's MultiByteToWideChar does.
#include <gtest/gtest.h>

#include <string>

#include <testkit/MalformedUtf8.h>
#include "Utf16.h"

namespace {

TEST(Utf16, MalformedUtf8DecodesAsThePlatformDoes) {
    for (const MalformedUtf8 &c : kMalformedUtf8) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(com::ToUtf16(c.bytes), c.text);
    }
}

TEST(Utf16, TextsConvertBothWays) {
    const std::string bytes = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string text = u"A\u00E9\u20AC\U0001F600";
    EXPECT_EQ(com::ToUtf16(bytes), text);
    EXPECT_EQ(com::ToUtf8(text), bytes);
    EXPECT_EQ(com::ToUtf8(u"\xD800" u"A\xDC00"), "\xEF\xBF\xBD" "A\xEF\xBF\xBD");
    EXPECT_EQ(com::ToUtf16(""), u"");
}

}  // namespace
