/*
 * Compares two VARIANTs recursively and reports the first place where they differ. Same checks the
 * type words first, then hands arrays to SameArray, strings to SameString and the remaining types
 * to a byte comparison. SameArray calls Same again for VARIANT cells, so nested arrays are
 * followed to their ends while the path grows by one index per level, as in variant[2][0]. The
 * operands are only read, so both stay owned by the caller.
 */
#include "VariantCompare.h"

#include <cstring>
#include <string>

#include "VariantBuilders.h"

namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// SysStringLen returns 0 for a null BSTR as well as for an empty one, so both kinds of expected
// string take the first branch, where an empty but non-null actual string fails.
AssertionResult SameString(BSTR expected, BSTR actual, const std::string &path) {
    const UINT length = SysStringLen(expected);
    if (length == 0) {
        if (actual == nullptr) return AssertionSuccess();
        return AssertionFailure() << path << ": expected a null BSTR";
    }
    if (actual == nullptr) return AssertionFailure() << path << ": null BSTR";
    // The lengths are compared before the memory, so memcmp cannot run past the shorter string.
    // Zero units inside the text are compared like others.
    if (SysStringLen(actual) != length ||
        std::memcmp(expected, actual, length * sizeof(OLECHAR)) != 0) {
        return AssertionFailure() << path << ": strings of " << length << " and "
                                  << SysStringLen(actual) << " units differ";
    }
    return AssertionSuccess();
}

AssertionResult SameBytes(const void *expected, const void *actual, std::size_t size,
                          const std::string &path) {
    if (std::memcmp(expected, actual, size) == 0) return AssertionSuccess();
    return AssertionFailure() << path << ": values differ";
}

AssertionResult Same(const VARIANT &expected, const VARIANT &actual, const std::string &path);

// Arrays of any number of dimensions: the same bounds, and the same values cell by cell.
AssertionResult SameArray(VARTYPE type, const SAFEARRAY *expected, const SAFEARRAY *actual,
                          const std::string &path) {
    if (expected == nullptr || actual == nullptr) {
        if (expected == actual) return AssertionSuccess();
        return AssertionFailure() << path << ": one array is missing";
    }
    if (expected->cDims != actual->cDims) {
        return AssertionFailure() << path << ": " << actual->cDims << " dimensions, expected "
                                  << expected->cDims;
    }
    const SAFEARRAYBOUND *expectedBounds = expected->rgsabound;
    const SAFEARRAYBOUND *actualBounds = actual->rgsabound;
    LONG cells = 1;
    for (USHORT d = 0; d < expected->cDims; ++d) {
        if (expectedBounds[d].cElements != actualBounds[d].cElements ||
            expectedBounds[d].lLbound != actualBounds[d].lLbound) {
            return AssertionFailure()
                   << path << ": " << actualBounds[d].cElements << " elements from "
                   << actualBounds[d].lLbound << ", expected " << expectedBounds[d].cElements
                   << " from " << expectedBounds[d].lLbound;
        }
        // Bounds of 2 and 3 elements give 6 cells. A dimension of 0 elements makes the product 0,
        // and the arrays then match without their data being touched.
        cells *= static_cast<LONG>(expectedBounds[d].cElements);
    }
    for (LONG i = 0; i < cells; ++i) {
        // The index is the flat position in storage, not one index per dimension: the last cell of
        // a 2 by 3 array is [5].
        const std::string at = path + "[" + std::to_string(i) + "]";
        AssertionResult same = AssertionSuccess();
        if (type == VT_VARIANT) {
            same = Same(Cells<VARIANT>(expected)[i], Cells<VARIANT>(actual)[i], at);
        } else if (type == VT_BSTR) {
            same = SameString(Cells<BSTR>(expected)[i], Cells<BSTR>(actual)[i], at);
        } else {
            const std::size_t width = StoredWidth(type);
            same = SameBytes(Cells<unsigned char>(expected) + i * width,
                             Cells<unsigned char>(actual) + i * width, width, at);
        }
        if (!same) return same;
    }
    return AssertionSuccess();
}

AssertionResult Same(const VARIANT &expected, const VARIANT &actual, const std::string &path) {
    if (expected.vt != actual.vt) {
        return AssertionFailure() << path << ": type " << actual.vt << ", expected " << expected.vt;
    }
    // The mask removes the VT_ARRAY and VT_BYREF bits, so VT_BYREF | VT_BSTR is handled as VT_BSTR
    // below.
    const auto type = static_cast<VARTYPE>(expected.vt & VT_TYPEMASK);
    const bool byRef = (expected.vt & VT_BYREF) != 0;
    if (expected.vt & VT_ARRAY) return SameArray(type, ArrayOf(expected), ArrayOf(actual), path);
    if (type == VT_BSTR) {
        return SameString(byRef ? *expected.pbstrVal : expected.bstrVal,
                          byRef ? *actual.pbstrVal : actual.bstrVal, path);
    }
    // Two equal VARIANTs may point to different storage, so the referenced values are compared and
    // not the pointers.
    if (byRef) return SameBytes(expected.byref, actual.byref, StoredWidth(type), path);
    if (type == VT_DECIMAL) {
        const std::size_t reserved = sizeof(expected.decVal.wReserved);
        // The DECIMAL overlays the whole VARIANT, so the comparison starts 2 bytes in and covers
        // 14 of its 16 bytes.
        return SameBytes(reinterpret_cast<const unsigned char *>(&expected.decVal) + reserved,
                         reinterpret_cast<const unsigned char *>(&actual.decVal) + reserved,
                         sizeof(DECIMAL) - reserved, path);
    }
    // The union's members share one address, so llVal serves for the other types too. The width
    // keeps unused bytes of the union out of the result.
    return SameBytes(&expected.llVal, &actual.llVal, StoredWidth(type), path);
}

}  // namespace

AssertionResult SameValues(const VARIANT &expected, const VARIANT &actual) {
    return Same(expected, actual, "variant");
}
