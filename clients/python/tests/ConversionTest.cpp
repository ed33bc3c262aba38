// The extension's conversions of Python values to VARIANTs and back, in an embedded interpreter,
// so that they also run under AddressSanitizer and UBSan.
#include <gtest/gtest.h>

#include "Conversion.h"

namespace {

using zavrix_python::FromVariant;
using zavrix_python::ToVariant;

// Keeps one interpreter alive around all tests: googletest calls SetUp before the first and
// TearDown after the last.
class Interpreter : public ::testing::Environment {
public:
    void SetUp() override {
        // With 0, Python installs no signal handlers, so Ctrl-C still ends the test program in the
        // usual way.
        Py_InitializeEx(0);
        ASSERT_TRUE(zavrix_python::InitializeConversion());
    }
    void TearDown() override { Py_FinalizeEx(); }
};

// Registered during static initialisation, before the tests run. Googletest takes ownership of the
// environment, so nothing here deletes it.
const auto *const interpreter = ::testing::AddGlobalTestEnvironment(new Interpreter);

// A new reference to the value of a Python expression.
PyObject *Evaluate(const char *expression) {
    // Built at the first call, by which time SetUp has started the interpreter, and then shared by
    // all expressions, so the imports run once.
    static PyObject *globals = [] {
        PyObject *dictionary = PyDict_New();
        PyDict_SetItemString(dictionary, "__builtins__", PyEval_GetBuiltins());
        PyRun_String("import array, datetime, decimal", Py_file_input, dictionary, dictionary);
        return dictionary;
    }();
    PyObject *value = PyRun_String(expression, Py_eval_input, globals, globals);
    // PyErr_Print also clears the exception; the caller's check for null then stops the test.
    if (value == nullptr) PyErr_Print();
    return value;
}

// The types are compared too, because Python finds True == 1 and bytearray(b'x') == b'x' equal and
// a wrong result type would go unnoticed. A comparison that raises gives -1 and counts as unequal.
bool Equal(PyObject *left, PyObject *right) {
    return Py_TYPE(left) == Py_TYPE(right) && PyObject_RichCompareBool(left, right, Py_EQ) == 1;
}

struct RoundTrip {
    const char *value;
    VARTYPE type;
    const char *back;  // what comes back with the value itself as `like`
};

TEST(PythonConversion, EveryValueGoesAsItsTypeAndComesBack) {
    // `back` differs from `value` where the VARIANT cannot carry the distinction: a date returns
    // as a datetime at midnight, a tuple as a list, a memoryview as bytes or an array. 2**40 needs
    // VT_I8 because it does not fit 32 bits. The view with step 2 is not contiguous, so its
    // elements 0, 2, 4 and 6 must be gathered one by one. The text holds both a surrogate pair and
    // a lone surrogate.
    const RoundTrip cases[] = {
        {"None", VT_EMPTY, "None"},
        {"True", VT_BOOL, "True"},
        {"-7", VT_I4, "-7"},
        {"2**40", VT_I8, "2**40"},
        {"-2.5", VT_R8, "-2.5"},
        {"'h\\u00e9llo \\U0001F600 \\ud800'", VT_BSTR, "'h\\u00e9llo \\U0001F600 \\ud800'"},
        {"datetime.datetime(2024, 2, 29, 13, 45, 30)", VT_DATE,
         "datetime.datetime(2024, 2, 29, 13, 45, 30)"},
        {"datetime.date(1999, 12, 31)", VT_DATE, "datetime.datetime(1999, 12, 31)"},
        {"decimal.Decimal('-12345.678901234567890123')", VT_DECIMAL,
         "decimal.Decimal('-12345.678901234567890123')"},
        {"b'\\x00\\x01\\xff'", VT_ARRAY | VT_UI1, "b'\\x00\\x01\\xff'"},
        {"bytearray(b'\\x7f')", VT_ARRAY | VT_UI1, "bytearray(b'\\x7f')"},
        {"memoryview(b'ab')", VT_ARRAY | VT_UI1, "b'ab'"},
        {"array.array('h', [-2, 32767])", VT_ARRAY | VT_I2, "array.array('h', [-2, 32767])"},
        {"array.array('l', [2**40])", VT_ARRAY | VT_I8, "array.array('l', [2**40])"},
        {"array.array('d', [])", VT_ARRAY | VT_R8, "array.array('d')"},
        {"memoryview(array.array('f', [0.5]))", VT_ARRAY | VT_R4, "array.array('f', [0.5])"},
        {"memoryview(bytes(range(8)))[::2]", VT_ARRAY | VT_UI1, "bytes([0, 2, 4, 6])"},
        {"[1, 'two', [3.5, True], b'x']", VT_ARRAY | VT_VARIANT, "[1, 'two', [3.5, True], b'x']"},
        {"(-7, ())", VT_ARRAY | VT_VARIANT, "[-7, []]"},
    };
    for (const RoundTrip &item : cases) {
        SCOPED_TRACE(item.value);
        PyObject *value = Evaluate(item.value);
        PyObject *expected = Evaluate(item.back);
        ASSERT_NE(value, nullptr);
        ASSERT_NE(expected, nullptr);
        VARIANT variant{};
        ASSERT_TRUE(ToVariant(value, &variant));
        EXPECT_EQ(variant.vt, item.type);
        // The original value serves as `like`, which is how a bytearray returns as a bytearray
        // although it travels with the same VARTYPE as bytes.
        PyObject *back = FromVariant(variant, value);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(Equal(back, expected));
        EXPECT_EQ(VariantClear(&variant), S_OK);
        Py_DECREF(back);
        Py_DECREF(expected);
        Py_DECREF(value);
    }
}

TEST(PythonConversion, ValuesWithoutAVariantAreRefusedAndWhatWasBuiltIsFreed) {
    // 1e40 is beyond the 96-bit integer of a DECIMAL, which ends near 7.9e28. In the nested list
    // the failure comes last, after a text and a bytes object have been converted, so partly built
    // arrays have to be undone.
    const struct {
        const char *value;
        PyObject *error;
    } cases[] = {
        {"2**64", PyExc_OverflowError},
        {"object()", PyExc_TypeError},
        {"array.array('u', 'x')", PyExc_TypeError},
        {"['text', [b'abc', object()]]", PyExc_TypeError},
        {"decimal.Decimal('1e40')", PyExc_OverflowError},
        {"decimal.Decimal('NaN')", PyExc_ValueError},
        {"memoryview(b'abcd').cast('c')", PyExc_TypeError},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.value);
        PyObject *value = Evaluate(item.value);
        ASSERT_NE(value, nullptr);
        VARIANT variant{};
        EXPECT_FALSE(ToVariant(value, &variant));
        EXPECT_TRUE(PyErr_ExceptionMatches(item.error));
        // Cleared so that the next case does not start with this exception still set.
        PyErr_Clear();
        // Even after a refusal the VARIANT must be in a state that VariantClear accepts.
        EXPECT_EQ(VariantClear(&variant), S_OK);
        Py_DECREF(value);
    }
}

