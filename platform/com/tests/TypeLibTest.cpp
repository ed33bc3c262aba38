/*
 * Checks the test component's type library by way of the registry, the module and the .tlb file
 * beside it, and then reads the descriptions inside. The first tests compare registry values, load
 * the library by id and version, and open both files to see that they carry the same library. The
 * LoadedLibrary tests share a fixture that opens the .tlb file and looks up the ICalculator
 * description before each test body runs. Descriptors are handed back to the type info that gave
 * them, and strings go through Take, which frees them. The last test offers the loader paths that
 * are not regular files.
 */
#include <winapi/ComErrors.h>
#include <winapi/Owners.h>
#include <winapi/TypeLib.h>

#include <string>

#include <sys/stat.h>

#include "ComponentFixture.h"

namespace {

using TypeLib = ComponentFixture;

// Widens byte by byte, so each byte becomes one UTF-16 unit. That gives the right text for ASCII
// only, which the component's path must therefore be.
std::u16string Wide(const std::string &text) {
    return std::u16string(text.begin(), text.end());
}

// Cuts the module's path at its last dot and adds the new ending, so "/out/calc.so" gives
// "/out/calc.tlb". The .tlb file must lie in the module's folder under the same base name.
std::u16string TlbPath() {
    std::string path = COMPONENT_PATH;
    return Wide(path.substr(0, path.rfind('.')) + ".tlb");
}

// Takes ownership of the BSTR and copies its text into the result before the owner goes out of
// scope. A null BSTR comes back as empty text, so callers cannot tell null from empty here.
std::u16string Take(BSTR text) {
    const winapi::OwnedBstr owned(text);
    return owned ? owned.Get() : u"";
}

TEST_F(TypeLib, RegisteredWithThePublishedLayout) {
    std::u16string lib = u"TypeLib\\{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E60}\\1.0";
    EXPECT_EQ(Value(lib), u"Tresk Test Calculator 1.0 Type Library");
    EXPECT_EQ(Value(lib + u"\\0\\win64"), Wide(COMPONENT_PATH));
    // The value is LIBFLAG_FHASDISKIMAGE, which is 8. The source parser sets that flag on a
    // library whatever its attributes say.
    EXPECT_EQ(Value(lib + u"\\FLAGS"), u"8");
    std::u16string iface = u"Interface\\{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E61}";
    EXPECT_EQ(Value(iface), u"ICalculator");
    EXPECT_EQ(Value(iface + u"\\ProxyStubClsid32"), u"{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(Value(iface + u"\\TypeLib"), u"{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E60}");
    EXPECT_EQ(Value(iface + u"\\TypeLib", u"Version"), u"1.0");
    EXPECT_EQ(Value(u"CLSID\\{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E62}\\InprocServer32",
                    u"ThreadingModel"),
              u"Apartment");

    winapi::Owned<ITypeLib> library;
    // A registered minor version must be at least the one asked for, so 1.0 cannot serve a request
    // for 1.1.
    EXPECT_EQ(LoadRegTypeLib(kCalculatorLibId, 1, 1, 0, library.Out()), TYPE_E_LIBNOTREGISTERED)
        << "no minor version 1";
    // The major version has to match exactly; an older one does not stand in for 2.0.
    EXPECT_EQ(LoadRegTypeLib(kCalculatorLibId, 2, 0, 0, library.Out()), TYPE_E_LIBNOTREGISTERED);
    // The library is registered under language 0, as the "\\0\\win64" key above shows, yet a
    // request for 0x409 must still find it by falling back to the neutral entry.
    ASSERT_EQ(LoadRegTypeLib(kCalculatorLibId, 1, 0, 0x409, library.Out()), S_OK);
}

TEST_F(TypeLib, ModuleAndTlbFileCarryTheSameLibrary) {
    for (const std::u16string &path : {Wide(COMPONENT_PATH), TlbPath()}) {
        winapi::Owned<ITypeLib> library;
        ASSERT_EQ(LoadTypeLib(path.c_str(), library.Out()), S_OK);
        TLIBATTR *attributes = nullptr;
        ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
        EXPECT_TRUE(IsEqualGUID(attributes->guid, kCalculatorLibId));
        EXPECT_EQ(attributes->wMajorVerNum, 1);
        EXPECT_EQ(attributes->wMinorVerNum, 0);
        // The attribute block belongs to the library and has to go back to it before the owner
        // releases the library at the end of the pass.
        library->ReleaseTLibAttr(attributes);
        EXPECT_EQ(library->GetTypeInfoCount(), 4u);
        BSTR name = nullptr;
        BSTR doc = nullptr;
        // Index -1 asks for the name and description of the library itself rather than of one of
        // its types.
        ASSERT_EQ(library->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
        EXPECT_EQ(Take(name), u"CalculatorLib");
        EXPECT_EQ(Take(doc), u"Tresk Test Calculator 1.0 Type Library");
    }
    winapi::Owned<ITypeLib> library;
    EXPECT_EQ(LoadTypeLib(u"/no/such/file.tlb", library.Out()), TYPE_E_CANTLOADLIBRARY);
    // This is a regular file that can be opened and read, but its content is no type library. The
    // result must therefore differ from that for a missing file.
    EXPECT_EQ(LoadTypeLib(u"/proc/self/cmdline", library.Out()), TYPE_E_UNSUPFORMAT);
}

// Opens the library from the file, not through the registry, and keeps the ICalculator description
// at hand for the tests derived from it.
class LoadedLibrary : public TypeLib {
protected:
    void SetUp() override {
        TypeLib::SetUp();
        ASSERT_EQ(LoadTypeLib(TlbPath().c_str(), library_.Out()), S_OK);
        ASSERT_EQ(library_->GetTypeInfoOfGuid(kCalculatorIid, interface_.Out()), S_OK);
    }
    // Both owners are emptied here because fixture members are destroyed only after TearDown has
    // returned. Without the resets they would still hold the library while the base fixture is
    // being torn down.
    void TearDown() override {
        interface_.Reset();
        library_.Reset();
        TypeLib::TearDown();
    }
    winapi::Owned<ITypeLib> library_;
    winapi::Owned<ITypeInfo> interface_;
};

TEST_F(LoadedLibrary, InterfaceAttributesAndBase) {
    TYPEATTR *attributes = nullptr;
    ASSERT_EQ(interface_->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
    EXPECT_EQ(attributes->cFuncs, 8);
    EXPECT_EQ(attributes->cImplTypes, 1);
    // IDispatch takes 7 slots, 3 from IUnknown and 4 of its own, and ICalculator adds 8 methods: 7
    // + 8 = 15.
    EXPECT_EQ(attributes->cbSizeVft, 15 * sizeof(void *));
    // The `dual` attribute alone makes the parser set both this flag and the automation flag
    // checked next.
    EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FDUAL, 0);
    EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION, 0);
    interface_->ReleaseTypeAttr(attributes);

    HREFTYPE base;
    // For an interface, implemented type 0 is its base. The handle means something only to the
    // type info that gave it, so it is resolved through interface_ again.
    ASSERT_EQ(interface_->GetRefTypeOfImplType(0, &base), S_OK);
    winapi::Owned<ITypeInfo> dispatch;
    ASSERT_EQ(interface_->GetRefTypeInfo(base, dispatch.Out()), S_OK);
    BSTR name = nullptr;
    dispatch->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(Take(name), u"IDispatch");
    // The pointer is used again only after the previous block went back to its own type info. Each
    // block must return to the object it came from.
    ASSERT_EQ(dispatch->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, IID_IDispatch));
    EXPECT_EQ(attributes->cbSizeVft, 7 * sizeof(void *));
    dispatch->ReleaseTypeAttr(attributes);

    winapi::Owned<ITypeInfo> coclass;
    ASSERT_EQ(library_->GetTypeInfoOfGuid(kCalculatorClsid, coclass.Out()), S_OK);
    INT flags = 0;
    ASSERT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
    // Compared for equality and not by mask, so the class's first interface must be the default
    // one and carry neither the source nor the restricted flag.
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FCANCREATE, 0);
    coclass->ReleaseTypeAttr(attributes);
}

