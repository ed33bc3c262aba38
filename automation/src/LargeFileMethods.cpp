// The methods of IZavrix2 on files of any size: positions, sizes and distances are 64-bit, with
// the results and failures of their 32-bit namesakes.
#include "Zavrix.h"

HRESULT Zavrix::GetPosition64(LONGLONG *Position) {
    return LongResult(Position, Tresk::GetPosition64());
}

HRESULT Zavrix::SetPosition64(LONGLONG FilePosition, LONG *RetCode) {
    return LongResult(RetCode, Tresk::SetPosition64(FilePosition));
}

HRESULT Zavrix::Skip64(LONGLONG Offset, LONGLONG *RetCode) {
    return LongResult(RetCode, Tresk::Skip64(Offset));
}

HRESULT Zavrix::GetSize64(LONGLONG *Size) {
    return LongResult(Size, Tresk::GetSize64());
}

HRESULT Zavrix::SetSize64(LONGLONG FileSize, LONG *RetCode) {
    return LongResult(RetCode, Tresk::SetSize64(FileSize));
}

HRESULT Zavrix::FindByte64(VARIANT *ByteData, LONG NumberOfElements, LONGLONG StartingPosition,
                           LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) {
    return SearchResult(FindPos, FindVar64(ByteData, NumberOfElements, VT_UI1, StartingPosition,
                                           Range, Options, 0));
}

HRESULT Zavrix::FindShort64(VARIANT *ShortData, LONG NumberOfElements, LONGLONG StartingPosition,
                            LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) {
    return SearchResult(FindPos, FindVar64(ShortData, NumberOfElements, VT_I2, StartingPosition,
                                           Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindLong64(VARIANT *LongData, LONG NumberOfElements, LONGLONG StartingPosition,
                           LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) {
    return SearchResult(FindPos, FindVar64(LongData, NumberOfElements, VT_I4, StartingPosition,
                                           Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindFloat64(VARIANT *FloatData, LONG NumberOfElements, LONGLONG StartingPosition,
                            LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) {
    return SearchResult(FindPos, FindVar64(FloatData, NumberOfElements, VT_R4, StartingPosition,
                                           Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindDouble64(VARIANT *DoubleData, LONG NumberOfElements, LONGLONG StartingPosition,
                             LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) {
    return SearchResult(FindPos, FindVar64(DoubleData, NumberOfElements, VT_R8, StartingPosition,
                                           Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindVariant64(VARIANT *VariantData, LONG NumberOfElements,
                              LONGLONG StartingPosition, LONGLONG Range, SearchOptions Options,
                              LONGLONG *FindPos) {
    return SearchResult(FindPos, FindVar64(VariantData, NumberOfElements, VT_VARIANT,
                                           StartingPosition, Range, Options, BigEndianBit()));
}

HRESULT Zavrix::FindText64(VARIANT *TextData, LONG NumberOfCharacters, LONGLONG StartingPosition,
                           LONGLONG Range, TextSearchOptions Options, LONGLONG *FindPos) {
    return SearchResult(FindPos, WithText(TextData, true, [&](const char16_t *text) {
                            return Tresk::FindTextA64(text, NumberOfCharacters, StartingPosition,
                                                      Range, Options);
                        }));
}

HRESULT Zavrix::FindUnicodeText64(VARIANT *TextData, LONG NumberOfCharacters,
                                  LONGLONG StartingPosition, LONGLONG Range,
                                  TextSearchOptions Options, LONGLONG *FindPos) {
    return SearchResult(FindPos, WithText(TextData, true, [&](const char16_t *text) {
                            return Tresk::FindUnicodeText64(text, NumberOfCharacters,
                                                            StartingPosition, Range, Options);
                        }));
}

HRESULT Zavrix::Expand64(LONGLONG FilePosition, LONGLONG BlockSize, LONGLONG *NewSize) {
    return LongResult(NewSize, Tresk::Expand64(FilePosition, BlockSize));
}

HRESULT Zavrix::Shrink64(LONGLONG FilePosition, LONGLONG BlockSize, LONGLONG *NewSize) {
    return LongResult(NewSize, Tresk::Shrink64(FilePosition, BlockSize));
}
