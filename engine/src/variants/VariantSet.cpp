// Setting a VARIANT from stored bytes or from runs read from the file.
#include <algorithm>
#include <cstring>

#include "TreskCores.h"

#include "VariantTypes.h"

namespace {

using Runs = IData<TKVarMap *>;

// Sets a BSTR from a string record; an empty or negative count gives a null BSTR.
bool SetString(BSTR *target, const unsigned char *record, std::int32_t units, bool swap) {
    if (units <= 0) {
        SysFreeString(*target);
        *target = nullptr;
        return true;
    }
    // The null source leaves the new units unset, so the copy below has to fill every one of them;
    // SysReAllocStringLen adds the terminator itself.
    if (!SysReAllocStringLen(target, nullptr, static_cast<UINT>(units))) return false;
    std::memcpy(*target, record + variant::kRecordHeader, 2 * static_cast<std::size_t>(units));
    // Each unit is reversed on its own, so the units keep their order; LoadCount has already put
    // the count right.
    if (swap) {
        for (std::int32_t i = 0; i < units; ++i) {
            variant::ReverseValue(reinterpret_cast<unsigned char *>(*target + i), 2);
        }
    }
    return true;
}

// The units of the record at `record` when it lies wholly within `available` bytes, else -1.
std::int64_t RecordUnits(const unsigned char *record, std::int64_t available, bool swap) {
    // The count may be read only once its four bytes are known to be there.
    if (available < variant::kRecordHeader) return -1;
    // A negative count is taken as 0, so such a record is just its header. With 3 units a record
    // takes 4 + 2 * 3 = 10 bytes, so 9 available bytes give -1. The size is worked out in 64 bits,
    // where even the largest count does not overflow.
    const std::int64_t units = std::max(variant::LoadCount(record, swap), 0);
    return variant::RecordSize(units) <= available ? units : -1;
}

}  // namespace

// With FromRuns, Source must point to a run list, otherwise to stored bytes. Size and Count go in
// as what is offered and come back as what was taken; the result is the type set, or a negative
// failure.
std::int32_t Tresk::SetVar(VARIANT *Variant, void *Source, std::int32_t *Size, std::int32_t *Count,
                           std::int32_t DataType, int Resizable, int FromRuns, int Swap) {
    const variant::Source source = FromRuns ? variant::Source::OfRuns(static_cast<Runs *>(Source))
                                            : variant::Source::OfBytes(Source);
    return TreskCores::SetValues(*this, Variant, source, Size, Count, DataType,
                                 {Resizable != 0, Swap != 0});
}

// Checks the arguments, then hands over to SetArray or SetScalar. SetElements calls back here for
// the elements it sets, so an array of VARIANTs may itself hold arrays.
std::int32_t TreskCores::SetValues(Tresk &self, VARIANT *Variant, variant::Source Source,
                                   std::int32_t *Size, std::int32_t *Count, std::int32_t DataType,
                                   variant::Filling Filling) {
    if (Variant == nullptr || Source.Missing() || Size == nullptr || Count == nullptr ||
        (DataType & variant::kForbiddenTypeBits) || *Count <= 0 || *Size <= 0) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (variant::IsArray(Variant)) {
        return SetArray(self, Variant, Source, Size, Count, DataType, Filling);
    }
    return SetScalar(self, Variant, Source, Size, Count, DataType, Filling.swap);
}