TEST_F(LoadedLibrary, FunctionDescriptionsCarryFlagsAndDefaults) {
    FUNCDESC *desc = nullptr;
    // GetFuncDesc takes a position counted from 0, while the member id comes from the source. The
    // third method is index 2 but has id 3.
    ASSERT_EQ(interface_->GetFuncDesc(2, &desc), S_OK);  // Scale
    EXPECT_EQ(desc->memid, 3);
    EXPECT_EQ(desc->invkind, INVOKE_FUNC);
    // The offset is in bytes: 7 inherited slots plus position 2 make slot 9, which is byte 72 with
    // 8-byte pointers.
    EXPECT_EQ(desc->oVft, 9 * static_cast<SHORT>(sizeof(void *)));
    EXPECT_EQ(desc->cParams, 4);
    EXPECT_EQ(desc->elemdescFunc.tdesc.vt, VT_HRESULT);
    const ELEMDESC *params = desc->lprgelemdescParam;
    EXPECT_EQ(params[0].tdesc.vt, VT_I4);
    EXPECT_EQ(params[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
    // The source parser adds the optional flag by itself when a parameter has a default value, so
    // both flags are expected together.
    EXPECT_EQ(params[1].paramdesc.wParamFlags,
              PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT);
    ASSERT_NE(params[1].paramdesc.pparamdescex, nullptr);
    EXPECT_EQ(params[1].paramdesc.pparamdescex->varDefaultValue.vt, VT_I4);
    EXPECT_EQ(params[1].paramdesc.pparamdescex->varDefaultValue.lVal, 2);
    // A pointer is described in two steps: VT_PTR outside, and the type it points to behind
    // lptdesc.
    EXPECT_EQ(params[2].tdesc.vt, VT_PTR);
    EXPECT_EQ(params[2].tdesc.lptdesc->vt, VT_VARIANT);
    EXPECT_EQ(params[2].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOPT);
    EXPECT_EQ(params[3].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    interface_->ReleaseFuncDesc(desc);

    ASSERT_EQ(interface_->GetFuncDesc(5, &desc), S_OK);  // Pick
    // The parameter's type is a reference to the enumeration, but its default is stored as a plain
    // VT_I4; 2 is ShadeDark.
    EXPECT_EQ(desc->lprgelemdescParam[0].tdesc.vt, VT_USERDEFINED);
    EXPECT_EQ(desc->lprgelemdescParam[0].paramdesc.pparamdescex->varDefaultValue.lVal, 2);
    // This reference points into the descriptor, so it may be read only until ReleaseFuncDesc
    // below.
    const VARIANT &label = desc->lprgelemdescParam[1].paramdesc.pparamdescex->varDefaultValue;
    EXPECT_EQ(label.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(label.bstrVal), u"plain");
    winapi::Owned<ITypeInfo> shade;
    // The type handle is read from the descriptor and must be resolved before that is released.
    // The Shade type info obtained here is used long after.
    ASSERT_EQ(interface_->GetRefTypeInfo(desc->lprgelemdescParam[0].tdesc.hreftype, shade.Out()),
              S_OK);
    interface_->ReleaseFuncDesc(desc);

    BSTR name = nullptr;
    BSTR doc = nullptr;
    ASSERT_EQ(shade->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), u"Shade");
    EXPECT_EQ(Take(doc), u"Shades.");
    // The third value has its top bit set and must arrive as the negative LONG -2147483648, which
    // shows that 32-bit values keep their bits on the way through the library.
    struct Constant {
        std::u16string name;
        LONG value;
        std::u16string doc;
    } expected[] = {{u"ShadeLight", 1, u"Light shade."},
                    {u"ShadeDark", 2, u"Dark shade."},
                    {u"ShadeNone", static_cast<LONG>(0x80000000u), u"No shade."}};
    for (UINT i = 0; i < 3; ++i) {
        VARDESC *var = nullptr;
        ASSERT_EQ(shade->GetVarDesc(i, &var), S_OK);
        EXPECT_EQ(var->varkind, VAR_CONST);
        EXPECT_EQ(var->lpvarValue->vt, VT_I4);
        EXPECT_EQ(var->lpvarValue->lVal, expected[i].value);
        // The constant's documentation is looked up by its member id, which is read from the
        // descriptor; that is why the descriptor is released last.
        ASSERT_EQ(shade->GetDocumentation(var->memid, &name, &doc, nullptr, nullptr), S_OK);
        EXPECT_EQ(Take(name), expected[i].name);
        EXPECT_EQ(Take(doc), expected[i].doc);
        shade->ReleaseVarDesc(var);
    }
}

TEST_F(LoadedLibrary, NamesAndDocumentation) {
    BSTR names[5] = {};
    UINT count = 0;
    // The 3 is Scale's member id, not its position. The answer holds the method's name first and
    // then its parameters in order, so four parameters give five names.
    ASSERT_EQ(interface_->GetNames(3, names, 5, &count), S_OK);
    ASSERT_EQ(count, 5u);
    const char16_t *expected[] = {u"Scale", u"value", u"factor", u"offset", u"result"};
    for (UINT i = 0; i < count; ++i) EXPECT_EQ(Take(names[i]), expected[i]);
    BSTR doc = nullptr;
    ASSERT_EQ(interface_->GetDocumentation(1, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(doc), u"Adds three integers.");
    EXPECT_EQ(interface_->GetDocumentation(99, nullptr, &doc, nullptr, nullptr),
              TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(LoadedLibrary, IdsOfNamesIgnoreCaseAndCoverParameters) {
    // The first id in each answer is the method's member id, and those after it are parameter
    // positions from 0. For Scale, "Offset" is therefore 2 and "value" is 0. An unknown name gets
    // DISPID_UNKNOWN in its own place while the names around it are still resolved.
    struct Case {
        std::vector<const char16_t *> names;
        HRESULT status;
        std::vector<MEMBERID> ids;
    } cases[] = {
        {{u"add3"}, S_OK, {1}},
        {{u"SCALE", u"Offset", u"value"}, S_OK, {3, 2, 0}},
        {{u"Scale", u"nothing", u"factor"}, DISP_E_UNKNOWNNAME, {3, DISPID_UNKNOWN, 1}},
        {{u"Missing"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
    };
    for (const Case &c : cases) {
        // The filler 1234 is no expected id, so an entry that the call leaves unwritten makes the
        // comparison fail.
        std::vector<MEMBERID> ids(c.names.size(), 1234);
        std::vector<LPOLESTR> names;
        for (const char16_t *name : c.names) names.push_back(const_cast<LPOLESTR>(name));
        EXPECT_EQ(interface_->GetIDsOfNames(names.data(), static_cast<UINT>(names.size()),
                                            ids.data()),
                  c.status);
        EXPECT_EQ(ids, c.ids);
    }
}

// Only a regular file is read as a library: a folder, a device or a pipe is refused at once,
// never read without end or waited on, and no exception leaves the function.
TEST(LoadTypeLibFile, WhatIsNoRegularFileIsRefused) {
    TempFolder folder;
    const std::string pipe = folder.Path("pipe");
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string &path : {folder.Path(), std::string("/dev/zero"), pipe}) {
        SCOPED_TRACE(path);
        // Starts as a non-null value that is no real pointer, to prove that a refused load sets
        // the result to null.
        ITypeLib *library = reinterpret_cast<ITypeLib *>(1);
        EXPECT_EQ(LoadTypeLib(std::u16string(path.begin(), path.end()).c_str(), &library),
                  TYPE_E_UNSUPFORMAT);
        EXPECT_EQ(library, nullptr);
    }
}

}  // namespace
