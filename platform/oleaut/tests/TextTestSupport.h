// Helpers of the text conversion tests: tables of texts and values both ways.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

namespace oleaut_test {

// The text for test messages (the tests use ASCII).
inline std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

inline std::u16string Wide(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

template <typename Value>
struct FromTextCase {
    const char16_t *text;
    HRESULT status;
    Value value;  // when the status is S_OK
};

template <typename Value>
using FromText = HRESULT (*)(LPCOLESTR, LCID, ULONG, Value *);

// Each text read with `convert` in the system's default locale, flags 0.
template <typename Value, typename Compare>
void ExpectFromText(FromText<Value> convert, std::initializer_list<FromTextCase<Value>> cases,
                    Compare same) {
    for (const FromTextCase<Value> &c : cases) {
        SCOPED_TRACE("\"" + Narrow(c.text) + "\"");
        Value value{};
        HRESULT status = convert(c.text, LOCALE_SYSTEM_DEFAULT, 0, &value);
        EXPECT_EQ(status, c.status);
        if (status == S_OK && c.status == S_OK) {
            EXPECT_TRUE(same(value, c.value));
        }
    }
}

template <typename Value>
void ExpectFromText(FromText<Value> convert, std::initializer_list<FromTextCase<Value>> cases) {
    ExpectFromText(convert, cases, [](const Value &actual, const Value &expected) {
        return ::testing::AssertionResult(actual == expected)
               << "value " << actual << ", expected " << expected;
    });
}

template <typename Value>
using ToText = HRESULT (*)(Value, LCID, ULONG, BSTR *);

// The text that `convert` gives for the value; "failed" and the HRESULT on failure.
template <typename Value>
std::u16string Shown(ToText<Value> convert, Value value, ULONG flags = 0) {
    BSTR text = nullptr;
    HRESULT status = convert(value, LOCALE_SYSTEM_DEFAULT, flags, &text);
    if (FAILED(status)) return u"failed " + Wide(std::to_string(static_cast<DWORD>(status)));
    std::u16string result(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

template <typename Value>
struct ToTextCase {
    Value value;
    const char16_t *text;
};

template <typename Value>
void ExpectToText(ToText<Value> convert, std::initializer_list<ToTextCase<Value>> cases,
                  ULONG flags = 0) {
    for (const ToTextCase<Value> &c : cases) {
        EXPECT_EQ(Narrow(Shown(convert, c.value, flags)), Narrow(c.text)) << c.value;
    }
}

}  // namespace oleaut_test
