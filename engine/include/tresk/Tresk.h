// Tresk: a file seen as a sequence of typed values through one buffered read/write window.
#pragma once

#include <cstdint>

#include <tresk/Export.h>
#include <tresk/IData.h>
#include <winapi/Kernel32.h>
#include <winapi/OleAuto.h>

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

namespace search {
struct Pattern;
}

class TRESK_API Tresk {
public:
    // Elements up to this width are stored reversed in big-endian mode; wider ones never are.
    static constexpr std::int32_t kWidestReversedElement = 256;

    // Failure state.
    void ClearError();
    std::int32_t GetError();
    std::int32_t GetFailure();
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
    std::int32_t GetName(char *FileName, std::int32_t Size);
    std::int32_t GetName(char16_t *FileName, std::int32_t Size);
    void EnableUnicode(int Enable);
    int IsUnicodeEnabled();
    void SetCodePage(std::int32_t Codepage);
    std::int32_t GetCodePage();

    // Window, position and size.
    std::int32_t Flush();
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
                            std::int32_t FilePosition, std::int32_t DataType = VT_VARIANT);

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

    // The object's state, in this order. Every member starts defined; the operations that own a
    // member set it as the window and binding rules say.
    std::int32_t m_nextBlockPos = 0;      // file offset where the next block read starts
    std::int32_t m_bufferPos = 0;         // file offset of buffer byte 0
    std::int32_t m_bufferIndex = 0;       // cursor inside the window
    std::int32_t m_dirtyStart = 0;        // first modified index, m_bufferSize when clean
    std::int32_t m_dirtyEnd = 0;          // one past the last modified index, 0 when clean
    std::int32_t m_bufferSize = 0;        // allocated bytes
    std::int32_t m_activeBufferSize = 0;  // bytes used per block; 0 is unbuffered
    std::int32_t m_blockSize = 0;         // valid bytes in the window
    std::int32_t m_readTransfer = 0;      // bytes taken by reads since the last reset
    std::int32_t m_writeTransfer = 0;     // bytes put by writes since the last reset
    std::int32_t m_transfer = 0;          // bytes moved by the last transfer (UnGet's budget)
    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::uint32_t m_mode = 0;
    std::uint32_t m_codePage = 0;
    unsigned char *m_buffer = nullptr;
    std::uint8_t m_bitBuffer = 0;  // pending bits, right-aligned
    std::int32_t m_bitCount = 0;   // number of pending bits
    std::int32_t m_error = 0;      // Windows error number of the last failure
    std::int32_t m_failure = 0;    // failure code of the last failure
    std::int32_t m_bitMode = 0;    // -1 reading bits, 0 none, +1 writing bits
    std::int32_t m_dirty = 0;
    std::int32_t m_getDone = 0;  // the last operation was a read that UnGet may roll back
    std::int32_t m_unicodeEnabled = 0;
    std::int32_t m_unicodePlatform = 0;
    char16_t m_name[MAX_PATH + 1] = {};

