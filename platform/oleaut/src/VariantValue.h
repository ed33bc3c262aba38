// Reading through VT_BYREF.
#pragma once

#include <winapi/OleAuto.h>

namespace oleaut {

// A by-value view of the VARIANT: the value behind a reference is read (a referenced VARIANT
// once more); anything else is `source` itself. The view owns nothing. E_INVALIDARG for a null
// reference; DISP_E_BADVARTYPE for a referenced VARIANT that is itself a VARIANT reference.
HRESULT ReadValue(const VARIANT &source, VARIANT *value);

}  // namespace oleaut
