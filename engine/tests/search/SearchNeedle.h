// What the differential test looks for: the argument of one public search operation, drawn at
// random from a small alphabet so that matches and near misses are frequent; the call that hands
// it to the engine; and the pattern it stands for in the stored layouts of numbers, texts and
// VARIANTs.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <tresk/Tresk.h>
#include <winapi/Kernel32.h>
#include <winapi/OleAuto.h>

#include "ReferenceSearch.h"

enum class NeedleKind {
    Bytes,             // FindByte
    Shorts,            // FindShort
    Longs,             // FindLong
    Double,            // FindDouble
    Binary,            // FindBinary, 3-byte elements
    Text8,             // FindTextA with an 8-bit text
    Text16,            // FindUnicodeText with a UTF-16 text
    Text8FromWide,     // FindTextA with a UTF-16 text
    Text16FromNarrow,  // FindUnicodeText with an 8-bit text
    Variant,           // FindVariant
};

// One value of a VARIANT needle: a VT_UI1, VT_I2 or VT_I4 number, a VT_BSTR text, or a
// VT_ARRAY | VT_I2 of numbers.
struct VariantPart {
    VARTYPE type;
    std::vector<std::int32_t> numbers;
    std::u16string text;
};

struct Needle {
    NeedleKind kind = NeedleKind::Bytes;
    Bytes bytes;                         // Bytes, Binary
    std::vector<std::uint64_t> numbers;  // Shorts, Longs, Double (its bits)
    std::string narrow;                  // Text8, Text16FromNarrow
    std::u16string wide;                 // Text16, Text8FromWide
    std::vector<VariantPart> parts;      // Variant: one part alone, or an array of VARIANTs
    bool arrayOfVariants = false;
    std::int32_t count = -1;   // NumberOfCharacters of texts, NumberOfElements of VARIANTs
    std::int32_t options = 0;  // the text bits; the direction is the query's
};

// The bytes a random file is made of; every needle is made of them too.
extern const std::vector<std::uint8_t> kAlphabet;

// A number from low to high, both included.
int Between(std::mt19937 &random, int low, int high);

Needle RandomNeedle(std::mt19937 &random);

// A needle of `length` bytes or text units: bytes, a text of either width, or a VARIANT string,
// alone or among numbers.
Needle LongNeedle(std::mt19937 &random, int length);

// The search with the needle, through its public operation.
std::int32_t SearchFor(Tresk &file, const Needle &needle, const reference::Query &query);

// The pattern the needle stands for in a file of that byte order; none when the search is to
// give up at once (an empty text without a prefix).
std::optional<reference::Pattern> PatternOf(const Needle &needle, bool bigEndian);

std::string Describe(const Needle &needle);
