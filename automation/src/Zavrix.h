// Zavrix: one engine object behind the dual interface IZavrix. Every method hands the engine's
// result to the client unchanged in its out-argument; the HRESULT is S_OK unless the call failed
// and error handling is on, when a COM error object describes the failure.
#pragma once

#include <type_traits>

#include <winapi/ComInterfaces.h>
#include <winapi/Errors.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>
#include <zavrix/IZavrix2.h>

#include <tresk/Tresk.h>

#include "ModuleLock.h"
#include "TextArgument.h"

// Answered, as IZavrix2, only by a Zavrix object of this module: an object of which Copy64 may
// use the engine directly.
constexpr IID IID_ZavrixObject = {
    0x304490CD, 0x0A50, 0x4EF8, {0x9B, 0x8B, 0x77, 0x4E, 0x5E, 0x33, 0xB8, 0xB2}};

class Zavrix final : public IZavrix2, public ISupportErrorInfo, private Tresk {
public:
    // `outer` is the controlling unknown when the object is part of an aggregate, else null.
    explicit Zavrix(IUnknown *outer);
    Zavrix(const Zavrix &) = delete;
    Zavrix &operator=(const Zavrix &) = delete;

    // IUnknown of IZavrix and ISupportErrorInfo: the object's own, or in an aggregate the
    // outer object's alone, so that every interface answers as the aggregate does.
    HRESULT QueryInterface(REFIID riid, void **ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The object's own interface table; the interface returned is added to with AddRef.
    HRESULT QueryOwnInterface(REFIID riid, void **ppvObject);

    // IDispatch, from the type information of IZavrix2 in the registered second library, which
    // serves the names of IZavrix too.
    HRESULT GetTypeInfoCount(UINT *pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *rgszNames, UINT cNames, LCID lcid,
                          DISPID *rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS *pDispParams, VARIANT *pVarResult, EXCEPINFO *pExcepInfo,
                   UINT *puArgErr) override;

    // ISupportErrorInfo: S_OK for IZavrix and IZavrix2 only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // IZavrix.
    HRESULT Initialize(ModeOfOperation Mode, LONG BufferSize, LONG *RetCode) override;
    HRESULT Open(VARIANT *FileName, VARIANT_BOOL Create, VARIANT_BOOL Truncate, LONG Timeout,
                 LONG *RetCode) override;
    HRESULT Close(LONG *RetCode) override;
    HRESULT Attach(LONG FileHandle, VARIANT *FileName, LONG *RetCode) override;
    HRESULT Detach(LONG *RetCode) override;
    HRESULT Flush(LONG *RetCode) override;
    HRESULT GetBit(VARIANT *BitBuffer, LONG NumberOfBits, LONG FilePosition,
                   LONG *RetCount) override;
    HRESULT GetByte(VARIANT *ByteBuffer, LONG NumberOfElements, LONG FilePosition,
                    LONG *RetCount) override;
    HRESULT GetShort(VARIANT *ShortBuffer, LONG NumberOfElements, LONG FilePosition,
                     LONG *RetCount) override;
    HRESULT GetLong(VARIANT *LongBuffer, LONG NumberOfElements, LONG FilePosition,
                    LONG *RetCount) override;
    HRESULT GetFloat(VARIANT *FloatBuffer, LONG NumberOfElementst, LONG FilePosition,
                     LONG *RetCount) override;
    HRESULT GetDouble(VARIANT *DoubleBuffer, LONG NumberOfElements, LONG FilePosition,
                      LONG *RetCount) override;
    HRESULT GetText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                    TextFormat Format, LONG *RetCount) override;
    HRESULT GetUnicodeText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                           TextFormat Format, LONG *RetCount) override;
    HRESULT GetVariant(VARIANT *VariantBuffer, LONG NumberOfElements, LONG FilePosition,
                       VariantType DataType, LONG *RetCount) override;
    HRESULT UnGet(LONG Size, LONG *RetSize) override;
    HRESULT PutBit(VARIANT *BitBuffer, LONG NumberOfBits, LONG FilePosition,
                   LONG *RetCount) override;
    HRESULT PutByte(VARIANT *ByteBuffer, LONG NumberOfElements, LONG FilePosition,
                    LONG *RetCount) override;
    HRESULT PutShort(VARIANT *ShortBuffer, LONG NumberOfElements, LONG FilePosition,
                     LONG *RetCount) override;
    HRESULT PutLong(VARIANT *LongBuffer, LONG NumberOfElements, LONG FilePosition,
                    LONG *RetCount) override;
    HRESULT PutFloat(VARIANT *FloatBuffer, LONG NumberOfElements, LONG FilePosition,
                     LONG *RetCount) override;
    HRESULT PutDouble(VARIANT *DoubleBuffer, LONG NumberOfElements, LONG FilePosition,
                      LONG *RetCount) override;
    HRESULT PutText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                    TextFormat Format, LONG *RetCount) override;
    HRESULT PutUnicodeText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                           TextFormat Format, LONG *RetCount) override;
    HRESULT PutVariant(VARIANT *VariantBuffer, LONG NumberOfElements, LONG FilePosition,
                       LONG *RetCount) override;
    HRESULT FindByte(VARIANT *ByteData, LONG NumberOfElements, LONG StartingPosition, LONG Range,
                     SearchOptions Options, LONG *FindPos) override;
    HRESULT FindShort(VARIANT *ShortData, LONG NumberOfElements, LONG StartingPosition, LONG Range,
                      SearchOptions Options, LONG *FindPos) override;
    HRESULT FindLong(VARIANT *LongData, LONG NumberOfElements, LONG StartingPosition, LONG Range,
                     SearchOptions Options, LONG *FindPos) override;
    HRESULT FindFloat(VARIANT *FloatData, LONG NumberOfElements, LONG StartingPosition, LONG Range,
                      SearchOptions Options, LONG *FindPos) override;
    HRESULT FindDouble(VARIANT *DoubleData, LONG NumberOfElements, LONG StartingPosition,
                       LONG Range, SearchOptions Options, LONG *FindPos) override;
    HRESULT FindText(VARIANT *TextData, LONG NumberOfCharacters, LONG StartingPosition, LONG Range,
                     TextSearchOptions Options, LONG *FindPos) override;
    HRESULT FindUnicodeText(VARIANT *TextData, LONG NumberOfCharacters, LONG StartingPosition,
                            LONG Range, TextSearchOptions Options, LONG *FindPos) override;
    HRESULT FindVariant(VARIANT *VariantData, LONG NumberOfElements, LONG StartingPosition,
                        LONG Range, SearchOptions Options, LONG *FindPos) override;
    HRESULT GetPosition(LONG *Position) override;
    HRESULT SetPosition(LONG FilePosition, LONG *RetCode) override;
    HRESULT Skip(LONG Offset, LONG *RetCode) override;
    HRESULT GetSize(LONG *Size) override;
    HRESULT SetSize(LONG FileSize, LONG *RetCode) override;
    HRESULT Expand(LONG FilePosition, LONG BlockSize, LONG *NewSize) override;
    HRESULT Shrink(LONG FilePosition, LONG BlockSize, LONG *NewSize) override;
    HRESULT Copy(VARIANT *OtherZavrix, LONG FilePosition, LONG BlockSize, LONG CopyPosition,
                 VARIANT_BOOL Inbound, LONG *RetCount) override;
    HRESULT GetTransfer(LONG *Count) override;
    HRESULT GetReadTransfer(LONG *Count) override;
    HRESULT ClearReadTransfer() override;
    HRESULT GetWriteTransfer(LONG *Count) override;
    HRESULT ClearWriteTransfer() override;
    HRESULT GetActiveBufferSize(LONG *Size) override;
    HRESULT SetActiveBufferSize(LONG Size, LONG *RetCode) override;
    HRESULT GetBufferSize(LONG *Size) override;
    HRESULT GetBlockSize(LONG *Size) override;
    HRESULT GetName(BSTR *FileName) override;
    HRESULT GetFile(LONG *FileHandle) override;
    HRESULT GetMode(ModeOfOperation *Mode) override;
    HRESULT GetTimeStamp(VARIANT *CreationDate, VARIANT *ModificationDate, VARIANT *LastAccessDate,
                         LONG *RetCode) override;
    HRESULT SetCodePage(Codepage Page) override;
    HRESULT GetCodePage(Codepage *Page) override;
    HRESULT EnableUnicode(VARIANT_BOOL Enable) override;
    HRESULT IsUnicodeEnabled(VARIANT_BOOL *Enabled) override;
    HRESULT GetError(LONG *ErrorCode) override;
    HRESULT GetFailure(FailureType *FailureCode) override;
    HRESULT GetErrorDescription(BSTR *Description) override;
    HRESULT ClearError() override;
    HRESULT EnableErrorHandling(VARIANT_BOOL Enable) override;
    HRESULT IsErrorHandlingEnabled(VARIANT_BOOL *Enabled) override;
    HRESULT CheckFile(VARIANT *FileName, VARIANT *Attributes, LONG *RetCode) override;
    HRESULT CopyFile(VARIANT *SourceFileName, VARIANT *DestFileName, VARIANT_BOOL Overwrite,
                     LONG *RetCode) override;
    HRESULT MoveFile(VARIANT *SourceFileName, VARIANT *DestFileName, VARIANT_BOOL Overwrite,
                     LONG *RetCode) override;
    HRESULT DeleteFile(VARIANT *FileName, LONG *RetCode) override;
    HRESULT GetFolder(FolderType Folder, BSTR *FolderName) override;
    HRESULT MakePath(VARIANT *FolderName, VARIANT *FileName, VARIANT_BOOL Expand,
                     BSTR *Path) override;
    HRESULT SplitPath(VARIANT *Path, VARIANT *FolderName, VARIANT *FileName, VARIANT_BOOL Expand,
                      LONG *RetCode) override;

    // IZavrix2.
    HRESULT GetPosition64(LONGLONG *Position) override;
    HRESULT SetPosition64(LONGLONG FilePosition, LONG *RetCode) override;
    HRESULT Skip64(LONGLONG Offset, LONGLONG *RetCode) override;
    HRESULT GetSize64(LONGLONG *Size) override;
    HRESULT SetSize64(LONGLONG FileSize, LONG *RetCode) override;
    HRESULT FindByte64(VARIANT *ByteData, LONG NumberOfElements, LONGLONG StartingPosition,
                       LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) override;
    HRESULT FindShort64(VARIANT *ShortData, LONG NumberOfElements, LONGLONG StartingPosition,
                        LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) override;
    HRESULT FindLong64(VARIANT *LongData, LONG NumberOfElements, LONGLONG StartingPosition,
                       LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) override;
    HRESULT FindFloat64(VARIANT *FloatData, LONG NumberOfElements, LONGLONG StartingPosition,
                        LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) override;
    HRESULT FindDouble64(VARIANT *DoubleData, LONG NumberOfElements, LONGLONG StartingPosition,
                         LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) override;
    HRESULT FindText64(VARIANT *TextData, LONG NumberOfCharacters, LONGLONG StartingPosition,
                       LONGLONG Range, TextSearchOptions Options, LONGLONG *FindPos) override;
    HRESULT FindUnicodeText64(VARIANT *TextData, LONG NumberOfCharacters, LONGLONG StartingPosition,
                              LONGLONG Range, TextSearchOptions Options,
                              LONGLONG *FindPos) override;
    HRESULT FindVariant64(VARIANT *VariantData, LONG NumberOfElements, LONGLONG StartingPosition,
                          LONGLONG Range, SearchOptions Options, LONGLONG *FindPos) override;
    HRESULT Expand64(LONGLONG FilePosition, LONGLONG BlockSize, LONGLONG *NewSize) override;
    HRESULT Shrink64(LONGLONG FilePosition, LONGLONG BlockSize, LONGLONG *NewSize) override;
    HRESULT Copy64(VARIANT *OtherZavrix, LONGLONG FilePosition, LONGLONG BlockSize,
                   LONGLONG CopyPosition, VARIANT_BOOL Inbound, LONGLONG *RetCount) override;
    HRESULT OpenMemory(VARIANT *Bytes, LONG *RetCode) override;

