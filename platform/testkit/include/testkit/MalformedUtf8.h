// Ill-formed UTF-8 and what every decoder of the platform makes of it: one U+FFFD for each maximal
// subpart of an ill-formed sequence.
#pragma once

#include <string>

struct MalformedUtf8 {
    const char *what;
    std::string bytes;
    std::u16string text;
};

inline const MalformedUtf8 kMalformedUtf8[] = {
    {"a lone continuation byte", "\x80", u"\uFFFD"},
    {"two continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
    {"a byte that starts nothing", "\xFF" "A", u"\uFFFDA"},
    {"a lead byte past U+10FFFF", "\xF5\x80", u"\uFFFD\uFFFD"},
    {"a lead byte at the end", "\xC3", u"\uFFFD"},
    {"a sequence cut by a letter", "\xE2\x82" "A", u"\uFFFDA"},
    {"a sequence cut at the end", "\xF0\x9F\x98", u"\uFFFD"},
    {"a sequence cut by another", "\xE2\x82\xE2\x82\xAC", u"\uFFFD\u20AC"},
    {"an overlong two-byte form", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"an overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"a code point past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"the published example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
};
