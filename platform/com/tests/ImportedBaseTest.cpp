// A library whose interface derives from an interface of another library: the module's type
// library resource 2, its imports found without the registry, and the base's members served
// through the derived interface's type information.
#include <winapi/ComErrors.h>
#include <winapi/Owners.h>
#include <winapi/TypeInfo.h>
#include <winapi/TypeLib.h>

#include <string>
#include <vector>

#include "ComponentFixture.h"

namespace {

std::u16string Wide(const std::string &text) {
    return std::u16string(text.begin(), text.end());
}

// libcomtest_calculator.so: libcomtest_calculator2.tlb beside it.
std::u16string SecondTlbPath() {
    const std::string path = COMPONENT_PATH;
    return Wide(path.substr(0, path.rfind('.')) + "2.tlb");
}

// The name of the type that `type` refers to.
std::u16string ReferredName(ITypeInfo *owner, HREFTYPE reference) {
    winapi::Owned<ITypeInfo> referred;
    winapi::OwnedBstr name;
    if (FAILED(owner->GetRefTypeInfo(reference, referred.Out())) ||
        FAILED(referred->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr)))
        return u"(not found)";
    return name.Get();
}

// Without anything registered, the second library's references reach the first library: in the
// module's resource 1, or in the .tlb file beside the second library's.
class ImportedBase : public RegistryFixture {};

TEST_F(ImportedBase, TheDerivedLibraryIsResourceTwoAndFindsItsBaseWithoutTheRegistry) {
    winapi::Owned<ITypeLib> missing;
    EXPECT_EQ(LoadTypeLib((Wide(COMPONENT_PATH) + u"\\3").c_str(), missing.Out()),
              TYPE_E_CANTLOADLIBRARY);
    for (const std::u16string &path : {Wide(COMPONENT_PATH) + u"\\2", SecondTlbPath()}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        winapi::Owned<ITypeLib> library;
        ASSERT_EQ(LoadTypeLib(path.c_str(), library.Out()), S_OK);
        winapi::Owned<ITypeInfo> derived;
        ASSERT_EQ(library->GetTypeInfoOfGuid(kCalculator2Iid, derived.Out()), S_OK);
        TYPEATTR *attributes = nullptr;
        ASSERT_EQ(derived->GetTypeAttr(&attributes), S_OK);
        EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FDISPATCHABLE, 0) << "its base is dual";
        EXPECT_EQ(attributes->cbSizeVft, (7 + 8 + 2) * sizeof(void *));
        derived->ReleaseTypeAttr(attributes);
        HREFTYPE base = 0;
        ASSERT_EQ(derived->GetRefTypeOfImplType(0, &base), S_OK);
        EXPECT_EQ(ReferredName(derived.Get(), base), u"ICalculator");
        FUNCDESC *tint = nullptr;
        ASSERT_EQ(derived->GetFuncDesc(1, &tint), S_OK);
        EXPECT_EQ(tint->oVft, (7 + 8 + 1) * static_cast<SHORT>(sizeof(void *)));
        EXPECT_EQ(ReferredName(derived.Get(), tint->lprgelemdescParam[0].tdesc.hreftype), u"Shade")
            << "an enumeration has no identifier: it is referred to by name";
        derived->ReleaseFuncDesc(tint);
        LPOLESTR inherited = const_cast<LPOLESTR>(u"add3");
        MEMBERID id = 0;
        EXPECT_EQ(derived->GetIDsOfNames(&inherited, 1, &id), S_OK);
        EXPECT_EQ(id, 1);
    }
}

class DerivedInvoke : public ComponentFixture {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        winapi::Owned<ITypeLib> library;
        ASSERT_EQ(LoadTypeLib((Wide(COMPONENT_PATH) + u"\\2").c_str(), library.Out()), S_OK);
        ASSERT_EQ(library->GetTypeInfoOfGuid(kCalculator2Iid, type_.Out()), S_OK);
        ASSERT_EQ(calculator_->QueryInterface(kCalculator2Iid, derived_.OutVoid()), S_OK);
    }
    void TearDown() override {
        derived_.Reset();
        type_.Reset();
        ComponentFixture::TearDown();
    }

    MEMBERID IdOf(const char16_t *name) {
        LPOLESTR asked = const_cast<LPOLESTR>(name);
        MEMBERID id = DISPID_UNKNOWN;
        status_ = type_->GetIDsOfNames(&asked, 1, &id);
        return id;
    }

    // Calls `member` through the derived interface's type information, arguments in order.
    Variant Run(MEMBERID member, std::vector<Variant> arguments) {
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        Variant result;
        status_ = type_->Invoke(derived_.Get(), member, DISPATCH_METHOD, &params, &result, nullptr,
                                nullptr);
        return result;
    }

    winapi::Owned<ITypeInfo> type_;
    winapi::Owned<ICalculator2> derived_;
    HRESULT status_ = E_FAIL;
};

TEST_F(DerivedInvoke, TheBasesMembersAndTheOwnAreCalledByName) {
    Variant sum = Run(IdOf(u"Add3"), {Variant(1), Variant(2), Variant(3)});
    EXPECT_EQ(status_, S_OK);
    EXPECT_EQ(sum.lVal, 6);
    Variant scaled = Run(IdOf(u"Scale"), {Variant(5)});
    EXPECT_EQ(status_, S_OK);
    EXPECT_EQ(scaled.lVal, 10) << "the base's default filled in";

    Variant large = Variant::Of(VT_I8);
    large.llVal = LONGLONG{1} << 40;
    Variant doubled = Run(IdOf(u"Twice"), {large});
    EXPECT_EQ(status_, S_OK);
    ASSERT_EQ(doubled.vt, VT_I8);
    EXPECT_EQ(doubled.llVal, LONGLONG{1} << 41);
    doubled = Run(IdOf(u"Twice"), {Variant(-21)});
    EXPECT_EQ(doubled.llVal, -42) << "a VT_I4 widened to the hyper";
    Variant tint = Run(IdOf(u"Tint"), {});
    EXPECT_EQ(tint.lVal, ShadeLight);

    EXPECT_EQ(IdOf(u"Invoke"), DISPID_UNKNOWN);
    EXPECT_EQ(status_, DISP_E_UNKNOWNNAME) << "IDispatch's own functions are no members";
    Run(0x7777, {});
    EXPECT_EQ(status_, DISP_E_MEMBERNOTFOUND);
}

}  // namespace
