// The object of the late-bound call benchmarks: a dual interface whose IDispatch works from
// the type information of its interface. It is defined in a translation unit of its own, so
// that a caller sees only the interface and must call through the table of functions.
#pragma once

#include <winapi/TypeInfo.h>

namespace bench {

extern const IID kAdderIid;

struct IAdder : IDispatch {
    virtual HRESULT Add3(LONG a, LONG b, LONG c, LONG *sum) = 0;
};

// A new adder with one reference; `type` (may be null for table calls only) must outlive it.
IAdder *CreateAdder(ITypeInfo *type);

}  // namespace bench
