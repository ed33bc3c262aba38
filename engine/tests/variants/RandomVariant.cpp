/*
 * Builds random VARIANTs from one generator passed by reference through every helper, so the
 * generator's state decides what comes out. RandomVariant chooses between a scalar, a typed array
 * and an array of VARIANTs; the last calls back into RandomVariant with a smaller depth, which
 * ends the recursion. Arrays without elements are made only as elements of an array of VARIANTs,
 * which gets an extra scalar if it would otherwise hold no value.
 */
#include "RandomVariant.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "VariantBuilders.h"

namespace {

// VT_EMPTY and VT_VARIANT are left out, so a type drawn here stands for a single stored value.
constexpr VARTYPE kTypes[] = {VT_I2,      VT_I4, VT_R4,  VT_R8,  VT_CY,  VT_DATE, VT_BSTR, VT_BOOL,
                              VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_INT,  VT_UINT};
constexpr std::size_t kStringLengths[] = {0, 1, 2, 3, 8, 31, 64, 257, 1000};

// Returns 0 to choices - 1; choices must not be zero.
std::uint32_t Pick(std::mt19937 &random, std::size_t choices) {
    return static_cast<std::uint32_t>(random() % choices);
}

std::uint64_t Bits(std::mt19937 &random) {
    return (std::uint64_t{random()} << 32) | random();
}

VARTYPE RandomType(std::mt19937 &random) {
    return kTypes[Pick(random, std::size(kTypes))];
}

// Any units: letters, zero units inside the text, and the whole 16-bit range.
std::optional<std::u16string> RandomText(std::mt19937 &random) {
    if (Pick(random, 8) == 0) return std::nullopt;
    std::u16string text(kStringLengths[Pick(random, std::size(kStringLengths))], u'\0');
    for (char16_t &unit : text) {
        // A quarter of the units stay zero, a quarter become letters a to z, and half take any 16
        // bits, unpaired surrogates included.
        const std::uint32_t kind = Pick(random, 4);
        if (kind == 0) continue;
        unit = static_cast<char16_t>(kind == 1 ? u'a' + Pick(random, 26) : random());
    }
    return text;
}

// The scale runs from 0 to 28, the range a DECIMAL allows. The reserved word is random too, but
// only array elements keep it.
DECIMAL RandomDecimal(std::mt19937 &random) {
    return MakeDecimal(static_cast<BYTE>(Pick(random, 29)), Pick(random, 2) ? DECIMAL_NEG : 0,
                       random(), Bits(random), static_cast<USHORT>(random()));
}

std::uint64_t RandomBits(std::mt19937 &random, VARTYPE type) {
    // A VT_BOOL is only ever all ones or zero.
    if (type == VT_BOOL) return Pick(random, 2) ? 0xFFFF : 0;
    return Bits(random);
}

VARIANT RandomScalar(std::mt19937 &random) {
    const VARTYPE type = RandomType(random);
    if (type == VT_BSTR) {
        const std::optional<std::u16string> text = RandomText(random);
        return text ? String(*text) : NullString();
    }
    if (type == VT_DECIMAL) {
        const DECIMAL decimal = RandomDecimal(random);
        // Rebuilt without the reserved word, because in a by-value VARIANT the type word occupies
        // that place.
        return Decimal(decimal.scale, decimal.sign, decimal.Hi32, decimal.Lo64);
    }
    return Value(type, RandomBits(random, type));
}

VARIANT RandomTypedArray(std::mt19937 &random) {
    const VARTYPE type = RandomType(random);
    const std::size_t count = 1 + Pick(random, 6);
    // Gives -3 to 3. The cast comes before the subtraction, since an unsigned 1 - 3 would wrap
    // round.
    const LONG lower = static_cast<LONG>(Pick(random, 7)) - 3;
    if (type == VT_BSTR) {
        std::vector<std::optional<std::u16string>> texts;
        for (std::size_t i = 0; i < count; ++i)
            texts.push_back(RandomText(random));
        return StringArray(texts, lower);
    }
    if (type == VT_DECIMAL) {
        std::vector<DECIMAL> decimals;
        for (std::size_t i = 0; i < count; ++i)
            decimals.push_back(RandomDecimal(random));
        return DecimalArray(decimals, lower);
    }
    std::vector<std::uint64_t> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(RandomBits(random, type));
    return Array(type, values, lower);
}

VARIANT RandomArrayWithoutElements(std::mt19937 &random) {
    const VARTYPE type = Pick(random, 4) == 0 ? VT_VARIANT : RandomType(random);
    return Pick(random, 2) ? NullArray(type) : EmptyArray(type);
}

VARIANT RandomVariantArray(std::mt19937 &random, int depth) {
    std::vector<VARIANT> elements;
    const std::size_t count = 1 + Pick(random, 5);
    bool holdsValues = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (Pick(random, 5) == 0) {
            elements.push_back(RandomArrayWithoutElements(random));
        } else {
            elements.push_back(RandomVariant(random, depth - 1));
            holdsValues = true;
        }
    }
    // Keeps the promise of at least one value when every element drawn was an array without
    // elements.
    if (!holdsValues) elements.push_back(RandomScalar(random));
    return Variants(elements, static_cast<LONG>(Pick(random, 3)));
}

}  // namespace

VARIANT RandomVariant(std::mt19937 &random, int depth) {
    // At depth 0 only three choices remain, so the default branch, the one that nests, cannot be
    // reached.
    switch (Pick(random, depth > 0 ? 4 : 3)) {
        case 0:
        case 1:
            return RandomScalar(random);
        case 2:
            return RandomTypedArray(random);
        default:
            return RandomVariantArray(random, depth);
    }
}