// Settles the type, prepares the VARIANT, then finds the data and copies it in. When the bytes end
// before the value does, the type is returned with Size and Count at 0, which callers must tell
// apart from a failure.
std::int32_t TreskCores::SetScalar(Tresk &self, VARIANT *Variant, variant::Source Source,
                                   std::int32_t *Size, std::int32_t *Count, std::int32_t DataType,
                                   bool Swap) {
    const std::int32_t own = variant::TypeOf(Variant);
    const bool byValue = !variant::IsByRef(Variant);
    std::int32_t type;
    // An empty VARIANT has no type to keep, so DataType must name one; VT_VARIANT does not and is
    // turned down by the IsScalarType check.
    if (own == VT_EMPTY && byValue) {
        type = DataType;
    } else if (byValue) {
        type = DataType == VT_VARIANT ? own : DataType;
    } else {
        // The memory behind a reference has a fixed type, so it is not retyped. DataType only has
        // to be of the same family: VT_UI4 may fill a VT_I4, while VT_R4 gives type 0 and is
        // refused below.
        type = own;
        if (DataType != VT_VARIANT && !variant::Compatible(DataType, own)) type = 0;
    }
    if (!variant::IsScalarType(type))
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    const std::int32_t width = variant::StoredSize(type);
    // Nothing has been changed yet, so the old value stands. For a string the width covers only
    // the count; the whole record is measured further down.
    if (*Size < width) {
        *Size = 0;
        *Count = 0;
        return type;
    }

    // VariantClear releases what the old value owns, such as a string, and leaves VT_EMPTY, so
    // that the next step applies the new type.
    if (byValue && DataType != VT_VARIANT && DataType != own) {
        if (const HRESULT hr = VariantClear(Variant); FAILED(hr)) {
            return self.MapError(ZVX_FAILURE_INTERNAL, hr);
        }
    }
    // Converting from VT_EMPTY sets vt and a valid default value. Strings depend on it: SetString
    // frees or reallocates what bstrVal holds, so that must be a real BSTR or null.
    if (Variant->vt == VT_EMPTY) {
        if (const HRESULT hr = VariantChangeType(Variant, Variant, 0, static_cast<VARTYPE>(type));
            FAILED(hr)) {
            return self.MapError(ZVX_FAILURE_INTERNAL,
                                 hr == E_OUTOFMEMORY ? ERROR_OUTOFMEMORY : hr);
        }
    }

    const unsigned char *data = Source.bytes;
    std::int64_t available = *Size;
    if (Source.FromRuns()) {
        TKVarMap *run = Source.runs->GetCurrent();
        if (run == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        data = static_cast<const unsigned char *>(run->m_data);
        // A run of strings holds pointers to records, while other runs hold the values themselves.
        // A scalar takes the first record.
        if (data != nullptr && type == VT_BSTR) {
            data = run->m_count > 0 ? static_cast<unsigned char *const *>(run->m_data)[0] : nullptr;
            available = INT64_MAX;  // a record read from the file is whole
        }
        if (data == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    }

    if (type == VT_BSTR) {
        const std::int64_t units = RecordUnits(data, available, Swap);
        if (units < 0) {
            *Size = 0;
            *Count = 0;
            return type;
        }
        BSTR *target = byValue ? &Variant->bstrVal : Variant->pbstrVal;
        if (target == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        if (!SetString(target, data, static_cast<std::int32_t>(units), Swap)) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
        }
        *Count = 1;
        *Size = static_cast<std::int32_t>(variant::RecordSize(units));
        return VT_BSTR;
    }

    // A DECIMAL by value fills the first 16 bytes of the VARIANT, vt among them, so the copy
    // overwrites vt and it has to be set again afterwards. Other values start at the address of
    // llVal.
    void *value = byValue ? (type == VT_DECIMAL ? static_cast<void *>(Variant) : &Variant->llVal)
                          : Variant->byref;
    if (value == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    std::memcpy(value, data, static_cast<std::size_t>(width));
    if (Swap && width > 1) variant::ReverseValue(static_cast<unsigned char *>(value), width);
    if (byValue && type == VT_DECIMAL) Variant->vt = VT_DECIMAL;
    *Count = 1;
    *Size = width;
    return type;
}

// Makes sure there is a one-dimensional array of a fitting type, then locks its data and lets
// SetElements or SetTypedValues fill it. An existing array with elements may grow but is not
// shrunk.
std::int32_t TreskCores::SetArray(Tresk &self, VARIANT *Variant, variant::Source Source,
                                  std::int32_t *Size, std::int32_t *Count, std::int32_t DataType,
                                  variant::Filling Filling) {
    const bool byValue = !variant::IsByRef(Variant);
    if (!byValue && Variant->pparray == nullptr) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    // This refers to the pointer itself, so that an array created below is stored where the
    // VARIANT, or the owner of the referenced pointer, finds it.
    SAFEARRAY *&array = byValue ? Variant->parray : *Variant->pparray;
    const UINT dimensions = array != nullptr ? SafeArrayGetDim(array) : 0;
    const std::int32_t declared = variant::TypeOf(Variant);
    const std::int32_t type = variant::ElementTypeUnder(Variant, DataType);
    // Zero dimensions pass, as they mean that there is no array yet. A typed array takes values of
    // its own family only: VT_UI2 fits a VT_I2 array, VT_R4 does not fit a VT_I4 one.
    if (dimensions > 1 || !variant::IsElementType(type) ||
        (declared != VT_VARIANT && !variant::Compatible(declared, type))) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    // Under VT_VARIANT the elements keep their own types. Added elements would be empty and have
    // no type to take, so the length is left alone.
    const bool resize = Filling.resizable && !(declared == VT_VARIANT && DataType == VT_VARIANT);

    std::int32_t elements = 0;
    if (dimensions == 1) {
        if (const std::int32_t counted = CountElements(self, array, &elements); counted < 0) {
            return counted;
        }
    } else if (type == VT_VARIANT || !resize) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }

    SAFEARRAYBOUND bound{static_cast<ULONG>(*Count), 0};
    // Only a larger Count changes the length: 3 elements and a Count of 5 give 5, while a Count of
    // 2 leaves 3.
    if (elements > 0 && resize && elements < *Count) {
        if (array->fFeatures & FADF_FIXEDSIZE) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        }
        if (const HRESULT hr = SafeArrayRedim(array, &bound); FAILED(hr)) {
            return self.MapError(ZVX_FAILURE_INTERNAL, hr);
        }
        elements = *Count;
    }
    if (elements <= 0) {
        // An array of VARIANTs keeps that element type even when DataType is, say, VT_I4;
        // SetElements then gives the type to each element it sets.
        const VARTYPE created = declared == VT_VARIANT ? VT_VARIANT : static_cast<VARTYPE>(type);
        // The new array is made before the old one goes, so the VARIANT keeps its array when
        // creation fails. If the old one cannot be destroyed, for example because it is locked,
        // the new one is released.
        SAFEARRAY *fresh = SafeArrayCreate(created, 1, &bound);
        if (fresh == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
        if (array != nullptr) {  // the empty array it replaces
            if (const HRESULT hr = SafeArrayDestroy(array); FAILED(hr)) {
                SafeArrayDestroy(fresh);
                return self.MapError(ZVX_FAILURE_INTERNAL, hr);
            }
        }
        array = fresh;
        elements = *Count;
    }

    void *data = nullptr;
    // This lock must be matched by SafeArrayUnaccessData, so the outcome of the fill, failures
    // included, is kept in result until the array is unlocked.
    if (const HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, hr);
    }
    const std::int32_t result =
        declared == VT_VARIANT
            ? SetElements(self, static_cast<VARIANT *>(data), elements, Source, Size, Count,
                          DataType, Source.FromRuns() && resize, Filling.swap)
            : SetTypedValues(self, data, elements, type, Source, Size, Count, Filling.swap);
    if (const HRESULT hr = SafeArrayUnaccessData(array); FAILED(hr)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, hr);
    }
    return result;
}

