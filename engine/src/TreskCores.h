// The engine's inner layer, private to it: the entry rule that every public operation starts with,
// and the cores beneath the operations, static functions with access to the object. Each public
// operation is its entry rule followed by its core; a core works on the window and the handle,
// runs no entry rule, and calls only cores, so that one operation enters once. The bodies that
// the two widths of a text or name operation share (ReadText, WriteText, FindText, OpenNamed...)
// are operations themselves: they start with the entry rule, then call cores.
#pragma once

#include <cstdint>
#include <cstring>

#include <tresk/Tresk.h>

#include "Platform.h"
#include "Scratch.h"
#include "variants/VariantSource.h"

namespace search {
struct Pattern;
}

struct TreskCores {
    // What an operation needs before it starts: an initialised mode, a bound file, and the access
    // of the mode to that file.
    enum class Needs { Nothing, Mode, File, ReadableFile, WritableFile, AccessibleFile };
    // What an operation resets first: the transfer (the budget of UnGet), and the roll-back too.
    enum class Resets { Nothing, Transfer, TransferAndRollBack };
    // The reach of an operation's positions and sizes: a 32-bit operation that needs the size
    // serves files below 2^31 bytes only; a 64-bit one, and a move at the current position,
    // serve any file.
    enum class Reach { Narrow, Wide };

