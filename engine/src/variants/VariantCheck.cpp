// Describing a VARIANT: its type, its number of values, its stored size and its runs.
#include <algorithm>

#include "TreskCores.h"

#include "VariantTypes.h"

namespace {

// The type of a scalar's values, or 0 when the VARIANT cannot take part (nothing to write, or a
// DataType not compatible with the VARIANT's own type), or -1 for an unsupported type.
std::int32_t ResolveScalarType(const VARIANT *v, std::int32_t dataType, bool reading) {
    const std::int32_t own = variant::TypeOf(v);
    std::int32_t type;
    // An empty VARIANT has no value to write, but as a destination it can take on whatever type
    // the caller asks for.
    if (own == VT_EMPTY && !variant::IsByRef(v)) {
        if (!reading) return 0;
        type = dataType;
    } else if (reading && !variant::IsByRef(v)) {
        // A read replaces the value held directly in the VARIANT, so the requested type wins: a
        // VT_I4 read as VT_R8 becomes VT_R8. VT_VARIANT as the request keeps the present type.
        type = dataType == VT_VARIANT ? own : dataType;
    } else {
        // A value to be written, or storage reached by reference, keeps its own type, so DataType
        // can only agree with it or rule it out.
        type = own;
        if (dataType != VT_VARIANT && !variant::Compatible(dataType, type)) return 0;
    }
    return variant::IsScalarType(type) ? type : -1;
}

// Sum of the record sizes of the first `count` strings.
std::int64_t RecordSizes(const BSTR *strings, std::int32_t count) {
    // The sum is kept in 64 bits so that the caller can compare it with INT32_MAX. A null BSTR has
    // length 0 and counts as an empty record.
    std::int64_t size = 0;
    for (std::int32_t i = 0; i < count; ++i)
        size += variant::RecordSize(SysStringLen(strings[i]));
    return size;
}

}  // namespace

std::int32_t Tresk::CheckVar(const VARIANT *Variant, std::int32_t *Size, std::int32_t *Count,
                             std::int32_t DataType, int Reading, int Resizable,
                             IData<TKVarMap *> *Runs) {
    // A negative count is let through and means as many values as there are. Resizing makes sense
    // only for a destination, hence the last test.
    if (Variant == nullptr || Size == nullptr || Count == nullptr ||
        (DataType & variant::kForbiddenTypeBits) || *Count == 0 || (Resizable && !Reading)) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (variant::IsArray(Variant)) {
        return TreskCores::CheckArray(*this, Variant, Size, Count, DataType, Reading, Resizable,
                                      Runs);
    }
    const std::int32_t type = ResolveScalarType(Variant, DataType, Reading);
    if (type < 0) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // Returned without an error and with Size and Count untouched: DescribeVariant turns it into a
    // failure, and CheckElements ends its walk on it.
    if (type == 0) return 0;
    // Only a write looks through the reference below, to measure a string.
    if (variant::IsByRef(Variant) && Variant->byref == nullptr && !Reading) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    std::int64_t size = variant::StoredSize(type);
    if (type == VT_BSTR && Reading) {
        size = -1;  // the length of a string still to be read is not known
    } else if (type == VT_BSTR) {
        const BSTR text = variant::IsByRef(Variant) ? *Variant->pbstrVal : Variant->bstrVal;
        size = variant::RecordSize(SysStringLen(text));
    }
    // The unknown size -1 passes this test and reaches the caller, where GetVariant takes a
    // negative size as the sign to read run by run.
    if (size > INT32_MAX) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    *Count = 1;
    *Size = static_cast<std::int32_t>(size);
    if (const std::int32_t added = TreskCores::AddRun(*this, Runs, type, 1); added < 0)
        return added;
    return type;
}

