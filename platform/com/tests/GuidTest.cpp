/*
 * Checks the conversion between GUIDs and their braced text in both directions, and the values of
 * the interface identifiers. The first test establishes the text form, which the last one relies
 * on to compare identifiers with readable strings. The middle one feeds the parsers malformed
 * text.
 */
#include <gtest/gtest.h>
#include <winapi/ComErrors.h>
#include <winapi/Guid.h>

#include <string>

namespace {

// The fields have leading zeros and hex letters, so lost padding or swapped bytes would show in
// the text.
const GUID kSample = {0x1234ABCD, 0x0102, 0xF0E0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

TEST(Guid, TextFormRoundTrips) {
    char16_t text[GUID_STRING_LENGTH];
    // The length and the returned count include the terminator: 38 characters plus one.
    ASSERT_EQ(StringFromGUID2(kSample, text, GUID_STRING_LENGTH), GUID_STRING_LENGTH);
    EXPECT_EQ(std::u16string(text), u"{1234ABCD-0102-F0E0-0123-456789ABCDEF}");
    GUID back;
    ASSERT_EQ(IIDFromString(text, &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, kSample));
    ASSERT_EQ(CLSIDFromString(u"{1234abcd-0102-f0e0-0123-456789abcdef}", &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, kSample));
    // One character too few for the terminator, so nothing is converted and the count is 0.
    EXPECT_EQ(StringFromGUID2(kSample, text, GUID_STRING_LENGTH - 1), 0);
}

TEST(Guid, MalformedTextIsRefused) {
    // In order: nothing, empty braces, no braces, no closing brace, a digit that is not
    // hexadecimal, a wrong separator, and a character after the end.
    const char16_t *cases[] = {
        u"", u"{}", u"1234ABCD-0102-F0E0-0123-456789ABCDEF",
        u"{1234ABCD-0102-F0E0-0123-456789ABCDEF", u"{1234ABCD-0102-F0E0-0123-456789ABCDEG}",
        u"{1234ABCD+0102-F0E0-0123-456789ABCDEF}", u"{1234ABCD-0102-F0E0-0123-456789ABCDEF}x"};
    for (const char16_t *text : cases) {
        GUID guid;
        EXPECT_EQ(IIDFromString(text, &guid), E_INVALIDARG);
    }
    GUID guid;
    // The same malformed text gets a different result from this parser.
    EXPECT_EQ(CLSIDFromString(u"{1234ABCD-0102-F0E0-0123-456789ABCDEG}", &guid),
              CO_E_CLASSSTRING);
    // A null text is accepted and means the null GUID.
    ASSERT_EQ(IIDFromString(nullptr, &guid), S_OK);
    EXPECT_TRUE(IsEqualGUID(guid, GUID_NULL));
}

TEST(Guid, PublishedIdentifiers) {
    char16_t text[GUID_STRING_LENGTH];
    struct Case {
        const IID &iid;
        std::u16string text;
    } cases[] = {
        {IID_IUnknown, u"{00000000-0000-0000-C000-000000000046}"},
        {IID_IClassFactory, u"{00000001-0000-0000-C000-000000000046}"},
        {IID_IDispatch, u"{00020400-0000-0000-C000-000000000046}"},
        {IID_ITypeInfo, u"{00020401-0000-0000-C000-000000000046}"},
        {IID_ITypeLib, u"{00020402-0000-0000-C000-000000000046}"},
        {IID_IErrorInfo, u"{1CF2B120-547D-101B-8E65-08002B2BD119}"},
        {IID_ICreateErrorInfo, u"{22F03340-547D-101B-8E65-08002B2BD119}"},
        {IID_ISupportErrorInfo, u"{DF0B3D60-548F-101B-8E65-08002B2BD119}"},
    };
    for (const Case &c : cases) {
        StringFromGUID2(c.iid, text, GUID_STRING_LENGTH);
        EXPECT_EQ(std::u16string(text), c.text);
    }
}

}  // namespace
