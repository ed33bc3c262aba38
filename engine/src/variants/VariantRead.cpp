// Reading stored VARIANT data from the file: in one piece, or run by run when strings are involved.
#include <algorithm>
#include <cstring>

#include "TreskCores.h"

#include "VariantTypes.h"

namespace {

// What the in-place read returns when it does not apply.
constexpr std::int32_t kNotInPlace = INT32_MIN;

// A read that goes beyond the window is taken in place from this many bytes on: only then does
// the copy it saves cost more than the question for the file's size that it needs.
constexpr std::int32_t kInPlaceBeyondWindow = 64 * 1024;

// A string record in memory: the count of units, then the units.
void *MakeRecord(const char16_t *units, std::int32_t count) {
    auto *record = static_cast<unsigned char *>(
        tresk_memory::Allocate(static_cast<std::size_t>(variant::RecordSize(count))));
    if (record == nullptr) return nullptr;
    std::memcpy(record, &count, variant::kRecordHeader);
    std::memcpy(record + variant::kRecordHeader, units, 2 * static_cast<std::size_t>(count));
    return record;
}

}  // namespace

// A stored text takes at least its 32-bit length, so the rest of the file from FilePosition (-1:
// the current position) bounds how many texts of a run it can hold: at least 1, at most Count,
// so that a count beyond the file asks for no room the texts cannot fill.
std::int32_t TreskCores::StringsThatFit(Tresk &self, std::int32_t FilePosition,
                                        std::int32_t Count) {
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    // The whole file's size: the system is asked only where the file may have changed.
    const std::int64_t size = SizeFor(self, INT64_MAX, Reach::Wide);
    if (size < 0) return size;
    const std::int64_t begin = FilePosition >= 0 ? FilePosition : self.m_window.Position();
    const std::int64_t texts = std::max<std::int64_t>(size - begin, 0) / sizeof(std::int32_t);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(texts, 1, std::max(Count, 1)));
}

// Reads the strings of a string run one text at a time; the end of the file cuts the run's count.
// A text that cannot be read, or a record that cannot be kept, fails the read.
std::int32_t TreskCores::ReadStringRun(Tresk &self, TKVarMap *Run, std::int32_t *FilePosition,
                                       std::int32_t *Bytes, std::int32_t *Values) {
    const std::int32_t room = StringsThatFit(self, *FilePosition, Run->m_count);
    if (room < 0) return room;
    const std::size_t slots = static_cast<std::size_t>(room) * sizeof(void *);
    void **records = static_cast<void **>(tresk_memory::Allocate(slots));
    if (records == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    std::memset(records, 0, slots);
    const std::int32_t wanted = Run->m_count;
    Run->SetData(records);
    Run->m_count = room;  // the run releases the records it has room for
    for (std::int32_t i = 0; i < wanted; ++i) {
        if (i == room) return 0;  // no further text fits in the file
        char16_t *text = nullptr;
        const std::int32_t read = ReadStoredText(self, &text, -1, *FilePosition, ZVX_TEXT_PREFIXED);
        *FilePosition = -1;
        if (read == 0) {
            Run->m_count = i;
            return 0;
        }
        if (read < 0) return read;
        const std::int32_t units = read - 1;
        records[i] = MakeRecord(text, units);
        tresk_memory::Release(text);
        if (records[i] == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
        *Bytes += static_cast<std::int32_t>(variant::RecordSize(units));
        *Values += 1;
    }
    return 1;
}

// Reads the runs in order, the first at FilePosition. Returns 1 when every run was read, 0 when
// the end of the file came first, or a failure.
std::int32_t TreskCores::ReadRuns(Tresk &self, IData<TKVarMap *> *Runs, std::int32_t FilePosition,
                                  std::int32_t *Bytes, std::int32_t *Values) {
    Runs->m_current = 0;
    for (;;) {
        TKVarMap *run = Runs->GetCurrent();
        if (run == nullptr) return 1;
        if (run->m_type == VT_BSTR) {
            const std::int32_t read = ReadStringRun(self, run, &FilePosition, Bytes, Values);
            if (read <= 0) return read;
        } else {
            void *data = nullptr;
            const std::int32_t width = variant::StoredSize(run->m_type);
            const std::int32_t read = ReadChecked(self, &data, run->m_count, width, FilePosition);
            FilePosition = -1;
            if (read <= 0) return read;
            run->SetData(data);
            *Bytes += read * width;
            *Values += read;
            if (read < run->m_count) {
                run->m_count = read;
                return 0;
            }
        }
        if (Runs->MoveNext() != 1) return 1;
    }
}

std::int32_t Tresk::GetVariant(VARIANT *VariantBuffer, std::int32_t NumberOfElements,
                               std::int32_t FilePosition, std::int32_t DataType) {
    IData<TKVarMap *> runs(DelVarMap, 1);
    const bool valid = VariantBuffer != nullptr && NumberOfElements != 0 &&
                       (DataType & variant::kForbiddenTypeBits) == 0;
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::Transfer, Needs::Nothing, valid);
        entered < 0) {
        return entered;
    }
    std::int32_t count = 0;
    std::int32_t size = 0;
    if (const std::int32_t type = TreskCores::DescribeVariant(
            *this, VariantBuffer, NumberOfElements, DataType, 1, &runs, &size, &count);
        type < 0) {
        return type;
    }

    const bool fromRuns = size < 0;
    void *bytes = nullptr;
    std::int32_t arrived = 0;
    if (!fromRuns) {
        if (const std::int32_t inPlace = TreskCores::ReadArrayInPlace(
                *this, VariantBuffer, size, count, FilePosition, DataType);
            inPlace != kNotInPlace) {
            return inPlace;
        }
        arrived = TreskCores::ReadChecked(*this, &bytes, size, 1, FilePosition);
        if (arrived < 0) return arrived;
    } else {
        // The transfer is measured by the position, so that bytes of a value cut by the end of
        // the file and given back do not count.
        const std::int64_t begin = FilePosition >= 0 ? FilePosition : m_window.Position();
        count = 0;
        const std::int32_t read =
            TreskCores::ReadRuns(*this, &runs, FilePosition, &arrived, &count);
        if (read < 0) return read;
        m_transfer = static_cast<std::int32_t>(m_window.Position() - begin);
        m_getDone = m_transfer > 0;
        if (read == 0 && runs.Truncate(runs.m_current + 1) == -1) {
            return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
        }
    }
    if (arrived == 0) return 0;

    runs.m_current = 0;
    std::int32_t used = arrived;
    const bool swap = !fromRuns && IsBigEndian();
    const variant::Source source =
        fromRuns ? variant::Source::OfRuns(&runs) : variant::Source::OfBytes(bytes);
    const std::int32_t set =
        TreskCores::SetValues(*this, VariantBuffer, source, &used, &count, DataType, {true, swap});
    tresk_memory::Release(bytes);
    return TreskCores::FinishVariantRead(*this, set, arrived, used, count);
}

