// IZavrix2: the dual interface of the class Zavrix for files of any size, as early-bound clients
// call it: every method of IZavrix, then the operations whose positions, sizes and distances are
// 64-bit, and files in memory, in the order of the interface's table of functions. Its dispatch
// identifiers and parameter names are those of the second type library (Zavrix2.idl).
#pragma once

#include <zavrix/IZavrix.h>

// The library ZVXLIB2 and the interface IZavrix2.
constexpr GUID LIBID_ZVXLIB2 = {
    0x4327EF52, 0xD34D, 0x4CE7, {0x92, 0xE1, 0x4F, 0x99, 0x1F, 0xEB, 0x01, 0xD5}};
constexpr IID IID_IZavrix2 = {
    0x28A31048, 0xD947, 0x48A8, {0x9A, 0xF0, 0xDF, 0xD1, 0x67, 0xF4, 0x1F, 0x85}};

struct IZavrix2 : IZavrix {
    virtual HRESULT GetPosition64(LONGLONG *Position) = 0;
    virtual HRESULT SetPosition64(LONGLONG FilePosition, LONG *RetCode) = 0;
    virtual HRESULT Skip64(LONGLONG Offset, LONGLONG *RetCode) = 0;
    virtual HRESULT GetSize64(LONGLONG *Size) = 0;
    virtual HRESULT SetSize64(LONGLONG FileSize, LONG *RetCode) = 0;
    virtual HRESULT FindByte64(VARIANT *ByteData, LONG NumberOfElements, LONGLONG StartingPosition,
                               LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) = 0;
    virtual HRESULT FindShort64(VARIANT *ShortData, LONG NumberOfElements,
                                LONGLONG StartingPosition, LONGLONG Range, SearchOptions Options,
                                LONGLONG *FindPos) = 0;
    virtual HRESULT FindLong64(VARIANT *LongData, LONG NumberOfElements, LONGLONG StartingPosition,
                               LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) = 0;
    virtual HRESULT FindFloat64(VARIANT *FloatData, LONG NumberOfElements,
                                LONGLONG StartingPosition, LONGLONG Range, SearchOptions Options,
                                LONGLONG *FindPos) = 0;
    virtual HRESULT FindDouble64(VARIANT *DoubleData, LONG NumberOfElements,
                                 LONGLONG StartingPosition, LONGLONG Range, SearchOptions Options,
                                 LONGLONG *FindPos) = 0;
    virtual HRESULT FindText64(VARIANT *TextData, LONG NumberOfCharacters,
                               LONGLONG StartingPosition, LONGLONG Range, TextSearchOptions Options,
                               LONGLONG *FindPos) = 0;
    virtual HRESULT FindUnicodeText64(VARIANT *TextData, LONG NumberOfCharacters,
                                      LONGLONG StartingPosition, LONGLONG Range,
                                      TextSearchOptions Options, LONGLONG *FindPos) = 0;
    virtual HRESULT FindVariant64(VARIANT *VariantData, LONG NumberOfElements,
                                  LONGLONG StartingPosition, LONGLONG Range, SearchOptions Options,
                                  LONGLONG *FindPos) = 0;
    virtual HRESULT Expand64(LONGLONG FilePosition, LONGLONG BlockSize, LONGLONG *NewSize) = 0;
    virtual HRESULT Shrink64(LONGLONG FilePosition, LONGLONG BlockSize, LONGLONG *NewSize) = 0;
    virtual HRESULT Copy64(VARIANT *OtherZavrix, LONGLONG FilePosition, LONGLONG BlockSize,
                           LONGLONG CopyPosition, VARIANT_BOOL Inbound, LONGLONG *RetCount) = 0;
    virtual HRESULT OpenMemory(VARIANT *Bytes, LONG *RetCode) = 0;
};
