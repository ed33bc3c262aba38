// The stored form of a test VARIANT, laid out here from the file format itself, and the number of
// values it holds.
#pragma once

#include <cstdint>

#include <winapi/OleAuto.h>

#include "support/FileBytes.h"

// Each value's bytes, reversed as one unit in big-endian order; a string as its 32-bit count and
// its units; arrays element by element; arrays without elements contribute nothing.
Bytes StoredForm(const VARIANT &v, bool bigEndian);
std::int32_t ValueCount(const VARIANT &v);