TEST(PythonConversion, AVariantOfTypesWithoutAPythonValueIsRefused) {
    VARIANT variant{};
    variant.vt = VT_UNKNOWN;
    EXPECT_EQ(FromVariant(variant, nullptr), nullptr);
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
    PyErr_Clear();
    variant.vt = VT_ARRAY | VT_I4;
    // Two dimensions of two elements each: the element type is fine, and it is the second
    // dimension that is refused.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    variant.parray = SafeArrayCreate(VT_I4, 2, bounds);
    EXPECT_EQ(FromVariant(variant, nullptr), nullptr);
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
    PyErr_Clear();
    // The VARIANT owns the array from SafeArrayCreate, so this also destroys it.
    EXPECT_EQ(VariantClear(&variant), S_OK);
}

// A VARIANT with VT_BYREF only points at its value. Here the values are locals of the test, so
// there is nothing for VariantClear to free.
TEST(PythonConversion, ValuesByReferenceAreReadThroughTheReference) {
    LONG number = -5;
    VARIANT inner{};
    inner.vt = VT_R8;
    inner.dblVal = 0.25;
    VARIANT variant{};
    variant.vt = VT_BYREF | VT_I4;
    variant.plVal = &number;
    PyObject *back = FromVariant(variant, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PyLong_AsLong(back), -5);
    Py_DECREF(back);
    // Here the pointer leads to a whole VARIANT, whose own `vt` says that the value is a double.
    variant.vt = VT_BYREF | VT_VARIANT;
    variant.pvarVal = &inner;
    back = FromVariant(variant, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PyFloat_AsDouble(back), 0.25);
    Py_DECREF(back);
}

}  // namespace
