// The public searches: each turns its argument into a pattern for the search engine.

#include "TreskCores.h"

#include "SearchPattern.h"
#include "typed/TextUnits.h"

namespace {

// Searched for by FindText in place of an empty text, as one element of 4 bytes. Zero bytes read
// the same in either byte order, so that search asks for no swapping.
constexpr unsigned char kEmptyTextPrefix[4] = {0, 0, 0, 0};

// Packs the caller's 32-bit arguments into the form that the shared cores take. The Reach travels
// with the area, so FindText, FindConverted and FindVariantIn need only one version for both
// offset widths.
TreskCores::SearchArea Narrow(std::int32_t Start, std::int32_t Range, std::int32_t Options) {
    return {Start, Range, Options, Reach::Narrow};
}

// The braces refuse a narrowing conversion at compile time, so the area's fields must be able to
// hold full 64-bit offsets.
TreskCores::SearchArea Wide(std::int64_t Start, std::int64_t Range, std::int32_t Options) {
    return {Start, Range, Options, Reach::Wide};
}

// The result of a narrow search, whose offsets fit 32 bits.
std::int32_t Narrowed(std::int64_t Result) {
    // Only for results of a search started with a Narrow area; the cast would cut a larger offset
    // without notice.
    return static_cast<std::int32_t>(Result);
}

}  // namespace

// The typed searches differ only in the element size and in the byte order they hand on. Single
// bytes have no order, so this one passes 0 where the wider types pass IsBigEndian().
std::int32_t Tresk::FindByte(const unsigned char *ByteData, std::int32_t NumberOfElements,
                             std::int32_t StartingPosition, std::int32_t Range,
                             std::int32_t Options) {
    return Search(ByteData, 1, NumberOfElements, StartingPosition, Range, Options, 0, 0, nullptr);
}

// The element size must match the pointer's type, because the data is handed on without its type:
// 3 shorts are described as 3 elements of 2 bytes, a pattern of 6 bytes.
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

// Floats go by their stored bytes, with the same size and byte order arguments as a 32-bit
// integer.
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

// The elements are opaque, so no byte order is applied even when ElementSize is above 1: the
// pattern is taken in the order it has in memory. The size comes before the count in the call
// below but after it in this signature; both are 32-bit integers, so the compiler would not notice
// them exchanged.
std::int32_t Tresk::FindBinary(const void *Pattern, std::int32_t NumberOfElements,
                               std::int32_t ElementSize, std::int32_t StartingPosition,
                               std::int32_t Range, std::int32_t Options) {
    return Search(Pattern, ElementSize, NumberOfElements, StartingPosition, Range, Options, 0, 0,
                  nullptr);
}

// The 64-bit forms call SearchFile directly with a Wide area and return its result uncut, so
// positions past 2^31 survive. Element sizes and byte order arguments must stay equal to those of
// the 32-bit forms, or the two would look for different patterns.
std::int64_t Tresk::FindByte64(const unsigned char *ByteData, std::int32_t NumberOfElements,
                               std::int64_t StartingPosition, std::int64_t Range,
                               std::int32_t Options) {
    return TreskCores::SearchFile(*this, ByteData, 1, NumberOfElements,
                                  Wide(StartingPosition, Range, Options), 0, 0, nullptr);
}

std::int64_t Tresk::FindShort64(const std::int16_t *ShortData, std::int32_t NumberOfElements,
                                std::int64_t StartingPosition, std::int64_t Range,
                                std::int32_t Options) {
    return TreskCores::SearchFile(*this, ShortData, 2, NumberOfElements,
                                  Wide(StartingPosition, Range, Options), 0, IsBigEndian(),
                                  nullptr);
}

std::int64_t Tresk::FindLong64(const std::int32_t *LongData, std::int32_t NumberOfElements,
                               std::int64_t StartingPosition, std::int64_t Range,
                               std::int32_t Options) {
    return TreskCores::SearchFile(*this, LongData, 4, NumberOfElements,
                                  Wide(StartingPosition, Range, Options), 0, IsBigEndian(),
                                  nullptr);
}

std::int64_t Tresk::FindFloat64(const float *FloatData, std::int32_t NumberOfElements,
                                std::int64_t StartingPosition, std::int64_t Range,
                                std::int32_t Options) {
    return TreskCores::SearchFile(*this, FloatData, 4, NumberOfElements,
                                  Wide(StartingPosition, Range, Options), 0, IsBigEndian(),
                                  nullptr);
}

std::int64_t Tresk::FindDouble64(const double *DoubleData, std::int32_t NumberOfElements,
                                 std::int64_t StartingPosition, std::int64_t Range,
                                 std::int32_t Options) {
    return TreskCores::SearchFile(*this, DoubleData, 8, NumberOfElements,
                                  Wide(StartingPosition, Range, Options), 0, IsBigEndian(),
                                  nullptr);
}

