// Tests of IZavrix2: the fixture's object asked for IZavrix2 as well, and calls through
// IDispatch of methods that return a hyper.
#pragma once

#include <winapi/Owners.h>

#include "ZavrixFixture.h"

inline Variant Hyper(LONGLONG value) {
    Variant variant = Variant::Of(VT_I8);
    variant.llVal = value;
    return variant;
}

class Zavrix2Fixture : public ZavrixFixture {
protected:
    void SetUp() override {
        ZavrixFixture::SetUp();
        ASSERT_EQ(zavrix_->QueryInterface(IID_IZavrix2, wide_.OutVoid()), S_OK);
    }
    void TearDown() override {
        wide_.Reset();
        ZavrixFixture::TearDown();
    }

    // The value of a call through IDispatch that returns a hyper.
    LONGLONG RunHyper(const char16_t *method, std::vector<VARIANT> positional = {}) {
        Outcome outcome;
        Call(zavrix_.Get(), method, std::move(positional), {}, outcome);
        last_ = outcome.status;
        return outcome.Hyper();
    }

    winapi::Owned<IZavrix2> wide_;
};
