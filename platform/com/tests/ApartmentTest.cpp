/*
 * Checks state that the runtime keeps per thread: the count and model of apartment entries, and
 * the current error object. Both tests start a second thread, because a new thread begins with
 * neither. The first test runs wholly on that thread; the second sets an error on its own thread
 * and looks for it from the other.
 */
#include <gtest/gtest.h>
#include <winapi/ComErrors.h>
#include <winapi/ComRuntime.h>
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>

#include <thread>

namespace {

TEST(Apartment, EntriesCountAndTheModelStays) {
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        // The refused entry is not counted, so two CoUninitialize calls balance the two successes,
        // and only then can the thread enter with the other model.
        EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    }).join();
}

TEST(ErrorObject, FieldsAndThreadOwnership) {
    ICreateErrorInfo *created = nullptr;
    ASSERT_EQ(CreateErrorInfo(&created), S_OK);
    created->SetGUID(IID_IDispatch);
    created->SetSource(const_cast<LPOLESTR>(u"Source"));
    created->SetDescription(const_cast<LPOLESTR>(u"What went wrong.\r\n"));
    created->SetHelpContext(7);
    IErrorInfo *error = nullptr;
    ASSERT_EQ(created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void **>(&error)), S_OK);
    created->Release();
    ASSERT_EQ(SetErrorInfo(0, error), S_OK);
    // The thread's error slot holds its own reference, so the object survives this release until
    // GetErrorInfo hands it over.
    error->Release();

    std::thread([] {
        IErrorInfo *other = nullptr;
        EXPECT_EQ(GetErrorInfo(0, &other), S_FALSE);
        EXPECT_EQ(other, nullptr);
    }).join();

    IErrorInfo *current = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &current), S_OK);
    BSTR source = nullptr;
    BSTR description = nullptr;
    GUID guid;
    DWORD context = 0;
    current->GetSource(&source);
    current->GetDescription(&description);
    current->GetGUID(&guid);
    current->GetHelpContext(&context);
    EXPECT_EQ(std::u16string(source), u"Source");
    EXPECT_EQ(std::u16string(description), u"What went wrong.\r\n");
    EXPECT_TRUE(IsEqualGUID(guid, IID_IDispatch));
    EXPECT_EQ(context, 7u);
    SysFreeString(source);
    SysFreeString(description);
    current->Release();
    EXPECT_EQ(GetErrorInfo(0, &current), S_FALSE) << "taking the object clears it";
}

}  // namespace
