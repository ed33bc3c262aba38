// Value comparison of test VARIANTs, as a read is to restore them.
#pragma once

#include <gtest/gtest.h>
#include <winapi/OleAuto.h>

// The VARIANTs have the same types and array bounds and hold the same values: numbers byte for
// byte (a DECIMAL by value without its reserved word, which is the type word), strings unit for
// unit, where an empty or null expected string must be a null BSTR.
::testing::AssertionResult SameValues(const VARIANT &expected, const VARIANT &actual);
