// One data set of the demonstration program: the typed fields that the editor shows and that a
// slot of the data set file holds, and the VARIANT whose shape tells the engine how to read the
// stored variant back.
#pragma once

#include <cstdint>

#include <winapi/OleAuto.h>

namespace intro {

// Every data set lies in a slot of this many bytes; data set k (from 0) begins at k times it.
constexpr std::int32_t kSlotSize = 2072;

constexpr std::int32_t kBitCount = 6;
constexpr std::int32_t kTextCount = 4;
// The most characters that a text field holds in memory.
constexpr std::int32_t kTextCapacity = 256;

struct TextField {
    unsigned char unicode;             // nonzero: stored as UTF-16, else as 8-bit text
    char16_t text[kTextCapacity + 1];  // zero terminated
};

// The elements of the variant's outer array.
enum VariantElement : LONG {
    kVariantBytes = 0,   // VT_ARRAY | VT_UI1, 4 bytes
    kVariantTexts = 1,   // VT_ARRAY | VT_BSTR, 2 strings
    kVariantDouble = 2,  // VT_R8
    kVariantDate = 3,    // VT_DATE
};
constexpr LONG kVariantElements = 4;
constexpr LONG kVariantByteCount = 4;
constexpr LONG kVariantTextCount = 2;

struct DataSet {
    unsigned char bits[kBitCount];  // each 0 or 1
    unsigned char bytes[3];
    std::int16_t shorts[3];
    std::int32_t longs[3];
    float singles[2];
    double doubles[2];
    DATE dates[2];
    CY currencies[2];
    DECIMAL decimal;
    TextField texts[kTextCount];
    VARIANT variant;  // VT_ARRAY | VT_VARIANT over the four elements above
};

}  // namespace intro
