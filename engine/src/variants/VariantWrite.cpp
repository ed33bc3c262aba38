// Turning a VARIANT into its stored bytes, and writing them.
#include <algorithm>
#include <cstring>

#include "Scratch.h"
#include "TreskCores.h"

#include "VariantTypes.h"

namespace {

// No count of written values is negative, so this marker cannot be mistaken for one.
constexpr std::int32_t kNotWrittenInPlace = INT32_MIN;

// Stores one string as a record: its count, then its units; each reversed when swapping.
void StoreRecord(BSTR text, unsigned char *target, bool swap) {
    // SysStringLen gives 0 for a null BSTR, so a null string is stored as its 4-byte count alone
    // and SetString turns it back into null.
    const std::int32_t units = static_cast<std::int32_t>(SysStringLen(text));
    std::memcpy(target, &units, variant::kRecordHeader);
    if (units > 0) std::memcpy(target + variant::kRecordHeader, text, 2 * units);
    if (!swap) return;
    // Only the stored count is reversed; units stays in native order for the loop below.
    variant::ReverseValue(target, variant::kRecordHeader);
    for (std::int32_t i = 0; i < units; ++i) {
        variant::ReverseValue(target + variant::kRecordHeader + 2 * i, 2);
    }
}

// Copies `count` values of `width` bytes, each reversed when swapping.
void StoreValues(const void *values, unsigned char *target, std::int32_t width, std::int32_t count,
                 bool swap) {
    // The reversal works on the copy, so the caller's values stay as they are.
    std::memcpy(target, values, static_cast<std::size_t>(width) * count);
    if (!swap || width < 2) return;
    for (std::int32_t i = 0; i < count; ++i)
        variant::ReverseValue(target + width * i, width);
}

// Where a scalar VARIANT keeps its value: behind the reference, the whole VARIANT for a DECIMAL
// by value, else its value field.
const void *ValueOf(const VARIANT *v) {
    // The reference is tested first, because a DECIMAL behind one lies at byref and not in the
    // VARIANT.
    if (variant::IsByRef(v)) return v->byref;
    // A DECIMAL by value shares its first two bytes with vt, so vt is stored along with it;
    // SetScalar sets vt again after reading.
    if (variant::TypeOf(v) == VT_DECIMAL) return v;
    return &v->llVal;
}

}  // namespace

// Sends arrays to GetArray and stores a scalar itself. Size and Count go in as the room and the
// values wanted, and come back as what was stored. A scalar that does not fit gives its type with
// both at 0, and the buffer is left alone.
std::int32_t Tresk::GetVar(const VARIANT *Variant, void *Buffer, std::int32_t *Size,
                           std::int32_t *Count, int Swap) {
    if (Variant == nullptr || Buffer == nullptr || Size == nullptr || Count == nullptr ||
        *Size < 1 || *Count < 1) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    auto *target = static_cast<unsigned char *>(Buffer);
    if (variant::IsArray(Variant))
        return TreskCores::GetArray(*this, Variant, target, Size, Count, Swap);

    const std::int32_t type = variant::TypeOf(Variant);
    const void *value = ValueOf(Variant);
    if (!variant::IsScalarType(type) || value == nullptr) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    const BSTR text = type == VT_BSTR ? *static_cast<const BSTR *>(value) : nullptr;
    // A string needs room for its whole record, so 3 units take 10 bytes. The size is compared
    // with *Size in 64 bits before it is narrowed.
    const std::int64_t size =
        type == VT_BSTR ? variant::RecordSize(SysStringLen(text)) : variant::StoredSize(type);
    if (*Size < size) {
        *Size = 0;
        *Count = 0;
        return type;
    }
    if (type == VT_BSTR) {
        StoreRecord(text, target, Swap);
    } else {
        StoreValues(value, target, static_cast<std::int32_t>(size), 1, false);
        if (Swap && size > 1) variant::ReverseValue(target, static_cast<std::int32_t>(size));
    }
    *Count = 1;
    *Size = static_cast<std::int32_t>(size);
    return type;
}