// Appends a run of `Count` values of `Type` to the list, when there is a list.
std::int32_t TreskCores::AddRun(Tresk &self, IData<TKVarMap *> *Runs, std::int32_t Type,
                                std::int32_t Count) {
    // Callers that want just the type, count and size pass no list.
    if (Runs == nullptr) return 0;
    TKVarMap *run = tresk_memory::Create<TKVarMap>(Type, Count);
    if (run == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    // Until Add accepts the run it belongs to this function, so a refusal has to destroy it here.
    if (Runs->Add(run) == -1) {
        tresk_memory::Destroy(run);
        return self.MapError(ZVX_FAILURE_INTERNAL, Runs->m_lastError);
    }
    return 0;
}

// The number of elements of a one-dimensional array; more than the largest signed 32-bit count
// fails with -1 / 87.
std::int32_t TreskCores::CountElements(Tresk &self, SAFEARRAY *Array, std::int32_t *Elements) {
    LONG lower = 0;
    LONG upper = -1;
    HRESULT hr = SafeArrayGetLBound(Array, 1, &lower);
    if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(Array, 1, &upper);
    if (FAILED(hr)) return self.MapError(ZVX_FAILURE_INTERNAL, hr);
    // Both bounds count, so bounds -5 and 4 give 10 elements, and an empty array, whose upper
    // bound is one below the lower, gives 0.
    const std::int64_t count = std::int64_t{upper} - lower + 1;
    // The bounds are 32-bit and cannot express a huge array: 3,000,000,000 elements from 0 have no
    // valid upper bound. The raw element count is therefore tested as well.
    if (count > INT32_MAX || Array->rgsabound[0].cElements > INT32_MAX) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    *Elements = count > 0 ? static_cast<std::int32_t>(count) : 0;
    return 0;
}

// Describes a VARIANT that is to be written, searched for or read (Reading: a destination that may
// be resized). A VARIANT that cannot take part, holds fewer values than Count or stores nothing
// fails with -1 / 87.
std::int32_t TreskCores::DescribeVariant(Tresk &self, const VARIANT *Variant, std::int32_t Count,
                                         std::int32_t DataType, int Reading,
                                         IData<TKVarMap *> *Runs, std::int32_t *Size,
                                         std::int32_t *Values) {
    *Values = Count;
    *Size = 0;
    // Reading is passed twice, the second time as Resizable: a destination may be resized, a
    // source may not.
    const std::int32_t type =
        self.CheckVar(Variant, Size, Values, DataType, Reading, Reading, Runs);
    if (type < 0) return type;
    // An array of 3 asked for 5 values comes back with 3 and fails here. A Count of -1 passes the
    // comparison, and so does a Size of -1 for strings still to be read.
    if (type == 0 || *Values < Count || *Size == 0) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    return type;
}

std::int32_t TreskCores::CheckArray(Tresk &self, const VARIANT *Variant, std::int32_t *Size,
                                    std::int32_t *Count, std::int32_t DataType, int Reading,
                                    int Resizable, IData<TKVarMap *> *Runs) {
    if (variant::IsByRef(Variant) && Variant->pparray == nullptr) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    SAFEARRAY *array = variant::ArrayOf(Variant);
    const UINT dimensions = array != nullptr ? SafeArrayGetDim(array) : 0;
    if (dimensions > 1) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    const std::int32_t declared = variant::TypeOf(Variant);
    const std::int32_t type = variant::ElementTypeUnder(Variant, DataType);
    if (!variant::IsElementType(type))
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // The elements of a VARIANT array carry their own types, so that declared type settles nothing
    // here.
    if (declared != VT_VARIANT && !variant::Compatible(declared, type)) return 0;

    std::int32_t elements = 0;
    if (dimensions == 1) {
        if (const std::int32_t counted = CountElements(self, array, &elements); counted < 0) {
            // Without an array there are no elements to count or to take a type from, so the
            // caller must give a positive count and a definite type.
            return counted;
        }
    } else if (*Count < 0 || type == VT_VARIANT) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }

    // A resizable destination with a definite DataType skips the walk and is described below as
    // one run of that type, whatever its elements hold now.
    if (declared == VT_VARIANT && elements > 0 && (!Resizable || DataType == VT_VARIANT)) {
        return CheckElements(self, array, elements, Size, Count, DataType, Reading, Runs);
    }
    if (type == VT_VARIANT) {  // an empty array of VARIANTs: nothing to transfer
        *Count = 0;
        *Size = 0;
        return VT_VARIANT;
    }

    std::int32_t count = elements;
    // A fixed array of 10 asked for 4 gives 4, and asked for 20 gives 10. A resizable one takes
    // the requested count, larger or smaller, unless FADF_FIXEDSIZE forbids growth. A negative
    // count keeps all elements.
    if (*Count > 0 && !Resizable) {
        count = std::min(*Count, elements);
    } else if (*Count > 0) {
        if (array != nullptr && (array->fFeatures & FADF_FIXEDSIZE) && *Count > elements) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        }
        count = *Count;
    }
    // Multiplied in 64 bits, so that 1,000,000,000 values of 8 bytes reach the limit test below
    // instead of wrapping.
    std::int64_t size = static_cast<std::int64_t>(count) * variant::StoredSize(type);
    if (type == VT_BSTR && Reading) {
        size = count > 0 ? -1 : 0;
    } else if (type == VT_BSTR) {
        size = 0;
        if (elements > 0) {
            void *data = nullptr;
            if (const HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr)) {
                return self.MapError(ZVX_FAILURE_INTERNAL, hr);
            }
            // CheckVar refuses Resizable without Reading, so on this path count is at most
            // elements and the walk stays inside the array.
            size = RecordSizes(static_cast<const BSTR *>(data), count);
            if (const HRESULT hr = SafeArrayUnaccessData(array); FAILED(hr)) {
                return self.MapError(ZVX_FAILURE_INTERNAL, hr);
            }
        }
    }
    if (size > INT32_MAX) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    *Count = count;
    *Size = static_cast<std::int32_t>(size);
    if (count > 0) {
        if (const std::int32_t added = AddRun(self, Runs, type, count); added < 0) return added;
    }
    return type;
}