// As in FindBinary, the byte order argument stays 0 whatever the object's setting is.
std::int64_t Tresk::FindBinary64(const void *Pattern, std::int32_t NumberOfElements,
                                 std::int32_t ElementSize, std::int64_t StartingPosition,
                                 std::int64_t Range, std::int32_t Options) {
    return TreskCores::SearchFile(*this, Pattern, ElementSize, NumberOfElements,
                                  Wide(StartingPosition, Range, Options), 0, 0, nullptr);
}

// A text in its stored width; an empty one is the count of an empty prefixed text.
template <typename Char>
std::int64_t TreskCores::FindText(Tresk &self, const Char *TextData,
                                  std::int32_t NumberOfCharacters, const SearchArea &Area) {
    // Only a count of exactly 0 is refused; a negative one goes on to CutLength, which settles the
    // length actually used.
    if (TextData == nullptr || NumberOfCharacters == 0) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    const std::int32_t length = text::CutLength(TextData, NumberOfCharacters);
    if (length > 0) {
        // sizeof(Char) makes the element 1 byte for 8-bit text and 2 for UTF-16, so "abc" is 3
        // elements of either size. The 1 after the area is passed for text alone; the other
        // searches pass 0 there.
        return SearchFile(self, TextData, sizeof(Char), length, Area, 1, self.IsBigEndian(),
                          nullptr);
    }
    // With this option an empty text has no prefix to look for, so the answer is "not found"
    // without touching the file. No search runs that could reset the error state, so it is cleared
    // here, and the caller does not see an older error beside this result.
    if (Area.options & ZVX_FIND_TEXT_STRING) {
        self.ClearError();
        return search::kNotFound;
    }
    // The prefix is searched for as a plain 4-byte element, hence the 0 in the text argument.
    return SearchFile(self, kEmptyTextPrefix, 4, 1, Area, 0, 0, nullptr);
}

