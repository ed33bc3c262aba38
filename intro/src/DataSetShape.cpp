// The variant's shape and the cleared values of every field.
#include <algorithm>

#include "DataSetFile.h"
#include "VariantElements.h"

namespace intro {

namespace {

// Element `index` of `outer` becomes an array of `count` elements of type `type`.
std::int32_t PutNewArray(SAFEARRAY *outer, LONG index, VARTYPE type, ULONG count) {
    // The second member of the bound is the lower index, so the elements count from 0.
    SAFEARRAYBOUND bound{count, 0};
    VARIANT element;
    VariantInit(&element);
    // The array is created before the type is set: if creation fails, the element is still empty
    // and needs no clearing.
    element.parray = SafeArrayCreate(type, 1, &bound);
    if (element.parray == nullptr) return ERROR_OUTOFMEMORY;
    element.vt = VT_ARRAY | type;
    // Putting an element stores a copy of it, inner array included. The local array therefore
    // still belongs to this function and is freed below, whether the put succeeds or fails.
    const std::int32_t code = SafeArrayPutElement(outer, &index, &element);
    VariantClear(&element);
    return code;
}

// Element `index` of `outer` becomes a scalar of type `type` (its value is set by clearing).
std::int32_t PutScalar(SAFEARRAY *outer, LONG index, VARTYPE type) {
    VARIANT element;
    VariantInit(&element);
    element.vt = type;
    // A double or a date owns no memory, so nothing has to be cleared after the put.
    return SafeArrayPutElement(outer, &index, &element);
}

}  // namespace

// A DATE counts days from 30 December 1899 with the time of day as its fraction: noon on 1 January
// 1900 is 2.5.
DATE DataSetFile::LocalNow() {
    SYSTEMTIME now{};
    winapi::GetLocalTime(&now);
    DATE date = 0;
    SystemTimeToVariantTime(&now, &date);
    return date;
}

// BuildShape returns a raw platform code, which is converted here; the result of ClearDataSet has
// already been converted. Clearing comes second because it updates elements that must already
// exist.
std::int32_t DataSetFile::CreateDataSet() {
    if (const std::int32_t code = BuildShape(); code != 0) return PlatformFailure(code);
    return ClearDataSet();
}

std::int32_t DataSetFile::BuildShape() {
    SAFEARRAYBOUND bound{kVariantElements, 0};
    SAFEARRAY *outer = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (outer == nullptr) return ERROR_OUTOFMEMORY;
    // The old variant is released only once the new outer array exists, so a failed creation above
    // leaves it intact. From here on m_data.variant owns the outer array, and the early returns
    // below have nothing to free.
    VariantClear(&m_data.variant);
    m_data.variant.vt = VT_ARRAY | VT_VARIANT;
    m_data.variant.parray = outer;
    if (std::int32_t code = PutNewArray(outer, kVariantBytes, VT_UI1, kVariantByteCount)) {
        return code;
    }
    if (std::int32_t code = PutNewArray(outer, kVariantTexts, VT_BSTR, kVariantTextCount)) {
        return code;
    }
    if (std::int32_t code = PutScalar(outer, kVariantDouble, VT_R8)) return code;
    return PutScalar(outer, kVariantDate, VT_DATE);
}

std::int32_t DataSetFile::ClearDataSet() {
    // The clock is read once, so the dates of a cleared data set are all equal.
    return ClearFields(LocalNow());
}

// Every field takes its cleared value; `now` is the date of both dates and the variant's date.
std::int32_t DataSetFile::ClearFields(DATE now) {
    DataSet &data = m_data;
    std::fill(std::begin(data.bits), std::end(data.bits), 0);
    std::fill(std::begin(data.bytes), std::end(data.bytes), 0);
    std::fill(std::begin(data.shorts), std::end(data.shorts), 0);
    std::fill(std::begin(data.longs), std::end(data.longs), 0);
    std::fill(std::begin(data.singles), std::end(data.singles), 0.0f);
    std::fill(std::begin(data.doubles), std::end(data.doubles), 0.0);
    std::fill(std::begin(data.dates), std::end(data.dates), now);
    for (CY &currency : data.currencies)
        VarCyFromI4(0, &currency);
    VarDecFromI4(0, &data.decimal);
    for (TextField &field : data.texts)
        field = TextField{};
    // If this fails, the fields above have already been cleared.
    if (const std::int32_t code = ClearVariant(now); code != 0) return PlatformFailure(code);
    return 0;
}

std::int32_t DataSetFile::ClearVariant(DATE now) {
    SAFEARRAY *outer = m_data.variant.parray;
    // The inner array is taken out once, its bytes are set in that copy, and the copy goes back
    // only if every byte succeeded. The steps below run only while the code is 0.
    std::int32_t code = UpdateElement(outer, kVariantBytes, [](VARIANT &bytes) {
        for (LONG i = 0; i < kVariantByteCount; ++i) {
            if (const std::int32_t put = UpdateByte(bytes.parray, i, 0)) return put;
        }
        return 0;
    });
    if (code == 0) {
        code = UpdateElement(outer, kVariantTexts, [](VARIANT &texts) {
            for (LONG i = 0; i < kVariantTextCount; ++i) {
                if (const std::int32_t put = UpdateString(texts.parray, i, u"")) return put;
            }
            return 0;
        });
    }
    if (code == 0) {
        code = UpdateElement(outer, kVariantDouble, [](VARIANT &value) {
            value.dblVal = 0.0;
            return 0;
        });
    }
    if (code == 0) {
        code = UpdateElement(outer, kVariantDate, [now](VARIANT &value) {
            value.date = now;
            return 0;
        });
    }
    return code;
}

}  // namespace intro
