// Tresk: a file seen as a sequence of typed values through one buffered read/write window.
// A client gets the engine and its constants; the platform's names stay out of its program.
#pragma once

#include <cstdint>

#include <tresk/Export.h>
#include <tresk/IData.h>

// The OLE Automation and system types of the signatures, declared as the platform declares them.
struct VARIANT;
struct SYSTEMTIME;

// Failure codes: the kind of step that failed. GetError() tells why.
constexpr std::int32_t ZVX_FAILURE_INTERNAL = -1;
constexpr std::int32_t ZVX_FAILURE_OPEN = -2;
constexpr std::int32_t ZVX_FAILURE_CLOSE = -3;
constexpr std::int32_t ZVX_FAILURE_FLUSH = -4;
constexpr std::int32_t ZVX_FAILURE_READ = -5;
constexpr std::int32_t ZVX_FAILURE_WRITE = -6;
constexpr std::int32_t ZVX_FAILURE_GETPOS = -7;
constexpr std::int32_t ZVX_FAILURE_SETPOS = -8;
constexpr std::int32_t ZVX_FAILURE_GETSIZE = -9;
constexpr std::int32_t ZVX_FAILURE_SETSIZE = -10;
constexpr std::int32_t ZVX_FAILURE_STAT = -13;
constexpr std::int32_t ZVX_FAILURE_FILE = -14;
constexpr std::int32_t ZVX_FAILURE_NOTFOUND = INT32_MIN;

// Text formats, as combinable bits.
constexpr std::int32_t ZVX_TEXT_PREFIXED = 0;
constexpr std::int32_t ZVX_TEXT_NULLTERM = 1;
constexpr std::int32_t ZVX_TEXT_CRLFTERM = 2;
constexpr std::int32_t ZVX_TEXT_STRING = 4;

// Mode bits.
constexpr std::int32_t ZVX_MODE_READ = 0x1;
constexpr std::int32_t ZVX_MODE_WRITE = 0x2;
constexpr std::int32_t ZVX_MODE_RDWR = 0x3;
constexpr std::int32_t ZVX_MODE_CLOSE = 0x100;
constexpr std::int32_t ZVX_MODE_RDWR_CLOSE = 0x103;
constexpr std::int32_t ZVX_MODE_BIGEND = 0x10000;

// Value types of VARIANTs (the VT_ codes); VARIANT takes each value's own type.
constexpr std::int32_t ZVX_VARIANT_SHORT = 2;
constexpr std::int32_t ZVX_VARIANT_LONG = 3;
constexpr std::int32_t ZVX_VARIANT_FLOAT = 4;
constexpr std::int32_t ZVX_VARIANT_DOUBLE = 5;
constexpr std::int32_t ZVX_VARIANT_CURRENCY = 6;
constexpr std::int32_t ZVX_VARIANT_DATE = 7;
constexpr std::int32_t ZVX_VARIANT_STRING = 8;
constexpr std::int32_t ZVX_VARIANT_BOOL = 11;
constexpr std::int32_t ZVX_VARIANT_VARIANT = 12;
constexpr std::int32_t ZVX_VARIANT_DECIMAL = 14;
constexpr std::int32_t ZVX_VARIANT_CHAR = 16;
constexpr std::int32_t ZVX_VARIANT_BYTE = 17;
constexpr std::int32_t ZVX_VARIANT_USHORT = 18;
constexpr std::int32_t ZVX_VARIANT_ULONG = 19;
constexpr std::int32_t ZVX_VARIANT_INT = 22;
constexpr std::int32_t ZVX_VARIANT_UINT = 23;

// Code pages of the conversions between 8-bit text and UTF-16.
constexpr std::int32_t ZVX_CODEPAGE_ANSI = 0;
constexpr std::int32_t ZVX_CODEPAGE_OEM = 1;
constexpr std::int32_t ZVX_CODEPAGE_MAC = 2;
constexpr std::int32_t ZVX_CODEPAGE_THREAD = 3;
constexpr std::int32_t ZVX_CODEPAGE_SYMBOL = 42;
constexpr std::int32_t ZVX_CODEPAGE_UTF7 = 65000;
constexpr std::int32_t ZVX_CODEPAGE_UTF8 = 65001;

// Special folders.
constexpr std::int32_t ZVX_FOLDER_WINDOWS = 0;
constexpr std::int32_t ZVX_FOLDER_SYSTEM = 1;
constexpr std::int32_t ZVX_FOLDER_TEMP = 2;
constexpr std::int32_t ZVX_FOLDER_CURRENT = 3;
constexpr std::int32_t ZVX_FOLDER_EXEC = 4;

