// The layout of a data set in its slot: its fields in their order, each with the engine's typed
// operation that transfers it and the elements it takes. Reading, writing and the encoded size
// all walk this one table.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include <tresk/Tresk.h>

#include "DataSet.h"

namespace intro {

// The engine's typed operation of a field.
enum class Transfer { Bits, Bytes, Shorts, Longs, Floats, Doubles, Binary, Text, Variant };

struct SlotField {
    Transfer transfer;
    std::int32_t count;          // elements (-1: all); for a text, the most characters stored
    std::int32_t width;          // bytes of one stored element
    std::int32_t format;         // a text's format value
    void *(*values)(DataSet &);  // where the field lies in a data set
};

namespace layout {

template <auto Member>
void *ValuesOf(DataSet &data) {
    return &(data.*Member);
}

template <std::int32_t Index>
void *TextOf(DataSet &data) {
    return &data.texts[Index];
}

// Whether the typed operation `kind` reads and writes elements of type `Element`; Binary
// transfers elements of any type byte for byte.
template <Transfer kind, typename Element>
constexpr bool TransfersAs() {
    switch (kind) {
        case Transfer::Bits:
        case Transfer::Bytes:
            return std::is_same_v<Element, unsigned char>;
        case Transfer::Shorts:
            return std::is_same_v<Element, std::int16_t>;
        case Transfer::Longs:
            return std::is_same_v<Element, std::int32_t>;
        case Transfer::Floats:
            return std::is_same_v<Element, float>;
        case Transfer::Doubles:
            return std::is_same_v<Element, double>;
        case Transfer::Binary:
            return true;
        default:
            return false;
    }
}

// The elements of the data set member `Member` (an array, or one value), transferred with `kind`.
template <Transfer kind, auto Member>
constexpr SlotField Elements() {
    using Values = std::remove_reference_t<decltype(std::declval<DataSet &>().*Member)>;
    using Element = std::remove_all_extents_t<Values>;
    static_assert(TransfersAs<kind, Element>());
    return {kind, static_cast<std::int32_t>(sizeof(Values) / sizeof(Element)),
            static_cast<std::int32_t>(sizeof(Element)), 0, &ValuesOf<Member>};
}

template <std::int32_t Index>
constexpr SlotField Text(std::int32_t format, std::int32_t maxCharacters) {
    static_assert(Index < kTextCount);
    return {Transfer::Text, maxCharacters, 0, format, &TextOf<Index>};
}

}  // namespace layout

constexpr SlotField kSlotFields[] = {
    layout::Elements<Transfer::Bits, &DataSet::bits>(),
    layout::Elements<Transfer::Bytes, &DataSet::bytes>(),
    layout::Elements<Transfer::Shorts, &DataSet::shorts>(),
    layout::Elements<Transfer::Longs, &DataSet::longs>(),
    layout::Elements<Transfer::Floats, &DataSet::singles>(),
    layout::Elements<Transfer::Doubles, &DataSet::doubles>(),
    layout::Elements<Transfer::Binary, &DataSet::dates>(),
    layout::Elements<Transfer::Binary, &DataSet::currencies>(),
    layout::Elements<Transfer::Binary, &DataSet::decimal>(),
    layout::Text<0>(ZVX_TEXT_PREFIXED, 256),
    layout::Text<1>(ZVX_TEXT_NULLTERM, 256),
    layout::Text<2>(ZVX_TEXT_CRLFTERM, 256),
    layout::Text<3>(ZVX_TEXT_STRING, 100),
    {Transfer::Variant, -1, 0, 0, &layout::ValuesOf<&DataSet::variant>},
};

// The bytes that a field of fixed size takes: the bits share bytes, the others are whole elements.
constexpr std::int32_t FixedSize(const SlotField &field) {
    return field.transfer == Transfer::Bits ? (field.count + 7) / 8 : field.count * field.width;
}

constexpr bool IsFixed(const SlotField &field) {
    return field.transfer != Transfer::Text && field.transfer != Transfer::Variant;
}

// The fixed part: the fields before the first text, which lie at the same offsets in every slot.
constexpr std::int32_t FixedPartSize() {
    std::int32_t size = 0;
    for (const SlotField &field : kSlotFields) {
        if (!IsFixed(field)) break;
        size += FixedSize(field);
    }
    return size;
}

// A slot holds at least the fixed part, so the reader checks the slot's end only from the texts on.
static_assert(FixedPartSize() <= kSlotSize);

}  // namespace intro
