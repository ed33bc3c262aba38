// The search engine: the pattern prepared for the object's byte order and the text rules, then a
// plain scan of the window read in large blocks straight from the file.
#include <algorithm>
#include <cstring>

#include "TreskCores.h"

#include "SearchScan.h"
#include "variants/VariantTypes.h"

namespace {

// Copies the caller's pattern into bytes of its own, with `extra` bytes in front.
bool CopyPattern(search::Pattern &pattern, const void *bytes, std::int32_t length,
                 std::int32_t extra) {
    // The first `extra` bytes are not written here; the caller fills them. `bytes` may be
    // pattern.bytes itself, since it is copied before the pattern is pointed at the new storage.
    pattern.ownBytes = scratch::Allocate(static_cast<std::size_t>(length) + extra);
    if (pattern.ownBytes == nullptr) return false;
    std::memcpy(pattern.ownBytes.get() + extra, bytes, static_cast<std::size_t>(length));
    pattern.bytes = pattern.ownBytes.get();
    pattern.length = length + extra;
    return true;
}

// Needs the final pattern.length, so it runs after CopyPattern has added any prefix. A zero byte
// in the mask means an exact compare, so callers mark only the text units.
bool MakeMask(search::Pattern &pattern) {
    pattern.ownMask = scratch::Allocate(static_cast<std::size_t>(pattern.length));
    if (pattern.ownMask == nullptr) return false;
    std::memset(pattern.ownMask.get(), 0, static_cast<std::size_t>(pattern.length));
    pattern.mask = pattern.ownMask.get();
    return true;
}

// Folds a UTF-16 unit in memory order.
void FoldUnit(unsigned char *unit) {
    // The unit goes through memcpy because it can lie at an odd address inside the pattern.
    std::uint16_t value;
    std::memcpy(&value, unit, 2);
    value = static_cast<std::uint16_t>(search::Fold(value));
    std::memcpy(unit, &value, 2);
}

}  // namespace

// The narrowing cast loses nothing: a result is an offset below 2^31, a negative failure code or
// kNotFound, which is INT32_MIN.
std::int32_t Tresk::Search(const void *Pattern, std::int32_t ElementSize, std::int32_t Count,
                           std::int32_t StartingPosition, std::int32_t Range, std::int32_t Options,
                           int Text, int Swap, IData<TKVarMap *> *Runs) {
    const TreskCores::SearchArea area{StartingPosition, Range, Options, Reach::Narrow};
    return static_cast<std::int32_t>(
        TreskCores::SearchFile(*this, Pattern, ElementSize, Count, area, Text, Swap, Runs));
}