// Search options; the text bits have no effect on the other searches.
constexpr std::int32_t ZVX_FIND_REVERSE = 0x1;
constexpr std::int32_t ZVX_FIND_TEXT_REVERSE = 0x1;
constexpr std::int32_t ZVX_FIND_TEXT_PREFIXED = 0;
constexpr std::int32_t ZVX_FIND_TEXT_MATCHCASE = 0x10000;
constexpr std::int32_t ZVX_FIND_TEXT_STRING = 0x20000;

// One run of stored values of one type: its type code, its number of values and, once read, its
// data (the values packed in memory order, or for strings one pointer per string record).
class TRESK_API TKVarMap {
public:
    TKVarMap(std::int32_t Type, std::int32_t Count);
    ~TKVarMap();
    TKVarMap(const TKVarMap &) = delete;
    TKVarMap &operator=(const TKVarMap &) = delete;
    void SetData(void *Data);
    void ReleaseData();

    std::int32_t m_type;
    std::int32_t m_count;
    void *m_data;
};

class TRESK_API Tresk {
public:
    // Elements up to this width are stored reversed in big-endian mode; wider ones never are.
    static constexpr std::int32_t kWidestReversedElement = 256;
    // The handle of no file (GetFile() while none is bound).
    static void *NoFile() { return reinterpret_cast<void *>(static_cast<std::intptr_t>(-1)); }
    // Units of the name of the bound file: 260 characters and a terminator.
    static constexpr std::int32_t kNameUnits = 261;

    // Failure state. Every operation returns a count, an offset or 0 on success, and a negative
    // ZVX_FAILURE_* code on failure; the searches return ZVX_FAILURE_NOTFOUND when nothing is
    // found, which is no failure.
    void ClearError() {
        m_error = 0;
        m_failure = 0;
    }
    std::int32_t GetError();
    std::int32_t GetFailure();
    // The text of GetError() in Description, which holds Size + 1 characters: a terminator is
    // written at Description[Size]. Returns the characters written, or -1 with a fallback text.
    std::int32_t GetErrorDescription(char *Description, std::int32_t Size);
    std::int32_t GetErrorDescription(char16_t *Description, std::int32_t Size);

    // Object, modes and file binding.
    Tresk();
    Tresk(const Tresk &other);
    ~Tresk();
    Tresk &operator=(const Tresk &other);
    std::int32_t Initialize(std::int32_t Mode, std::int32_t BufferSize);
    std::int32_t Open(const char *FileName, int Create, int Truncate, std::int32_t Timeout);
    std::int32_t Open(const char16_t *FileName, int Create, int Truncate, std::int32_t Timeout);
    std::int32_t Close();
    std::int32_t Attach(void *FileHandle, const char *FileName);
    std::int32_t Attach(void *FileHandle, const char16_t *FileName);
    std::int32_t Detach();
    void *GetFile();
    std::int32_t GetMode();
    // The bound file's name in FileName, which holds Size characters and a terminator.
    std::int32_t GetName(char *FileName, std::int32_t Size);
    std::int32_t GetName(char16_t *FileName, std::int32_t Size);
    void EnableUnicode(int Enable);
    int IsUnicodeEnabled();
    void SetCodePage(std::int32_t Codepage);
    std::int32_t GetCodePage();

    // Window, position and size.
    std::int32_t Flush();
    // Points *Block at unread bytes of the window, valid until the next operation.
    std::int32_t GetBlock(unsigned char **Block, std::int32_t Size);
    std::int32_t GetPosition();
    std::int32_t SetPosition(std::int32_t FilePosition);
    std::int32_t Skip(std::int32_t Offset);
    std::int32_t GetSize();
    std::int32_t SetSize(std::int32_t FileSize);
    std::int32_t UnGet(std::int32_t Size);
    std::int32_t GetTransfer();
    std::int32_t GetReadTransfer();
    void ClearReadTransfer();
    std::int32_t GetWriteTransfer();
    void ClearWriteTransfer();
    std::int32_t GetBlockSize();
    std::int32_t GetBufferSize();
    std::int32_t GetActiveBufferSize();
    std::int32_t SetActiveBufferSize(std::int32_t Size);

