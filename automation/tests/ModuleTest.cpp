// The module: its server functions, class factory, aggregation, unloading and registration.
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <winapi/Owners.h>
#include <winapi/Registry.h>

#include "ZavrixFixture.h"

namespace {

const std::u16string kClassKey = u"CLSID\\{2A45A3B8-98C0-4372-B964-5E1153FEFF83}";
const std::u16string kLibraryKey = u"TypeLib\\{57294FAE-7F9F-47A0-9F54-203884BCE3E5}";
const std::u16string kSecondLibraryKey = u"TypeLib\\{4327EF52-D34D-4CE7-92E1-4F991FEB01D5}";

// The module loaded for the length of a test, with its exported functions.
class LoadedModule {
public:
    explicit LoadedModule(const std::string &path) : handle_(dlopen(path.c_str(), RTLD_NOW)) {}
    ~LoadedModule() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    template <typename Function>
    Function Get(const char *name) const {
        return reinterpret_cast<Function>(dlsym(handle_, name));
    }
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void **ppv) const {
        return Get<DllGetClassObjectFunction>("DllGetClassObject")(clsid, riid, ppv);
    }
    HRESULT CanUnloadNow() const { return Get<DllCanUnloadNowFunction>("DllCanUnloadNow")(); }
    winapi::Owned<IClassFactory> Factory() const {
        winapi::Owned<IClassFactory> factory;
        GetClassObject(CLSID_Zavrix, IID_IClassFactory, factory.OutVoid());
        return factory;
    }

private:
    void *handle_;
};

// An outer object that answers only IUnknown itself and counts its references.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void **ppvObject) override {
        *ppvObject = nullptr;
        // Refusing other interfaces keeps the inner object's own ones from being reached through
        // this object.
        if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *ppvObject = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    // The count reaching zero deletes nothing, because the test keeps this object on its stack.
    ULONG Release() override { return --references; }
    // The first reference is the test's own, so 2 means that one interface of the inner object is
    // held.
    ULONG references = 1;
};

// An object that aggregates a Zavrix object the way COM objects do: it answers IUnknown itself,
// hands IZavrix out from its inner object and has no other interface; its last Release releases
// the inner object.
class Aggregator final : public IUnknown {
public:
    explicit Aggregator(IClassFactory *factory) {
        factory->CreateInstance(this, IID_IUnknown, reinterpret_cast<void **>(&inner));
    }
    HRESULT QueryInterface(REFIID riid, void **ppvObject) override {
        *ppvObject = nullptr;
        if (IsEqualIID(riid, IID_IZavrix)) return inner->QueryInterface(riid, ppvObject);
        if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *ppvObject = static_cast<IUnknown *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) {
            inner->Release();
            delete this;
        }
        return left;
    }
    IUnknown *inner = nullptr;
    ULONG references = 1;
};

class ModuleTest : public ZavrixFixture {
protected:
    LoadedModule module_{ZAVRIX_PATH};
};

TEST_F(ModuleTest, OnlyTheServerFunctionsAreExported) {
    for (const char *name :
         {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(module_.Get<void *>(name), nullptr) << name;
    // These are mangled names of C++ members. The engine is compiled into the module but must not
    // be visible in its export table.
    EXPECT_EQ(module_.Get<void *>("_ZN5Tresk4OpenEPKciil"), nullptr);
    EXPECT_EQ(module_.Get<void *>("_ZN5TreskC1Ev"), nullptr);
}

TEST_F(ModuleTest, TheClassFactoryIsCachedAndAsksForKnownClassesOnly) {
    void *unknown = reinterpret_cast<void *>(1);
    EXPECT_EQ(module_.GetClassObject(IID_IZavrix, IID_IClassFactory, &unknown),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(module_.GetClassObject(CLSID_Zavrix, IID_IDispatch, &unknown), E_NOINTERFACE);
    EXPECT_EQ(module_.GetClassObject(CLSID_Zavrix, IID_IClassFactory, nullptr), E_POINTER);
    const winapi::Owned<IClassFactory> first = module_.Factory();
    const winapi::Owned<IClassFactory> second = module_.Factory();
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(first.Get(), second.Get());
}

TEST_F(ModuleTest, TheModuleCanUnloadWhenNothingHoldsIt) {
    zavrix_.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
    winapi::Owned<IClassFactory> factory = module_.Factory();
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);  // a client's reference to the factory
    winapi::Owned<IZavrix> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IZavrix, object.OutVoid()), S_OK);
    factory.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);  // a live object
    object.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
    factory = module_.Factory();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);  // a lock
    factory = module_.Factory();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

