// Copies of BSTRs for the array and variant services.
#pragma once

#include <winapi/OleAuto.h>

namespace oleaut {

// A copy of `source` with the same byte length; a null source gives a null copy.
// E_OUTOFMEMORY when the copy cannot be allocated.
HRESULT DuplicateBstr(BSTR source, BSTR *copy);

}  // namespace oleaut
