// The public searches: each turns its argument into a pattern for the search engine.
#include <new>

#include <tresk/Tresk.h>

#include "SearchPattern.h"
#include "TextUnits.h"

namespace {

constexpr unsigned char kEmptyTextPrefix[4] = {0, 0, 0, 0};

}  // namespace

// Single bytes have no order, so the argument that carries IsBigEndian() in the wider searches is
// 0 here.
std::int32_t Tresk::FindByte(const unsigned char *ByteData, std::int32_t NumberOfElements,
                             std::int32_t StartingPosition, std::int32_t Range,
                             std::int32_t Options) {
    return Search(ByteData, 1, NumberOfElements, StartingPosition, Range, Options, 0, 0, nullptr);
}

// The caller's values are in native order. IsBigEndian() tells the search whether the stored
// elements have theirs reversed, as in the other typed searches below.
std::int32_t Tresk::FindShort(const std::int16_t *ShortData, std::int32_t NumberOfElements,
                              std::int32_t StartingPosition, std::int32_t Range,
                              std::int32_t Options) {
    return Search(ShortData, 2, NumberOfElements, StartingPosition, Range, Options, 0,
                  IsBigEndian(), nullptr);
}

std::int32_t Tresk::FindLong(const std::int32_t *LongData, std::int32_t NumberOfElements,
                             std::int32_t StartingPosition, std::int32_t Range,
                             std::int32_t Options) {
    return Search(LongData, 4, NumberOfElements, StartingPosition, Range, Options, 0, IsBigEndian(),
                  nullptr);
}

std::int32_t Tresk::FindFloat(const float *FloatData, std::int32_t NumberOfElements,
                              std::int32_t StartingPosition, std::int32_t Range,
                              std::int32_t Options) {
    return Search(FloatData, 4, NumberOfElements, StartingPosition, Range, Options, 0,
                  IsBigEndian(), nullptr);
}

std::int32_t Tresk::FindDouble(const double *DoubleData, std::int32_t NumberOfElements,
                               std::int32_t StartingPosition, std::int32_t Range,
                               std::int32_t Options) {
    return Search(DoubleData, 8, NumberOfElements, StartingPosition, Range, Options, 0,
                  IsBigEndian(), nullptr);
}

// The element size is the caller's, but the pattern is raw data, so no swap is requested whatever
// byte order the object is set to.
std::int32_t Tresk::FindBinary(const void *Pattern, std::int32_t NumberOfElements,
                               std::int32_t ElementSize, std::int32_t StartingPosition,
                               std::int32_t Range, std::int32_t Options) {
    return Search(Pattern, ElementSize, NumberOfElements, StartingPosition, Range, Options, 0, 0,
                  nullptr);
}