    // Fixed-width elements, in the machine's order for the caller, in the mode's order on disk.
    // A negative FilePosition is the current position. The ...Alloc forms allocate the output
    // when *Buffer is null; the caller frees it with ::operator delete.
    std::int32_t GetByte(unsigned char *Buffer, std::int32_t NumberOfElements,
                         std::int32_t FilePosition);
    std::int32_t GetShort(std::int16_t *Buffer, std::int32_t NumberOfElements,
                          std::int32_t FilePosition);
    std::int32_t GetLong(std::int32_t *Buffer, std::int32_t NumberOfElements,
                         std::int32_t FilePosition);
    std::int32_t GetFloat(float *Buffer, std::int32_t NumberOfElements, std::int32_t FilePosition);
    std::int32_t GetDouble(double *Buffer, std::int32_t NumberOfElements,
                           std::int32_t FilePosition);
    std::int32_t GetBinary(void *Buffer, std::int32_t NumberOfElements, std::int32_t ElementSize,
                           std::int32_t FilePosition);
    std::int32_t GetByteAlloc(unsigned char **Buffer, std::int32_t NumberOfElements,
                              std::int32_t FilePosition);
    std::int32_t GetShortAlloc(std::int16_t **Buffer, std::int32_t NumberOfElements,
                               std::int32_t FilePosition);
    std::int32_t GetLongAlloc(std::int32_t **Buffer, std::int32_t NumberOfElements,
                              std::int32_t FilePosition);
    std::int32_t GetFloatAlloc(float **Buffer, std::int32_t NumberOfElements,
                               std::int32_t FilePosition);
    std::int32_t GetDoubleAlloc(double **Buffer, std::int32_t NumberOfElements,
                                std::int32_t FilePosition);
    std::int32_t GetBinaryAlloc(void **Buffer, std::int32_t NumberOfElements,
                                std::int32_t ElementSize, std::int32_t FilePosition);
    std::int32_t PutByte(const unsigned char *Buffer, std::int32_t NumberOfElements,
                         std::int32_t FilePosition);
    std::int32_t PutShort(const std::int16_t *Buffer, std::int32_t NumberOfElements,
                          std::int32_t FilePosition);
    std::int32_t PutLong(const std::int32_t *Buffer, std::int32_t NumberOfElements,
                         std::int32_t FilePosition);
    std::int32_t PutFloat(const float *Buffer, std::int32_t NumberOfElements,
                          std::int32_t FilePosition);
    std::int32_t PutDouble(const double *Buffer, std::int32_t NumberOfElements,
                           std::int32_t FilePosition);
    std::int32_t PutBinary(const void *Buffer, std::int32_t NumberOfElements,
                           std::int32_t ElementSize, std::int32_t FilePosition);

    // Bits, least significant first within each byte.
    std::int32_t GetBit(unsigned char *BitBuffer, std::int32_t NumberOfBits,
                        std::int32_t FilePosition);
    std::int32_t PutBit(unsigned char BitBuffer, std::int32_t NumberOfBits,
                        std::int32_t FilePosition);

    // Texts: length prefixed (0), zero (1) or line break (2) terminated, or fixed length (4),
    // stored as 8-bit text or as UTF-16 unicode text, exchanged as 8-bit or UTF-16 strings.
    // Reads return the characters plus one. A TextBuffer holds NumberOfCharacters + 1 units, or
    // the whole text and its terminator when NumberOfCharacters is negative; the ...Alloc forms
    // allocate the output when *TextBuffer is null, and the caller frees it with ::operator delete.
    std::int32_t GetText(char *TextBuffer, std::int32_t NumberOfCharacters,
                         std::int32_t FilePosition, std::int32_t Format);
    std::int32_t GetText(char16_t *TextBuffer, std::int32_t NumberOfCharacters,
                         std::int32_t FilePosition, std::int32_t Format);
    std::int32_t GetTextAlloc(char **TextBuffer, std::int32_t NumberOfCharacters,
                              std::int32_t FilePosition, std::int32_t Format);
    std::int32_t GetTextAlloc(char16_t **TextBuffer, std::int32_t NumberOfCharacters,
                              std::int32_t FilePosition, std::int32_t Format);
    std::int32_t GetUnicodeText(char *TextBuffer, std::int32_t NumberOfCharacters,
                                std::int32_t FilePosition, std::int32_t Format);
    std::int32_t GetUnicodeText(char16_t *TextBuffer, std::int32_t NumberOfCharacters,
                                std::int32_t FilePosition, std::int32_t Format);
    std::int32_t GetUnicodeTextAlloc(char **TextBuffer, std::int32_t NumberOfCharacters,
                                     std::int32_t FilePosition, std::int32_t Format);
    std::int32_t GetUnicodeTextAlloc(char16_t **TextBuffer, std::int32_t NumberOfCharacters,
                                     std::int32_t FilePosition, std::int32_t Format);
    std::int32_t PutText(const char *TextBuffer, std::int32_t NumberOfCharacters,
                         std::int32_t FilePosition, std::int32_t Format);
    std::int32_t PutText(const char16_t *TextBuffer, std::int32_t NumberOfCharacters,
                         std::int32_t FilePosition, std::int32_t Format);
    std::int32_t PutUnicodeText(const char *TextBuffer, std::int32_t NumberOfCharacters,
                                std::int32_t FilePosition, std::int32_t Format);
    std::int32_t PutUnicodeText(const char16_t *TextBuffer, std::int32_t NumberOfCharacters,
                                std::int32_t FilePosition, std::int32_t Format);

