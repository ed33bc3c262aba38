// Random VARIANTs for the round trip: every stored type, strings of many lengths with any units,
// typed arrays with various bounds, and arrays of VARIANTs nested up to `depth` levels whose
// elements include arrays without elements. Every VARIANT made here holds at least one value.
#pragma once

#include <random>

#include <winapi/OleAuto.h>

VARIANT RandomVariant(std::mt19937 &random, int depth);
