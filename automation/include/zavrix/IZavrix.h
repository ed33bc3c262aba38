// IZavrix: the dual interface of the class Zavrix as early-bound clients call it, and the
// identifiers of the library, the interface and the class. The methods are in the order of the
// interface's table of functions; their dispatch identifiers and parameter names are the type
// library's (Zavrix.idl).
#pragma once

#include <winapi/ComBase.h>
#include <winapi/Guid.h>
#include <winapi/OleAuto.h>

// The library ZVXLIB, the interface IZavrix and the class Zavrix.
constexpr GUID LIBID_ZVXLIB = {
    0x57294FAE, 0x7F9F, 0x47A0, {0x9F, 0x54, 0x20, 0x38, 0x84, 0xBC, 0xE3, 0xE5}};
// OtherInterface asks the other object for exactly this identifier, and InterfaceSupportsErrorInfo
// answers S_OK for it alone.
constexpr IID IID_IZavrix = {
    0x3E7D2B49, 0x54F0, 0x4B68, {0xB3, 0xD5, 0xFC, 0x3A, 0xEA, 0x1D, 0xF0, 0xF3}};
constexpr CLSID CLSID_Zavrix = {
    0x2A45A3B8, 0x98C0, 0x4372, {0xB9, 0x64, 0x5E, 0x11, 0x53, 0xFE, 0xFF, 0x83}};

// The library's enumerations are 32-bit values; their constants are the ZVX_ values of the
// type library.
using ModeOfOperation = LONG;
using TextFormat = LONG;
using VariantType = LONG;
using SearchOptions = LONG;
using TextSearchOptions = LONG;
using Codepage = LONG;
using FailureType = LONG;
using FolderType = LONG;