TEST_F(ModuleTest, ObjectsAreCreatedForEveryInterfaceTheyHave) {
    const winapi::Owned<IClassFactory> factory = module_.Factory();
    void *object = reinterpret_cast<void *>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    winapi::Owned<ISupportErrorInfo> support;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISupportErrorInfo, support.OutVoid()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IZavrix), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IZavrix2), S_OK);
    winapi::Owned<IZavrix> zavrix;
    ASSERT_EQ(support->QueryInterface(IID_IZavrix, zavrix.OutVoid()), S_OK);
    winapi::Owned<IUnknown> viaDispatch;
    zavrix->QueryInterface(IID_IDispatch, viaDispatch.OutVoid());
    EXPECT_EQ(viaDispatch.Get(), static_cast<IUnknown *>(zavrix.Get()));
    winapi::Owned<IZavrix2> wide;
    ASSERT_EQ(zavrix->QueryInterface(IID_IZavrix2, wide.OutVoid()), S_OK);
    EXPECT_EQ(static_cast<IZavrix *>(wide.Get()), zavrix.Get()) << "one table for both";
    wide.Reset();
    viaDispatch.Reset();
    zavrix.Reset();
    EXPECT_EQ(support.Take()->Release(), 0u);
}

TEST_F(ModuleTest, AggregatesAreMadeForIUnknownOnly) {
    winapi::Owned<IClassFactory> factory = module_.Factory();
    Outer outer;
    void *object = reinterpret_cast<void *>(1);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IDispatch, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    winapi::Owned<IUnknown> inner;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.OutVoid()), S_OK);
    winapi::Owned<IZavrix> zavrix;
    ASSERT_EQ(inner->QueryInterface(IID_IZavrix, zavrix.OutVoid()), S_OK);
    EXPECT_EQ(outer.references, 2u);  // the interface counts on the outer object
    winapi::Owned<IUnknown> identity;
    zavrix->QueryInterface(IID_IUnknown, identity.OutVoid());
    EXPECT_EQ(identity.Get(), &outer);
    identity.Reset();
    LONG result = 0;
    EXPECT_EQ(zavrix->Initialize(ZVX_MODE_READ, 512, &result), S_OK);
    EXPECT_EQ(result, 0);
    zavrix.Reset();
    EXPECT_EQ(outer.references, 1u);
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(inner.Take()->Release(), 0u);
    factory.Reset();
    zavrix_.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