// Sets the elements of an array of VARIANTs in turn. With runs, each element takes its own run,
// except when one run holds a value for every element (OneRunForAll): then they take its values
// in turn.
std::int32_t TreskCores::SetElements(Tresk &self, VARIANT *Elements, std::int32_t Length,
                                     variant::Source Source, std::int32_t *Size,
                                     std::int32_t *Count, std::int32_t DataType, bool OneRunForAll,
                                     bool Swap) {
    Runs *runs = Source.runs;
    TKVarMap *shared = OneRunForAll ? runs->GetCurrent() : nullptr;
    if (OneRunForAll && shared == nullptr)
        return self.MapError(ZVX_FAILURE_INTERNAL, runs->m_lastError);
    std::int32_t result = 0;
    std::int32_t used = 0;
    std::int32_t values = 0;
    bool first = true;
    for (std::int32_t i = 0; i < Length && values < *Count && used < *Size; ++i) {
        // Such an element takes up neither bytes nor a run, so passing it by keeps the later
        // elements in step with the data.
        if (!OneRunForAll && variant::HoldsNoValues(&Elements[i])) continue;
        // The cursor already stands on the run of the first element set, so it moves only before
        // the later ones.
        if (Source.FromRuns() && !OneRunForAll && !first) {
            const std::int32_t moved = runs->MoveNext();
            if (moved == -1) {
                result = self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
                break;
            }
            if (moved == 0) {  // the runs are used up: what is set stands
                // The return value of MapError is dropped, so result keeps the type of the
                // elements already set.
                self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
                break;
            }
        }
        std::int32_t left = *Size - used;
        std::int32_t wanted = *Count - values;
        std::int32_t type;
        if (OneRunForAll) {
            if (i >= shared->m_count) break;
            auto *record = static_cast<unsigned char **>(shared->m_data)[i];
            if (record == nullptr) {
                result = self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
                break;
            }
            left = static_cast<std::int32_t>(
                variant::RecordSize(std::max(variant::LoadCount(record, false), 0)));
            type = SetValues(self, &Elements[i], variant::Source::OfBytes(record), &left, &wanted,
                             DataType, {});
        } else {
            // With bytes, the next element starts where the last one ended: after a VT_I4 and a
            // string of 3 units, used is 4 + 10 = 14. Nested arrays are not resized.
            type = SetValues(self, &Elements[i], Source.After(used), &left, &wanted, DataType,
                             {false, Swap});
        }
        if (type < 0) {
            result = type;
            break;
        }
        // Too few bytes are left for this element; those set before it stand.
        if (left == 0) break;
        first = false;
        // A type shared by all elements set is reported as it is, a mix as VT_VARIANT: VT_I4,
        // VT_I4, VT_R8 makes result VT_I4, VT_I4, VT_VARIANT in turn.
        result = (result == 0 || result == type) ? type : VT_VARIANT;
        used += left;
        values += wanted;
    }
    // After a failure Size and Count keep the caller's values, though elements set earlier stay
    // set.
    if (result < 0) return result;
    *Size = used;
    *Count = values;
    return result == 0 ? VT_VARIANT : result;
}

