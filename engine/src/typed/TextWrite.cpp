// Writing texts in the four layouts, as 8-bit or UTF-16 units, from either width.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "TreskCores.h"

#include "TextUnits.h"

namespace {

// Index of the first CR or LF among the first `length` units, or -1.
template <typename Unit>
std::int32_t FindLineBreak(const Unit *units, std::int32_t length) {
    for (std::int32_t i = 0; i < length; ++i) {
        if (units[i] == text::kCarriageReturn || units[i] == text::kLineFeed) return i;
    }
    return -1;
}

}  // namespace

// The core write in the stored width. Returns the units written after the length prefix.
template <typename Unit>
std::int32_t TreskCores::WriteText(Tresk &self, const Unit *Text, std::int32_t NumberOfCharacters,
                                   std::int32_t FilePosition, std::int32_t Format) {
    // text::Length below reads through Text, so a null has to be turned away here. A count of 0 is
    // flagged the same way, while a negative one passes and means the whole text.
    if (const std::int32_t entered = Enter(self, Resets::TransferAndRollBack, Needs::Nothing,
                                           Text != nullptr && NumberOfCharacters != 0);
        entered < 0) {
        return entered;
    }
    // Taken before the prefix goes out, so the difference stored in m_transfer includes the
    // prefix, unlike the returned value.
    const std::int64_t writtenBefore = self.m_window.WriteCount();
    if (FilePosition >= 0) {
        if (const std::int32_t moved = Move(self, FilePosition, Reach::Narrow); moved < 0) {
            return moved;
        }
    }

    const std::int32_t length = text::Length(Text);
    std::int32_t kept = length;     // units of the text that are stored
    std::int64_t written = length;  // units written after the prefix
    // A positive count cuts a longer text. With the ZVX_TEXT_STRING bit it also fixes the units
    // written, so a shorter text is padded: "ab" with a count of 5 gives kept 2 and written 5,
    // without the bit 2 and 2.
    if (NumberOfCharacters > 0) {
        kept = std::min(NumberOfCharacters, length);
        written = (Format & ZVX_TEXT_STRING) ? NumberOfCharacters : kept;
    }
    // The text ends at its first CR or LF, and one CR LF pair takes the place of the rest:
    // "ab\ncd" gives kept 2 and written 4. A break found here also drops the padding chosen above.
    if (Format & ZVX_TEXT_CRLFTERM) {
        if (const std::int32_t lineBreak = FindLineBreak(Text, kept); lineBreak >= 0) {
            kept = lineBreak;
            written = lineBreak;
        }
        written += 2;
    }
    // The terminator is the last of the zeros that the memset below leaves in the array.
    if (Format & ZVX_TEXT_NULLTERM) written += 1;
    // Nothing is built for a text whose bytes a 32-bit count cannot hold.
    if (written * std::int64_t{sizeof(Unit)} > INT32_MAX) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    const auto count = static_cast<std::int32_t>(written);
    if (!self.CanWrite()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);

    // This is an equality test, so any further bit in Format suppresses the prefix. The prefix
    // counts units, not bytes, and goes out for an empty text too.
    if (Format == ZVX_TEXT_PREFIXED) {
        if (const std::int32_t put = PutOne(self, &kept, sizeof kept); put < 0) return put;
    }
    std::int32_t result = count;
    if (count > 0) {
        Unit *units = tresk_memory::AllocateArray<Unit>(static_cast<std::size_t>(count));
        if (units == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
        std::memset(units, 0, static_cast<std::size_t>(count) * sizeof(Unit));
        std::memcpy(units, Text, static_cast<std::size_t>(kept) * sizeof(Unit));
        if (Format & ZVX_TEXT_CRLFTERM) {
            // written was at least kept before the 2 was added, so both units lie inside the
            // array. Padding, if any, follows them.
            units[kept] = text::kCarriageReturn;
            units[kept + 1] = text::kLineFeed;
        }
        const std::int32_t put = WriteElements(self, units, count, sizeof(Unit), -1);
        tresk_memory::Release(units);
        if (put < 0) result = put;
    }
    // Set after a failed WriteElements as well; the earlier returns leave it as it was.
    self.m_transfer = static_cast<std::int32_t>(self.m_window.WriteCount() - writtenBefore);
    return result;
}

// A write whose caller gives the other width: the text is converted through the code page first.
template <typename Stored, typename Caller>
std::int32_t TreskCores::WriteConverted(Tresk &self, const Caller *Text,
                                        std::int32_t NumberOfCharacters, std::int32_t FilePosition,
                                        std::int32_t Format) {
    if (const std::int32_t entered = Enter(self, Resets::Transfer, Needs::Nothing,
                                           Text != nullptr && NumberOfCharacters != 0);
        entered < 0) {
        return entered;
    }
    // The whole text is converted and WriteText applies NumberOfCharacters afterwards, so the
    // limit counts stored units, not the caller's.
    const std::int32_t length = text::Length(Text);
    Stored *converted = tresk_memory::AllocateArray<Stored>(static_cast<std::size_t>(length) + 1);
    if (converted == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    // The room leaves a unit for the terminator, so the conversion never overflows.
    const int count =
        length > 0 ? text::Convert(self.m_codePage, Text, length, converted, length) : 0;
    std::int32_t result;
    // A count of 0 means failure only when there was something to convert; an empty text goes on
    // and can still get a prefix or terminators.
    if (length > 0 && count == 0) {
        result = self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    } else {
        // The conversion gets an explicit length and adds no terminator, but WriteText measures
        // the text by looking for one.
        converted[count] = Stored{};
        result = WriteText(self, converted, NumberOfCharacters, FilePosition, Format);
    }
    tresk_memory::Release(converted);
    return result;
}

std::int32_t Tresk::PutText(const char *TextBuffer, std::int32_t NumberOfCharacters,
                            std::int32_t FilePosition, std::int32_t Format) {
    return TreskCores::WriteText(*this, TextBuffer, NumberOfCharacters, FilePosition, Format);
}

std::int32_t Tresk::PutText(const char16_t *TextBuffer, std::int32_t NumberOfCharacters,
                            std::int32_t FilePosition, std::int32_t Format) {
    // Stored is named here, while Caller is deduced from TextBuffer.
    return TreskCores::WriteConverted<char>(*this, TextBuffer, NumberOfCharacters, FilePosition,
                                            Format);
}

std::int32_t Tresk::PutUnicodeText(const char *TextBuffer, std::int32_t NumberOfCharacters,
                                   std::int32_t FilePosition, std::int32_t Format) {
    return TreskCores::WriteConverted<char16_t>(*this, TextBuffer, NumberOfCharacters, FilePosition,
                                                Format);
}

std::int32_t Tresk::PutUnicodeText(const char16_t *TextBuffer, std::int32_t NumberOfCharacters,
                                   std::int32_t FilePosition, std::int32_t Format) {
    return TreskCores::WriteText(*this, TextBuffer, NumberOfCharacters, FilePosition, Format);
}