// Every interface of the aggregated object answers QueryInterface as the aggregate does, and
// counts its references on it.
TEST_F(ModuleTest, AnAggregatedObjectAnswersAsItsOuterObject) {
    auto *outer = new Aggregator(module_.Factory().Get());
    ASSERT_NE(outer->inner, nullptr);
    winapi::Owned<IZavrix> zavrix;
    ASSERT_EQ(outer->QueryInterface(IID_IZavrix, zavrix.OutVoid()), S_OK);
    EXPECT_EQ(outer->references, 2u);
    const struct {
        const char *name;
        const IID &iid;
    } interfaces[] = {{"IUnknown", IID_IUnknown},
                      {"IDispatch", IID_IDispatch},
                      {"IZavrix", IID_IZavrix},
                      {"IZavrix2", IID_IZavrix2},
                      {"ISupportErrorInfo", IID_ISupportErrorInfo},
                      {"IClassFactory", IID_IClassFactory}};
    for (const auto &asked : interfaces) {
        SCOPED_TRACE(asked.name);
        winapi::Owned<IUnknown> fromOuter;
        winapi::Owned<IUnknown> fromInner;
        const HRESULT outerStatus = outer->QueryInterface(asked.iid, fromOuter.OutVoid());
        EXPECT_EQ(zavrix->QueryInterface(asked.iid, fromInner.OutVoid()), outerStatus);
        EXPECT_EQ(fromInner.Get(), fromOuter.Get());
    }
    EXPECT_EQ(zavrix->AddRef(), 3u);
    EXPECT_EQ(zavrix->Release(), 2u);
    EXPECT_EQ(zavrix.Take()->Release(), 1u);
    zavrix_.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(outer->Release(), 0u);
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

TEST_F(ModuleTest, RegistrationWritesTheScriptsKeysAndTheTypeLibrary) {
    EXPECT_EQ(Value(u"Zavrix.1"), u"Zavrix Class");
    EXPECT_EQ(Value(u"Zavrix\\CurVer"), u"Zavrix.1");
    EXPECT_EQ(Value(u"Zavrix\\CLSID"), u"{2A45A3B8-98C0-4372-B964-5E1153FEFF83}");
    EXPECT_EQ(Value(kClassKey + u"\\InprocServer32"), Wide(ZAVRIX_PATH));
    EXPECT_EQ(Value(kClassKey + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(Value(kClassKey + u"\\VersionIndependentProgID"), u"Zavrix");
    EXPECT_TRUE(KeyExists(kClassKey + u"\\Programmable"));
    EXPECT_EQ(Value(kClassKey + u"\\TypeLib"), u"{57294FAE-7F9F-47A0-9F54-203884BCE3E5}");
    const std::u16string library = kLibraryKey + u"\\1.0";
    EXPECT_EQ(Value(library), u"Zavrix 2.1 Type Library");
    EXPECT_EQ(Value(library + u"\\0\\win64"), Wide(ZAVRIX_PATH));
    const std::string folder = std::filesystem::path(ZAVRIX_PATH).parent_path().string() + "/";
    EXPECT_EQ(Value(library + u"\\HELPDIR"), Wide(folder));
    const std::u16string second = kSecondLibraryKey + u"\\1.0";
    EXPECT_EQ(Value(second), u"Zavrix 2.1 Type Library for files of any size");
    EXPECT_EQ(Value(second + u"\\0\\win64"), Wide(ZAVRIX_PATH) + u"\\2");
    EXPECT_EQ(Value(second + u"\\HELPDIR"), Wide(folder));
    const std::u16string wide = u"Interface\\{28A31048-D947-48A8-9AF0-DFD167F41F85}";
    EXPECT_EQ(Value(wide), u"IZavrix2");
    EXPECT_EQ(Value(wide + u"\\TypeLib"), u"{4327EF52-D34D-4CE7-92E1-4F991FEB01D5}");
    EXPECT_EQ(Value(u"Interface\\{3E7D2B49-54F0-4B68-B3D5-FC3AEA1DF0F3}\\TypeLib"),
              u"{57294FAE-7F9F-47A0-9F54-203884BCE3E5}");
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"Zavrix", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_Zavrix));
}

TEST_F(ModuleTest, RegisteringAgainRenewsTheClassKey) {
    ASSERT_EQ(SetValue(kClassKey + u"\\Stale", u"", u"left over"), 0);
    ASSERT_EQ(SetValue(u"CLSID\\{00000000-0000-0000-0000-000000000001}", u"", u"other"), 0);
    EXPECT_EQ(CallServerFunction(ZAVRIX_PATH, "DllRegisterServer"), S_OK);
    EXPECT_FALSE(KeyExists(kClassKey + u"\\Stale"));
    EXPECT_EQ(Value(kClassKey + u"\\ProgID"), u"Zavrix.1");

    EXPECT_EQ(CallServerFunction(ZAVRIX_PATH, "DllUnregisterServer"), S_OK);
    EXPECT_FALSE(KeyExists(u"Zavrix"));
    EXPECT_FALSE(KeyExists(u"Zavrix.1"));
    EXPECT_FALSE(KeyExists(kClassKey));
    EXPECT_FALSE(KeyExists(kLibraryKey));
    EXPECT_FALSE(KeyExists(kSecondLibraryKey));
    EXPECT_FALSE(KeyExists(u"Interface\\{28A31048-D947-48A8-9AF0-DFD167F41F85}"));
    EXPECT_TRUE(KeyExists(u"CLSID\\{00000000-0000-0000-0000-000000000001}"));
    EXPECT_EQ(CallServerFunction(ZAVRIX_PATH, "DllUnregisterServer"), S_OK);
}

// Without a registered library IDispatch fails with the loading's HRESULT.
TEST_F(ModuleTest, DispatchNeedsTheRegisteredLibrary) {
    EXPECT_EQ(CallServerFunction(ZAVRIX_PATH, "DllUnregisterServer"), S_OK);
    zavrix_.Reset();
    CoFreeUnusedLibraries();
    winapi::Owned<IZavrix> object;
    ASSERT_EQ(module_.Factory()->CreateInstance(nullptr, IID_IZavrix, object.OutVoid()), S_OK);
    Outcome outcome;
    Call(object.Get(), u"GetMode", {}, {}, outcome);
    EXPECT_EQ(outcome.status, TYPE_E_LIBNOTREGISTERED);
    UINT count = 0;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
}

// A module in a folder whose name has a quote registers that path, and the tool says so.
TEST_F(ModuleTest, TheRegisterToolRegistersAModuleByPath) {
    // The space and the apostrophe test the quoting, and the new folder proves that the path
    // registered is that of the module given to the tool.
    const std::string quoted = folder_.Path("it's here");
    std::filesystem::create_directory(quoted);
    const std::string copy = quoted + "/zavrix.so";
    std::filesystem::copy_file(ZAVRIX_PATH, copy);
    const std::string command =
        std::string(REGISTER_TOOL) + " \"" + copy + "\" > \"" + folder_.Path("out.txt") + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadContents(folder_.Path("out.txt")), "Registered " + copy + "\n");
    EXPECT_EQ(Value(kClassKey + u"\\InprocServer32"), Wide(copy));
    const std::string undo = std::string(REGISTER_TOOL) + " -u \"" + copy + "\" > /dev/null";
    ASSERT_EQ(std::system(undo.c_str()), 0);
    EXPECT_FALSE(KeyExists(kClassKey));
    const std::string missing = std::string(REGISTER_TOOL) + " /no/module.so 2> /dev/null";
    // A module that cannot be found must give a failing exit status, for scripts that call the
    // tool.
    EXPECT_NE(std::system(missing.c_str()), 0);
}

