// Failures as HRESULTs with error objects when error handling is on, as S_OK when it is off;
// the out-argument always carries the engine's result.
#include <winapi/Kernel32.h>

#include "ZavrixFixture.h"

namespace {

// Makes calls fail on purpose and checks together the HRESULT, the number in the out-argument and
// the error object left on the thread. The calls go straight through zavrix_, except in the test
// that goes by name through Call, where the same failure has to arrive as a dispatch exception.
// Error handling counts as on unless a test switches it off, and expected descriptions are taken
// from SystemText, so they follow the platform's own wording. An error object outlives the call
// that set it, so SetUp clears it and the tests pick it up with ErrorObject::Take right after the
// call they examine.
class ErrorReportingTest : public ZavrixFixture {
protected:
    void SetUp() override {
        ZavrixFixture::SetUp();
        LONG result = 0;
        zavrix_->Initialize(ZVX_MODE_RDWR_CLOSE, 16384, &result);
        // The error object belongs to the thread and not to zavrix_, so one left behind by an
        // earlier test would otherwise be taken for this test's own.
        SetErrorInfo(0, nullptr);
    }

    // The system's text for a Windows error number or an HRESULT.
    static std::u16string SystemText(LONG error) {
        char16_t text[512];
        const DWORD length =
            winapi::FormatMessageW(winapi::FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                                   static_cast<DWORD>(error), 0, text, 512, nullptr);
        // The returned length ends the string; a number without a system text gives length 0 and
        // so an empty string.
        return std::u16string(text, length);
    }
};

TEST_F(ErrorReportingTest, FailuresBecomeErrorObjectsOnlyWithTheSwitchOn) {
    struct Row {
        const char *what;
        VARIANT_BOOL handling;
        Variant name;
        LONG result;
        HRESULT status;
        LONG error;
    };
    // The status and the error number are two forms of one value: 0x80070003 is 0x80070000 with
    // Windows error 3 in the low 16 bits, and E_INVALIDARG is 0x80070057, whose low part 0x57 is
    // 87.
    const Row rows[] = {
        {"missing file, on", VARIANT_TRUE, Variant(u"/no/such/file"), ZVX_FAILURE_OPEN,
         static_cast<HRESULT>(0x80070003), 3},
        {"missing file, off", VARIANT_FALSE, Variant(u"/no/such/file"), ZVX_FAILURE_OPEN, S_OK, 3},
        {"omitted name, on", VARIANT_TRUE, Variant::Missing(), -1, E_INVALIDARG, 87},
        {"a number, on", VARIANT_TRUE, Variant(4), -1, E_INVALIDARG, 87},
        {"a number, off", VARIANT_FALSE, Variant(4), -1, S_OK, 87},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        zavrix_->EnableErrorHandling(row.handling);
        // Open takes a pointer to a VARIANT that may be changed, while the rows are const, so each
        // call gets its own copy.
        Variant name(row.name);
        LONG result = 0;
        EXPECT_EQ(zavrix_->Open(&name, VARIANT_FALSE, VARIANT_FALSE, 0, &result), row.status);
        EXPECT_EQ(result, row.result);
        const ErrorObject error = ErrorObject::Take();
        EXPECT_EQ(error.present, row.handling == VARIANT_TRUE);
        // The line above has already compared presence with the switch; without an object there
        // are no fields to compare.
        if (!error.present) continue;
        EXPECT_TRUE(IsEqualGUID(error.guid, CLSID_Zavrix));
        EXPECT_EQ(error.source, u"Zavrix COM object");
        EXPECT_EQ(error.description, SystemText(row.error));
    }
}

TEST_F(ErrorReportingTest, DispatchClientsSeeTheErrorObjectAsAnException) {
    Outcome outcome;
    // The switch is not touched here, so the test also relies on error handling being on from the
    // start.
    Call(zavrix_.Get(), u"Open", {Variant(u"/no/such/file")}, {}, outcome);
    EXPECT_EQ(outcome.status, DISP_E_EXCEPTION);
    EXPECT_EQ(outcome.exception.scode, static_cast<HRESULT>(0x80070003));
    // Building a string from a null pointer is undefined, so the test has to stop here if the
    // source is absent.
    ASSERT_NE(outcome.exception.bstrSource, nullptr);
    EXPECT_EQ(std::u16string(outcome.exception.bstrSource), u"Zavrix COM object");
}

TEST_F(ErrorReportingTest, ANotFoundSearchIsNoFailure) {
    OpenNew(zavrix_.Get(), "data.bin");
    Variant byte = Variant::Of(VT_UI1);
    byte.bVal = 9;
    LONG found = 0;
    // Reporting is not switched off in this test, so S_OK means that the search ended normally and
    // not that a failure was silenced. The caller learns the outcome from the out-argument alone.
    EXPECT_EQ(zavrix_->FindByte(&byte, -1, 0, -1, 0, &found), S_OK);
    EXPECT_EQ(found, ZVX_FAILURE_NOTFOUND);
    EXPECT_FALSE(ErrorObject::Take().present);
}

// An HRESULT recorded as the error number comes back as that HRESULT, described by the
// system's text or, where it has none, by the component's own.
TEST_F(ErrorReportingTest, RecordedHResultsComeBackUnchanged) {
    // A code for which the system is expected to have no text, unlike E_NOINTERFACE; the
    // comparisons with it below choose between the two sources of the description.
    const HRESULT unknown = static_cast<HRESULT>(0x80041234);
    const HRESULT refusals[] = {E_NOINTERFACE, unknown};
    for (HRESULT refusal : refusals) {
        SCOPED_TRACE(refusal);
        ForeignObject foreign(refusal);
        Variant other = Variant::Of(VT_DISPATCH);
        other.pdispVal = &foreign;
        LONG result = 0;
        EXPECT_EQ(zavrix_->Copy(&other, 0, 1, 0, VARIANT_FALSE, &result), refusal);
        // The pointer was put in without an AddRef, so it is taken out again before the VARIANT
        // goes away; clearing it with the pointer inside would release a reference that was not
        // taken. The count of 0 at the end of the loop checks the balance.
        other.vt = VT_EMPTY;
        EXPECT_EQ(result, -1);
        const ErrorObject error = ErrorObject::Take();
        ASSERT_TRUE(error.present);
        EXPECT_EQ(error.description, refusal == unknown ? u"Unable to obtain Zavrix error message."
                                                        : SystemText(refusal));
        winapi::OwnedBstr description;
        // The two ways to the text differ for the unknown code: the error object carries the
        // component's own sentence, while this method gives E_UNEXPECTED and no string.
        EXPECT_EQ(zavrix_->GetErrorDescription(description.Out()),
                  refusal == unknown ? E_UNEXPECTED : S_OK);
        EXPECT_EQ(!description, refusal == unknown);
        EXPECT_EQ(foreign.References(), 0u);
    }
    // The loop ended with the unknown code, so that is the error still recorded. With the switch
    // off, the same question gives S_OK and a null string.
    zavrix_->EnableErrorHandling(VARIANT_FALSE);
    winapi::OwnedBstr description;
    EXPECT_EQ(zavrix_->GetErrorDescription(description.Out()), S_OK);
    EXPECT_EQ(description.Get(), nullptr);
}

TEST_F(ErrorReportingTest, DescriptionsLeaveTheErrorStateAlone) {
    Variant name(u"/no/such/file");
    LONG result = 0;
    zavrix_->Open(&name, VARIANT_FALSE, VARIANT_FALSE, 0, &result);
    winapi::OwnedBstr description;
    EXPECT_EQ(zavrix_->GetErrorDescription(description.Out()), S_OK);
    ASSERT_NE(description.Get(), nullptr);
    EXPECT_EQ(std::u16string(description.Get()), SystemText(3));
    // Read only after the description was fetched: had that call recorded a result of its own,
    // error 3 and the open failure would be gone.
    LONG error = 0, failure = 0;
    zavrix_->GetError(&error);
    zavrix_->GetFailure(&failure);
    EXPECT_EQ(error, 3);
    EXPECT_EQ(failure, ZVX_FAILURE_OPEN);
}

TEST_F(ErrorReportingTest, ErrorSupportIsDeclaredForIZavrixOnly) {
    winapi::Owned<ISupportErrorInfo> support;
    ASSERT_EQ(zavrix_->QueryInterface(IID_ISupportErrorInfo, support.OutVoid()), S_OK);
    // S_OK and S_FALSE are both success codes, so the exact values are compared; SUCCEEDED could
    // not tell a yes from a no.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IZavrix), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
}

}  // namespace
