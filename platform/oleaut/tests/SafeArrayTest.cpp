/*
 * Exercises the SafeArray functions on creation, bounds, locking, element access, resizing and
 * copying. Small helpers wrap the calls for one-dimensional arrays, while Strings and Variants
 * look straight into the array's memory to tell a copied element from a shared one. Ownership is
 * checked by comparing pointers and by the reference counts of CountedObject. Tests that lock an
 * array must undo each lock before destroying it, since a locked array refuses to be destroyed.
 */
#include <string_view>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "OleAutTestSupport.h"

using oleaut_test::CountedObject;
using oleaut_test::PutString;
using oleaut_test::View;
using namespace std::string_view_literals;

namespace {

LONG LowerBound(SAFEARRAY *array, UINT dimension) {
    // The start value differs from the bounds used in these tests, so a failed query also fails
    // the caller's comparison. EXPECT is used because ASSERT cannot return from a function that
    // has a result.
    LONG bound = -99;
    EXPECT_EQ(SafeArrayGetLBound(array, dimension, &bound), S_OK);
    return bound;
}

LONG UpperBound(SAFEARRAY *array, UINT dimension) {
    LONG bound = -99;
    EXPECT_EQ(SafeArrayGetUBound(array, dimension, &bound), S_OK);
    return bound;
}

// The address of the parameter serves as the list of indices, which works for one dimension only;
// an array with two needs a list of two.
LONG GetLong(SAFEARRAY *array, LONG index) {
    LONG value = -1;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &value), S_OK);
    return value;
}

void PutLong(SAFEARRAY *array, LONG index, LONG value) {
    EXPECT_EQ(SafeArrayPutElement(array, &index, &value), S_OK);
}

// A copy of string element `index`, as text.
std::u16string GetString(SAFEARRAY *array, LONG index) {
    // The array hands out a new string, so it is freed here once its text has been copied.
    BSTR text = nullptr;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &text), S_OK);
    std::u16string copy(View(text));
    SysFreeString(text);
    return copy;
}

// Positions here count from 0 in memory, whatever the lower bound is. No lock is taken and no copy
// is made: the result is the array's own slots, valid until the data is freed or resized.
BSTR *Strings(SAFEARRAY *array) {
    return static_cast<BSTR *>(array->pvData);
}
VARIANT *Variants(SAFEARRAY *array) {
    return static_cast<VARIANT *>(array->pvData);
}

}  // namespace