    // VARIANTs, stored as their bare values: no type codes, counts or bounds.
    std::int32_t PutVariant(const VARIANT *VariantBuffer, std::int32_t NumberOfElements,
                            std::int32_t FilePosition);
    std::int32_t GetVariant(VARIANT *VariantBuffer, std::int32_t NumberOfElements,
                            std::int32_t FilePosition, std::int32_t DataType = ZVX_VARIANT_VARIANT);

    // Search: the offset of the first match, ZVX_FAILURE_NOTFOUND, or a failure. The position
    // does not move.
    std::int32_t FindByte(const unsigned char *ByteData, std::int32_t NumberOfElements,
                          std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options);
    std::int32_t FindShort(const std::int16_t *ShortData, std::int32_t NumberOfElements,
                           std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options);
    std::int32_t FindLong(const std::int32_t *LongData, std::int32_t NumberOfElements,
                          std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options);
    std::int32_t FindFloat(const float *FloatData, std::int32_t NumberOfElements,
                           std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options);
    std::int32_t FindDouble(const double *DoubleData, std::int32_t NumberOfElements,
                            std::int32_t StartingPosition, std::int32_t Range,
                            std::int32_t Options);
    std::int32_t FindBinary(const void *Pattern, std::int32_t NumberOfElements,
                            std::int32_t ElementSize, std::int32_t StartingPosition,
                            std::int32_t Range, std::int32_t Options);
    std::int32_t FindTextA(const char *TextData, std::int32_t NumberOfCharacters,
                           std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options);
    std::int32_t FindTextA(const char16_t *TextData, std::int32_t NumberOfCharacters,
                           std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options);
    std::int32_t FindUnicodeText(const char16_t *TextData, std::int32_t NumberOfCharacters,
                                 std::int32_t StartingPosition, std::int32_t Range,
                                 std::int32_t Options);
    std::int32_t FindUnicodeText(const char *TextData, std::int32_t NumberOfCharacters,
                                 std::int32_t StartingPosition, std::int32_t Range,
                                 std::int32_t Options);
    std::int32_t FindVariant(const VARIANT *VariantData, std::int32_t NumberOfElements,
                             std::int32_t StartingPosition, std::int32_t Range,
                             std::int32_t Options);

    // Restructuring: inserting a gap, removing a range, copying a range within the file or
    // between two objects.
    std::int32_t Expand(std::int32_t FilePosition, std::int32_t BlockSize);
    std::int32_t Shrink(std::int32_t FilePosition, std::int32_t BlockSize);
    std::int32_t Copy(Tresk *Other, std::int32_t FilePosition, std::int32_t BlockSize,
                      std::int32_t CopyPosition, int Inbound);

