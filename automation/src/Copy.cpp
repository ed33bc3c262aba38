#include "Zavrix.h"

HRESULT Zavrix::Copy(VARIANT *, LONG, LONG, LONG, VARIANT_BOOL, LONG *) {
    return E_NOTIMPL;
}