// A text in its stored width; an empty one is the count of an empty prefixed text.
template <typename Char>
std::int32_t Tresk::FindText(const Char *TextData, std::int32_t NumberOfCharacters,
                             std::int32_t StartingPosition, std::int32_t Range,
                             std::int32_t Options) {
    // A count of 0 is an error here, not an empty text. A text that is empty by its content is one
    // whose cut length comes out as 0, handled further down.
    if (TextData == nullptr || NumberOfCharacters == 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    const std::int32_t length = text::CutLength(TextData, NumberOfCharacters);
    if (length > 0) {
        return Search(TextData, sizeof(Char), length, StartingPosition, Range, Options, 1,
                      IsBigEndian(), nullptr);
    }
    // With this option an empty text has no units to look for, so the answer is not found. The
    // error is cleared here because Search, which the other paths end in, is not called.
    if (Options & ZVX_FIND_TEXT_STRING) {
        ClearError();
        return search::kNotFound;
    }
    return Search(kEmptyTextPrefix, 4, 1, StartingPosition, Range, Options, 0, 0, nullptr);
}

// A text in the other width, converted through the code page first.
template <typename Stored, typename Caller>
std::int32_t Tresk::FindConverted(const Caller *TextData, std::int32_t NumberOfCharacters,
                                  std::int32_t StartingPosition, std::int32_t Range,
                                  std::int32_t Options) {
    // Checked before the text is measured, as in FindText, so that a null pointer is never read.
    if (TextData == nullptr || NumberOfCharacters == 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    const std::int32_t length = text::CutLength(TextData, NumberOfCharacters);
    // One unit more than the cut length, for the terminator; even an empty text gets a valid
    // one-unit array. The nothrow form lets a failed allocation come back as an error code instead
    // of an exception.
    Stored *converted = new (std::nothrow) Stored[static_cast<std::size_t>(length) + 1];
    if (converted == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    // The room leaves a unit for the terminator, so the conversion never overflows.
    const int count =
        length > 0 ? text::Convert(m_codePage, TextData, length, converted, length) : 0;
    std::int32_t result;
    // A text with content that converts to nothing is a failed conversion. An empty text also has
    // a count of 0 but was never converted, so the length is tested too, and it goes on to
    // FindText's handling of empty texts.
    if (length > 0 && count == 0) {
        result = MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    } else {
        // The terminator marks where the converted text ends, since its length can differ from
        // that of the caller's text.
        converted[count] = Stored{};
        result = FindText(converted, NumberOfCharacters, StartingPosition, Range, Options);
    }
    // Both outcomes meet here, so the array is released after a search as well as after a failed
    // conversion. FindText has finished with it by now.
    delete[] converted;
    return result;
}

std::int32_t Tresk::FindTextA(const char *TextData, std::int32_t NumberOfCharacters,
                              std::int32_t StartingPosition, std::int32_t Range,
                              std::int32_t Options) {
    return FindText(TextData, NumberOfCharacters, StartingPosition, Range, Options);
}

// The template argument names the stored type and the caller's type is deduced: char16_t text
// becomes char text through m_codePage, and is then searched for in units of one byte.
std::int32_t Tresk::FindTextA(const char16_t *TextData, std::int32_t NumberOfCharacters,
                              std::int32_t StartingPosition, std::int32_t Range,
                              std::int32_t Options) {
    return FindConverted<char>(TextData, NumberOfCharacters, StartingPosition, Range, Options);
}

std::int32_t Tresk::FindUnicodeText(const char16_t *TextData, std::int32_t NumberOfCharacters,
                                    std::int32_t StartingPosition, std::int32_t Range,
                                    std::int32_t Options) {
    return FindText(TextData, NumberOfCharacters, StartingPosition, Range, Options);
}

// The reverse of the conversion in FindTextA: char text becomes char16_t text, so the search runs
// in units of two bytes and follows the object's byte order.
std::int32_t Tresk::FindUnicodeText(const char *TextData, std::int32_t NumberOfCharacters,
                                    std::int32_t StartingPosition, std::int32_t Range,
                                    std::int32_t Options) {
    return FindConverted<char16_t>(TextData, NumberOfCharacters, StartingPosition, Range, Options);
}

// VT_VARIANT as the data type selects the search for VARIANTs in their stored form; FindVar takes
// any other type directly from its caller.
std::int32_t Tresk::FindVariant(const VARIANT *VariantData, std::int32_t NumberOfElements,
                                std::int32_t StartingPosition, std::int32_t Range,
                                std::int32_t Options) {
    return FindVar(VariantData, NumberOfElements, VT_VARIANT, StartingPosition, Range, Options,
                   IsBigEndian());
}

// Builds the bytes that the VARIANT data would have when stored, then searches for them as a plain
// byte pattern. It works in two steps: DescribeVariant finds the size and the runs, then GetVar
// fills a buffer of that size.
std::int32_t Tresk::FindVar(const VARIANT *Variant, std::int32_t Count, std::int32_t DataType,
                            std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options,
                            int Swap) {
    IData<TKVarMap *> runs(DelVarMap, 1);
    ClearError();
    m_transfer = 0;
    m_getDone = 0;
    if (Variant == nullptr || Count == 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    std::int32_t count = 0;
    std::int32_t size = 0;
    if (const std::int32_t type =
            DescribeVariant(Variant, Count, DataType, 0, &runs, &size, &count);
        type < 0) {
        return type;
    }
    // The scratch buffer releases itself on each return below, and it lives until Search has
    // finished reading the pattern.
    const scratch::Buffer pattern = scratch::Allocate(static_cast<std::size_t>(size));
    if (pattern == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    if (const std::int32_t stored = GetVar(Variant, pattern.get(), &size, &count, 0); stored < 0) {
        return stored;
    }
    // The pattern counts as single bytes, which alone would say nothing about the width of its
    // values. The runs carry that layout to the search along with Swap; the other searches have
    // one element size throughout and pass null.
    return Search(pattern.get(), 1, size, StartingPosition, Range, Options, 0, Swap, &runs);
}