    // Files of any size. The 32-bit operations that need the size (and every transfer at an
    // explicit position, the searches and the restructuring) fail -9 / 223 once the logical
    // size is 2^31 or more, and GetPosition fails -7 / 223 at a position of 2^31 or more;
    // transfers at the current position work at any position. These take and return 64-bit
    // positions, sizes and distances, with the entry rules and failure codes of their 32-bit
    // namesakes; counts, element sizes and options stay 32-bit.
    std::int64_t GetPosition64();
    // A negative FilePosition is the end of the file.
    std::int32_t SetPosition64(std::int64_t FilePosition);
    // The distance moved, clamped at the start and at the end of the file.
    std::int64_t Skip64(std::int64_t Offset);
    std::int64_t GetSize64();
    // A size the file system refuses fails -10 with the system's number (223 beyond its
    // largest file).
    std::int32_t SetSize64(std::int64_t FileSize);
    // The offset of the first match, ZVX_FAILURE_NOTFOUND (widened), or a failure.
    std::int64_t FindByte64(const unsigned char *ByteData, std::int32_t NumberOfElements,
                            std::int64_t StartingPosition, std::int64_t Range,
                            std::int32_t Options);
    std::int64_t FindShort64(const std::int16_t *ShortData, std::int32_t NumberOfElements,
                             std::int64_t StartingPosition, std::int64_t Range,
                             std::int32_t Options);
    std::int64_t FindLong64(const std::int32_t *LongData, std::int32_t NumberOfElements,
                            std::int64_t StartingPosition, std::int64_t Range,
                            std::int32_t Options);
    std::int64_t FindFloat64(const float *FloatData, std::int32_t NumberOfElements,
                             std::int64_t StartingPosition, std::int64_t Range,
                             std::int32_t Options);
    std::int64_t FindDouble64(const double *DoubleData, std::int32_t NumberOfElements,
                              std::int64_t StartingPosition, std::int64_t Range,
                              std::int32_t Options);
    std::int64_t FindBinary64(const void *Pattern, std::int32_t NumberOfElements,
                              std::int32_t ElementSize, std::int64_t StartingPosition,
                              std::int64_t Range, std::int32_t Options);
    std::int64_t FindTextA64(const char *TextData, std::int32_t NumberOfCharacters,
                             std::int64_t StartingPosition, std::int64_t Range,
                             std::int32_t Options);
    std::int64_t FindTextA64(const char16_t *TextData, std::int32_t NumberOfCharacters,
                             std::int64_t StartingPosition, std::int64_t Range,
                             std::int32_t Options);
    std::int64_t FindUnicodeText64(const char16_t *TextData, std::int32_t NumberOfCharacters,
                                   std::int64_t StartingPosition, std::int64_t Range,
                                   std::int32_t Options);
    std::int64_t FindUnicodeText64(const char *TextData, std::int32_t NumberOfCharacters,
                                   std::int64_t StartingPosition, std::int64_t Range,
                                   std::int32_t Options);
    std::int64_t FindVariant64(const VARIANT *VariantData, std::int32_t NumberOfElements,
                               std::int64_t StartingPosition, std::int64_t Range,
                               std::int32_t Options);
    // Expand64 and Shrink64 return the new size, Copy64 the bytes copied.
    std::int64_t Expand64(std::int64_t FilePosition, std::int64_t BlockSize);
    std::int64_t Shrink64(std::int64_t FilePosition, std::int64_t BlockSize);
    std::int64_t Copy64(Tresk *Other, std::int64_t FilePosition, std::int64_t BlockSize,
                        std::int64_t CopyPosition, int Inbound);
    // Binds a new anonymous file in memory holding a copy of Size bytes, at position 0. It is
    // then a file that Open made: Close frees it, Detach hands its handle to the caller, GetFile
    // returns it (a descriptor, for mmap) and GetName is empty. A negative Size, or null Bytes
    // with a size, fails -1 / 87.
    std::int32_t OpenMemory(const void *Bytes, std::int64_t Size);

    // File-system services. Only GetTimeStamp needs a bound file; the others work on names.
    std::int32_t GetTimeStamp(SYSTEMTIME *CreationDate, SYSTEMTIME *ModificationDate,
                              SYSTEMTIME *LastAccessDate);
    std::int32_t CheckFile(const char *FileName, std::int32_t *Attributes);
    std::int32_t CheckFile(const char16_t *FileName, std::int32_t *Attributes);
    std::int32_t CopyFile_(const char *SourceFileName, const char *DestFileName, int Overwrite);
    std::int32_t CopyFile_(const char16_t *SourceFileName, const char16_t *DestFileName,
                           int Overwrite);
    std::int32_t MoveFile_(const char *SourceFileName, const char *DestFileName, int Overwrite);
    std::int32_t MoveFile_(const char16_t *SourceFileName, const char16_t *DestFileName,
                           int Overwrite);
    std::int32_t DeleteFile_(const char *FileName);
    std::int32_t DeleteFile_(const char16_t *FileName);
    std::int32_t CopyFileA(const char *SourceFileName, const char *DestFileName, int Overwrite);
    std::int32_t CopyFileA(const char16_t *SourceFileName, const char16_t *DestFileName,
                           int Overwrite);
    std::int32_t MoveFileA(const char *SourceFileName, const char *DestFileName, int Overwrite);
    std::int32_t MoveFileA(const char16_t *SourceFileName, const char16_t *DestFileName,
                           int Overwrite);
    std::int32_t DeleteFileA(const char *FileName);
    std::int32_t DeleteFileA(const char16_t *FileName);
    // The sizes of the folder and path buffers count their terminator: a result must fit with
    // it. GetFolder and MakePath return the length without the terminator.
    std::int32_t GetFolder(std::int32_t Folder, char *FolderName, std::int32_t Size);
    std::int32_t GetFolder(std::int32_t Folder, char16_t *FolderName, std::int32_t Size);
    std::int32_t MakePath(const char *FolderName, const char *FileName, char *Path,
                          std::int32_t Size, int Expand);
    std::int32_t MakePath(const char16_t *FolderName, const char16_t *FileName, char16_t *Path,
                          std::int32_t Size, int Expand);
    std::int32_t SplitPath(const char *Path, char *FolderName, std::int32_t FolderSize,
                           char *FileName, std::int32_t FileSize, int Expand);
    std::int32_t SplitPath(const char16_t *Path, char16_t *FolderName, std::int32_t FolderSize,
                           char16_t *FileName, std::int32_t FileSize, int Expand);

protected:
    std::int32_t Search(const void *Pattern, std::int32_t ElementSize, std::int32_t Count,
                        std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options,
                        int Text, int Swap, IData<TKVarMap *> *Runs);
    std::int32_t FindVar(const VARIANT *Variant, std::int32_t Count, std::int32_t DataType,
                         std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options,
                         int Swap);
    std::int64_t FindVar64(const VARIANT *Variant, std::int32_t Count, std::int32_t DataType,
                           std::int64_t StartingPosition, std::int64_t Range,
                           std::int32_t Options, int Swap);
    std::int32_t CheckVar(const VARIANT *Variant, std::int32_t *Size, std::int32_t *Count,
                          std::int32_t DataType, int Reading, int Resizable,
                          IData<TKVarMap *> *Runs);
    std::int32_t GetVar(const VARIANT *Variant, void *Buffer, std::int32_t *Size,
                        std::int32_t *Count, int Swap);
    std::int32_t PutVar(std::int32_t Position, const VARIANT *Variant, std::int32_t Count,
                        std::int32_t DataType, int Swap);
    std::int32_t SetVar(VARIANT *Variant, void *Source, std::int32_t *Size, std::int32_t *Count,
                        std::int32_t DataType, int Resizable, int FromRuns, int Swap);
    static void DelVarMap(TKVarMap *Map);