// Four elements starting at index 5 end at 5 + 4 - 1 = 8.
TEST(OleAutSafeArray, VectorShapeAndData) {
    SAFEARRAY *array = SafeArrayCreateVector(VT_I4, 5, 4);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(array), 4u);
    EXPECT_EQ(LowerBound(array, 1), 5);
    EXPECT_EQ(UpperBound(array, 1), 8);
    VARTYPE type = 0;
    EXPECT_EQ(SafeArrayGetVartype(array, &type), S_OK);
    EXPECT_EQ(type, VT_I4);
    EXPECT_EQ(array->fFeatures, FADF_HAVEVARTYPE);

    void *data = nullptr;
    // Access returns the data and takes a lock, so it must be paired with SafeArrayUnaccessData.
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    EXPECT_EQ(data, array->pvData);
    EXPECT_EQ(array->cLocks, 1u);
    auto *values = static_cast<LONG *>(data);
    EXPECT_EQ(values[0] | values[1] | values[2] | values[3], 0);  // created zeroed
    // Memory position 3 is index 5 + 3 = 8, which is read back below through the index.
    values[3] = 42;
    ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(GetLong(array, 8), 42);
    // There is no lock left to give back. The refused call does not upset the count, as the
    // destroy that follows still succeeds.
    EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(OleAutSafeArray, ElementSizesAndFeaturesByType) {
    struct Case {
        VARTYPE type;
        UINT size;
        // The feature bit expected in addition to FADF_HAVEVARTYPE. It marks elements that need
        // more than a byte copy or a plain free, and is 0 for simple values.
        USHORT kind;
    };
    // The sizes of 8 for pointers and 24 for VARIANT are those of a 64-bit build.
    const Case cases[] = {
        {VT_I1, 1, 0},
        {VT_UI1, 1, 0},
        {VT_I2, 2, 0},
        {VT_UI2, 2, 0},
        {VT_BOOL, 2, 0},
        {VT_I4, 4, 0},
        {VT_UI4, 4, 0},
        {VT_INT, 4, 0},
        {VT_UINT, 4, 0},
        {VT_R4, 4, 0},
        {VT_ERROR, 4, 0},
        {VT_I8, 8, 0},
        {VT_UI8, 8, 0},
        {VT_R8, 8, 0},
        {VT_CY, 8, 0},
        {VT_DATE, 8, 0},
        {VT_DECIMAL, 16, 0},
        {VT_BSTR, 8, FADF_BSTR},
        {VT_VARIANT, 24, FADF_VARIANT},
        {VT_UNKNOWN, 8, FADF_UNKNOWN},
        {VT_DISPATCH, 8, FADF_DISPATCH},
    };
    for (const Case &c : cases) {
        SAFEARRAY *array = SafeArrayCreateVector(c.type, 0, 2);
        ASSERT_NE(array, nullptr) << c.type;
        EXPECT_EQ(SafeArrayGetElemsize(array), c.size) << c.type;
        EXPECT_EQ(array->fFeatures, FADF_HAVEVARTYPE | c.kind) << c.type;
        VARTYPE type = 0;
        SafeArrayGetVartype(array, &type);
        EXPECT_EQ(type, c.type);
        SafeArrayDestroy(array);
    }
}

// Creation reports failure only by a null result, as it returns no HRESULT.
TEST(OleAutSafeArray, CreateRefusesBadRequests) {
    SAFEARRAYBOUND bound{3, 0};
    const VARTYPE badTypes[] = {VT_EMPTY, VT_NULL, VT_VOID, VT_RECORD, VT_ARRAY | VT_I4, 15};
    for (VARTYPE type : badTypes)
        EXPECT_EQ(SafeArrayCreate(type, 1, &bound), nullptr) << type;
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
    // The limit concerns bytes, not elements: 0x20000000 elements of 4 bytes also make 0x80000000
    // bytes, the same size as this request.
    EXPECT_EQ(SafeArrayCreateVector(VT_UI1, 0, 0x80000000u), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 0x20000000u), nullptr);
}

