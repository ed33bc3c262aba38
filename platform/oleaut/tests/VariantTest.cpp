/*
 * Checks what VariantInit, VariantClear and VariantCopy do with the things a VARIANT can hold:
 * strings, arrays, interface references and pointers to values owned elsewhere. Ownership is
 * observed from outside, through reference counts, pointer identity and contents that must still
 * be readable. Refused calls are checked for leaving their VARIANT as it was, so that the caller
 * can still release it.
 */
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "OleAutTestSupport.h"

using oleaut_test::ArrayVariant;
using oleaut_test::CountedObject;
using oleaut_test::PutString;
using oleaut_test::StringVariant;
using oleaut_test::View;
using namespace std::string_view_literals;

namespace {

// An array of two VARIANTs: a string, and an array of VARIANTs holding a string and an array of
// strings. Clearing it must free every part.
VARIANT NestedVariant() {
    // The value is built from the inside out, because SafeArrayPutElement stores a copy of each
    // element. That is why the one text can go into both the inner and the outer array.
    VARIANT strings = ArrayVariant(VT_BSTR, 2);
    PutString(strings.parray, 0, u"deepest");
    VARIANT inner = ArrayVariant(VT_VARIANT, 2);
    VARIANT text = StringVariant(u"inner");
    LONG index = 0;
    SafeArrayPutElement(inner.parray, &index, &text);
    index = 1;
    SafeArrayPutElement(inner.parray, &index, &strings);
    VARIANT outer = ArrayVariant(VT_VARIANT, 2);
    index = 0;
    SafeArrayPutElement(outer.parray, &index, &text);
    index = 1;
    SafeArrayPutElement(outer.parray, &index, &inner);
    // The outer array holds copies of its own, so these three still belong to this function and
    // would leak if they were not cleared.
    VariantClear(&strings);
    VariantClear(&inner);
    VariantClear(&text);
    return outer;
}

// Valid only for an array whose elements are VARIANTs. The pointer is borrowed from the array and
// dies with it.
VARIANT *Elements(const VARIANT &array) {
    return static_cast<VARIANT *>(array.parray->pvData);
}

}  // namespace