// Early-bound callers reach a method by its place in this table, so inserting, removing or
// reordering a declaration makes existing clients call the wrong function. In methods that finish
// through Plain, the engine's result travels in the last pointer and the HRESULT stays S_OK while
// error handling is off: a failing Open then returns S_OK with a negative RetCode.
struct IZavrix : IDispatch {
    virtual HRESULT Initialize(ModeOfOperation Mode, LONG BufferSize, LONG *RetCode) = 0;
    virtual HRESULT Open(VARIANT *FileName, VARIANT_BOOL Create, VARIANT_BOOL Truncate,
                         LONG Timeout, LONG *RetCode) = 0;
    virtual HRESULT Close(LONG *RetCode) = 0;
    // FileName may be left out here, unlike in CheckFile or SplitPath, where a missing name is an
    // error; the engine is then given a null name.
    virtual HRESULT Attach(LONG FileHandle, VARIANT *FileName, LONG *RetCode) = 0;
    virtual HRESULT Detach(LONG *RetCode) = 0;
    virtual HRESULT Flush(LONG *RetCode) = 0;
    virtual HRESULT GetBit(VARIANT *BitBuffer, LONG NumberOfBits, LONG FilePosition,
                           LONG *RetCount) = 0;
    // Copy calls this with a byte array and accepts RetCount only when it equals NumberOfElements.
    // A smaller count is treated as invalid data and a negative one as a failed read.
    virtual HRESULT GetByte(VARIANT *ByteBuffer, LONG NumberOfElements, LONG FilePosition,
                            LONG *RetCount) = 0;
    virtual HRESULT GetShort(VARIANT *ShortBuffer, LONG NumberOfElements, LONG FilePosition,
                             LONG *RetCount) = 0;
    virtual HRESULT GetLong(VARIANT *LongBuffer, LONG NumberOfElements, LONG FilePosition,
                            LONG *RetCount) = 0;
    virtual HRESULT GetFloat(VARIANT *FloatBuffer, LONG NumberOfElementst, LONG FilePosition,
                             LONG *RetCount) = 0;
    virtual HRESULT GetDouble(VARIANT *DoubleBuffer, LONG NumberOfElements, LONG FilePosition,
                              LONG *RetCount) = 0;
    virtual HRESULT GetText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                            TextFormat Format, LONG *RetCount) = 0;
    virtual HRESULT GetUnicodeText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                                   TextFormat Format, LONG *RetCount) = 0;
    virtual HRESULT GetVariant(VARIANT *VariantBuffer, LONG NumberOfElements, LONG FilePosition,
                               VariantType DataType, LONG *RetCount) = 0;
    virtual HRESULT UnGet(LONG Size, LONG *RetSize) = 0;
    virtual HRESULT PutBit(VARIANT *BitBuffer, LONG NumberOfBits, LONG FilePosition,
                           LONG *RetCount) = 0;
    // NumberOfElements may be smaller than the array: in its last pass Copy hands over the same
    // chunk-sized array with just the count that was read.
    virtual HRESULT PutByte(VARIANT *ByteBuffer, LONG NumberOfElements, LONG FilePosition,
                            LONG *RetCount) = 0;
    virtual HRESULT PutShort(VARIANT *ShortBuffer, LONG NumberOfElements, LONG FilePosition,
                             LONG *RetCount) = 0;
    virtual HRESULT PutLong(VARIANT *LongBuffer, LONG NumberOfElements, LONG FilePosition,
                            LONG *RetCount) = 0;
    virtual HRESULT PutFloat(VARIANT *FloatBuffer, LONG NumberOfElements, LONG FilePosition,
                             LONG *RetCount) = 0;
    virtual HRESULT PutDouble(VARIANT *DoubleBuffer, LONG NumberOfElements, LONG FilePosition,
                              LONG *RetCount) = 0;
    virtual HRESULT PutText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                            TextFormat Format, LONG *RetCount) = 0;
    virtual HRESULT PutUnicodeText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                                   TextFormat Format, LONG *RetCount) = 0;
    virtual HRESULT PutVariant(VARIANT *VariantBuffer, LONG NumberOfElements, LONG FilePosition,
                               LONG *RetCount) = 0;
    virtual HRESULT FindByte(VARIANT *ByteData, LONG NumberOfElements, LONG StartingPosition,
                             LONG Range, SearchOptions Options, LONG *FindPos) = 0;
    virtual HRESULT FindShort(VARIANT *ShortData, LONG NumberOfElements, LONG StartingPosition,
                              LONG Range, SearchOptions Options, LONG *FindPos) = 0;
    virtual HRESULT FindLong(VARIANT *LongData, LONG NumberOfElements, LONG StartingPosition,
                             LONG Range, SearchOptions Options, LONG *FindPos) = 0;
    virtual HRESULT FindFloat(VARIANT *FloatData, LONG NumberOfElements, LONG StartingPosition,
                              LONG Range, SearchOptions Options, LONG *FindPos) = 0;
    virtual HRESULT FindDouble(VARIANT *DoubleData, LONG NumberOfElements, LONG StartingPosition,
                               LONG Range, SearchOptions Options, LONG *FindPos) = 0;
    virtual HRESULT FindText(VARIANT *TextData, LONG NumberOfCharacters, LONG StartingPosition,
                             LONG Range, TextSearchOptions Options, LONG *FindPos) = 0;
    virtual HRESULT FindUnicodeText(VARIANT *TextData, LONG NumberOfCharacters,
                                    LONG StartingPosition, LONG Range, TextSearchOptions Options,
                                    LONG *FindPos) = 0;
    virtual HRESULT FindVariant(VARIANT *VariantData, LONG NumberOfElements, LONG StartingPosition,
                                LONG Range, SearchOptions Options, LONG *FindPos) = 0;
    // Copy calls GetPosition, GetSize, GetBufferSize, GetActiveBufferSize and Flush through one
    // helper that takes a pointer to a member of this shape, so their signatures have to stay
    // alike.
    virtual HRESULT GetPosition(LONG *Position) = 0;
    // SetPosition and SetActiveBufferSize share this shape for the same reason: Copy sets and
    // restores both through one helper.
    virtual HRESULT SetPosition(LONG FilePosition, LONG *RetCode) = 0;
    virtual HRESULT Skip(LONG Offset, LONG *RetCode) = 0;
    // Negative values are reserved for failures, so the largest size that a LONG can report here
    // is 2147483647.
    virtual HRESULT GetSize(LONG *Size) = 0;
    virtual HRESULT SetSize(LONG FileSize, LONG *RetCode) = 0;
    virtual HRESULT Expand(LONG FilePosition, LONG BlockSize, LONG *NewSize) = 0;
    virtual HRESULT Shrink(LONG FilePosition, LONG BlockSize, LONG *NewSize) = 0;
    // OtherZavrix holds a dispatch pointer, by value or by reference; VT_NULL or a null dispatch
    // pointer selects a copy inside this object's file. Between two files, a negative BlockSize
    // means up to the end of the source, a negative CopyPosition means the end of the destination,
    // and a BlockSize of 0 is refused. With a source of 1000 bytes, FilePosition 400 and BlockSize
    // -1, RetCount becomes 600.
    virtual HRESULT Copy(VARIANT *OtherZavrix, LONG FilePosition, LONG BlockSize, LONG CopyPosition,
                         VARIANT_BOOL Inbound, LONG *RetCount) = 0;
    virtual HRESULT GetTransfer(LONG *Count) = 0;
    virtual HRESULT GetReadTransfer(LONG *Count) = 0;
    virtual HRESULT ClearReadTransfer() = 0;
    virtual HRESULT GetWriteTransfer(LONG *Count) = 0;
    virtual HRESULT ClearWriteTransfer() = 0;
    virtual HRESULT GetActiveBufferSize(LONG *Size) = 0;
    // Copy passes -1 to make the whole buffer active and afterwards puts back the number it had
    // read from GetActiveBufferSize.
    virtual HRESULT SetActiveBufferSize(LONG Size, LONG *RetCode) = 0;
    virtual HRESULT GetBufferSize(LONG *Size) = 0;
    virtual HRESULT GetBlockSize(LONG *Size) = 0;
    // By COM convention the caller owns the returned string and frees it with SysFreeString; the
    // same holds for GetErrorDescription, GetFolder and MakePath.
    virtual HRESULT GetName(BSTR *FileName) = 0;
    virtual HRESULT GetFile(LONG *FileHandle) = 0;
    // Mode is a set of bits: Copy masks it with ZVX_MODE_READ or ZVX_MODE_WRITE instead of
    // comparing the whole value.
    virtual HRESULT GetMode(ModeOfOperation *Mode) = 0;
    // Dates that are not needed may be omitted, but not all three. A variant that is passed must
    // already be VT_EMPTY or VT_DATE, directly or by reference, and not an array.
    virtual HRESULT GetTimeStamp(VARIANT *CreationDate, VARIANT *ModificationDate,
                                 VARIANT *LastAccessDate, LONG *RetCode) = 0;
    virtual HRESULT SetCodePage(Codepage Page) = 0;
    virtual HRESULT GetCodePage(Codepage *Page) = 0;
    virtual HRESULT EnableUnicode(VARIANT_BOOL Enable) = 0;
    virtual HRESULT IsUnicodeEnabled(VARIANT_BOOL *Enabled) = 0;
    virtual HRESULT GetError(LONG *ErrorCode) = 0;
    virtual HRESULT GetFailure(FailureType *FailureCode) = 0;
    virtual HRESULT GetErrorDescription(BSTR *Description) = 0;
    virtual HRESULT ClearError() = 0;
    // The switch decides how a failure reaches the client. When it is on, a negative result also
    // sets a COM error object and becomes a failed HRESULT, so error 87 arrives as 0x80070057.
    virtual HRESULT EnableErrorHandling(VARIANT_BOOL Enable) = 0;
    virtual HRESULT IsErrorHandlingEnabled(VARIANT_BOOL *Enabled) = 0;
    // Attributes may be omitted. If it is passed, its type is checked although it is an output:
    // VT_EMPTY, VT_I4 or VT_UI4.
    virtual HRESULT CheckFile(VARIANT *FileName, VARIANT *Attributes, LONG *RetCode) = 0;
    virtual HRESULT CopyFile(VARIANT *SourceFileName, VARIANT *DestFileName, VARIANT_BOOL Overwrite,
                             LONG *RetCode) = 0;
    virtual HRESULT MoveFile(VARIANT *SourceFileName, VARIANT *DestFileName, VARIANT_BOOL Overwrite,
                             LONG *RetCode) = 0;
    virtual HRESULT DeleteFile(VARIANT *FileName, LONG *RetCode) = 0;
    virtual HRESULT GetFolder(FolderType Folder, BSTR *FolderName) = 0;
    // Either name may be missing, but not both.
    virtual HRESULT MakePath(VARIANT *FolderName, VARIANT *FileName, VARIANT_BOOL Expand,
                             BSTR *Path) = 0;
    // Path must contain at least one character, and at least one of FolderName and FileName must
    // be there to receive its part.
    virtual HRESULT SplitPath(VARIANT *Path, VARIANT *FolderName, VARIANT *FileName,
                              VARIANT_BOOL Expand, LONG *RetCode) = 0;
};