TEST_F(ModuleTest, TheVersionRecordIsDataInTheModule) {
    const std::string image = ReadContents(ZAVRIX_PATH);
    // The record is sought in the raw bytes of the file as one run of text, so the order of its
    // lines matters as well as their values.
    EXPECT_NE(image.find("FileVersion=2.1.0.0\nProductVersion=2.1.0.0\nLanguage=0x0409\n"
                         "CodePage=1200\nFileDescription=Zavrix COM Component\n"
                         "OriginalFilename=Zavrix.dll\nInternalName=Zavrix.dll\n"
                         "OLESelfRegister=\n"),
              std::string::npos);
}

// A module that carries no libraries registers the .tlb files beside it, both of them.
TEST_F(ModuleTest, TheLibrariesComeFromTheTlbFilesWhenTheModuleHasNone) {
    const std::string module = folder_.Path("bare.so");
    const std::string strip =
        "objcopy --remove-section=.tresk_typelib --remove-section=.tresk_typelib2 \"" +
        std::string(ZAVRIX_PATH) + "\" \"" + module + "\"";
    ASSERT_EQ(std::system(strip.c_str()), 0);
    winapi::Owned<ITypeLib> library;
    ASSERT_NE(LoadTypeLib(Wide(module).c_str(), library.Out()), S_OK);
    EXPECT_EQ(CallServerFunction(module, "DllRegisterServer"), TYPE_E_CANTLOADLIBRARY);
    std::filesystem::copy_file(ZAVRIX_TLB, folder_.Path("bare.tlb"));
    EXPECT_EQ(CallServerFunction(module, "DllRegisterServer"), TYPE_E_CANTLOADLIBRARY)
        << "the second library is missing still";
    EXPECT_EQ(Value(kClassKey + u"\\InprocServer32"), Wide(ZAVRIX_PATH)) << "nothing written";
    std::filesystem::copy_file(ZAVRIX_TLB2, folder_.Path("bare2.tlb"));
    EXPECT_EQ(CallServerFunction(module, "DllRegisterServer"), S_OK);
    EXPECT_EQ(Value(kLibraryKey + u"\\1.0\\0\\win64"), Wide(folder_.Path("bare.tlb")));
    EXPECT_EQ(Value(kSecondLibraryKey + u"\\1.0\\0\\win64"), Wide(folder_.Path("bare2.tlb")));
    EXPECT_EQ(CallServerFunction(module, "DllUnregisterServer"), S_OK);
    EXPECT_FALSE(KeyExists(kLibraryKey));
    EXPECT_FALSE(KeyExists(kSecondLibraryKey));
}