// Sets `Length` typed values of an array from the bytes of Source or from the current run.
std::int32_t TreskCores::SetTypedValues(Tresk &self, void *Values, std::int32_t Length,
                                        std::int32_t Type, variant::Source Source,
                                        std::int32_t *Size, std::int32_t *Count, bool Swap) {
    std::int32_t count = std::min(*Count, Length);
    const unsigned char *data = Source.bytes;
    unsigned char *const *records = nullptr;
    if (Source.FromRuns()) {
        Runs *runs = Source.runs;
        TKVarMap *run = runs->GetCurrent();
        if (run == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, runs->m_lastError);
        count = std::min(count, run->m_count);
        data = static_cast<const unsigned char *>(run->m_data);
        records = static_cast<unsigned char *const *>(run->m_data);
        // A run without values may lack data; a count of 0 then keeps the pointer from being read.
        if (run->m_data == nullptr && count > 0) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
        }
    }

    std::int64_t used = 0;
    if (Type == VT_BSTR) {
        BSTR *strings = static_cast<BSTR *>(Values);
        for (std::int32_t i = 0; i < count; ++i) {
            const unsigned char *record = Source.FromRuns() ? records[i] : data + used;
            if (record == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
            const std::int64_t units =
                RecordUnits(record, Source.FromRuns() ? INT64_MAX : *Size - used, Swap);
            // The strings before the incomplete record stand, and count shrinks to them.
            if (units < 0) {
                count = i;
                break;
            }
            if (!SetString(&strings[i], record, static_cast<std::int32_t>(units), Swap)) {
                return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
            }
            used += variant::RecordSize(units);
            if (used >= *Size) {
                count = i + 1;
                break;
            }
        }
    } else {
        const std::int32_t width = variant::StoredSize(Type);
        // Only whole values are taken: 10 bytes of a 4-byte type give 2 values and 8 bytes used.
        // SetArray lets only stored types through to here, so width is not 0.
        count = std::min(count, *Size / width);
        used = static_cast<std::int64_t>(count) * width;
        auto *target = static_cast<unsigned char *>(Values);
        if (used > 0) std::memcpy(target, data, static_cast<std::size_t>(used));
        if (Swap && width > 1) {
            for (std::int32_t i = 0; i < count; ++i)
                variant::ReverseValue(target + i * width, width);
        }
    }
    *Count = count;
    *Size = static_cast<std::int32_t>(used);
    return Type;
}
