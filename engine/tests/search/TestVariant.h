// VARIANTs for the tests, released with the object: scalars, strings, typed arrays and arrays of
// VARIANTs that take over the VARIANTs given to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <winapi/OleAuto.h>

class TestVariant {
public:
    static TestVariant Byte(std::uint8_t value);
    static TestVariant Short(std::int16_t value);
    static TestVariant Long(std::int32_t value);
    static TestVariant String(const std::u16string &text);
    static TestVariant Shorts(const std::vector<std::int16_t> &values);
    static TestVariant Of(std::vector<TestVariant> elements);

    TestVariant() { VariantInit(&m_value); }
    ~TestVariant() { VariantClear(&m_value); }
    TestVariant(TestVariant &&other) noexcept;
    TestVariant &operator=(TestVariant &&other) noexcept;
    TestVariant(const TestVariant &) = delete;
    TestVariant &operator=(const TestVariant &) = delete;

    const VARIANT *Get() const { return &m_value; }

private:
    VARIANT m_value;
};
