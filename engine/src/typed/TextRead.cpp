// Reading texts in the four layouts, stored as 8-bit or UTF-16 units, into either width.
#include <algorithm>
#include <cstring>

#include <tresk/IData.h>
#include "TreskCores.h"

#include "TextEndings.h"
#include "TextUnits.h"

namespace {

// What the in-window line read returns when the text or its ending runs past the window.
constexpr std::int32_t kLeavesWindow = INT32_MIN;

template <typename Unit>
void ReleaseUnits(Unit *&units) {
    tresk_memory::Release(units);
    units = nullptr;
}

}  // namespace

// Hands `Count` units out with a terminating zero: into the caller's buffer, or into one
// allocated here when the caller's pointer is null; each unit reversed when Reversed is set.
// Returns Count + 1.
template <typename Unit>
std::int32_t TreskCores::DeliverText(Tresk &self, Unit **Output, const void *Units,
                                     std::int32_t Count, bool Reversed) {
    if (*Output == nullptr) {
        const std::size_t bytes = (static_cast<std::size_t>(Count) + 1) * sizeof(Unit);
        *Output = static_cast<Unit *>(tresk_memory::Allocate(bytes));
        if (*Output == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    }
    if (Count > 0) tresk_window::CopyElements<Unit>(*Output, Units, Count, Reversed);
    (*Output)[Count] = Unit{};
    return Count + 1;
}

// Reads up to Count units into a buffer allocated here. The buffer never exceeds what the file
// still holds, so a damaged count cannot ask for more memory than the file's size.
template <typename Unit>
std::int32_t TreskCores::ReadUnits(Tresk &self, Unit **Units, std::int32_t Count) {
    constexpr std::int32_t width = sizeof(Unit);
    if (const std::int32_t settled = SettleBits(self); settled < 0) return settled;
    std::int64_t wanted = Count;
    if (wanted * width > self.m_window.Unread()) {
        const std::int64_t begin = self.m_window.Position();
        const std::int64_t size = SizeFor(self, begin + wanted * width, Reach::Wide);
        if (size < 0) return size;
        wanted = std::min<std::int64_t>(wanted, (size - begin) / width);
        if (wanted == 0) return 0;
    }
    if (const std::int32_t checked = CheckReadable(self); checked < 0) return checked;
    void *units = nullptr;
    const std::int32_t read =
        ReadElements(self, &units, static_cast<std::int32_t>(wanted), width, -1);
    *Units = static_cast<Unit *>(units);
    return read;
}

// Count units that lie wholly in the window are taken, and the first Kept of them handed out,
// straight from the window, as reading them into a buffer of their own and handing that out
// would. Returns kLeavesWindow, without taking anything, when they do not lie in the window.
template <typename Unit>
std::int32_t TreskCores::DeliverFromWindow(Tresk &self, Unit **Output, std::int32_t Count,
                                           std::int32_t Kept) {
    constexpr std::int32_t width = sizeof(Unit);
    if (std::int64_t{Count} * width > self.m_window.Unread()) return kLeavesWindow;
    if (const std::int32_t checked = CheckReadable(self); checked < 0) return checked;
    const unsigned char *stored = self.m_buffer + self.m_window.bufferIndex;
    self.AdvanceRead(Count * width, Count * width);
    return DeliverText(self, Output, stored, Kept, self.IsBigEndian());
}

template <typename Unit>
std::int32_t TreskCores::ReadFixed(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters) {
    if (NumberOfCharacters < 0) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (const std::int32_t settled = SettleBits(self); settled < 0) return settled;
    if (const std::int32_t delivered =
            DeliverFromWindow(self, Output, NumberOfCharacters, NumberOfCharacters);
        delivered != kLeavesWindow) {
        return delivered;
    }
    Unit *units = nullptr;
    const std::int32_t read = ReadUnits(self, &units, NumberOfCharacters);
    if (read <= 0) return read;
    const std::int32_t result = DeliverText(self, Output, units, read);
    ReleaseUnits(units);
    return result;
}

template <typename Unit>
std::int32_t TreskCores::ReadPrefixed(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters) {
    std::int32_t count = 0;
    if (const std::int32_t checked = CheckReadable(self); checked < 0) return checked;
    if (const std::int32_t read = TakeOne(self, &count, sizeof count); read <= 0) return read;
    if (count < 0) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    if (count == 0) return DeliverText<Unit>(self, Output, nullptr, 0);
    const std::int32_t kept = NumberOfCharacters > 0 ? std::min(NumberOfCharacters, count) : count;
    if (const std::int32_t delivered = DeliverFromWindow(self, Output, count, kept);
        delivered != kLeavesWindow) {
        return delivered;
    }

    Unit *units = nullptr;
    const std::int32_t read = ReadUnits(self, &units, count);
    if (read < 0) return read;
    std::int32_t result;
    if (read < count) {
        result = self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    } else {
        result = DeliverText(self, Output, units, kept);
    }
    ReleaseUnits(units);
    return result;
}

// Takes one unit at the current position, on an object that the caller found readable. Returns 1,
// 0 at the end of the file, or a failure.
template <typename Unit>
std::int32_t TreskCores::TakeUnit(Tresk &self, Unit &Taken) {
    void *destination = &Taken;
    return ReadElements(self, &destination, 1, sizeof(Unit), -1);
}

// After a line break of a text that is also zero terminated: a zero unit that follows belongs to
// the text; any other unit is given back.
template <typename Unit>
std::int32_t TreskCores::ConsumeZeroUnit(Tresk &self) {
    Unit next{};
    const std::int32_t taken = TakeUnit(self, next);
    if (taken <= 0 || next == text::kZero) return taken;
    const std::int32_t givenBack = GiveBack(self, sizeof(Unit));
    return givenBack < 0 ? givenBack : 0;
}

// A terminated text whose ending lies in the window, settled without leaving it, is taken and
// handed out straight from the window, with the state the unit-by-unit read would leave; an empty
// window first loads the next block, as taking the first unit would. Returns kLeavesWindow,
// without taking anything, when the text or its ending runs past the window.
template <typename Unit>
std::int32_t TreskCores::ReadLineInWindow(Tresk &self, Unit **Output,
                                          std::int32_t NumberOfCharacters, std::int32_t Format) {
    constexpr std::int32_t width = sizeof(Unit);
    const text::Endings endings(Format);
    if (const std::int32_t checked = CheckReadable(self); checked < 0) return checked;
    if (const std::int32_t settled = SettleBits(self); settled < 0) return settled;
    if (self.m_window.bufferIndex >= self.m_window.blockSize &&
        self.m_window.activeBufferSize > 0) {  // as taking a unit would
        if (const std::int32_t loaded = self.ReadBlock(-1); loaded <= 0) return loaded;
    }
    const unsigned char *stored = self.m_buffer + self.m_window.bufferIndex;
    const std::int32_t units = self.m_window.Unread() / width;
    const bool reversed = self.IsBigEndian();
    const auto unitAt = [&](std::int32_t at) { return text::UnitAt<Unit>(stored, at, reversed); };

    const std::int32_t length = text::FindEnding<Unit>(stored, units, reversed, endings);
    std::int32_t taken = length + 1;  // units taken, a unit given back included
    bool giveBack = false;
    const auto takeZeroAfter = [&](std::int32_t at) {  // a zero after the line break is taken
        ++taken;
        giveBack = unitAt(at) != text::kZero;
    };
    if (length == units) return kLeavesWindow;
    const int ending = unitAt(length);
    if (ending == text::kLineFeed) {
        if (endings.zero) {
            if (taken == units) return kLeavesWindow;
            takeZeroAfter(taken);
        }
    } else if (ending == text::kCarriageReturn) {
        if (taken == units) return kLeavesWindow;
        const int next = unitAt(taken++);
        if (next == text::kLineFeed) {
            if (endings.zero) {
                if (taken == units) return kLeavesWindow;
                takeZeroAfter(taken);
            }
        } else {
            giveBack = !(endings.zero && next == text::kZero);
        }
    }

    self.AdvanceRead(taken * width, width);
    if (giveBack) {
        if (const std::int32_t givenBack = GiveBack(self, width); givenBack < 0) return givenBack;
    }
    const std::int32_t returned =
        NumberOfCharacters > 0 ? std::min(NumberOfCharacters, length) : length;
    return DeliverText(self, Output, stored, returned, reversed);
}

// Takes the units in the window up to the first that can end the text, the window's last whole
// unit or the room left in Kept, adding them to Kept; Kept grows as it would unit by unit.
// Returns how many were taken.
template <typename Unit>
std::int32_t TreskCores::TakeOrdinaryUnits(Tresk &self, IData<Unit> &Kept, std::int32_t Format) {
    constexpr std::int32_t width = sizeof(Unit);
    const unsigned char *stored = self.m_buffer + self.m_window.bufferIndex;
    const bool reversed = self.IsBigEndian();
    const auto room = static_cast<std::int32_t>(
        std::min<std::int64_t>(self.m_window.Unread() / width, Kept.Capacity() - Kept.m_count));
    const std::int32_t ordinary =
        text::FindEnding<Unit>(stored, room, reversed, text::Endings(Format));
    if (ordinary == 0) return 0;
    tresk_window::CopyElements<Unit>(Kept.m_items + Kept.m_count, stored, ordinary, reversed);
    Kept.m_count += ordinary;
    self.AdvanceRead(ordinary * width, width);
    return ordinary;
}

template <typename Unit>
std::int32_t TreskCores::ReadTerminated(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters,
                                        std::int32_t Format) {
    if (const std::int32_t line = ReadLineInWindow(self, Output, NumberOfCharacters, Format);
        line != kLeavesWindow) {
        return line;
    }
    const bool zeroEnds = (Format & ZVX_TEXT_NULLTERM) != 0;
    const bool lineBreakEnds = (Format & ZVX_TEXT_CRLFTERM) != 0;
    IData<Unit> kept;
    std::int32_t taken = 0;  // units taken, the end of the file counting as one
    Unit unit{};
    std::int32_t status = TakeUnit(self, unit);
    if (status <= 0) return status;
    for (;;) {
        ++taken;
        if (unit == text::kZero && zeroEnds) break;
        if (kept.Add(unit) == -1) return self.MapError(ZVX_FAILURE_INTERNAL, kept.m_lastError);
        if (lineBreakEnds && unit == text::kLineFeed) {
            if (zeroEnds) status = ConsumeZeroUnit<Unit>(self);
            break;
        }
        if (lineBreakEnds && unit == text::kCarriageReturn) {
            Unit next{};
            status = TakeUnit(self, next);
            if (status <= 0) break;
            if (next == text::kLineFeed) {
                if (zeroEnds) status = ConsumeZeroUnit<Unit>(self);
            } else if (!(zeroEnds && next == text::kZero)) {
                status = GiveBack(self, sizeof(Unit));
            }
            break;
        }
        taken += TakeOrdinaryUnits(self, kept, Format);
        status = TakeUnit(self, unit);
        if (status < 0) return status;
        if (status == 0) {
            ++taken;
            break;
        }
    }
    if (status < 0) return status;
    const std::int32_t length = taken - 1;
    const std::int32_t returned =
        NumberOfCharacters > 0 ? std::min(NumberOfCharacters, length) : length;
    return DeliverText(self, Output, kept.m_items, returned);
}

// The read in the stored width: the output's units are those stored.
template <typename Unit>
std::int32_t TreskCores::ReadText(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters,
                                  std::int32_t FilePosition, std::int32_t Format) {
    if (const std::int32_t entered = Enter(self, Resets::Transfer, Needs::Nothing,
                                           Output != nullptr && NumberOfCharacters != 0);
        entered < 0) {
        return entered;
    }
    return ReadStoredText(self, Output, NumberOfCharacters, FilePosition, Format);
}

// The text read core: one text at FilePosition, or at the current position when it is negative.
template <typename Unit>
std::int32_t TreskCores::ReadStoredText(Tresk &self, Unit **Output, std::int32_t NumberOfCharacters,
                                        std::int32_t FilePosition, std::int32_t Format) {
    if (FilePosition >= 0) {
        if (const std::int32_t moved = Move(self, FilePosition, Reach::Narrow); moved < 0) {
            return moved;
        }
    }
    const std::int64_t begin = self.m_window.Position();
    std::int32_t result;
    if (Format & ZVX_TEXT_STRING) {
        result = ReadFixed(self, Output, NumberOfCharacters);
    } else if (Format == ZVX_TEXT_PREFIXED) {
        result = ReadPrefixed(self, Output, NumberOfCharacters);
    } else {
        result = ReadTerminated(self, Output, NumberOfCharacters, Format);
    }
    if (result < 0) return result;
    self.m_getDone = 1;
    self.m_transfer = static_cast<std::int32_t>(self.m_window.Position() - begin);
    return result;
}

// A read whose caller wants the other width: the stored text is read, then converted through the
// code page.
template <typename Caller, typename Stored>
std::int32_t TreskCores::ReadConverted(Tresk &self, Caller **Output,
                                       std::int32_t NumberOfCharacters, std::int32_t FilePosition,
                                       std::int32_t Format) {
    self.m_transfer = 0;
    if (Output == nullptr || NumberOfCharacters == 0) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    Stored *stored = nullptr;
    const std::int32_t storedResult =
        ReadText(self, &stored, NumberOfCharacters, FilePosition, Format);
    if (storedResult <= 0) return storedResult;

    const bool allocated = *Output == nullptr;
    std::int32_t result;
    if (allocated) {
        const std::size_t bytes = static_cast<std::size_t>(storedResult) * sizeof(Caller);
        *Output = static_cast<Caller *>(tresk_memory::Allocate(bytes));
    }
    if (*Output == nullptr) {
        result = self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    } else if (storedResult == 1) {
        (*Output)[0] = Caller{};
        result = 1;
    } else {
        // The room leaves a unit for the terminator, so the output never overflows.
        const int count = storedResult - 1;
        const int converted = text::Convert(self.m_codePage, stored, count, *Output, count);
        if (converted == 0) {
            result = self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
        } else {
            (*Output)[converted] = Caller{};
            result = converted + 1;
        }
    }
    ReleaseUnits(stored);
    if (result < 0 && allocated) ReleaseUnits(*Output);
    return result;
}

std::int32_t Tresk::GetTextAlloc(char **TextBuffer, std::int32_t NumberOfCharacters,
                                 std::int32_t FilePosition, std::int32_t Format) {
    return TreskCores::ReadText(*this, TextBuffer, NumberOfCharacters, FilePosition, Format);
}

std::int32_t Tresk::GetTextAlloc(char16_t **TextBuffer, std::int32_t NumberOfCharacters,
                                 std::int32_t FilePosition, std::int32_t Format) {
    return TreskCores::ReadConverted<char16_t, char>(*this, TextBuffer, NumberOfCharacters,
                                                     FilePosition, Format);
}

std::int32_t Tresk::GetUnicodeTextAlloc(char **TextBuffer, std::int32_t NumberOfCharacters,
                                        std::int32_t FilePosition, std::int32_t Format) {
    return TreskCores::ReadConverted<char, char16_t>(*this, TextBuffer, NumberOfCharacters,
                                                     FilePosition, Format);
}

std::int32_t Tresk::GetUnicodeTextAlloc(char16_t **TextBuffer, std::int32_t NumberOfCharacters,
                                        std::int32_t FilePosition, std::int32_t Format) {
    return TreskCores::ReadText(*this, TextBuffer, NumberOfCharacters, FilePosition, Format);
}

std::int32_t Tresk::GetText(char *TextBuffer, std::int32_t NumberOfCharacters,
                            std::int32_t FilePosition, std::int32_t Format) {
    if (TextBuffer == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    return GetTextAlloc(&TextBuffer, NumberOfCharacters, FilePosition, Format);
}

std::int32_t Tresk::GetText(char16_t *TextBuffer, std::int32_t NumberOfCharacters,
                            std::int32_t FilePosition, std::int32_t Format) {
    if (TextBuffer == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    return GetTextAlloc(&TextBuffer, NumberOfCharacters, FilePosition, Format);
}

std::int32_t Tresk::GetUnicodeText(char *TextBuffer, std::int32_t NumberOfCharacters,
                                   std::int32_t FilePosition, std::int32_t Format) {
    if (TextBuffer == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    return GetUnicodeTextAlloc(&TextBuffer, NumberOfCharacters, FilePosition, Format);
}

std::int32_t Tresk::GetUnicodeText(char16_t *TextBuffer, std::int32_t NumberOfCharacters,
                                   std::int32_t FilePosition, std::int32_t Format) {
    if (TextBuffer == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    return GetUnicodeTextAlloc(&TextBuffer, NumberOfCharacters, FilePosition, Format);
}

// The variant reads take their strings with the text read core.
template std::int32_t TreskCores::ReadStoredText<char16_t>(Tresk &self, char16_t **Output,
                                                           std::int32_t NumberOfCharacters,
                                                           std::int32_t FilePosition,
                                                           std::int32_t Format);