// The end of a read whose bytes have set the VARIANT (Set: the type set, or a failure): a
// failure gives the whole read back; bytes that arrived but were not used are given back.
std::int32_t TreskCores::FinishVariantRead(Tresk &self, std::int32_t Set, std::int32_t Arrived,
                                           std::int32_t Used, std::int32_t Count) {
    if (Set < 0) {
        const std::int32_t error = self.m_error;
        GiveBack(self, -1);
        return self.MapError(Set, error);
    }
    if (Used < Arrived) {
        const std::int32_t givenBack = GiveBack(self, Arrived - Used);
        return givenBack < 0 ? givenBack : Count;
    }
    return Count;
}

// Whether the file holds Size bytes from FilePosition, or from the current position when it is
// negative. A size that cannot be told counts as no.
bool TreskCores::HoldsBytes(Tresk &self, std::int32_t Size, std::int32_t FilePosition) {
    const std::int64_t fileSize = BoundSize(self, Reach::Wide);
    if (fileSize < 0) {
        self.ClearError();
        return false;
    }
    const std::int64_t begin = FilePosition >= 0 ? FilePosition : self.m_window.Position();
    return begin + Size <= fileSize;
}

// A plain read into a typed array that already has room for all Count values: the bytes go
// straight into the array's data, where SetVar would copy them from a buffer of their own, and
// leave the object as that read would. Taken only when the file holds all Size bytes, so that
// the end of the file cuts no element: bytes in the window, or a large read from a file that
// holds them. Returns kNotInPlace, having read nothing, otherwise.
std::int32_t TreskCores::ReadArrayInPlace(Tresk &self, VARIANT *Variant, std::int32_t Size,
                                          std::int32_t Count, std::int32_t FilePosition,
                                          std::int32_t DataType) {
    std::int32_t width = 0;
    SAFEARRAY *array = variant::ArrayFilledInPlace(Variant, Count, DataType, &width);
    if (array == nullptr || std::int64_t{Count} * width != Size || self.m_window.BitsPending()) {
        return kNotInPlace;
    }
    const bool inWindow = FilePosition < 0 && Size <= self.m_window.Unread();
    if (!inWindow && (Size < kInPlaceBeyondWindow || !HoldsBytes(self, Size, FilePosition))) {
        return kNotInPlace;
    }
    void *data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return kNotInPlace;
    const std::int32_t arrived = ReadChecked(self, &data, Size, 1, FilePosition);
    const std::int32_t count = arrived > 0 ? std::min(Count, arrived / width) : 0;
    if (count > 0 && self.IsBigEndian()) self.ChangeByteOrder(data, nullptr, width, count);
    const HRESULT unlocked = SafeArrayUnaccessData(array);
    if (arrived <= 0) return arrived;
    const std::int32_t set =
        FAILED(unlocked) ? self.MapError(ZVX_FAILURE_INTERNAL, unlocked) : variant::TypeOf(Variant);
    return FinishVariantRead(self, set, arrived, count * width, count);
}