// The search core: every search after its pattern is made. A narrow search needs a file below
// 2^31 bytes; its offsets then fit its result.
std::int64_t TreskCores::SearchFile(Tresk &self, const void *Pattern, std::int32_t ElementSize,
                                    std::int32_t Count, const SearchArea &Area, int Text, int Swap,
                                    IData<TKVarMap *> *Runs) {
    // A range of 0 is refused, while a negative one means as far as the file goes. Text units are
    // 1 or 2 bytes wide, and a text cannot come with runs, because each has its own preparation.
    const bool valid = Pattern != nullptr && ElementSize > 0 && Count > 0 && Area.range != 0 &&
                       !(Text && Runs != nullptr) && !(Text && ElementSize > 2);
    if (const std::int32_t entered =
            Enter(self, Resets::TransferAndRollBack, Needs::AccessibleFile, valid);
        entered < 0) {
        return entered;
    }
    if (const std::int32_t flushed = FlushWindow(self); flushed < 0) return flushed;
    const std::int64_t size = Within(self, Area.reach, Size(self));
    if (size < 0) return size;
    const std::int64_t patternLength = std::int64_t{ElementSize} * Count;
    const bool reverse = (Area.options & ZVX_FIND_REVERSE) != 0;

    // A negative start means the current position, which is taken as it is. Only an explicit 0 in
    // a reverse search stands for the last byte.
    std::int64_t start = Area.start;
    if (start < 0) {
        start = Position(self);
        if (start < 0) return start;
    } else if (reverse && start == 0) {
        // In an empty file this gives -1, so available becomes 0 and the window check below
        // answers kNotFound.
        start = size - 1;
    }
    if (start >= size) return search::kNotFound;
    // The start byte belongs to the window in both directions. With size 100 and start 10, a
    // forward search has 90 bytes (10 to 99) and a reverse one 11 (10 down to 0).
    const std::int64_t available = reverse ? start + 1 : size - start;
    const std::int64_t window = Area.range < 0 ? available : std::min(Area.range, available);
    // patternLength does not count the prefix a text may get later; the scans compare against the
    // prepared length themselves.
    if (window < patternLength) return search::kNotFound;

    // The block never exceeds the window, but it may be shorter than the pattern: the scans carry
    // a partial match from one block to the next.
    auto blockSize =
        static_cast<std::int32_t>(std::min<std::int64_t>(window, scratch::kLargestChunk));
    const scratch::Buffer block = scratch::AllocateChunk(blockSize);
    if (block == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);

    search::Pattern pattern;
    // The pattern borrows the caller's bytes at first. A preparation that must change them
    // switches to a copy, so the caller's buffer is never written through the pattern.
    pattern.bytes = static_cast<const unsigned char *>(Pattern);
    pattern.length = static_cast<std::int32_t>(patternLength);
    pattern.swap = Swap != 0;
    std::int32_t prepared;
    if (Text) {
        prepared = PrepareTextPattern(self, pattern, ElementSize, Count, Area.options);
    } else if (Runs != nullptr) {
        prepared = PrepareVariantPattern(self, pattern, Runs);
    } else {
        prepared = PreparePlainPattern(self, pattern, ElementSize, Count);
    }
    if (prepared < 0) return prepared;

    // Each read overwrites the block from its first byte, so the scans keep only offsets and match
    // state between reads, not block contents.
    const auto read = [&](std::int64_t offset, std::int32_t length, std::int32_t *got) {
        return ReadRaw(self, offset, block.get(), length, got);
    };
    return reverse ? search::ScanReverse(pattern, start, window, block.get(), blockSize, read)
                   : search::ScanForward(pattern, start, window, block.get(), blockSize, read);
}

// Numbers in big-endian mode are reversed element by element, as they are stored.
std::int32_t TreskCores::PreparePlainPattern(Tresk &self, search::Pattern &Pattern,
                                             std::int32_t ElementSize, std::int32_t Count) {
    // Single-byte elements have no byte order, so the caller's bytes serve as they are.
    if (!Pattern.swap || ElementSize < 2) return 0;
    if (!CopyPattern(Pattern, Pattern.bytes, Pattern.length, 0)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    }
    self.ChangeByteOrder(Pattern.ownBytes.get(), nullptr, ElementSize, Count);
    return 0;
}

// A text: its units, behind a 4-byte count unless the text is of fixed length; the units are
// folded unless matching case, and stored big-endian when matching case in big-endian mode.
std::int32_t TreskCores::PrepareTextPattern(Tresk &self, search::Pattern &Pattern,
                                            std::int32_t UnitWidth, std::int32_t Count,
                                            std::int32_t Options) {
    // With the count in front, only a stored text of the same length matches. The one-byte text
    // "Ab" becomes 02 00 00 00 61 62 when case is ignored, with mask 0 0 0 0 1 1.
    const bool prefixed = (Options & ZVX_FIND_TEXT_STRING) == 0;
    const std::int32_t prefix = prefixed ? variant::kRecordHeader : 0;
    Pattern.unitWidth = UnitWidth;
    Pattern.matchCase = (Options & ZVX_FIND_TEXT_MATCHCASE) != 0;
    if (!CopyPattern(Pattern, Pattern.bytes, Pattern.length, prefix) || !MakeMask(Pattern)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    }
    unsigned char *bytes = Pattern.ownBytes.get();
    if (prefixed) {
        std::memcpy(bytes, &Count, variant::kRecordHeader);
        if (Pattern.swap) variant::ReverseValue(bytes, variant::kRecordHeader);
    }
    std::memset(Pattern.ownMask.get() + prefix, 1,
                static_cast<std::size_t>(Pattern.length - prefix));
    // Folded two-byte units stay low byte first even when swap is set, because Pattern::Matches
    // assembles and folds the file's unit before comparing. Matching case compares byte by byte,
    // so there the pattern needs the stored order: 'A' stays 41 00, or becomes 00 41 when swapped.
    for (std::int32_t k = prefix; k < Pattern.length; k += UnitWidth) {
        if (UnitWidth == 1 && !Pattern.matchCase) {
            bytes[k] = static_cast<unsigned char>(search::Fold(bytes[k]));
        } else if (UnitWidth == 2 && !Pattern.matchCase) {
            FoldUnit(bytes + k);
        } else if (UnitWidth == 2 && Pattern.swap) {
            variant::ReverseValue(bytes + k, 2);
        }
    }
    return 0;
}