// A registration that fails writes nothing: here the library cannot be loaded, as the module's
// folder has a name that is not UTF-8.
TEST_F(ModuleTest, AFailedRegistrationLeavesNoKeyBehind) {
    ASSERT_EQ(CallServerFunction(ZAVRIX_PATH, "DllUnregisterServer"), S_OK);
    const std::string folder = folder_.Path("not utf-8 \xff");
    std::filesystem::create_directory(folder);
    const std::string copy = folder + "/zavrix.so";
    std::filesystem::copy_file(ZAVRIX_PATH, copy);
    EXPECT_TRUE(FAILED(CallServerFunction(copy, "DllRegisterServer")));
    const std::u16string keys[] = {u"Zavrix", u"Zavrix.1", kClassKey, kLibraryKey,
                                   kSecondLibraryKey};
    for (const std::u16string &key : keys) {
        EXPECT_FALSE(KeyExists(key)) << std::string(key.begin(), key.end());
    }
}

// An unregistration that cannot change the registry says so, and the tool does not claim it did.
TEST_F(ModuleTest, AFailedUnregistrationIsReported) {
    const std::string registry = folder_.Path("tresk/registry.db");
    setenv("XDG_DATA_HOME", folder_.Path("elsewhere").c_str(), 1);
    KeyExists(u"Zavrix");  // the thread's connection to the registry ends
    setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    ASSERT_EQ(chmod(registry.c_str(), 0666), 0);
    EXPECT_TRUE(FAILED(CallServerFunction(ZAVRIX_PATH, "DllUnregisterServer")));
    const std::string command = std::string(REGISTER_TOOL) + " -u \"" + ZAVRIX_PATH + "\" > \"" +
                                folder_.Path("out.txt") + "\" 2> \"" + folder_.Path("err.txt") + "\"";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadContents(folder_.Path("out.txt")), "");
    EXPECT_NE(ReadContents(folder_.Path("err.txt")).find("is refused"), std::string::npos);
    setenv("XDG_DATA_HOME", folder_.Path("elsewhere").c_str(), 1);
    KeyExists(u"Zavrix");
    setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    ASSERT_EQ(chmod(registry.c_str(), 0600), 0);
    EXPECT_TRUE(KeyExists(kClassKey)) << "nothing was removed";
}

}  // namespace