    std::int32_t MapError(std::int32_t Failure, std::int32_t Error);
    std::int32_t ReadBlock(std::int32_t Size);
    std::int32_t WriteBlock();
    void ChangeByteOrder(void *Source, void *Target, std::int32_t ElementSize,
                         std::int32_t NumberOfElements);

    // The buffer window over the file, the pending bits and the byte counters, with the
    // bookkeeping that every transfer shares. The object's file position is Position().
    struct Window {
        std::int64_t nextBlockPos = 0;       // file offset where the next block read starts
        std::int64_t bufferPos = 0;          // file offset of buffer byte 0
        std::int32_t bufferIndex = 0;        // cursor inside the window
        std::int32_t dirtyStart = 0;         // first modified index, bufferSize when clean
        std::int32_t dirtyEnd = 0;           // one past the last modified index, 0 when clean
        std::int32_t bufferSize = 0;         // allocated bytes
        std::int32_t activeBufferSize = 0;   // bytes used per block; 0 is unbuffered
        std::int32_t readLimit = 0;          // index inline reads may reach: see the runs below
        std::int32_t putLimit = 0;           // index inline puts may reach: see the runs below
        std::int32_t reversedReadLimit = 0;  // the same for runs that reverse wider elements
        std::int32_t reversedPutLimit = 0;
        std::int32_t runStart = 0;       // cursor where the open run began
        std::int32_t blockSize = 0;      // valid bytes in the window
        std::int64_t readTransfer = 0;   // bytes taken by reads, an open read run left out
        std::int64_t writeTransfer = 0;  // bytes put by writes, an open write run left out
        std::int32_t bitCount = 0;       // number of pending bits
        std::int32_t bitMode = 0;        // -1 reading bits, 0 none, +1 writing bits
        std::uint8_t bitBuffer = 0;      // pending bits, right-aligned
        bool runAtOffsets = false;       // inline transfers at an offset may take the open run