// Walks an array of VARIANTs element by element; each element describes its own values.
std::int32_t TreskCores::CheckElements(Tresk &self, SAFEARRAY *Array, std::int32_t Elements,
                                       std::int32_t *Size, std::int32_t *Count,
                                       std::int32_t DataType, int Reading,
                                       IData<TKVarMap *> *Runs) {
    void *data = nullptr;
    if (const HRESULT hr = SafeArrayAccessData(Array, &data); FAILED(hr)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, hr);
    }
    const VARIANT *elements = static_cast<const VARIANT *>(data);
    std::int32_t result = 0;
    std::int64_t values = 0;
    std::int64_t size = 0;
    for (std::int32_t i = 0; i < Elements; ++i) {
        if (variant::HoldsNoValues(&elements[i])) continue;
        std::int32_t wanted = -1;
        if (*Count > 0) {
            // The limit covers values, not elements, since an element may be an array itself. With
            // a Count of 5 and arrays of 3 and 4, the first gives 3, the second is asked for 2,
            // and the walk stops.
            if (values >= *Count) break;
            wanted = static_cast<std::int32_t>(*Count - values);
        }
        std::int32_t elementSize = 0;
        const std::int32_t type =
            self.CheckVar(&elements[i], &elementSize, &wanted, DataType, Reading, 0, Runs);
        // Leaves the loop instead of returning, because the array is still locked and must go
        // through SafeArrayUnaccessData below.
        if (type <= 0) {
            result = type;
            break;
        }
        // One type throughout is reported as itself, a mixture as VT_VARIANT: VT_I4, VT_I4, VT_R8
        // ends as VT_VARIANT. If every element was skipped, result stays 0.
        result = (result == 0 || result == type) ? type : VT_VARIANT;
        values += wanted;
        // One unknown size makes the total unknown for good: 4, -1, 8 gives -1, not 11.
        size = (size < 0 || elementSize < 0) ? -1 : size + elementSize;
    }
    if (const HRESULT hr = SafeArrayUnaccessData(Array); FAILED(hr)) {
        return self.MapError(ZVX_FAILURE_INTERNAL, hr);
    }
    if (values > INT32_MAX || size > INT32_MAX) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    *Count = static_cast<std::int32_t>(values);
    *Size = static_cast<std::int32_t>(size);
    return result;
}
