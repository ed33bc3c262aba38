// Passing decimal numbers through their decimal digits: binary floating point values become
// decimals by their shortest round-trip digits, and decimals become the nearest floating point
// value of their exact digits.
#pragma once

#include "DecimalMath.h"

namespace oleaut {

// The shortest digits that read back as `value`, rounded half to even to 28 decimals.
// DISP_E_OVERFLOW for infinities, NaN and magnitudes of 2^96 and above.
HRESULT ScaledFromDouble(double value, ScaledDecimal *scaled);
HRESULT ScaledFromSingle(float value, ScaledDecimal *scaled);

// The floating point values nearest to the decimal.
double DoubleFromScaled(const ScaledDecimal &scaled);
float SingleFromScaled(const ScaledDecimal &scaled);

}  // namespace oleaut