private:
    // Helpers of the window, reused by every typed transfer.
    TRESK_LOCAL bool IsBound() const { return m_file != INVALID_HANDLE_VALUE; }
    // Records a failure on this object, for the helpers that report through a callable.
    TRESK_LOCAL auto FailureRecorder() {
        return
            [this](std::int32_t Failure, std::int32_t Error) { return MapError(Failure, Error); };
    }
    TRESK_LOCAL bool CanRead() const { return (m_mode & ZVX_MODE_READ) != 0; }
    TRESK_LOCAL bool CanWrite() const { return (m_mode & ZVX_MODE_WRITE) != 0; }
    TRESK_LOCAL bool UsesUnicodeCalls() const { return m_unicodePlatform && m_unicodeEnabled; }
    TRESK_LOCAL std::int32_t UnreadBytes() const { return m_blockSize - m_bufferIndex; }
    TRESK_LOCAL bool IsBigEndian() const { return (m_mode & ZVX_MODE_BIGEND) != 0; }
    TRESK_LOCAL bool NoBitsPending() const { return (m_bitMode | m_bitCount) == 0; }
    // Bytes taken from the window by a read, and what the read reports as its transfer.
    TRESK_LOCAL void AdvanceRead(std::int32_t Bytes, std::int32_t Transfer) {
        m_bufferIndex += Bytes;
        m_readTransfer += Bytes;
        m_transfer = Transfer;
        m_getDone = 1;
    }
    TRESK_LOCAL std::int32_t WriteLimit() const;
    TRESK_LOCAL void TakeBytes(void *Destination, std::int32_t Count);
    TRESK_LOCAL void PutBytes(const void *Source, std::int32_t Count);
    TRESK_LOCAL std::int32_t RetireWindow();
    TRESK_LOCAL std::int32_t ReadBeyondWindow(unsigned char *Destination, std::int64_t Wanted);
    TRESK_LOCAL void ResetWindow();
    TRESK_LOCAL std::int32_t SettleBits();
    TRESK_LOCAL std::int32_t CompletePartialByte();
    TRESK_LOCAL std::int32_t MoveTo(std::int32_t Target, std::int32_t ResultInside);
    TRESK_LOCAL bool SeekHandle(std::int32_t Offset);
    TRESK_LOCAL std::int32_t ReleaseFile(bool CloseIt);
    TRESK_LOCAL void CopyName(const char16_t *FileName);
    TRESK_LOCAL std::int32_t StartTransfer(std::int32_t FilePosition);
    template <typename Element>
    TRESK_LOCAL bool TakesInWindow(const Element *Buffer, std::int32_t NumberOfElements,
                                   std::int32_t FilePosition) const;
    template <typename Element>
    TRESK_LOCAL bool PutsInWindow(const Element *Buffer, std::int32_t NumberOfElements,
                                  std::int32_t FilePosition) const;
    template <typename Element>
    TRESK_LOCAL void TakeElements(Element *Buffer, std::int32_t NumberOfElements);
    template <typename Element>
    TRESK_LOCAL void PutElements(const Element *Buffer, std::int32_t NumberOfElements);
    template <typename Element>
    TRESK_LOCAL std::int32_t GetElements(Element *Buffer, std::int32_t NumberOfElements,
                                         std::int32_t FilePosition);
    template <typename Element>
    TRESK_LOCAL std::int32_t PutElementsAt(const Element *Buffer, std::int32_t NumberOfElements,
                                           std::int32_t FilePosition);
    TRESK_LOCAL std::int32_t GetInto(void *Buffer, std::int32_t NumberOfElements,
                                     std::int32_t ElementSize, std::int32_t FilePosition);
    template <typename Element>
    TRESK_LOCAL std::int32_t GetAllocAs(Element **Buffer, std::int32_t NumberOfElements,
                                        std::int32_t FilePosition);
    TRESK_LOCAL std::int32_t CurrentPosition() const { return m_bufferPos + m_bufferIndex; }
    template <typename Unit>
    TRESK_LOCAL std::int32_t ReadText(Unit **Output, std::int32_t NumberOfCharacters,
                                      std::int32_t FilePosition, std::int32_t Format);
    template <typename Unit>
    TRESK_LOCAL std::int32_t ReadFixed(Unit **Output, std::int32_t NumberOfCharacters);
    template <typename Unit>
    TRESK_LOCAL std::int32_t ReadPrefixed(Unit **Output, std::int32_t NumberOfCharacters);
    template <typename Unit>
    TRESK_LOCAL std::int32_t ReadTerminated(Unit **Output, std::int32_t NumberOfCharacters,
                                            std::int32_t Format);
    template <typename Unit>
    TRESK_LOCAL std::int32_t ReadUnits(Unit **Units, std::int32_t Count);
    template <typename Unit>
    TRESK_LOCAL std::int32_t TakeUnit(Unit &Taken);
    template <typename Unit>
    TRESK_LOCAL std::int32_t ConsumeZeroUnit();
    template <typename Unit>
    TRESK_LOCAL std::int32_t DeliverText(Unit **Output, const void *Units, std::int32_t Count,
                                         bool Reversed = false);
    template <typename Unit>
    TRESK_LOCAL std::int32_t ReadLineInWindow(Unit **Output, std::int32_t NumberOfCharacters,
                                              std::int32_t Format);
    template <typename Unit>
    TRESK_LOCAL std::int32_t TakeOrdinaryUnits(IData<Unit> &Kept, std::int32_t Format);
    template <typename Unit>
    TRESK_LOCAL std::int32_t DeliverFromWindow(Unit **Output, std::int32_t Count,
                                               std::int32_t Kept);
    TRESK_LOCAL std::int32_t CheckReadable();
    template <typename Caller, typename Stored>
    TRESK_LOCAL std::int32_t ReadConverted(Caller **Output, std::int32_t NumberOfCharacters,
                                           std::int32_t FilePosition, std::int32_t Format);
    template <typename Unit>
    TRESK_LOCAL std::int32_t WriteText(const Unit *Text, std::int32_t NumberOfCharacters,
                                       std::int32_t FilePosition, std::int32_t Format);
    template <typename Stored, typename Caller>
    TRESK_LOCAL std::int32_t WriteConverted(const Caller *Text, std::int32_t NumberOfCharacters,
                                            std::int32_t FilePosition, std::int32_t Format);
    TRESK_LOCAL std::int32_t DescribeVariant(const VARIANT *Variant, std::int32_t Count,
                                             std::int32_t DataType, int Reading,
                                             IData<TKVarMap *> *Runs, std::int32_t *Size,
                                             std::int32_t *Values);
    TRESK_LOCAL std::int32_t AddRun(IData<TKVarMap *> *Runs, std::int32_t Type, std::int32_t Count);
    TRESK_LOCAL std::int32_t CountElements(SAFEARRAY *Array, std::int32_t *Elements);
    TRESK_LOCAL std::int32_t CheckArray(const VARIANT *Variant, std::int32_t *Size,
                                        std::int32_t *Count, std::int32_t DataType, int Reading,
                                        int Resizable, IData<TKVarMap *> *Runs);
    TRESK_LOCAL std::int32_t CheckElements(SAFEARRAY *Array, std::int32_t Elements,
                                           std::int32_t *Size, std::int32_t *Count,
                                           std::int32_t DataType, int Reading,
                                           IData<TKVarMap *> *Runs);
    TRESK_LOCAL std::int32_t GetArray(const VARIANT *Variant, unsigned char *Buffer,
                                      std::int32_t *Size, std::int32_t *Count, int Swap);
    TRESK_LOCAL std::int32_t SetScalar(VARIANT *Variant, void *Source, std::int32_t *Size,
                                       std::int32_t *Count, std::int32_t DataType, int FromRuns,
                                       int Swap);
    TRESK_LOCAL std::int32_t SetArray(VARIANT *Variant, void *Source, std::int32_t *Size,
                                      std::int32_t *Count, std::int32_t DataType, int Resizable,
                                      int FromRuns, int Swap);
    TRESK_LOCAL std::int32_t SetElements(VARIANT *Elements, std::int32_t Length, void *Source,
                                         std::int32_t *Size, std::int32_t *Count,
                                         std::int32_t DataType, int OneRunForAll, int FromRuns,
                                         int Swap);
    TRESK_LOCAL std::int32_t SetTypedValues(void *Values, std::int32_t Length, std::int32_t Type,
                                            void *Source, std::int32_t *Size, std::int32_t *Count,
                                            int FromRuns, int Swap);
    TRESK_LOCAL std::int32_t ReadRuns(IData<TKVarMap *> *Runs, std::int32_t FilePosition,
                                      std::int32_t *Bytes, std::int32_t *Values);
    TRESK_LOCAL std::int32_t FinishVariantRead(std::int32_t Set, std::int32_t Arrived,
                                               std::int32_t Used, std::int32_t Count);
    TRESK_LOCAL bool HoldsBytes(std::int32_t Size, std::int32_t FilePosition);
    TRESK_LOCAL std::int32_t ReadArrayInPlace(VARIANT *Variant, std::int32_t Size,
                                              std::int32_t Count, std::int32_t FilePosition,
                                              std::int32_t DataType);
    TRESK_LOCAL std::int32_t ReadStringRun(TKVarMap *Run, std::int32_t *FilePosition,
                                           std::int32_t *Bytes, std::int32_t *Values);
    TRESK_LOCAL std::int32_t PreparePlainPattern(search::Pattern &Pattern, std::int32_t ElementSize,
                                                 std::int32_t Count);
    TRESK_LOCAL std::int32_t PrepareTextPattern(search::Pattern &Pattern, std::int32_t UnitWidth,
                                                std::int32_t Count, std::int32_t Options);
    TRESK_LOCAL std::int32_t PrepareVariantPattern(search::Pattern &Pattern,
                                                   IData<TKVarMap *> *Runs);
    TRESK_LOCAL std::int32_t ReadRaw(std::int32_t Offset, void *Buffer, std::int32_t Length,
                                     std::int32_t *Got);
    TRESK_LOCAL std::int32_t MoveChunk(std::int32_t From, std::int32_t To, unsigned char *Chunk,
                                       std::int32_t Length);
    TRESK_LOCAL std::int32_t MoveRange(std::int32_t From, std::int32_t To, std::int32_t Length,
                                       unsigned char *Chunk, std::int32_t ChunkSize,
                                       bool Backwards);
    TRESK_LOCAL std::int32_t CopyBetween(Tresk *Source, Tresk *Destination,
                                         std::int32_t FilePosition, std::int32_t CopyPosition,
                                         std::int32_t Length, unsigned char *Chunk,
                                         std::int32_t ChunkSize);
    TRESK_LOCAL std::int32_t FailWith(const Tresk *Origin, std::int32_t Failure);
    template <typename Char>
    TRESK_LOCAL std::int32_t FindText(const Char *TextData, std::int32_t NumberOfCharacters,
                                      std::int32_t StartingPosition, std::int32_t Range,
                                      std::int32_t Options);
    template <typename Stored, typename Caller>
    TRESK_LOCAL std::int32_t FindConverted(const Caller *TextData, std::int32_t NumberOfCharacters,
                                           std::int32_t StartingPosition, std::int32_t Range,
                                           std::int32_t Options);
    template <typename Char>
    TRESK_LOCAL std::int32_t OpenNamed(const Char *FileName, int Create, int Truncate,
                                       std::int32_t Timeout);
};

#include <tresk/detail/WindowFastPath.h>