// Stores as many values as Size and Count allow: VARIANTs one by one through GetVar, strings as
// records, other types in a single copy. An array inside an array of VARIANTs comes back here
// through GetVar.
std::int32_t TreskCores::GetArray(Tresk &self, const VARIANT *Variant, unsigned char *Buffer,
                                  std::int32_t *Size, std::int32_t *Count, int Swap) {
    SAFEARRAY *array = variant::ArrayOf(Variant);
    const std::int32_t type = variant::TypeOf(Variant);
    if (array == nullptr || SafeArrayGetDim(array) != 1 || !variant::IsElementType(type)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    std::int32_t elements = 0;
    if (const std::int32_t counted = CountElements(self, array, &elements); counted < 0)
        return counted;
    void *data = nullptr;
    if (const HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, hr);
    }

    // From here to the unlock a failure is kept in result and not returned at once, or the array
    // would stay locked.
    std::int32_t result = type;
    std::int32_t bytes = 0;
    std::int32_t values = 0;
    if (type == VT_VARIANT) {
        const VARIANT *items = static_cast<const VARIANT *>(data);
        result = 0;
        for (std::int32_t i = 0; i < elements && values < *Count && bytes < *Size; ++i) {
            // SetElements passes by the same kind of elements when each takes its own values, so
            // stored values and elements stay in step.
            if (variant::HoldsNoValues(&items[i])) continue;
            std::int32_t room = *Size - bytes;
            std::int32_t wanted = *Count - values;
            // GetVar turns room and wanted into the bytes and values the item took, which place
            // the next item.
            const std::int32_t itemType =
                self.GetVar(&items[i], Buffer + bytes, &room, &wanted, Swap);
            if (itemType < 0) {
                result = itemType;
                break;
            }
            if (room == 0) break;
            // Here 0 means that no item has been stored yet. Items of one type give that type, a
            // mix gives VT_VARIANT.
            result = (result == 0 || result == itemType) ? itemType : VT_VARIANT;
            bytes += room;
            values += wanted;
        }
        if (result == 0) result = VT_VARIANT;
    } else if (type == VT_BSTR) {
        const BSTR *strings = static_cast<const BSTR *>(data);
        for (std::int32_t i = 0; i < std::min(elements, *Count); ++i) {
            const std::int64_t record = variant::RecordSize(SysStringLen(strings[i]));
            // A string is stored whole or not at all: of 12 bytes, 3 units take 10, and the next
            // string ends the loop, as its count alone needs 4.
            if (record > *Size - bytes) break;
            StoreRecord(strings[i], Buffer + bytes, Swap);
            bytes += static_cast<std::int32_t>(record);
            ++values;
        }
    } else {
        const std::int32_t width = variant::StoredSize(type);
        // The tightest limit wins: 10 elements, a Count of 8 and 10 bytes of a 4-byte type give 2
        // values. Since values is at most *Size / width, the product below cannot overflow.
        values = std::min({elements, *Count, *Size / width});
        bytes = values * width;
        StoreValues(data, Buffer, width, values, Swap);
    }
    if (const HRESULT unaccessed = SafeArrayUnaccessData(array); FAILED(unaccessed)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, unaccessed);
    }
    // On failure Size and Count keep the caller's values, though the buffer may already hold some
    // items.
    if (result < 0) return result;
    *Size = bytes;
    *Count = values;
    return result;
}