private:
    // What ArgumentState reports.
    static constexpr LONG ARG_OMITTED = -1;
    static constexpr LONG ARG_PRESENT = 0;
    static constexpr LONG ARG_EMPTY = 1;

    // Argument marshalling; a failure is recorded in the engine and its code (-1) returned.
    LONG ArgumentState(const VARIANT *Arg);
    LONG VariantToString(const VARIANT *Arg, char16_t *Buffer);
    // Whether the string of a VT_BSTR argument that VariantToString accepted holds a zero
    // character before its end.
    bool HoldsZero(const VARIANT *Arg);
    LONG StringToVariant(VARIANT *Arg, const char16_t *Text, LONG Length);
    LONG VariantToLong(const VARIANT *Arg, LONG *Value);
    LONG LongToVariant(VARIANT *Arg, ULONG Value, VARTYPE DefaultType);

    // Error reporting: the error object of the engine's recorded failure, and the HRESULT.
    HRESULT ReportError();
    HRESULT FailureExit();
    // Stores an engine result (32-bit or 64-bit); a negative one takes the failure exit.
    template <typename Value>
    HRESULT LongResult(Value *Out, Value Result);
    // As LongResult, but "nothing found" is a result, not a failure.
    template <typename Value>
    HRESULT SearchResult(Value *FindPos, Value Result);
    // Stores a value that cannot fail.
    template <typename Value>
    static HRESULT Report(Value *Out, Value Result);
    // A string result: a new BSTR of the text, or null when the result is negative or memory
    // runs out, which takes the failure exit.
    HRESULT StringResult(BSTR *Out, LONG Result, const char16_t *Text);
    static VARIANT_BOOL AsVariantBool(std::int32_t Flag);

    // The steps that the methods taking names or texts share.
    void StartNamed(bool ResetsTransfer);
    LONG RequirePresent(const VARIANT *Arg);
    // Measures a string argument and copies it into `Into`; its length with the terminator.
    LONG ReadString(const VARIANT *Arg, TextArgument &Into);
    // As ReadString, for a file or folder name: a zero character inside the string, which would
    // cut the name short, is refused with -1 / 123.
    LONG ReadName(const VARIANT *Arg, TextArgument &Into);
    using StringReader = LONG (Zavrix::*)(const VARIANT *Arg, TextArgument &Into);
    // The steps of a method with one name or text argument: clear the error state (and the
    // transfer), require the argument, copy it with `read` and call the engine with it; the
    // engine's result (of the call's type, 32-bit or 64-bit) or the refusal.
    template <typename Call>
    auto WithText(const VARIANT *Arg, bool ResetsTransfer, Call call,
                  StringReader read = &Zavrix::ReadString)
        -> std::invoke_result_t<Call, const char16_t *>;
    // CopyFile and MoveFile: both names required, then copied, source first.
    template <typename Call>
    LONG WithTwoNames(const VARIANT *Source, const VARIANT *Destination, Call call);
    // An optional string of MakePath: left out (0) when absent or empty, else copied.
    LONG OptionalString(const VARIANT *Arg, TextArgument &Into);
    // GetText and GetUnicodeText: `read` allocates the text, which goes into TextBuffer.
    template <typename Read>
    HRESULT ReadTextInto(VARIANT *TextBuffer, LONG *RetCount, Read read);
    int BigEndianBit();
    // One value of the method's own type, read into an empty VARIANT or one holding a value of
    // that type, or written from a VARIANT holding one: by the typed transfer itself, with no run
    // list, leaving everything as the variant operations would. False, with nothing done, for any
    // other call.
    template <typename Value>
    bool GotOneValue(VARIANT *Buffer, LONG NumberOfElements, LONG FilePosition, LONG *Result);
    template <typename Value>
    bool PutOneValue(const VARIANT *Buffer, LONG NumberOfElements, LONG FilePosition,
                     LONG *Result);

    // Copy: the other object's IZavrix named by OtherZavrix, or none.
    LONG OtherInterface(const VARIANT *OtherZavrix, IZavrix **Other);
    // Copy64: the engine of the other object, which must be a Zavrix of this module; null for
    // none or for this very object.
    LONG OtherEngine(const VARIANT *OtherZavrix, winapi::Owned<IZavrix2> &Holder, Tresk **Engine);
    // OpenMemory: the bytes of a byte array argument, or none for an omitted or empty one.
    LONG MemoryBytes(const VARIANT *Bytes, SAFEARRAY **Array, std::int64_t *Size);
    // A copy between this object's file and another object's, through both interfaces.
    class InterfaceCopy;

    ModuleLock m_moduleLock;
    IUnknown *m_outer;
    ULONG m_references = 0;
    LONG m_errorHandling = 0;
};

template <typename Call>
auto Zavrix::WithText(const VARIANT *Arg, bool ResetsTransfer, Call call, StringReader read)
    -> std::invoke_result_t<Call, const char16_t *> {
    StartNamed(ResetsTransfer);
    TextArgument text;
    std::invoke_result_t<Call, const char16_t *> result = RequirePresent(Arg);
    if (result >= 0) result = (this->*read)(Arg, text);
    if (result >= 0) result = call(static_cast<const char16_t *>(text.Text()));
    return result;
}

template <typename Value>
HRESULT Zavrix::LongResult(Value *Out, Value Result) {
    if (Out == nullptr) return E_POINTER;
    *Out = Result;
    return Result >= 0 ? S_OK : FailureExit();
}

template <typename Value>
HRESULT Zavrix::SearchResult(Value *FindPos, Value Result) {
    if (Result != ZVX_FAILURE_NOTFOUND) return LongResult(FindPos, Result);
    if (FindPos == nullptr) return E_POINTER;
    *FindPos = Result;
    return S_OK;
}

template <typename Value>
HRESULT Zavrix::Report(Value *Out, Value Result) {
    if (Out == nullptr) return E_POINTER;
    *Out = Result;
    return S_OK;
}