// A text in the other width, converted through the code page first.
template <typename Stored, typename Caller>
std::int64_t TreskCores::FindConverted(Tresk &self, const Caller *TextData,
                                       std::int32_t NumberOfCharacters, const SearchArea &Area) {
    // Checked before the text is measured or memory is taken. FindText repeats the test, but there
    // it sees the converted copy and not the caller's pointer.
    if (TextData == nullptr || NumberOfCharacters == 0) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    const std::int32_t length = text::CutLength(TextData, NumberOfCharacters);
    // The length is widened before 1 is added, so the sum cannot overflow 32 bits. Even an empty
    // text gets one unit, which holds its terminator.
    Stored *converted = tresk_memory::AllocateArray<Stored>(static_cast<std::size_t>(length) + 1);
    if (converted == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    // The room leaves a unit for the terminator, so the conversion never overflows.
    const int count =
        length > 0 ? text::Convert(self.m_codePage, TextData, length, converted, length) : 0;
    std::int64_t result;
    // A count of 0 is an error only when there was something to convert; an empty text also has a
    // count of 0 and must go on to FindText, which has its own rule for it.
    if (length > 0 && count == 0) {
        result = self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    } else {
        converted[count] = Stored{};
        // The original NumberOfCharacters is passed, not `count`: for an empty text `count` is 0,
        // which FindText would refuse as an invalid parameter. The terminator written above marks
        // the end of the converted text, which may have fewer units than the caller's.
        result = FindText(self, converted, NumberOfCharacters, Area);
    }
    // Both branches meet here, so the copy is released once whatever the outcome. It must outlive
    // FindText, which searches with that memory directly.
    tresk_memory::Release(converted);
    return result;
}

// The overloads of each text search choose by the caller's character type: text already in the
// stored width goes straight to FindText, the other width through FindConverted.
std::int32_t Tresk::FindTextA(const char *TextData, std::int32_t NumberOfCharacters,
                              std::int32_t StartingPosition, std::int32_t Range,
                              std::int32_t Options) {
    return Narrowed(TreskCores::FindText(*this, TextData, NumberOfCharacters,
                                         Narrow(StartingPosition, Range, Options)));
}

// The template argument names the stored width; the caller's width is deduced from TextData.
std::int32_t Tresk::FindTextA(const char16_t *TextData, std::int32_t NumberOfCharacters,
                              std::int32_t StartingPosition, std::int32_t Range,
                              std::int32_t Options) {
    return Narrowed(TreskCores::FindConverted<char>(*this, TextData, NumberOfCharacters,
                                                    Narrow(StartingPosition, Range, Options)));
}

// Here the stored width is UTF-16, so the roles are reversed: char16_t text goes directly and char
// text is converted.
std::int32_t Tresk::FindUnicodeText(const char16_t *TextData, std::int32_t NumberOfCharacters,
                                    std::int32_t StartingPosition, std::int32_t Range,
                                    std::int32_t Options) {
    return Narrowed(TreskCores::FindText(*this, TextData, NumberOfCharacters,
                                         Narrow(StartingPosition, Range, Options)));
}

std::int32_t Tresk::FindUnicodeText(const char *TextData, std::int32_t NumberOfCharacters,
                                    std::int32_t StartingPosition, std::int32_t Range,
                                    std::int32_t Options) {
    return Narrowed(TreskCores::FindConverted<char16_t>(*this, TextData, NumberOfCharacters,
                                                        Narrow(StartingPosition, Range, Options)));
}

// The 64-bit text searches share the cores with the 32-bit ones; only the Wide area and the uncut
// result differ.
std::int64_t Tresk::FindTextA64(const char *TextData, std::int32_t NumberOfCharacters,
                                std::int64_t StartingPosition, std::int64_t Range,
                                std::int32_t Options) {
    return TreskCores::FindText(*this, TextData, NumberOfCharacters,
                                Wide(StartingPosition, Range, Options));
}

std::int64_t Tresk::FindTextA64(const char16_t *TextData, std::int32_t NumberOfCharacters,
                                std::int64_t StartingPosition, std::int64_t Range,
                                std::int32_t Options) {
    return TreskCores::FindConverted<char>(*this, TextData, NumberOfCharacters,
                                           Wide(StartingPosition, Range, Options));
}

std::int64_t Tresk::FindUnicodeText64(const char16_t *TextData, std::int32_t NumberOfCharacters,
                                      std::int64_t StartingPosition, std::int64_t Range,
                                      std::int32_t Options) {
    return TreskCores::FindText(*this, TextData, NumberOfCharacters,
                                Wide(StartingPosition, Range, Options));
}

std::int64_t Tresk::FindUnicodeText64(const char *TextData, std::int32_t NumberOfCharacters,
                                      std::int64_t StartingPosition, std::int64_t Range,
                                      std::int32_t Options) {
    return TreskCores::FindConverted<char16_t>(*this, TextData, NumberOfCharacters,
                                               Wide(StartingPosition, Range, Options));
}

// Hands VT_VARIANT to FindVar as the data type and the object's byte order as Swap, where a direct
// caller of FindVar chooses both.
std::int32_t Tresk::FindVariant(const VARIANT *VariantData, std::int32_t NumberOfElements,
                                std::int32_t StartingPosition, std::int32_t Range,
                                std::int32_t Options) {
    return FindVar(VariantData, NumberOfElements, VT_VARIANT, StartingPosition, Range, Options,
                   IsBigEndian());
}

std::int64_t Tresk::FindVariant64(const VARIANT *VariantData, std::int32_t NumberOfElements,
                                  std::int64_t StartingPosition, std::int64_t Range,
                                  std::int32_t Options) {
    return FindVar64(VariantData, NumberOfElements, VT_VARIANT, StartingPosition, Range, Options,
                     IsBigEndian());
}

// Swap comes from the caller here and is not combined with the object's own byte order setting.
std::int32_t Tresk::FindVar(const VARIANT *Variant, std::int32_t Count, std::int32_t DataType,
                            std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options,
                            int Swap) {
    return Narrowed(TreskCores::FindVariantIn(*this, Variant, Count, DataType,
                                              Narrow(StartingPosition, Range, Options), Swap));
}

std::int64_t Tresk::FindVar64(const VARIANT *Variant, std::int32_t Count, std::int32_t DataType,
                              std::int64_t StartingPosition, std::int64_t Range,
                              std::int32_t Options, int Swap) {
    return TreskCores::FindVariantIn(*this, Variant, Count, DataType,
                                     Wide(StartingPosition, Range, Options), Swap);
}

// A VARIANT in its stored form.
std::int64_t TreskCores::FindVariantIn(Tresk &self, const VARIANT *Variant, std::int32_t Count,
                                       std::int32_t DataType, const SearchArea &Area, int Swap) {
    // A null Variant or a zero Count makes the last argument false, so the entry step judges the
    // arguments before StoreVariant reads them.
    if (const std::int32_t entered = Enter(self, Resets::TransferAndRollBack, Needs::Nothing,
                                           Variant != nullptr && Count != 0);
        entered < 0) {
        return entered;
    }
    // StoreVariant fills both the runs and the stored bytes. They are locals of this function
    // because SearchFile uses them after the conversion, and they must stay alive until it
    // returns.
    IData<TKVarMap *> runs(Tresk::DelVarMap, 1);
    scratch::Buffer stored;
    std::int32_t size = 0;
    std::int32_t values = 0;
    // Only the sign of the result matters here: a negative one is the failure, returned as it is,
    // before any search starts.
    if (const std::int32_t type =
            StoreVariant(self, Variant, Count, DataType, 0, &runs, stored, &size, &values);
        type < 0) {
        return type;
    }
    // The stored form is passed as `size` elements of 1 byte, since values of different widths may
    // follow one another. An element size therefore cannot tell where a multi-byte value lies, so
    // the runs go along with Swap. The other searches have elements of one size and pass a null
    // pointer instead.
    return SearchFile(self, stored.get(), 1, size, Area, 0, Swap, &runs);
}