// A VARIANT's stored form in memory order: values reversed run by run in big-endian mode, and
// strings masked and folded (they always compare without regard to case).
std::int32_t TreskCores::PrepareVariantPattern(Tresk &self, search::Pattern &Pattern,
                                               IData<TKVarMap *> *Runs) {
    // The first pass refuses unsupported types before anything is allocated and finds out whether
    // a copy or a mask is needed at all.
    bool strings = false;
    bool reversible = false;
    for (std::int32_t i = 0; i < Runs->m_count; ++i) {
        const std::int32_t type = Runs->m_items[i]->m_type;
        if (!variant::IsScalarType(type)) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        }
        strings = strings || type == VT_BSTR;
        reversible = reversible || variant::StoredSize(type) >= 2;
    }
    // Without strings or values to reverse, the caller's bytes already equal the stored form.
    // Without strings the mask stays null, and whole matches are compared with a single memcmp.
    if (!strings && !(Pattern.swap && reversible)) return 0;
    if (!CopyPattern(Pattern, Pattern.bytes, Pattern.length, 0) ||
        (strings && !MakeMask(Pattern))) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    }
    // Takes effect only where the mask is set, that is, in string units. matchCase keeps its
    // default of false, so those units are folded.
    Pattern.unitWidth = 2;
    unsigned char *bytes = Pattern.ownBytes.get();
    std::int64_t offset = 0;
    for (std::int32_t i = 0; i < Runs->m_count; ++i) {
        const TKVarMap *run = Runs->m_items[i];
        if (offset >= Pattern.length)
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
        const std::int32_t width = variant::StoredSize(run->m_type);
        if (run->m_type != VT_BSTR) {
            // The product is taken in 64 bits so that a large count cannot wrap past the check. In
            // a 12-byte pattern, three 4-byte values at offset 4 would end at 16 and are refused.
            if (offset + std::int64_t{run->m_count} * width > Pattern.length) {
                return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
            }
            if (Pattern.swap && width >= 2) {
                self.ChangeByteOrder(bytes + offset, nullptr, width, run->m_count);
            }
            offset += std::int64_t{run->m_count} * width;
            continue;
        }
        for (std::int32_t s = 0; s < run->m_count; ++s) {
            if (offset + variant::kRecordHeader > Pattern.length) {
                return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
            }
            // The count must be read before it is reversed: 3 is held as 03 00 00 00, and after
            // the swap it would load as 50331648.
            const std::int64_t units = variant::LoadCount(bytes + offset, false);
            if (Pattern.swap) variant::ReverseValue(bytes + offset, variant::kRecordHeader);
            offset += variant::kRecordHeader;
            // units is 64 bits wide, so doubling it cannot overflow. An empty string passes and
            // adds only its header to the offset.
            if (units < 0 || offset + 2 * units > Pattern.length) {
                return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
            }
            // The header stays unmasked and compares exactly, so string lengths must agree. The
            // units are left low byte first, as for folded texts.
            std::memset(Pattern.ownMask.get() + offset, 1, static_cast<std::size_t>(2 * units));
            for (std::int64_t u = 0; u < units; ++u)
                FoldUnit(bytes + offset + 2 * u);
            offset += 2 * units;
        }
    }
    return 0;
}