TEST(OleAutSafeArray, EmptyVectorHasBoundsAndData) {
    SAFEARRAY *array = SafeArrayCreateVector(VT_BSTR, 0, 0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(LowerBound(array, 1), 0);
    // The upper bound is lower + count - 1, so it lies below the lower bound when there are no
    // elements. A loop from lower to upper then runs zero times.
    EXPECT_EQ(UpperBound(array, 1), -1);
    // The data pointer is set even for no elements, so an empty array can be told from a
    // descriptor whose data was not allocated.
    EXPECT_NE(array->pvData, nullptr);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(OleAutSafeArray, QueriesCheckTheirArguments) {
    SAFEARRAY *array = SafeArrayCreateVector(VT_I4, 0, 1);
    LONG bound;
    // Dimensions are numbered from 1, so 0 is out of range, and so is 2 for a vector.
    EXPECT_EQ(SafeArrayGetLBound(array, 0, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, nullptr), E_INVALIDARG);
    // These two return a number instead of an HRESULT, so a null array gives 0.
    EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
    EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
    EXPECT_EQ(SafeArrayLock(nullptr), E_INVALIDARG);
    void *data;
    EXPECT_EQ(SafeArrayAccessData(nullptr, &data), E_INVALIDARG);
    EXPECT_EQ(SafeArrayAccessData(array, nullptr), E_INVALIDARG);
    SafeArrayDestroy(array);
}

TEST(OleAutSafeArray, LockedArrayCannotBeDestroyed) {
    SAFEARRAY *array = SafeArrayCreateVector(VT_BSTR, 0, 2);
    PutString(array, 0, u"kept");
    ASSERT_EQ(SafeArrayLock(array), S_OK);
    // Locks are counted: after two of them the first unlock still leaves the array locked.
    ASSERT_EQ(SafeArrayLock(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayDestroyData(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayDestroyDescriptor(array), DISP_E_ARRAYISLOCKED);
    // A refused destroy must do nothing at all; the string is still readable after three attempts.
    EXPECT_EQ(GetString(array, 0), u"kept");
    EXPECT_EQ(SafeArrayUnlock(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnlock(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    // Destroying nothing counts as success, so callers need no check for null.
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

// Dimension 1 is the first bound given and the first index; it varies fastest in memory.
TEST(OleAutSafeArray, TwoDimensions) {
    // Each bound is a count and then a lower bound: dimension 1 runs from 1 to 3 and dimension 2
    // from 10 to 13.
    SAFEARRAYBOUND bounds[2] = {{3, 1}, {4, 10}};
    SAFEARRAY *array = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 2u);
    EXPECT_EQ(LowerBound(array, 1), 1);
    EXPECT_EQ(UpperBound(array, 1), 3);
    EXPECT_EQ(LowerBound(array, 2), 10);
    EXPECT_EQ(UpperBound(array, 2), 13);
    EXPECT_EQ(array->rgsabound[0].cElements, 4u);  // stored last dimension first
    EXPECT_EQ(array->rgsabound[0].lLbound, 10);

    for (LONG j = 10; j <= 13; ++j) {
        for (LONG i = 1; i <= 3; ++i) {
            LONG indices[2] = {i, j};
            // The value spells out its own indices, so 212 can only have come from i = 2, j = 12.
            LONG value = 100 * i + j;
            ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
        }
    }
    auto *values = static_cast<LONG *>(array->pvData);
    // The memory position is (i - 1) + 3 * (j - 10). Position 3 is therefore i = 1, j = 11, and
    // position 11 is the last element, i = 3, j = 13.
    EXPECT_EQ(values[0], 110);
    EXPECT_EQ(values[1], 210);
    EXPECT_EQ(values[3], 111);
    EXPECT_EQ(values[11], 313);
    LONG indices[2] = {2, 12};
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(array, indices, &value), S_OK);
    EXPECT_EQ(value, 212);

    // In each pair one index lies just outside its bounds while the other is valid, so both ends
    // of both dimensions are checked separately.
    const LONG outside[][2] = {{0, 10}, {4, 10}, {1, 9}, {1, 14}};
    for (const auto &index : outside) {
        LONG probe[2] = {index[0], index[1]};
        EXPECT_EQ(SafeArrayGetElement(array, probe, &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayPutElement(array, probe, &value), DISP_E_BADINDEX);
    }
    SafeArrayDestroy(array);
}

TEST(OleAutSafeArray, HandMadeDescriptors) {
    SAFEARRAY *array = nullptr;
    // This form sets the type and element size but allocates no data. The bounds have to be filled
    // in before SafeArrayAllocData, which takes the size from them.
    ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_BSTR, 1, &array), S_OK);
    EXPECT_EQ(array->fFeatures, FADF_HAVEVARTYPE | FADF_BSTR);
    EXPECT_EQ(array->pvData, nullptr);
    array->rgsabound[0] = SAFEARRAYBOUND{2, 0};
    ASSERT_EQ(SafeArrayAllocData(array), S_OK);
    PutString(array, 1, u"owned");
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);

    // The plain form knows only the number of dimensions, so the element size must be set by hand
    // as well. Without a type recorded, SafeArrayGetVartype fails.
    ASSERT_EQ(SafeArrayAllocDescriptor(2, &array), S_OK);
    EXPECT_EQ(SafeArrayGetDim(array), 2u);
    EXPECT_EQ(SafeArrayAllocData(array), E_INVALIDARG);  // no element size yet
    VARTYPE type;
    EXPECT_EQ(SafeArrayGetVartype(array, &type), E_INVALIDARG);
    array->cbElements = 2;
    SAFEARRAYBOUND *bounds = array->rgsabound;
    bounds[0] = SAFEARRAYBOUND{3, 0};
    bounds[1] = SAFEARRAYBOUND{2, 0};
    ASSERT_EQ(SafeArrayAllocData(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);

    // The refused requests are no dimensions, a type that cannot be an element, and no place for
    // the result.
    EXPECT_EQ(SafeArrayAllocDescriptor(0, &array), E_INVALIDARG);
    EXPECT_EQ(SafeArrayAllocDescriptorEx(VT_EMPTY, 1, &array), E_INVALIDARG);
    EXPECT_EQ(SafeArrayAllocDescriptor(1, nullptr), E_INVALIDARG);
}

// Elements the array does not own are released and zeroed, their memory left alone.
TEST(OleAutSafeArray, StaticDataIsReleasedButNotFreed) {
    // The slots live on the stack, so freeing them as array data would be an error. The strings in
    // them are still the array's to release.
    BSTR cells[2] = {SysAllocString(u"one"), SysAllocString(u"two")};
    SAFEARRAY *array = nullptr;
    ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_BSTR, 1, &array), S_OK);
    array->fFeatures |= FADF_STATIC;
    array->rgsabound[0] = SAFEARRAYBOUND{2, 0};
    array->pvData = cells;
    EXPECT_EQ(SafeArrayDestroyData(array), S_OK);
    // The pointer is kept because the memory still exists, and the slots are nulled so that the
    // strings cannot be freed a second time.
    EXPECT_EQ(array->pvData, cells);
    EXPECT_EQ(cells[0], nullptr);
    EXPECT_EQ(cells[1], nullptr);
    SAFEARRAYBOUND bound{3, 0};
    // Resizing would need new memory in place of cells that the array does not own, so it is
    // refused.
    EXPECT_EQ(SafeArrayRedim(array, &bound), E_INVALIDARG);
    EXPECT_EQ(SafeArrayDestroyDescriptor(array), S_OK);
}

TEST(OleAutSafeArrayElement, StringsAreCopiedBothWays) {
    SAFEARRAY *array = SafeArrayCreateVector(VT_BSTR, 0, 3);
    // Three bytes are not a whole number of 16-bit characters, so a copy made by character count
    // would lose the last byte.
    BSTR mine = SysAllocStringByteLen("odd", 3);
    LONG index = 1;
    ASSERT_EQ(SafeArrayPutElement(array, &index, mine), S_OK);
    EXPECT_NE(Strings(array)[1], mine);
    EXPECT_EQ(SysStringByteLen(Strings(array)[1]), 3u);
    // The element is a separate string, so the caller still frees its own and the array is not
    // affected.
    SysFreeString(mine);

    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_NE(out, Strings(array)[1]);
    EXPECT_EQ(std::string_view(reinterpret_cast<char *>(out), 3), "odd");
    SysFreeString(out);

    PutString(array, 1, u"replaced");  // frees the old element
    EXPECT_EQ(GetString(array, 1), u"replaced");
    // A null string is stored as null and not as an error; it also releases the string held
    // before.
    ASSERT_EQ(SafeArrayPutElement(array, &index, nullptr), S_OK);
    EXPECT_EQ(Strings(array)[1], nullptr);
    // Element 0 was not put, so it still has its initial null, and reading it succeeds.
    index = 0;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    SafeArrayDestroy(array);
}

TEST(OleAutSafeArrayElement, VariantsAreCopiedDeep) {
    SAFEARRAY *array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    VARIANT mine = oleaut_test::StringVariant(u"inner");
    LONG index = 0;
    ASSERT_EQ(SafeArrayPutElement(array, &index, &mine), S_OK);
    EXPECT_EQ(Variants(array)[0].vt, VT_BSTR);
    // The VARIANT struct was copied together with its string. Sharing the pointer would make both
    // sides free it.
    EXPECT_NE(Variants(array)[0].bstrVal, mine.bstrVal);
    VariantClear(&mine);

    winapi::OwnedVariant out;
    out.vt = VT_RESERVED;  // an output: whatever it held is overwritten, not released
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(View(out.bstrVal), u"inner"sv);
    EXPECT_NE(out.bstrVal, Variants(array)[0].bstrVal);

    VARIANT replacement = oleaut_test::StringVariant(u"replacement");
    ASSERT_EQ(SafeArrayPutElement(array, &index, &replacement), S_OK);  // releases "inner"
    EXPECT_EQ(View(Variants(array)[0].bstrVal), u"replacement"sv);
    VariantClear(&replacement);
    // A type that cannot be copied must fail before the old element is released, so "replacement"
    // is still there afterwards.
    VARIANT bad;
    bad.vt = VT_VARIANT;
    EXPECT_EQ(SafeArrayPutElement(array, &index, &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(View(Variants(array)[0].bstrVal), u"replacement"sv);
    SafeArrayDestroy(array);
}

// The array holds one reference per stored element, and reading an element gives the caller one
// more. For `first` the count goes 1, 2 after the put, 3 after the get, 2 after the caller's
// Release and 1 when `second` replaces it.
TEST(OleAutSafeArrayElement, InterfacesAreCounted) {
    CountedObject first;
    CountedObject second;
    SAFEARRAY *array = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
    LONG index = 0;
    // Interface pointers are passed as they are, not by address, as strings are too. The cast
    // selects the IDispatch pointer before it turns into an untyped one.
    ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IDispatch *>(&first)), S_OK);
    EXPECT_EQ(first.references, 2u);
    IDispatch *out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_EQ(out, &first);
    EXPECT_EQ(first.references, 3u);
    out->Release();
    ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IDispatch *>(&second)), S_OK);
    EXPECT_EQ(first.references, 1u);
    EXPECT_EQ(second.references, 2u);
    SafeArrayDestroy(array);
    EXPECT_EQ(second.references, 1u);
}

TEST(OleAutSafeArrayElement, PlainValuesAndBadArguments) {
    // Two elements from -1 are the indices -1 and 0, so 1 and -2 are the nearest ones outside.
    SAFEARRAY *array = SafeArrayCreateVector(VT_R8, -1, 2);
    double value = 2.5;
    LONG index = -1;
    ASSERT_EQ(SafeArrayPutElement(array, &index, &value), S_OK);
    double out = 0;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_EQ(out, 2.5);
    index = 1;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &out), DISP_E_BADINDEX);
    index = -2;
    EXPECT_EQ(SafeArrayPutElement(array, &index, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetElement(array, nullptr, &out), E_INVALIDARG);
    // The index is still the invalid -2 here, yet the missing output is what gets reported.
    EXPECT_EQ(SafeArrayGetElement(array, &index, nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayPutElement(nullptr, &index, &value), E_INVALIDARG);
    // Refused calls must not leave a lock behind, or the destroy below would fail.
    EXPECT_EQ(array->cLocks, 0u);
    SafeArrayDestroy(array);
}

TEST(OleAutSafeArrayRedim, GrowingKeepsValuesAndZeroFills) {
    SAFEARRAY *array = SafeArrayCreateVector(VT_I4, 1, 3);
    for (LONG i = 1; i <= 3; ++i)
        PutLong(array, i, i * 11);
    // The new bound changes the lower index as well as the count. Values keep their place in
    // memory, not their index: 11 was at index 1 and is now at 0.
    SAFEARRAYBOUND bound{5, 0};
    ASSERT_EQ(SafeArrayRedim(array, &bound), S_OK);
    EXPECT_EQ(LowerBound(array, 1), 0);
    EXPECT_EQ(UpperBound(array, 1), 4);
    const LONG expected[] = {11, 22, 33, 0, 0};
    for (LONG i = 0; i < 5; ++i)
        EXPECT_EQ(GetLong(array, i), expected[i]) << i;
    SafeArrayDestroy(array);
}

TEST(OleAutSafeArrayRedim, ShrinkingReleasesDroppedElements) {
    SAFEARRAY *strings = SafeArrayCreateVector(VT_BSTR, 0, 4);
    const char16_t *texts[] = {u"a", u"b", u"c", u"d"};
    for (LONG i = 0; i < 4; ++i)
        PutString(strings, i, texts[i]);
    // One element is kept, so the strings "b", "c" and "d" have to be released by the resize.
    SAFEARRAYBOUND one{1, 0};
    ASSERT_EQ(SafeArrayRedim(strings, &one), S_OK);
    EXPECT_EQ(UpperBound(strings, 1), 0);
    EXPECT_EQ(GetString(strings, 0), u"a");
    SAFEARRAYBOUND again{3, 0};
    ASSERT_EQ(SafeArrayRedim(strings, &again), S_OK);
    // Growing again must give null slots; an old pointer left here would be freed twice.
    EXPECT_EQ(Strings(strings)[1], nullptr);
    // Shrinking to nothing is allowed and releases the remaining string.
    SAFEARRAYBOUND none{0, 0};
    ASSERT_EQ(SafeArrayRedim(strings, &none), S_OK);
    SafeArrayDestroy(strings);

    CountedObject object;
    SAFEARRAY *interfaces = SafeArrayCreateVector(VT_UNKNOWN, 0, 3);
    for (LONG i = 0; i < 3; ++i) {
        SafeArrayPutElement(interfaces, &i, static_cast<IUnknown *>(&object));
    }
    // Three elements plus the test's own reference make 4. Keeping one element drops two
    // references, and the destroy drops the last one that the array held.
    EXPECT_EQ(object.references, 4u);
    ASSERT_EQ(SafeArrayRedim(interfaces, &one), S_OK);
    EXPECT_EQ(object.references, 2u);
    SafeArrayDestroy(interfaces);
    EXPECT_EQ(object.references, 1u);
}

// The last dimension changes: its elements come last in memory, the others stay in place.
TEST(OleAutSafeArrayRedim, TwoDimensionsChangeTheLast) {
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    SAFEARRAY *array = SafeArrayCreate(VT_I4, 2, bounds);
    for (LONG j = 0; j < 2; ++j) {
        for (LONG i = 0; i < 2; ++i) {
            LONG indices[2] = {i, j};
            // The added 1 keeps the stored values away from 0, so they cannot be confused with the
            // zeros that fill the new elements.
            LONG value = 10 * i + j + 1;
            SafeArrayPutElement(array, indices, &value);
        }
    }
    // A single bound is given, and it applies to dimension 2, which grows from two to three
    // elements; dimension 1 keeps its bounds.
    SAFEARRAYBOUND last{3, 0};
    ASSERT_EQ(SafeArrayRedim(array, &last), S_OK);
    EXPECT_EQ(UpperBound(array, 1), 1);
    EXPECT_EQ(UpperBound(array, 2), 2);
    // Each probe is i, j and the expected value. The last two lie in the added part and must read
    // 0.
    const LONG probes[][3] = {{0, 0, 1}, {1, 0, 11}, {0, 1, 2}, {1, 1, 12}, {0, 2, 0}, {1, 2, 0}};
    for (const auto &probe : probes) {
        LONG indices[2] = {probe[0], probe[1]};
        LONG value = -1;
        ASSERT_EQ(SafeArrayGetElement(array, indices, &value), S_OK);
        EXPECT_EQ(value, probe[2]) << probe[0] << "," << probe[1];
    }
    SafeArrayDestroy(array);
}

TEST(OleAutSafeArrayRedim, FixedSizeAndLockedArraysRefuse) {
    SAFEARRAY *array = SafeArrayCreateVector(VT_I4, 0, 2);
    SAFEARRAYBOUND bound{4, 0};
    array->fFeatures |= FADF_FIXEDSIZE;
    EXPECT_EQ(SafeArrayRedim(array, &bound), E_INVALIDARG);
    // Removing the flag makes sure that the next refusal comes from the lock alone.
    array->fFeatures &= ~FADF_FIXEDSIZE;
    SafeArrayLock(array);
    EXPECT_EQ(SafeArrayRedim(array, &bound), DISP_E_ARRAYISLOCKED);
    SafeArrayUnlock(array);
    EXPECT_EQ(SafeArrayRedim(array, nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayRedim(nullptr, &bound), E_INVALIDARG);
    // 0x20000000 elements of 4 bytes are 0x80000000 bytes, too large to allocate. The old data
    // must survive this failure.
    SAFEARRAYBOUND huge{0x20000000u, 0};
    EXPECT_EQ(SafeArrayRedim(array, &huge), E_OUTOFMEMORY);
    EXPECT_EQ(UpperBound(array, 1), 1);  // unchanged after each refusal
    SafeArrayDestroy(array);
}

TEST(OleAutSafeArrayCopy, CopiesDeepWithShapeAndType) {
    SAFEARRAY *source = SafeArrayCreateVector(VT_VARIANT, 3, 2);
    VARIANT text = oleaut_test::StringVariant(u"text");
    // An array within a VARIANT element makes the copy go down three levels: outer array, inner
    // array and string.
    VARIANT nested = oleaut_test::ArrayVariant(VT_BSTR, 2);
    PutString(nested.parray, 1, u"deep");
    LONG index = 3;
    SafeArrayPutElement(source, &index, &text);
    index = 4;
    SafeArrayPutElement(source, &index, &nested);
    // Both puts made copies, so the local originals are released before the source is copied.
    VariantClear(&text);
    VariantClear(&nested);
    // The flag belongs to the features and is copied, while the lock belongs to this one
    // descriptor, so the copy must start with none.
    source->fFeatures |= FADF_FIXEDSIZE;
    SafeArrayLock(source);

    SAFEARRAY *copy = nullptr;
    EXPECT_EQ(SafeArrayCopy(source, nullptr), E_INVALIDARG);
    ASSERT_EQ(SafeArrayCopy(source, &copy), S_OK);
    SafeArrayUnlock(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->cLocks, 0u);
    EXPECT_EQ(copy->fFeatures, source->fFeatures);
    EXPECT_EQ(LowerBound(copy, 1), 3);
    VARTYPE type = 0;
    SafeArrayGetVartype(copy, &type);
    EXPECT_EQ(type, VT_VARIANT);

    VARIANT *copied = Variants(copy);
    VARIANT *original = Variants(source);
    // Different pointers with equal contents show a true copy at each level, for the plain string
    // and for the inner array with its string.
    EXPECT_NE(copied[0].bstrVal, original[0].bstrVal);
    EXPECT_EQ(View(copied[0].bstrVal), u"text"sv);
    ASSERT_EQ(copied[1].vt, VT_ARRAY | VT_BSTR);
    EXPECT_NE(copied[1].parray, original[1].parray);
    EXPECT_NE(Strings(copied[1].parray)[1], Strings(original[1].parray)[1]);
    EXPECT_EQ(GetString(copied[1].parray, 1), u"deep");

    SafeArrayDestroy(source);
    // The copy is still readable after the source is gone, so nothing in it pointed into the
    // source.
    EXPECT_EQ(GetString(copied[1].parray, 1), u"deep");
    SafeArrayDestroy(copy);

    // Copying a null array succeeds and overwrites the output with null, replacing the pointer to
    // the array just destroyed.
    EXPECT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
    EXPECT_EQ(copy, nullptr);
}

TEST(OleAutSafeArrayCopy, InterfacesAreAddRefed) {
    CountedObject object;
    SAFEARRAY *source = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
    // Element 0 stays null, so the copy also has to pass over an empty slot without calling
    // AddRef.
    LONG index = 1;
    SafeArrayPutElement(source, &index, static_cast<IUnknown *>(&object));
    SAFEARRAY *copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(source, &copy), S_OK);
    // One reference each for the test, the source and the copy. Destroying both arrays leaves the
    // test's own.
    EXPECT_EQ(object.references, 3u);
    SafeArrayDestroy(source);
    SafeArrayDestroy(copy);
    EXPECT_EQ(object.references, 1u);
}