        std::int64_t Position() const { return bufferPos + bufferIndex; }
        std::int32_t Unread() const { return blockSize - bufferIndex; }
        bool IsDirty() const { return dirtyEnd != 0; }
        bool BitsPending() const { return (bitMode | bitCount) != 0; }
        // The buffer bytes that writes may fill.
        std::int32_t WriteLimit() const {
            return activeBufferSize > 0 ? activeBufferSize : bufferSize;
        }
        // Runs of inline transfers. Between two operations of the engine the inline reads (or
        // puts) may run in one direction and one byte order, from runStart up to a limit: while a
        // run is open they only move the cursor, and what they moved is settled when the run
        // closes: the counter, and for puts the modified range and the valid bytes. Every
        // operation closes the run as it starts, and so does every other change of the window;
        // closed, all limits are 0 and every transfer takes the element engines.
        // AtOffsets lets inline transfers at an explicit offset take the run too.
        void OpenReadRun(bool Reversed, bool AtOffsets) {
            CloseRun();
            runStart = bufferIndex;
            runAtOffsets = AtOffsets;
            (Reversed ? reversedReadLimit : readLimit) = blockSize;
        }
        // Puts stay inside the active part of the buffer.
        void OpenWriteRun(bool Reversed, bool AtOffsets) {
            CloseRun();
            runStart = bufferIndex;
            runAtOffsets = AtOffsets;
            (Reversed ? reversedPutLimit : putLimit) = activeBufferSize;
        }
        bool InReadRun() const { return (readLimit | reversedReadLimit) != 0; }
        bool InWriteRun() const { return (putLimit | reversedPutLimit) != 0; }
        void CloseRun() {
            const std::int32_t moved = bufferIndex - runStart;
            if (InReadRun()) readTransfer += moved;
            if (InWriteRun() && moved > 0) {
                writeTransfer += moved;
                Cover(runStart, bufferIndex);
            }
            readLimit = 0;
            putLimit = 0;
            reversedReadLimit = 0;
            reversedPutLimit = 0;
            runAtOffsets = false;
        }
        // A move of the cursor to Index inside an open run: what the run moved so far is settled,
        // and the run goes on from Index.
        void JumpInReadRun(std::int32_t Index) {
            readTransfer += bufferIndex - runStart;
            runStart = Index;
            bufferIndex = Index;
        }
        void JumpInWriteRun(std::int32_t Index) {
            if (bufferIndex > runStart) {
                writeTransfer += bufferIndex - runStart;
                Cover(runStart, bufferIndex);
            }
            runStart = Index;
            bufferIndex = Index;
        }
        // The counters with the open run's bytes. They are wide, so that they never overflow.
        std::int64_t ReadCount() const {
            return readTransfer + (InReadRun() ? bufferIndex - runStart : 0);
        }
        std::int64_t WriteCount() const {
            return writeTransfer + (InWriteRun() ? bufferIndex - runStart : 0);
        }
        // The valid bytes with those that the open run has put past them.
        std::int32_t ValidBytes() const {
            return InWriteRun() && bufferIndex > blockSize ? bufferIndex : blockSize;
        }
        void ClearReadCount() {
            CloseRun();
            readTransfer = 0;
        }
        void ClearWriteCount() {
            CloseRun();
            writeTransfer = 0;
        }
        // The bytes from Start to End were put: the modified range and the valid bytes grow to
        // cover them.
        void Cover(std::int32_t Start, std::int32_t End) {
            if (Start < dirtyStart) dirtyStart = Start;
            if (End > dirtyEnd) dirtyEnd = End;
            if (End > blockSize) blockSize = End;
        }
        // Bytes taken or put at the cursor inside a run.
        void MoveInRun(std::int32_t Bytes) { bufferIndex += Bytes; }
        // Bytes taken at the cursor outside a run.
        void Take(std::int32_t Bytes) {
            CloseRun();
            bufferIndex += Bytes;
            readTransfer += Bytes;
        }
        // Bytes counted as read that went past the window, straight to the caller.
        void CountRead(std::int32_t Bytes) {
            CloseRun();
            readTransfer += Bytes;
        }
        // Bytes put at the cursor outside a run.
        void Put(std::int32_t Bytes) {
            CloseRun();
            Cover(bufferIndex, bufferIndex + Bytes);
            bufferIndex += Bytes;
            writeTransfer += Bytes;
        }
        // The cursor moved to Index inside the window.
        void MoveCursor(std::int32_t Index) {
            CloseRun();
            bufferIndex = Index;
        }
        // The window holds Bytes valid bytes from its start, the cursor at the first.
        void Hold(std::int32_t Bytes) {
            CloseRun();
            blockSize = Bytes;
            bufferIndex = 0;
        }
        // An empty, clean window that starts at the current position.
        void Restart() {
            CloseRun();
            bufferPos += bufferIndex;
            nextBlockPos = bufferPos;
            bufferIndex = 0;
            blockSize = 0;
            dirtyStart = bufferSize;
            dirtyEnd = 0;
        }
        // An empty window that starts at Offset.
        void StartAt(std::int64_t Offset) {
            CloseRun();
            bufferPos = Offset;
            nextBlockPos = Offset;
        }
        void SetActiveSize(std::int32_t Size) {
            CloseRun();
            activeBufferSize = Size;
        }
        void DropBits() {
            bitCount = 0;
            bitMode = 0;
        }
        // An empty window over the whole buffer, with no pending bits and fresh counters.
        void Reset() {
            CloseRun();
            bufferIndex = 0;
            blockSize = 0;
            dirtyStart = bufferSize;
            dirtyEnd = 0;
            activeBufferSize = bufferSize;
            readTransfer = 0;
            writeTransfer = 0;
            bitBuffer = 0;
            DropBits();
        }
    };

    // The object's state.
    Window m_window;
    unsigned char *m_buffer = nullptr;  // m_window.bufferSize bytes, owned
    void *m_file = NoFile();
    std::uint32_t m_mode = 0;
    std::uint32_t m_codePage = 0;
    std::int32_t m_error = 0;     // Windows error number of the last failure
    std::int32_t m_failure = 0;   // failure code of the last failure
    std::int32_t m_transfer = 0;  // bytes moved by the last transfer (UnGet's budget)
    std::int32_t m_getDone = 0;   // the last operation was a read that UnGet may roll back
    std::int32_t m_unicodeEnabled = 0;
    std::int32_t m_unicodePlatform = 0;
    char16_t m_name[kNameUnits] = {};

private:
    friend struct TreskCores;