    // The start of an operation: settles the inline transfers before it (the window's run
    // closes), clears the failure state, resets what it is told to, and refuses invalid arguments
    // (-1 / 87), a mode without the access needed (-1 / 12) and a missing file (-1 / 6), in this
    // order. Returns 0 or the failure.
    static std::int32_t Enter(Tresk &self, Resets resets, Needs needs, bool argumentsValid = true) {
        self.m_window.CloseRun();
        self.ClearError();
        if (resets != Resets::Nothing) self.m_transfer = 0;
        if (resets == Resets::TransferAndRollBack) self.m_getDone = 0;
        return Refuse(self, needs, argumentsValid);
    }
    // The refusals of the entry rule, for a core that takes arguments of its own.
    static std::int32_t Refuse(Tresk &self, Needs needs, bool argumentsValid) {
        if (!argumentsValid) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        if (!HasAccess(self, needs)) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
        }
        if (needs != Needs::Nothing && needs != Needs::Mode && !self.IsBound()) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
        }
        return 0;
    }
    // Whether the mode has the access that an operation needs.
    static bool HasAccess(const Tresk &self, Needs needs) {
        switch (needs) {
            case Needs::ReadableFile:
                return self.CanRead();
            case Needs::WritableFile:
                return self.CanWrite();
            case Needs::Mode:
            case Needs::AccessibleFile:
                return (self.m_mode & ZVX_MODE_RDWR) != 0;
            default:
                return true;
        }
    }

    // Brings the object's inline paths up to date when it goes out of scope: for the operations
    // that change the pending bits.
    class BitsChange {
    public:
        explicit BitsChange(Tresk &self) : m_self(self) {}
        ~BitsChange() { m_self.RefreshFastPaths(); }
        BitsChange(const BitsChange &) = delete;
        BitsChange &operator=(const BitsChange &) = delete;

    private:
        Tresk &m_self;
    };

    // Taking and putting bytes at the cursor, and one element at a time, inline: the families
    // call them for every value.
    static void TakeBytes(Tresk &self, void *Destination, std::int32_t Count) {
        std::memcpy(Destination, self.m_buffer + self.m_window.bufferIndex,
                    static_cast<std::size_t>(Count));
        self.m_window.Take(Count);
        self.m_transfer += Count;
        self.m_getDone = 1;
    }
    static void PutBytes(Tresk &self, const void *Source, std::int32_t Count) {
        std::memcpy(self.m_buffer + self.m_window.bufferIndex, Source,
                    static_cast<std::size_t>(Count));
        self.m_window.Put(Count);
        self.m_transfer += Count;
    }
    // One element at the current position, taken straight from the window when it holds it and
    // no bits are pending, else through the element core; as the element core would, in either
    // case.
    static std::int32_t TakeOne(Tresk &self, void *Element, std::int32_t ElementSize) {
        if (self.m_window.BitsPending() || self.m_window.Unread() < ElementSize) {
            return ReadElements(self, &Element, 1, ElementSize, -1);
        }
        TakeBytes(self, Element, ElementSize);
        if (self.IsBigEndian()) self.ChangeByteOrder(Element, nullptr, ElementSize, 1);
        return 1;
    }
    // One element put at the current position, straight into the window when it has room, else
    // through the element core.
    static std::int32_t PutOne(Tresk &self, const void *Element, std::int32_t ElementSize) {
        const Tresk::Window &window = self.m_window;
        if (window.BitsPending() || window.activeBufferSize == 0 ||
            ElementSize > Tresk::kWidestReversedElement ||
            window.WriteLimit() - window.bufferIndex < ElementSize) {
            return WriteElements(self, Element, 1, ElementSize, -1);
        }
        const void *source = Element;
        unsigned char reversed[Tresk::kWidestReversedElement];
        if (self.IsBigEndian()) {
            self.ChangeByteOrder(const_cast<void *>(Element), reversed, ElementSize, 1);
            source = reversed;
        }
        PutBytes(self, source, ElementSize);
        return 1;
    }
    // The window (Window.cpp): retiring the window, and the flush core.
    static std::int32_t RetireWindow(Tresk &self);
    static std::int32_t FlushWindow(Tresk &self);
    static std::int32_t ReadBeyondWindow(Tresk &self, unsigned char *Destination,
                                         std::int64_t Wanted);
    static std::int32_t SettleBits(Tresk &self);
    static std::int32_t CompletePartialByte(Tresk &self);
    // The size (Size.cpp): Size asks the system; SizeFor asks only where a move to Target needs it.
    static std::int64_t Size(Tresk &self);
    static std::int64_t SizeFor(Tresk &self, std::int64_t Target, Reach Reach);
    static std::int64_t KnownSizeFor(Tresk &self, std::int64_t Target);
    static std::int64_t LogicalSize(const Tresk &self);
    static std::int32_t Resize(Tresk &self, std::int64_t FileSize, Reach Reach);
    // A size as an operation of that reach takes it: a narrow one fails -9 / 223 from 2^31 bytes.
    static std::int64_t Within(Tresk &self, Reach Reach, std::int64_t Size);
    // GetSize and SetSize once entered: with the checks of a bound file and of the write bit.
    static std::int64_t BoundSize(Tresk &self, Reach Reach);
    static std::int32_t WritableResize(Tresk &self, std::int64_t FileSize);
    // The position (Position.cpp): the move and skip cores, the roll-back core, and the step they
    // end with.
    static std::int64_t Position(Tresk &self);
    static std::int32_t Move(Tresk &self, std::int64_t FilePosition, Reach Reach);
    static std::int64_t SkipBy(Tresk &self, std::int64_t Offset, Reach Reach);
    static std::int32_t GiveBack(Tresk &self, std::int32_t Size);
    static std::int32_t MoveTo(Tresk &self, std::int64_t Target, std::int32_t ResultInside);
    // The element cores (Elements.cpp): GetBinaryAlloc and PutBinary after their entry rule.
    static std::int32_t ReadElements(Tresk &self, void **Buffer, std::int32_t NumberOfElements,
                                     std::int32_t ElementSize, std::int32_t FilePosition);
    static std::int32_t WriteElements(Tresk &self, const void *Buffer,
                                      std::int32_t NumberOfElements, std::int32_t ElementSize,
                                      std::int32_t FilePosition);
    static std::int32_t ReadChecked(Tresk &self, void **Buffer, std::int32_t NumberOfElements,
                                    std::int32_t ElementSize, std::int32_t FilePosition);
    static std::int32_t WriteChecked(Tresk &self, const void *Buffer, std::int32_t NumberOfElements,
                                     std::int32_t ElementSize, std::int32_t FilePosition);
    // The handle's file pointer and transfers (Handle.cpp): SeekHandle always seeks, PlaceHandle
    // leaves the seek out for a tracked handle, whose transfers go to their offset.
    static std::int64_t HandlePosition(HANDLE File);
    static bool SeekHandle(Tresk &self, std::int64_t Offset);
    static bool PlaceHandle(Tresk &self, std::int64_t Offset);
    static BOOL ReadHandle(Tresk &self, void *Buffer, std::int32_t Length, DWORD *Got);
    static BOOL WriteHandle(Tresk &self, const void *Buffer, std::int32_t Length, DWORD *Written);
    // Starts or stops tracking the handle's pointer; At is where it is now (-1 unknown).
    static void TrackHandle(Tresk &self, bool Tracked, std::int64_t At = -1);
    static void HandOutHandle(Tresk &self);
    static std::int32_t ReleaseFile(Tresk &self, bool CloseIt);
    // Detach once entered, and Attach once entered: the binding of a handle with its name.
    static std::int32_t Release(Tresk &self);
    static std::int32_t Bind(Tresk &self, void *FileHandle, const char16_t *FileName);
    static void CopyName(Tresk &self, const char16_t *FileName);
    static std::int32_t StartTransfer(Tresk &self, std::int32_t FilePosition);
    static std::int32_t GetInto(Tresk &self, void *Buffer, std::int32_t NumberOfElements,
                                std::int32_t ElementSize, std::int32_t FilePosition);
    template <typename Element>
    static std::int32_t GetAllocAs(Tresk &self, Element **Buffer, std::int32_t NumberOfElements,
                                   std::int32_t FilePosition);
    template <typename Unit>
    static std::int32_t ReadText(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters,
                                 std::int32_t FilePosition, std::int32_t Format);
    template <typename Unit>
    static std::int32_t ReadStoredText(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters,
                                       std::int32_t FilePosition, std::int32_t Format);
    template <typename Unit>
    static std::int32_t ReadFixed(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters);
    template <typename Unit>
    static std::int32_t ReadPrefixed(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters);
    template <typename Unit>
    static std::int32_t ReadTerminated(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters,
                                       std::int32_t Format);
    template <typename Unit>
    static std::int32_t ReadUnits(Tresk &self, Unit **Units, std::int32_t Count);
    template <typename Unit>
    static std::int32_t TakeUnit(Tresk &self, Unit &Taken);
    template <typename Unit>
    static std::int32_t ConsumeZeroUnit(Tresk &self);
    template <typename Unit>
    static std::int32_t DeliverText(Tresk &self, Unit **Output, const void *Units,
                                    std::int32_t Count, bool Reversed = false);
    template <typename Unit>
    static std::int32_t ReadLineInWindow(Tresk &self, Unit **Output,
                                         std::int32_t NumberOfCharacters, std::int32_t Format);
    template <typename Unit>
    static std::int32_t TakeOrdinaryUnits(Tresk &self, IData<Unit> &Kept, std::int32_t Format);
    template <typename Unit>
    static std::int32_t DeliverFromWindow(Tresk &self, Unit **Output, std::int32_t Count,
                                          std::int32_t Kept);
    static std::int32_t CheckReadable(Tresk &self);
    template <typename Caller, typename Stored>
    static std::int32_t ReadConverted(Tresk &self, Caller **Output, std::int32_t NumberOfCharacters,
                                      std::int32_t FilePosition, std::int32_t Format);
    template <typename Unit>
    static std::int32_t WriteText(Tresk &self, const Unit *Text, std::int32_t NumberOfCharacters,
                                  std::int32_t FilePosition, std::int32_t Format);
    template <typename Stored, typename Caller>
    static std::int32_t WriteConverted(Tresk &self, const Caller *Text,
                                       std::int32_t NumberOfCharacters, std::int32_t FilePosition,
                                       std::int32_t Format);
    static std::int32_t StoreVariant(Tresk &self, const VARIANT *Variant, std::int32_t Count,
                                     std::int32_t DataType, int Swap, IData<TKVarMap *> *Runs,
                                     scratch::Buffer &Stored, std::int32_t *Size,
                                     std::int32_t *Values);
    static std::int32_t DescribeVariant(Tresk &self, const VARIANT *Variant, std::int32_t Count,
                                        std::int32_t DataType, int Reading, IData<TKVarMap *> *Runs,
                                        std::int32_t *Size, std::int32_t *Values);
    static std::int32_t AddRun(Tresk &self, IData<TKVarMap *> *Runs, std::int32_t Type,
                               std::int32_t Count);
    static std::int32_t CountElements(Tresk &self, SAFEARRAY *Array, std::int32_t *Elements);
    static std::int32_t CheckArray(Tresk &self, const VARIANT *Variant, std::int32_t *Size,
                                   std::int32_t *Count, std::int32_t DataType, int Reading,
                                   int Resizable, IData<TKVarMap *> *Runs);
    static std::int32_t CheckElements(Tresk &self, SAFEARRAY *Array, std::int32_t Elements,
                                      std::int32_t *Size, std::int32_t *Count,
                                      std::int32_t DataType, int Reading, IData<TKVarMap *> *Runs);
    static std::int32_t GetArray(Tresk &self, const VARIANT *Variant, unsigned char *Buffer,
                                 std::int32_t *Size, std::int32_t *Count, int Swap);
    // SetVar with its source and its flags typed: the checks of the arguments, then the scalar
    // or the array.
    static std::int32_t SetValues(Tresk &self, VARIANT *Variant, variant::Source Source,
                                  std::int32_t *Size, std::int32_t *Count, std::int32_t DataType,
                                  variant::Filling Filling);
    static std::int32_t SetScalar(Tresk &self, VARIANT *Variant, variant::Source Source,
                                  std::int32_t *Size, std::int32_t *Count, std::int32_t DataType,
                                  bool Swap);
    static std::int32_t SetArray(Tresk &self, VARIANT *Variant, variant::Source Source,
                                 std::int32_t *Size, std::int32_t *Count, std::int32_t DataType,
                                 variant::Filling Filling);
    static std::int32_t SetElements(Tresk &self, VARIANT *Elements, std::int32_t Length,
                                    variant::Source Source, std::int32_t *Size, std::int32_t *Count,
                                    std::int32_t DataType, bool OneRunForAll, bool Swap);
    static std::int32_t SetTypedValues(Tresk &self, void *Values, std::int32_t Length,
                                       std::int32_t Type, variant::Source Source,
                                       std::int32_t *Size, std::int32_t *Count, bool Swap);
    static std::int32_t ReadRuns(Tresk &self, IData<TKVarMap *> *Runs, std::int32_t FilePosition,
                                 std::int32_t *Bytes, std::int32_t *Values);
    static std::int32_t FinishVariantRead(Tresk &self, std::int32_t Set, std::int32_t Arrived,
                                          std::int32_t Used, std::int32_t Count);
    static bool HoldsBytes(Tresk &self, std::int32_t Size, std::int32_t FilePosition);
    static std::int32_t ReadArrayInPlace(Tresk &self, VARIANT *Variant, std::int32_t Size,
                                         std::int32_t Count, std::int32_t FilePosition,
                                         std::int32_t DataType);
    static std::int32_t WriteArrayInPlace(Tresk &self, std::int32_t Position,
                                          const VARIANT *Variant, std::int32_t Count,
                                          std::int32_t DataType, int Swap);
    static std::int32_t StringsThatFit(Tresk &self, std::int32_t FilePosition, std::int32_t Count);
    static std::int32_t ReadStringRun(Tresk &self, TKVarMap *Run, std::int32_t *FilePosition,
                                      std::int32_t *Bytes, std::int32_t *Values);
    // Where a search looks: from Start (negative: the current position) over Range bytes
    // (negative: to the end, or to the start in reverse), with the search options.
    struct SearchArea {
        std::int64_t start;
        std::int64_t range;
        std::int32_t options;
        Reach reach;
    };
    static std::int64_t SearchFile(Tresk &self, const void *Pattern, std::int32_t ElementSize,
                                   std::int32_t Count, const SearchArea &Area, int Text, int Swap,
                                   IData<TKVarMap *> *Runs);
    static std::int32_t PreparePlainPattern(Tresk &self, search::Pattern &Pattern,
                                            std::int32_t ElementSize, std::int32_t Count);
    static std::int32_t PrepareTextPattern(Tresk &self, search::Pattern &Pattern,
                                           std::int32_t UnitWidth, std::int32_t Count,
                                           std::int32_t Options);
    static std::int32_t PrepareVariantPattern(Tresk &self, search::Pattern &Pattern,
                                              IData<TKVarMap *> *Runs);
    static std::int32_t ReadRaw(Tresk &self, std::int64_t Offset, void *Buffer, std::int32_t Length,
                                std::int32_t *Got);
    static std::int32_t MoveChunk(Tresk &self, std::int64_t From, std::int64_t To,
                                  unsigned char *Chunk, std::int32_t Length);
    // Grows the file to NewSize with the new range allocated on the disk first (Room.cpp), so
    // that moving data into it cannot run out of room; without the room the file keeps its size.
    static std::int32_t GrowWithRoom(Tresk &self, std::int64_t NewSize);
    // The restructuring cores (Restructure.cpp, CopyBlock.cpp).
    static std::int64_t ExpandAt(Tresk &self, std::int64_t FilePosition, std::int64_t BlockSize,
                                 Reach Reach);
    static std::int64_t ShrinkAt(Tresk &self, std::int64_t FilePosition, std::int64_t BlockSize,
                                 Reach Reach);
    static std::int64_t CopyRange(Tresk &self, Tresk *Other, std::int64_t FilePosition,
                                  std::int64_t BlockSize, std::int64_t CopyPosition, int Inbound,
                                  Reach Reach);
    static std::int32_t MoveRange(Tresk &self, std::int64_t From, std::int64_t To,
                                  std::int64_t Length, unsigned char *Chunk, std::int32_t ChunkSize,
                                  bool Backwards);
    static std::int64_t CopyBetween(Tresk &self, Tresk *Source, Tresk *Destination,
                                    std::int64_t FilePosition, std::int64_t CopyPosition,
                                    std::int64_t Length, unsigned char *Chunk,
                                    std::int32_t ChunkSize);
    static std::int32_t FailWith(Tresk &self, const Tresk *Origin, std::int32_t Failure);
    template <typename Char>
    static std::int64_t FindText(Tresk &self, const Char *TextData, std::int32_t NumberOfCharacters,
                                 const SearchArea &Area);
    template <typename Stored, typename Caller>
    static std::int64_t FindConverted(Tresk &self, const Caller *TextData,
                                      std::int32_t NumberOfCharacters, const SearchArea &Area);
    static std::int64_t FindVariantIn(Tresk &self, const VARIANT *Variant, std::int32_t Count,
                                      std::int32_t DataType, const SearchArea &Area, int Swap);
    template <typename Char>
    static std::int32_t OpenNamed(Tresk &self, const Char *FileName, int Create, int Truncate,
                                  std::int32_t Timeout);
};

using Needs = TreskCores::Needs;
using Resets = TreskCores::Resets;
using Reach = TreskCores::Reach;
