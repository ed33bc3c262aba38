// The search methods: the offset of the first match, or "nothing found", which is no failure.
#include "Zavrix.h"

HRESULT Zavrix::FindByte(VARIANT *ByteData, LONG NumberOfElements, LONG StartingPosition,
                         LONG Range, SearchOptions Options, LONG *FindPos) {
    return SearchResult(
        FindPos, FindVar(ByteData, NumberOfElements, VT_UI1, StartingPosition, Range, Options, 0));
}

HRESULT Zavrix::FindShort(VARIANT *ShortData, LONG NumberOfElements, LONG StartingPosition,
                          LONG Range, SearchOptions Options, LONG *FindPos) {
    return SearchResult(FindPos, FindVar(ShortData, NumberOfElements, VT_I2, StartingPosition,
                                         Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindLong(VARIANT *LongData, LONG NumberOfElements, LONG StartingPosition,
                         LONG Range, SearchOptions Options, LONG *FindPos) {
    return SearchResult(FindPos, FindVar(LongData, NumberOfElements, VT_I4, StartingPosition, Range,
                                         Options, BigEndianBit()));
}

HRESULT Zavrix::FindFloat(VARIANT *FloatData, LONG NumberOfElements, LONG StartingPosition,
                          LONG Range, SearchOptions Options, LONG *FindPos) {
    return SearchResult(FindPos, FindVar(FloatData, NumberOfElements, VT_R4, StartingPosition,
                                         Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindDouble(VARIANT *DoubleData, LONG NumberOfElements, LONG StartingPosition,
                           LONG Range, SearchOptions Options, LONG *FindPos) {
    return SearchResult(FindPos, FindVar(DoubleData, NumberOfElements, VT_R8, StartingPosition,
                                         Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindVariant(VARIANT *VariantData, LONG NumberOfElements, LONG StartingPosition,
                            LONG Range, SearchOptions Options, LONG *FindPos) {
    return SearchResult(FindPos, FindVar(VariantData, NumberOfElements, VT_VARIANT,
                                         StartingPosition, Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindText(VARIANT *TextData, LONG NumberOfCharacters, LONG StartingPosition,
                         LONG Range, TextSearchOptions Options, LONG *FindPos) {
    return SearchResult(FindPos, WithText(TextData, true, [&](const char16_t *text) {
                            return Tresk::FindTextA(text, NumberOfCharacters, StartingPosition,
                                                    Range, Options);
                        }));
}

HRESULT Zavrix::FindUnicodeText(VARIANT *TextData, LONG NumberOfCharacters, LONG StartingPosition,
                                LONG Range, TextSearchOptions Options, LONG *FindPos) {
    return SearchResult(FindPos, WithText(TextData, true, [&](const char16_t *text) {
                            return Tresk::FindUnicodeText(text, NumberOfCharacters,
                                                          StartingPosition, Range, Options);
                        }));
}
