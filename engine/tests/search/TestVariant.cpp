/*
 * Builds VARIANTs for search patterns and keeps one owner for each string or array in them. A
 * factory starts from an empty object, sets vt and fills the member that vt names, so VariantClear
 * in the destructor knows what to free. Moves copy the raw VARIANT and then empty the source, and
 * Of hands its elements to an array in the same way.
 */
#include "TestVariant.h"

#include <cstring>

namespace {

// Copies the values into a new one-dimensional array of `type` whose lower bound is 0.
template <typename Value>
SAFEARRAY *ArrayOf(VARTYPE type, const Value *values, std::size_t count) {
    SAFEARRAY *array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
    void *data = nullptr;
    if (array == nullptr || SafeArrayAccessData(array, &data) < 0) return array;
    // For VT_VARIANT this bitwise copy carries string and array pointers over without duplicating
    // what they point to, so the source must give them up.
    std::memcpy(data, values, count * sizeof(Value));
    SafeArrayUnaccessData(array);
    return array;
}

}  // namespace

TestVariant::TestVariant(TestVariant &&other) noexcept : m_value(other.m_value) {
    VariantInit(&other.m_value);
}

TestVariant &TestVariant::operator=(TestVariant &&other) noexcept {
    if (this != &other) {
        // Frees the value held so far before it is overwritten; the self-check above keeps this
        // from destroying the value about to be taken.
        VariantClear(&m_value);
        m_value = other.m_value;
        VariantInit(&other.m_value);
    }
    return *this;
}

TestVariant TestVariant::Byte(std::uint8_t value) {
    TestVariant variant;
    variant.m_value.vt = VT_UI1;
    variant.m_value.bVal = value;
    return variant;
}

TestVariant TestVariant::Short(std::int16_t value) {
    TestVariant variant;
    variant.m_value.vt = VT_I2;
    variant.m_value.iVal = value;
    return variant;
}

TestVariant TestVariant::Long(std::int32_t value) {
    TestVariant variant;
    variant.m_value.vt = VT_I4;
    variant.m_value.lVal = value;
    return variant;
}

TestVariant TestVariant::String(const std::u16string &text) {
    TestVariant variant;
    variant.m_value.vt = VT_BSTR;
    variant.m_value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return variant;
}

TestVariant TestVariant::Shorts(const std::vector<std::int16_t> &values) {
    TestVariant variant;
    variant.m_value.vt = VT_ARRAY | VT_I2;
    variant.m_value.parray = ArrayOf(VT_I2, values.data(), values.size());
    return variant;
}

// The array takes the elements' values over; the elements are left empty.
TestVariant TestVariant::Of(std::vector<TestVariant> elements) {
    std::vector<VARIANT> values;
    for (TestVariant &element : elements) {
        values.push_back(element.m_value);
        // Without this the element's destructor would free the string that the array now points
        // to.
        VariantInit(&element.m_value);
    }
    TestVariant variant;
    variant.m_value.vt = VT_ARRAY | VT_VARIANT;
    variant.m_value.parray = ArrayOf(VT_VARIANT, values.data(), values.size());
    return variant;
}