    // The mode bits of the transfers that may take the inline paths: none while no file is bound
    // or bits are pending. Kept by RefreshFastPaths whenever the mode, the binding or the bits
    // change, which also closes the window's run; the element engines open one only where these
    // bits allow.
    std::uint32_t m_fastPaths = 0;
    void RefreshFastPaths();

    // The file pointer of a handle that this object opened and has not handed out: where the
    // object's own last seek or transfer would have left it (-1 when a failure left it unknown).
    // Such a handle's transfers go straight to their offset; any other handle is always sought.
    bool m_handleTracked = false;
    std::int64_t m_handleAt = -1;
    // The system's size of the file as this object last learnt it, -1 before it has: kept up to
    // date by the object's own writes and resizes. Moves inside the object's known bytes need no
    // question once it is known; while the handle is tracked, no other move needs one either.
    std::int64_t m_systemSize = -1;

    bool IsBound() const { return m_file != NoFile(); }
    bool CanRead() const { return (m_mode & ZVX_MODE_READ) != 0; }
    bool CanWrite() const { return (m_mode & ZVX_MODE_WRITE) != 0; }
    bool IsBigEndian() const { return (m_mode & ZVX_MODE_BIGEND) != 0; }
    bool UsesUnicodeCalls() const { return m_unicodePlatform && m_unicodeEnabled; }
    // Records a failure on this object, for the helpers that report through a callable.
    auto FailureRecorder() {
        return
            [this](std::int32_t Failure, std::int32_t Error) { return MapError(Failure, Error); };
    }
    // The cursor as an offset into m_buffer; it is never negative, so it widens for free.
    std::uint32_t WindowOffset() const { return static_cast<std::uint32_t>(m_window.bufferIndex); }
    // Bytes taken from the window by a read, and what the read reports as its transfer.
    void AdvanceRead(std::int32_t Bytes, std::int32_t Transfer) {
        m_window.Take(Bytes);
        m_transfer = Transfer;
        m_getDone = 1;
    }
    template <typename Element>
    std::int32_t GetElements(Element *Buffer, std::int32_t NumberOfElements,
                             std::int32_t FilePosition);
    template <typename Element>
    std::int32_t GetOneThenRun(Element *Buffer, std::int32_t FilePosition);
    // Where a transfer at FilePosition starts in the window: the cursor for the current position
    // (negative), else the index of FilePosition when it lies before the window's valid bytes
    // (those an open write run has put included) and the run takes transfers at an offset.
    // Anywhere else it is the largest index, which leaves no room before any run's limit.
    std::int32_t RunIndex(std::int32_t FilePosition, bool Writing) const {
        if (FilePosition < 0) [[likely]] return m_window.bufferIndex;
        const std::int64_t index = FilePosition - m_window.bufferPos;
        const std::int32_t valid = Writing ? m_window.ValidBytes() : m_window.blockSize;
        const bool inside = index >= 0 && index < valid && m_window.runAtOffsets;
        return inside ? static_cast<std::int32_t>(index) : INT32_MAX;
    }
    // A run in one direction, in the mode's byte order, where the inline paths may take that
    // direction. Transfers at an offset may take it where the move there needs no size: the size
    // is known and, as a 32-bit position asks, below 2^31, and so is the whole buffer's reach,
    // whatever the run puts.
    bool OffsetsInline() const {
        return static_cast<std::uint64_t>(m_systemSize) <= INT32_MAX &&
               m_window.bufferPos + m_window.bufferSize <= INT32_MAX;
    }
    void OpenReadRun() {
        if (m_fastPaths & ZVX_MODE_READ) {
            m_window.OpenReadRun(m_fastPaths & ZVX_MODE_BIGEND, OffsetsInline());
        }
    }
    void OpenWriteRun() {
        if (m_fastPaths & ZVX_MODE_WRITE) {
            m_window.OpenWriteRun(m_fastPaths & ZVX_MODE_BIGEND, OffsetsInline());
        }
    }
    // The element engines for the typed transfers that the inline paths hand on; each then opens
    // a run in its direction, so that the transfers after it may stay inline.
    std::int32_t GetThenRun(void *Buffer, std::int32_t NumberOfElements, std::int32_t ElementSize,
                            std::int32_t FilePosition);
    std::int32_t PutThenRun(const void *Buffer, std::int32_t NumberOfElements,
                            std::int32_t ElementSize, std::int32_t FilePosition);
    template <typename Element>
    std::int32_t PutElements(const Element *Buffer, std::int32_t NumberOfElements,
                             std::int32_t FilePosition);
};

#include <tresk/detail/WindowFastPath.h>