TEST(OleAutVariant, InitMakesEmpty) {
    VARIANT value;
    // A type other than VT_EMPTY is set first, so that the check can tell whether VariantInit
    // wrote it.
    value.vt = VT_I4;
    VariantInit(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(OleAutVariant, ClearReleasesNestedArraysAndStrings) {
    VARIANT value = NestedVariant();
    ASSERT_EQ(VariantClear(&value), S_OK);  // AddressSanitizer reports what it would leak
    EXPECT_EQ(value.vt, VT_EMPTY);

    VARIANT text = StringVariant(u"x");
    ASSERT_EQ(VariantClear(&text), S_OK);
    EXPECT_EQ(text.vt, VT_EMPTY);
}

TEST(OleAutVariant, ClearReleasesInterfacesAndArraysOfThem) {
    CountedObject object;
    VARIANT value;
    value.vt = VT_DISPATCH;
    value.pdispVal = &object;
    // The object starts with one reference. This adds one for the VARIANT to own, and clearing
    // gives it back, so the count goes from 1 to 2 to 1.
    object.AddRef();
    ASSERT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(object.references, 1u);

    // A null interface pointer is a valid value with nothing to release.
    value.vt = VT_UNKNOWN;
    value.punkVal = nullptr;
    EXPECT_EQ(VariantClear(&value), S_OK);

    VARIANT array = ArrayVariant(VT_UNKNOWN, 2);
    LONG index = 1;
    // For interface elements the pointer itself is passed, not its address as for the VARIANT
    // elements above. The array takes its own reference, which raises the count to 2.
    SafeArrayPutElement(array.parray, &index, static_cast<IUnknown *>(&object));
    EXPECT_EQ(object.references, 2u);
    ASSERT_EQ(VariantClear(&array), S_OK);
    EXPECT_EQ(object.references, 1u);
}

TEST(OleAutVariant, ClearLeavesReferencedValuesAlone) {
    CountedObject object;
    IDispatch *dispatch = &object;
    BSTR text = SysAllocString(u"still mine");
    VARIANT array = ArrayVariant(VT_I4, 1);

    // With VT_BYREF the VARIANT owns nothing: clearing it only resets the type, and the object,
    // string or array it points to remains the caller's.
    VARIANT reference;
    reference.vt = VT_BYREF | VT_DISPATCH;
    reference.ppdispVal = &dispatch;
    ASSERT_EQ(VariantClear(&reference), S_OK);
    EXPECT_EQ(reference.vt, VT_EMPTY);
    EXPECT_EQ(object.references, 1u);

    reference.vt = VT_BYREF | VT_BSTR;
    reference.pbstrVal = &text;
    ASSERT_EQ(VariantClear(&reference), S_OK);
    EXPECT_EQ(View(text), u"still mine"sv);

    reference.vt = VT_BYREF | VT_ARRAY | VT_I4;
    reference.pparray = &array.parray;
    ASSERT_EQ(VariantClear(&reference), S_OK);
    EXPECT_EQ(SafeArrayGetDim(array.parray), 1u);

    // These are still owned here after the clears above, so they are released once, by their
    // owner.
    SysFreeString(text);
    VariantClear(&array);
}

TEST(OleAutVariant, ClearRefusesBadTypesAndLockedArrays) {
    const VARTYPE badTypes[] = {VT_VARIANT,
                                VT_VECTOR | VT_I4,
                                VT_RESERVED | VT_I4,
                                VT_BYREF | VT_EMPTY,
                                VT_ARRAY | VT_NULL,
                                VT_RECORD,
                                VT_VOID,
                                VT_HRESULT,
                                15,
                                VT_TYPEMASK};
    for (VARTYPE type : badTypes) {
        VARIANT value;
        value.vt = type;
        // The value 7 is no usable pointer, so the type must be refused before the value is
        // followed or freed.
        value.llVal = 7;
        EXPECT_EQ(VariantClear(&value), DISP_E_BADVARTYPE) << type;
        EXPECT_EQ(value.vt, type);
    }
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);

    // The type must stay in place on refusal, or the array would be lost to its owner. The second
    // clear, after unlocking, shows that the array is still whole.
    VARIANT array = ArrayVariant(VT_BSTR, 1);
    SafeArrayLock(array.parray);
    EXPECT_EQ(VariantClear(&array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(array.vt, VT_ARRAY | VT_BSTR);
    SafeArrayUnlock(array.parray);
    EXPECT_EQ(VariantClear(&array), S_OK);
}

TEST(OleAutVariant, CopyIsDeep) {
    VARIANT source = NestedVariant();
    winapi::OwnedVariant copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_VARIANT);
    // Different pointers at the outer array, its string and the innermost array show that the copy
    // has its own storage at each of these levels.
    EXPECT_NE(copy.parray, source.parray);
    VARIANT *copied = Elements(copy);
    VARIANT *original = Elements(source);
    EXPECT_NE(copied[0].bstrVal, original[0].bstrVal);
    EXPECT_EQ(View(copied[0].bstrVal), u"inner"sv);
    VARIANT *copiedInner = Elements(copied[1]);
    EXPECT_NE(copiedInner[1].parray, Elements(original[1])[1].parray);
    // The source goes first, so a copy that shared any of the innermost text would now read freed
    // memory.
    VariantClear(&source);
    // The innermost array holds BSTRs directly, not VARIANTs, so Elements does not fit it.
    BSTR deepest = static_cast<BSTR *>(copiedInner[1].parray->pvData)[0];
    EXPECT_EQ(View(deepest), u"deepest"sv);
}

TEST(OleAutVariant, CopyOfEachKind) {
    winapi::OwnedVariant copy;

    VARIANT text;
    text.vt = VT_BSTR;
    // Three bytes are not a whole number of UTF-16 characters. A copy made by character count
    // would keep only two of them.
    text.bstrVal = SysAllocStringByteLen("abc", 3);
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(SysStringByteLen(copy.bstrVal), 3u);
    VariantClear(&text);

    VARIANT decimal;
    decimal.decVal = DECIMAL{0, {{4, DECIMAL_NEG}}, 0x12345678u, {{0x9ABCDEF0u, 0x0FEDCBA9u}}};
    // A DECIMAL overlays the whole VARIANT and its first field shares storage with vt, so the type
    // must be set after decVal; the other order would overwrite it with 0.
    decimal.vt = VT_DECIMAL;
    ASSERT_EQ(VariantCopy(&copy, &decimal), S_OK);  // also frees the string copied before
    EXPECT_EQ(std::memcmp(&copy, &decimal, sizeof(DECIMAL)), 0);

    CountedObject object;
    VARIANT unknown;
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = &object;
    // An interface is shared and not duplicated: the pointer stays the same and the count rises
    // from 1 to 2.
    ASSERT_EQ(VariantCopy(&copy, &unknown), S_OK);
    EXPECT_EQ(copy.punkVal, &object);
    EXPECT_EQ(object.references, 2u);

    LONG number = 5;
    VARIANT reference;
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &number;
    ASSERT_EQ(VariantCopy(&copy, &reference), S_OK);
    // Overwriting the copy released the interface it held, so the count is back to 1. The
    // reference was copied as a pointer, still aimed at number.
    EXPECT_EQ(object.references, 1u);
    EXPECT_EQ(copy.vt, VT_BYREF | VT_I4);
    EXPECT_EQ(copy.plVal, &number);
}

TEST(OleAutVariant, CopyRefusals) {
    winapi::OwnedVariant destination;
    destination.Reset(StringVariant(u"unchanged"));
    VARIANT bad;
    bad.vt = VT_VARIANT;
    // The source type has to be checked before the destination is cleared, or the old string would
    // be gone when the call fails.
    EXPECT_EQ(VariantCopy(&destination, &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(View(destination.bstrVal), u"unchanged"sv);
    // Copying onto itself must not clear first, since that would free the very string to be
    // copied.
    EXPECT_EQ(VariantCopy(&destination, &destination), S_OK);
    EXPECT_EQ(View(destination.bstrVal), u"unchanged"sv);
    EXPECT_EQ(VariantCopy(nullptr, &destination), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(&destination, nullptr), E_INVALIDARG);

    VARIANT locked = ArrayVariant(VT_I4, 1);
    SafeArrayLock(locked.parray);
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = 1;
    // The destination's old value must be released before the new one goes in, and a locked array
    // cannot be, so the whole copy is refused.
    EXPECT_EQ(VariantCopy(&locked, &number), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(locked.vt, VT_ARRAY | VT_I4);
    SafeArrayUnlock(locked.parray);
    VariantClear(&locked);
}
