#include <winapi/ComErrors.h>

#include <filesystem>
#include <thread>

#include "ComponentFixture.h"

namespace {

using ClassCreation = ComponentFixture;

// The same GUID is spelled as key text, {0BADC0DE-0001-0002-0304-05060708090A}, in the test of
// failures; change both together.
const CLSID kUnknownClass = {0x0BADC0DE, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

TEST_F(ClassCreation, ProgIdsFollowCurVer) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Tresk.Calculator", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, kCalculatorClsid));
    // Points the unversioned name at a different class, so the lookup below gives the calculator
    // only if it goes through CurVer. Its lower-case spelling also shows that case is ignored.
    ASSERT_EQ(SetValue(u"Tresk.Calculator\\CLSID", u"", u"{00000000-0000-0000-0000-000000000001}"),
              0);
    ASSERT_EQ(CLSIDFromProgID(u"tresk.calculator", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, kCalculatorClsid)) << "CurVer names the current version";
    // CLSIDFromString takes a ProgID as well as the braced form.
    ASSERT_EQ(CLSIDFromString(u"Tresk.Calculator.1", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, kCalculatorClsid));
    EXPECT_EQ(CLSIDFromProgID(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kCalculatorClsid, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Tresk.Calculator.1");
    CoTaskMemFree(progId);
    EXPECT_EQ(ProgIDFromCLSID(kUnknownClass, &progId), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassCreation, FailuresHaveTheirResults) {
    // Starts non-null, so that the null check below proves a failed creation clears the out
    // pointer.
    IUnknown *object = reinterpret_cast<IUnknown *>(1);
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void **>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    ASSERT_EQ(SetValue(u"CLSID\\{0BADC0DE-0001-0002-0304-05060708090A}\\InprocServer32", u"",
                       u"/no/such/module.so"),
              0);
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void **>(&object)),
              CO_E_DLLNOTFOUND);

    // Registers the real component under a class it does not serve, so loading succeeds and the
    // refusal comes from the module itself. Widening the path char by char holds for ASCII only.
    std::string path = COMPONENT_PATH;
    std::u16string component(path.begin(), path.end());
    ASSERT_EQ(SetValue(u"CLSID\\{0BADC0DE-0001-0002-0304-05060708090A}\\InprocServer32", u"",
                       component),
              0);
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void **>(&object)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(CoCreateInstance(kCalculatorClsid, nullptr, CLSCTX_ALL, IID_ITypeLib,
                               reinterpret_cast<void **>(&object)),
              E_NOINTERFACE);
    // Asking for a local server alone finds nothing, although the same class can be created in
    // process.
    EXPECT_EQ(CoCreateInstance(kCalculatorClsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&object)),
              REGDB_E_CLASSNOTREG);

    // The new thread has not entered an apartment, which creation requires.
    std::thread([&] {
        IUnknown *elsewhere = nullptr;
        EXPECT_EQ(CoCreateInstance(kCalculatorClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   reinterpret_cast<void **>(&elsewhere)),
                  CO_E_NOTINITIALIZED);
    }).join();
}

// A module path relative to the current folder is refused, whatever that folder holds.
TEST_F(ClassCreation, ARelativeModulePathIsRefused) {
    std::filesystem::copy_file(COMPONENT_PATH, folder_.Path("calculator.so"));
    const std::filesystem::path current = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
    ASSERT_EQ(SetValue(u"CLSID\\{0BADC0DE-0001-0002-0304-05060708090A}\\InprocServer32", u"",
                       u"./calculator.so"),
              0);
    IUnknown *object = nullptr;
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void **>(&object)),
              CO_E_DLLNOTFOUND);
    EXPECT_EQ(object, nullptr);
    std::filesystem::current_path(current);
}

TEST_F(ClassCreation, ModuleUnloadsOnlyWhenItSaysSo) {
    ASSERT_TRUE(ComponentLoaded());
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ComponentLoaded()) << "an object is alive";

    IClassFactory *factory = nullptr;
    ASSERT_EQ(CoGetClassObject(kCalculatorClsid, CLSCTX_INPROC_SERVER, nullptr,
                               IID_IClassFactory, reinterpret_cast<void **>(&factory)),
              S_OK);
    calculator_->Release();
    // TearDown releases a non-null calculator_, so it must be cleared here to avoid a second
    // release.
    calculator_ = nullptr;
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ComponentLoaded()) << "a factory reference is held";

    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ComponentLoaded());

    // The new object goes back into calculator_, which leaves its release to TearDown.
    ASSERT_EQ(CoCreateInstance(kCalculatorClsid, nullptr, CLSCTX_INPROC_SERVER, kCalculatorIid,
                               reinterpret_cast<void **>(&calculator_)),
              S_OK)
        << "loaded again on demand";
    LONG sum = 0;
    EXPECT_EQ(calculator_->Add3(1, 2, 3, &sum), S_OK);
    EXPECT_EQ(sum, 6);
}

// The CLSID key is shared with other classes, so unregistering must delete the component's own
// keys beneath it and leave the root.
TEST_F(ClassCreation, UnregisteringKeepsTheClassRoot) {
    ASSERT_EQ(CallServerFunction("DllUnregisterServer"), S_OK);
    EXPECT_TRUE(KeyExists(u"CLSID"));
    EXPECT_FALSE(KeyExists(u"Tresk.Calculator"));
    EXPECT_FALSE(KeyExists(u"Tresk.Calculator.1"));
    EXPECT_FALSE(KeyExists(u"CLSID\\{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E62}"));
    EXPECT_FALSE(KeyExists(u"TypeLib\\{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E60}"));
    EXPECT_FALSE(KeyExists(u"Interface\\{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E61}"));
}

}  // namespace