// Describes a VARIANT that is to be written or searched for (listing its runs when Runs is given),
// allocates its stored form and copies its values there, each reversed when Swap is set. Returns
// the VARIANT's type, with the stored form in Stored, its size and its number of values; or a
// failure.
std::int32_t TreskCores::StoreVariant(Tresk &self, const VARIANT *Variant, std::int32_t Count,
                                      std::int32_t DataType, int Swap, IData<TKVarMap *> *Runs,
                                      scratch::Buffer &Stored, std::int32_t *Size,
                                      std::int32_t *Values) {
    const std::int32_t type =
        DescribeVariant(self, Variant, Count, DataType, 0, Runs, Size, Values);
    if (type < 0) return type;
    Stored = scratch::Allocate(static_cast<std::size_t>(*Size));
    if (Stored == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    // Size and Values go in as the described totals and come back as what was stored. GetVar
    // refuses either when it is below 1.
    return self.GetVar(Variant, Stored.get(), Size, Values, Swap);
}

// A one-dimensional typed array whose values are stored as they lie in memory, with no byte
// order to change, is written straight from its data. Returns kNotWrittenInPlace, having written
// nothing, for any other VARIANT.
std::int32_t TreskCores::WriteArrayInPlace(Tresk &self, std::int32_t Position,
                                           const VARIANT *Variant, std::int32_t Count,
                                           std::int32_t DataType, int Swap) {
    const SAFEARRAY *candidate = variant::IsArray(Variant) ? variant::ArrayOf(Variant) : nullptr;
    // Swapping would have to reverse the caller's own array, so it needs the stored copy.
    if (Swap || candidate == nullptr || candidate->cDims != 1) return kNotWrittenInPlace;
    const ULONG elements = candidate->rgsabound[0].cElements;
    // A negative Count stands for all elements.
    const std::int32_t count =
        Count >= 0 ? Count : static_cast<std::int32_t>(std::min<ULONG>(elements, INT32_MAX));
    std::int32_t width = 0;
    SAFEARRAY *array = variant::ArrayFilledInPlace(Variant, count, DataType, &width);
    // The elements must lie packed at the stored width, and the byte count must fit 32 bits: 300
    // million VT_R8 values make 2.4 billion bytes, more than INT32_MAX, and are left to the
    // caller.
    if (array == nullptr || SafeArrayGetElemsize(array) != static_cast<UINT>(width) ||
        std::int64_t{count} * width > INT32_MAX) {
        return kNotWrittenInPlace;
    }
    void *data = nullptr;
    // Nothing has been written yet, so the caller can still go through a stored copy.
    if (FAILED(SafeArrayAccessData(array, &data))) return kNotWrittenInPlace;
    const std::int32_t written = WriteChecked(self, data, count * width, 1, Position);
    // The array is unlocked even when the write failed, and the write's failure is then the one
    // returned. Success gives values, not bytes: 5 VT_R8 values write 40 bytes and return 5.
    const HRESULT unlocked = SafeArrayUnaccessData(array);
    if (written < 0) return written;
    return FAILED(unlocked) ? self.MapError(ZVX_FAILURE_INTERNAL, unlocked) : count;
}

// Tries the direct write first and otherwise writes a stored copy. Either way the result is the
// number of values, or a negative failure.
std::int32_t Tresk::PutVar(std::int32_t Position, const VARIANT *Variant, std::int32_t Count,
                           std::int32_t DataType, int Swap) {
    if (const std::int32_t entered = TreskCores::Enter(
            *this, Resets::TransferAndRollBack, Needs::Nothing, Variant != nullptr && Count != 0);
        entered < 0) {
        return entered;
    }
    // Any result but the marker is final, failures included, so a failed direct write is not tried
    // again through the copy.
    if (const std::int32_t written =
            TreskCores::WriteArrayInPlace(*this, Position, Variant, Count, DataType, Swap);
        written != kNotWrittenInPlace) {
        return written;
    }
    scratch::Buffer stored;
    std::int32_t size = 0;
    std::int32_t values = 0;
    if (const std::int32_t type = TreskCores::StoreVariant(*this, Variant, Count, DataType, Swap,
                                                           nullptr, stored, &size, &values);
        type < 0) {
        return type;
    }
    const std::int32_t written = TreskCores::WriteChecked(*this, stored.get(), size, 1, Position);
    return written < 0 ? written : values;
}

std::int32_t Tresk::PutVariant(const VARIANT *VariantBuffer, std::int32_t NumberOfElements,
                               std::int32_t FilePosition) {
    // VT_VARIANT lets the values keep their own types, and they are reversed when IsBigEndian says
    // so. The position comes last here but first in PutVar.
    return PutVar(FilePosition, VariantBuffer, NumberOfElements, VT_VARIANT, IsBigEndian());
}
