/*
 * Draws random search arguments, passes them to the engine and builds the pattern that the
 * engine's answer is checked against. RandomNeedle and LongNeedle fill the fields of a Needle that
 * belong to its kind; SearchFor and PatternOf then switch on the same kind and read the same
 * fields, one to make the call, the other to lay out the expected bytes. The two must agree on
 * counts, options and widths, so a change to how a kind is drawn has to be followed in both. The
 * generator is passed through every draw, and an added or reordered draw changes all needles after
 * it for a given seed.
 */
#include "SearchNeedle.h"

#include <cstring>
#include <iomanip>
#include <sstream>

#include <testkit/Variant.h>

// Letters around both ends of A-Z and a-z, accented letters, and bytes that make UTF-16 units
// with a letter in either half.
const std::vector<std::uint8_t> kAlphabet = {0x00, 0x01, 0x02, 0x03, 0x80, '@', 'A',  'B', 'Z',
                                             '[',  '`',  'a',  'b',  'z',  '{', 0xC9, 0xE9};

// Requires low <= high. The standard does not fix how the distribution uses the generator, so a
// seed gives the same needles just with the same standard library.
int Between(std::mt19937 &random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

namespace {

// Texts end at their first zero, so text units are never zero.
const std::u16string kLetters8 = u"@ABZ[`abz{\u00C9\u00E9";
// The added units put a letter in the high byte (U+6100), the low byte (U+0161) or both (U+4161).
// A comparison that folds the low byte alone would wrongly match U+0141 with U+0161.
const std::u16string kLetters16 = u"@ABZ[`abz{\u00C9\u00E9\u6100\u4100\u4161\u8061\u0141\u0161";

bool Coin(std::mt19937 &random) {
    return Between(random, 0, 1) == 1;
}

// Returns a copy of one element. The container must not be empty: size 0 would ask Between for a
// number from 0 to -1.
template <typename Container>
auto Pick(std::mt19937 &random, const Container &from) {
    return from[static_cast<std::size_t>(Between(random, 0, static_cast<int>(from.size()) - 1))];
}

// Puts the first byte drawn into the lowest bits: 0x41 and then 0x01 give 0x0141. The width is at
// most 8, as a larger one would shift past the 64 bits.
std::uint64_t RandomNumber(std::mt19937 &random, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= std::uint64_t{Pick(random, kAlphabet)} << (8 * i);
    return value;
}

Bytes AlphabetBytes(std::mt19937 &random, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(Pick(random, kAlphabet));
    return bytes;
}

// Gives exactly the length asked for, which LongNeedle relies on; the chance of an empty text is
// added by RandomText.
std::u16string Letters(std::mt19937 &random, const std::u16string &letters, int length) {
    std::u16string text;
    for (int i = 0; i < length; ++i)
        text.push_back(Pick(random, letters));
    return text;
}

// Now and then an empty text.
std::u16string RandomText(std::mt19937 &random, const std::u16string &letters, int longest) {
    // One text in sixteen is empty; the others have 1 to `longest` units.
    const int length = Between(random, 0, 15) == 0 ? 0 : Between(random, 1, longest);
    return Letters(random, letters, length);
}

// Keeps the low byte of each unit, so U+00C9 becomes 0xC9. This loses nothing for kLetters8, whose
// units all lie below 0x100, but would for kLetters16.
std::string Narrow(const std::u16string &latin) {
    return std::string(latin.begin(), latin.end());
}

// The cast to an unsigned byte matters where char is signed: 0xE9 would otherwise widen to 0xFFE9
// instead of 0x00E9.
std::u16string Widen(const std::string &narrow) {
    std::u16string wide;
    for (const char c : narrow)
        wide.push_back(static_cast<std::uint8_t>(c));
    return wide;
}

// No limit, or a limit that may cut the text or lie beyond it.
std::int32_t RandomCount(std::mt19937 &random, std::size_t length) {
    // A text of 3 gets -1 or a limit from 1 to 5, where 4 and 5 lie beyond its end. The limit 0 is
    // not drawn, because the engine refuses it as a bad parameter.
    return Coin(random) ? -1 : Between(random, 1, static_cast<int>(length) + 2);
}

// Numbers are cast to the signed type of their width and then held as 32 bits, so a short of
// 0x8041 is kept as -32703. Whoever uses the part must go back to the width of its type.
VariantPart RandomPart(std::mt19937 &random) {
    switch (Between(random, 0, 4)) {
        case 0:
            return {VT_UI1, {static_cast<std::int32_t>(RandomNumber(random, 1))}, {}};
        case 1:
            return {VT_I2, {static_cast<std::int16_t>(RandomNumber(random, 2))}, {}};
        case 2:
            return {VT_I4, {static_cast<std::int32_t>(RandomNumber(random, 4))}, {}};
        case 3: {
            // One to three numbers, not zero, so that each part yields at least one value when
            // ValuesOf takes it apart.
            VariantPart part{VT_ARRAY | VT_I2, {}, {}};
            for (int i = Between(random, 1, 3); i > 0; --i)
                part.numbers.push_back(static_cast<std::int16_t>(RandomNumber(random, 2)));
            return part;
        }
        default:
            return {VT_BSTR, {}, RandomText(random, kLetters16, 3)};
    }
}

// Scalar parts, an array of numbers taken apart into its values.
std::vector<VariantPart> ValuesOf(const Needle &needle) {
    // The count of a VARIANT needle refers to this flat list. A byte followed by an array of three
    // shorts is four values, and a count of 2 keeps the byte and the first short.
    std::vector<VariantPart> values;
    for (const VariantPart &part : needle.parts) {
        if (part.type != (VT_ARRAY | VT_I2)) {
            values.push_back(part);
            continue;
        }
        for (const std::int32_t number : part.numbers)
            values.push_back({VT_I2, {number}, {}});
    }
    return values;
}

void RandomVariant(std::mt19937 &random, Needle &needle) {
    // Has to be drawn before the loop, which takes one part for a lone VARIANT and one to three
    // for an array.
    needle.arrayOfVariants = Coin(random);
    for (int i = needle.arrayOfVariants ? Between(random, 1, 3) : 1; i > 0; --i)
        needle.parts.push_back(RandomPart(random));
    // Unlike the count of a text, this one stays within the values there are, since the engine
    // refuses a larger one.
    needle.count =
        Coin(random) ? -1 : Between(random, 1, static_cast<int>(ValuesOf(needle).size()));
}

Variant VariantOf(const VariantPart &part) {
    switch (part.type) {
        case VT_UI1:
            return Variant::Byte(static_cast<std::uint8_t>(part.numbers[0]));
        case VT_I2:
            return Variant::Short(static_cast<std::int16_t>(part.numbers[0]));
        case VT_I4:
            return Variant(part.numbers[0]);
        case VT_BSTR:
            return Variant(part.text);
        // What is left is the array of shorts. Its numbers were drawn as 16-bit values, so
        // narrowing them again loses nothing.
        default:
            return Variant::Shorts({part.numbers.begin(), part.numbers.end()});
    }
}

// A lone part is handed over as itself, not as an array of one, so both forms of the argument get
// tested.
Variant VariantOf(const Needle &needle) {
    if (!needle.arrayOfVariants) return VariantOf(needle.parts[0]);
    std::vector<Variant> elements;
    for (const VariantPart &part : needle.parts)
        elements.push_back(VariantOf(part));
    return Variant::Variants(std::move(elements));
}

// Copies the low bytes of each 64-bit number as they are. For a double this keeps the drawn bit
// pattern, where a cast would convert the number and change its bytes.
template <typename Number>
std::vector<Number> NumbersAs(const Needle &needle) {
    std::vector<Number> numbers(needle.numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        std::memcpy(&numbers[i], &needle.numbers[i], sizeof(Number));  // little-endian host
    return numbers;
}

// The text as the search sees it: in its stored width, cut to the count.
std::u16string StoredText(const Needle &needle) {
    // Both widths are brought to UTF-16 first, so that the count below cuts characters in the same
    // way for each kind.
    std::u16string text =
        (needle.kind == NeedleKind::Text8 || needle.kind == NeedleKind::Text16FromNarrow)
            ? Widen(needle.narrow)
            : needle.wide;
    // With a count of 3, abcdef becomes abc. A count of -1 or one beyond the end leaves the text
    // whole; resizing to the larger one would append zeros.
    if (needle.count > 0 && static_cast<std::size_t>(needle.count) < text.size()) {
        text.resize(static_cast<std::size_t>(needle.count));
    }
    return text;
}

// A text behind its count unless the search is for the bare characters.
std::optional<reference::Pattern> TextPattern(const Needle &needle, reference::Pattern pattern,
                                              bool wide) {
    const bool prefixed = (needle.options & ZVX_FIND_TEXT_STRING) == 0;
    const std::u16string text = StoredText(needle);
    if (text.empty() && !prefixed) return std::nullopt;
    // The prefix is the number of characters after the cut, not of bytes: a UTF-16 text of two
    // units has the prefix 2 and four bytes behind it. An empty text is then four zero bytes.
    if (prefixed) pattern.AddNumber(text.size(), 4);
    if (wide) {
        pattern.AddText16(text);
    } else {
        // Undoes the widening of StoredText for a narrow text. For a text drawn as UTF-16 it
        // stands in for the engine's conversion, which works because kLetters8 has one byte for
        // each unit.
        pattern.AddText8(Narrow(text));
    }
    return pattern;
}

// Values in the byte order, strings as a count and UTF-16 units that never match case.
reference::Pattern VariantPattern(const Needle &needle, reference::Pattern pattern) {
    // Overrides what PatternOf took from the options, because the match-case bit has no effect on
    // a search for a VARIANT.
    pattern.matchCase = false;
    std::vector<VariantPart> values = ValuesOf(needle);
    // The count must not exceed the values: resize would then append blank ones instead of
    // cutting.
    if (needle.count > 0) values.resize(static_cast<std::size_t>(needle.count));
    for (const VariantPart &value : values) {
        switch (value.type) {
            case VT_UI1:
                // A negative number is sign-extended here, and the width passed along limits it to
                // the bytes of its type. A short of -32703 adds the two bytes of 0x8041.
                pattern.AddNumber(static_cast<std::uint32_t>(value.numbers[0]), 1);
                break;
            case VT_I2:
                pattern.AddNumber(static_cast<std::uint32_t>(value.numbers[0]), 2);
                break;
            case VT_I4:
                pattern.AddNumber(static_cast<std::uint32_t>(value.numbers[0]), 4);
                break;
            // Just strings arrive here, as ValuesOf has already split the arrays. The prefix
            // counts units, like that of a text.
            default:
                pattern.AddNumber(value.text.size(), 4);
                pattern.AddText16(value.text);
                break;
        }
    }
    return pattern;
}

// Indexed by the value of the kind, so the names must stay in the order of the enumerators.
const char *NameOf(NeedleKind kind) {
    static const char *const names[] = {
        "FindByte",        "FindShort",       "FindLong",
        "FindDouble",      "FindBinary",      "FindTextA",
        "FindUnicodeText", "FindTextA(wide)", "FindUnicodeText(narrow)",
        "FindVariant"};
    return names[static_cast<int>(kind)];
}

}  // namespace

Needle RandomNeedle(std::mt19937 &random) {
    Needle needle;
    // The range covers the ten kinds by value; an enumerator added at the end is not drawn until
    // the upper bound grows.
    needle.kind = static_cast<NeedleKind>(Between(random, 0, 9));
    // The text bits are drawn for numbers and bytes as well, where they must not change the
    // result.
    needle.options =
        (Coin(random) ? ZVX_FIND_TEXT_STRING : 0) | (Coin(random) ? ZVX_FIND_TEXT_MATCHCASE : 0);
    switch (needle.kind) {
        case NeedleKind::Bytes:
            needle.bytes = AlphabetBytes(random, Between(random, 1, 5));
            break;
        case NeedleKind::Binary:
            // A multiple of 3, because SearchFor divides the size by 3 to get the number of
            // elements.
            needle.bytes = AlphabetBytes(random, 3 * Between(random, 1, 2));
            break;
        case NeedleKind::Shorts:
            for (int i = Between(random, 1, 3); i > 0; --i)
                needle.numbers.push_back(RandomNumber(random, 2));
            break;
        case NeedleKind::Longs:
            for (int i = Between(random, 1, 2); i > 0; --i)
                needle.numbers.push_back(RandomNumber(random, 4));
            break;
        case NeedleKind::Double:
            needle.numbers.push_back(RandomNumber(random, 8));
            break;
        case NeedleKind::Text8:
        case NeedleKind::Text16FromNarrow:
            needle.narrow = Narrow(RandomText(random, kLetters8, 5));
            needle.count = RandomCount(random, needle.narrow.size());
            break;
        case NeedleKind::Text16:
            needle.wide = RandomText(random, kLetters16, 4);
            needle.count = RandomCount(random, needle.wide.size());
            break;
        case NeedleKind::Text8FromWide:
            needle.wide = RandomText(random, kLetters8, 5);
            needle.count = RandomCount(random, needle.wide.size());
            break;
        case NeedleKind::Variant:
            RandomVariant(random, needle);
            break;
    }
    return needle;
}

Needle LongNeedle(std::mt19937 &random, int length) {
    static const std::vector<NeedleKind> kinds = {NeedleKind::Bytes,
                                                  NeedleKind::Text8,
                                                  NeedleKind::Text16,
                                                  NeedleKind::Text8FromWide,
                                                  NeedleKind::Text16FromNarrow,
                                                  NeedleKind::Variant};
    Needle needle;
    // The count stays at -1 for each of these kinds, so the full length is searched for.
    needle.kind = Pick(random, kinds);
    needle.options =
        (Coin(random) ? ZVX_FIND_TEXT_STRING : 0) | (Coin(random) ? ZVX_FIND_TEXT_MATCHCASE : 0);
    switch (needle.kind) {
        case NeedleKind::Bytes:
            needle.bytes = AlphabetBytes(random, length);
            break;
        case NeedleKind::Text8:
        case NeedleKind::Text16FromNarrow:
            needle.narrow = Narrow(Letters(random, kLetters8, length));
            break;
        case NeedleKind::Text16:
            needle.wide = Letters(random, kLetters16, length);
            break;
        case NeedleKind::Text8FromWide:
            needle.wide = Letters(random, kLetters8, length);
            break;
        default: {  // the string alone, or between a byte and a short, which leaves its units odd
            // Behind the one-byte number and the four-byte prefix, the units begin at offset 5 of
            // the pattern.
            const VariantPart text{VT_BSTR, {}, Letters(random, kLetters16, length)};
            needle.arrayOfVariants = Coin(random);
            needle.parts = needle.arrayOfVariants
                               ? std::vector<VariantPart>{{VT_UI1, {Pick(random, kAlphabet)}, {}},
                                                          text,
                                                          {VT_I2, {0x4161}, {}}}
                               : std::vector<VariantPart>{text};
            break;
        }
    }
    return needle;
}

std::int32_t SearchFor(Tresk &file, const Needle &needle, const reference::Query &query) {
    const std::int32_t start = query.startingPosition;
    const std::int32_t range = query.range;
    // The direction comes from the query, so the same needle can be searched for both ways.
    const std::int32_t options = needle.options | (query.reverse ? ZVX_FIND_REVERSE : 0);
    const auto elements = static_cast<std::int32_t>(needle.numbers.size());
    switch (needle.kind) {
        case NeedleKind::Bytes:
            return file.FindByte(needle.bytes.data(),
                                 static_cast<std::int32_t>(needle.bytes.size()), start, range,
                                 options);
        case NeedleKind::Binary:
            return file.FindBinary(needle.bytes.data(),
                                   static_cast<std::int32_t>(needle.bytes.size() / 3), 3, start,
                                   range, options);
        case NeedleKind::Shorts:
            // The temporary vector lives until the call returns, so the pointer into it stays
            // valid for the search.
            return file.FindShort(NumbersAs<std::int16_t>(needle).data(), elements, start, range,
                                  options);
        case NeedleKind::Longs:
            return file.FindLong(NumbersAs<std::int32_t>(needle).data(), elements, start, range,
                                 options);
        case NeedleKind::Double:
            return file.FindDouble(NumbersAs<double>(needle).data(), elements, start, range,
                                   options);
        case NeedleKind::Text8:
            return file.FindTextA(needle.narrow.c_str(), needle.count, start, range, options);
        case NeedleKind::Text16FromNarrow:
            return file.FindUnicodeText(needle.narrow.c_str(), needle.count, start, range, options);
        case NeedleKind::Text16:
            return file.FindUnicodeText(needle.wide.c_str(), needle.count, start, range, options);
        case NeedleKind::Text8FromWide:
            return file.FindTextA(needle.wide.c_str(), needle.count, start, range, options);
        case NeedleKind::Variant: {
            // Held in a local because the engine gets a pointer to it.
            const Variant variant = VariantOf(needle);
            return file.FindVariant(&variant, needle.count, start, range, options);
        }
    }
    // Each kind returns above, so this is reached just with a value that is no enumerator.
    return ZVX_FAILURE_INTERNAL;
}

std::optional<reference::Pattern> PatternOf(const Needle &needle, bool bigEndian) {
    reference::Pattern pattern;
    pattern.bigEndian = bigEndian;
    pattern.matchCase = (needle.options & ZVX_FIND_TEXT_MATCHCASE) != 0;
    switch (needle.kind) {
        case NeedleKind::Bytes:
        case NeedleKind::Binary:
            // Bytes are added as one block and are not subject to the byte order, even when they
            // are passed as 3-byte elements.
            pattern.AddBytes(needle.bytes);
            return pattern;
        case NeedleKind::Shorts:
            // Numbers are added one at a time, so big-endian order reverses the bytes within each
            // and keeps the order of the numbers.
            for (const std::uint64_t number : needle.numbers)
                pattern.AddNumber(number, 2);
            return pattern;
        case NeedleKind::Longs:
            for (const std::uint64_t number : needle.numbers)
                pattern.AddNumber(number, 4);
            return pattern;
        case NeedleKind::Double:
            pattern.AddNumber(needle.numbers[0], 8);
            return pattern;
        case NeedleKind::Text8:
        case NeedleKind::Text8FromWide:
            return TextPattern(needle, pattern, false);
        case NeedleKind::Text16:
        case NeedleKind::Text16FromNarrow:
            return TextPattern(needle, pattern, true);
        case NeedleKind::Variant:
            return VariantPattern(needle, pattern);
    }
    return std::nullopt;
}

std::string Describe(const Needle &needle) {
    std::ostringstream text;
    // The hex base and the zero fill last for the whole stream, but a width applies to the next
    // output alone and is set again for each item.
    text << NameOf(needle.kind) << std::hex << std::setfill('0');
    for (const std::uint8_t byte : needle.bytes)
        text << ' ' << std::setw(2) << int{byte};
    for (const std::uint64_t number : needle.numbers)
        text << ' ' << number;
    // Without the cast to an unsigned byte a char of 0xE9 could print as ffffffe9.
    for (const char c : needle.narrow)
        text << ' ' << std::setw(2) << int{static_cast<std::uint8_t>(c)};
    for (const char16_t c : needle.wide)
        text << ' ' << std::setw(4) << int{c};
    for (const VariantPart &part : needle.parts) {
        // Printed in hex like the rest, so an array of shorts shows as vt 2002 and a negative
        // number in its 32-bit two's complement form.
        text << " [vt " << part.type;
        for (const std::int32_t number : part.numbers)
            text << ' ' << number;
        for (const char16_t c : part.text)
            text << ' ' << std::setw(4) << int{c};
        text << ']';
    }
    // Back to decimal for the count, or no limit would show as ffffffff instead of -1; the options
    // are in hex again.
    text << std::dec << (needle.arrayOfVariants ? " in an array" : "") << ", count " << needle.count
         << ", options 0x" << std::hex << needle.options;
    return text.str();
}
