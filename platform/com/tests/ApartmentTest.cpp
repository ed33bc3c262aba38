#include <gtest/gtest.h>
#include <winapi/ComErrors.h>
#include <winapi/ComRuntime.h>
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>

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
    winapi::Owned<ICreateErrorInfo> created;
    ASSERT_EQ(CreateErrorInfo(created.Out()), S_OK);
    created->SetGUID(IID_IDispatch);
    created->SetSource(const_cast<LPOLESTR>(u"Source"));
    created->SetDescription(const_cast<LPOLESTR>(u"What went wrong.\r\n"));
    created->SetHelpContext(7);
    winapi::Owned<IErrorInfo> error;
    ASSERT_EQ(created->QueryInterface(IID_IErrorInfo, error.OutVoid()), S_OK);
    created.Reset();
    ASSERT_EQ(SetErrorInfo(0, error.Get()), S_OK);
    error.Reset();

    std::thread([] {
        winapi::Owned<IErrorInfo> other;
        EXPECT_EQ(GetErrorInfo(0, other.Out()), S_FALSE);
        EXPECT_EQ(other.Get(), nullptr);
    }).join();

    winapi::Owned<IErrorInfo> current;
    ASSERT_EQ(GetErrorInfo(0, current.Out()), S_OK);
    winapi::OwnedBstr source;
    winapi::OwnedBstr description;
    GUID guid;
    DWORD context = 0;
    current->GetSource(source.Out());
    current->GetDescription(description.Out());
    current->GetGUID(&guid);
    current->GetHelpContext(&context);
    EXPECT_EQ(std::u16string(source.Get()), u"Source");
    EXPECT_EQ(std::u16string(description.Get()), u"What went wrong.\r\n");
    EXPECT_TRUE(IsEqualGUID(guid, IID_IDispatch));
    EXPECT_EQ(context, 7u);
    EXPECT_EQ(GetErrorInfo(0, current.Out()), S_FALSE) << "taking the object clears it";
}

}  // namespace
