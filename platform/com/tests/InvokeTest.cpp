#include <winapi/ComErrors.h>
#include <winapi/ErrorInfo.h>
#include <winapi/Owners.h>
#include <winapi/TypeInfo.h>
#include <winapi/TypeLib.h>

#include <string>
#include <vector>

#include "ComponentFixture.h"
#include <testkit/TempFolder.h>
#include "TypeLibImage.h"

namespace {

// One dispatch call: the arguments in the order a caller writes them (positional first, then
// named ones with their parameter numbers).
struct Call {
    DISPID member;
    std::vector<Variant> positional;
    // Parameter numbers count from 0, so {2, ...} names the third parameter.
    std::vector<std::pair<DISPID, Variant>> named = {};
};

struct Outcome {
    HRESULT status;
    Variant result;
    UINT argumentError = 12345;
    winapi::OwnedException exception;
};

class Invoke : public ComponentFixture {
protected:
    Outcome Run(Call call) {
        // rgvarg holds the named arguments first, then the positional ones in reverse order.
        std::vector<VARIANT> arguments;
        std::vector<DISPID> names;
        for (auto &[id, value] : call.named) {
            arguments.push_back(value);
            names.push_back(id);
        }
        for (auto it = call.positional.rbegin(); it != call.positional.rend(); ++it)
            arguments.push_back(*it);
        DISPPARAMS params{arguments.data(), names.data(), static_cast<UINT>(arguments.size()),
                          static_cast<UINT>(names.size())};
        Outcome outcome;
        outcome.status = calculator_->Invoke(call.member, IID_NULL, 0, DISPATCH_METHOD, &params,
                                             &outcome.result, &outcome.exception,
                                             &outcome.argumentError);
        return outcome;
    }
};

TEST_F(Invoke, ResultsFollowTheDispatchRules) {
    // The double 1.6 is expected to round to 2, where truncation would give 1. Member 3 multiplies
    // and then adds: 7 * 3 + 5 = 26. With the factor left to its default of 2, 7 alone gives 14,
    // and naming only parameter 2 gives 7 * 2 + 1 = 15.
    struct Case {
        const char *what;
        Call call;
        LONG result;
    } cases[] = {
        {"positional arguments in reverse order", {1, {Variant(1), Variant(20), Variant(300)}}, 321},
        {"named arguments", {1, {Variant(1)}, {{2, Variant(300)}, {1, Variant(20)}}}, 321},
        {"coercion of a double", {1, {Variant::Double(1.6), Variant(0), Variant(0)}}, 2},
        {"default and missing optional filled in", {3, {Variant(7)}}, 14},
        {"an explicit missing argument takes the default", {3, {Variant(7), Variant::Missing()}}, 14},
        {"optional without default given", {3, {Variant(7), Variant(3), Variant(5)}}, 26},
        {"only the named optional", {3, {Variant(7)}, {{2, Variant(1)}}}, 15},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = Run(c.call);
        ASSERT_EQ(outcome.status, S_OK);
        EXPECT_EQ(outcome.result.vt, VT_I4);
        EXPECT_EQ(outcome.result.lVal, c.result);
    }
}

TEST_F(Invoke, StringsEnumerationsAndMixedTypes) {
    Outcome greeting = Run({2, {Variant(u"Ada")}});
    ASSERT_EQ(greeting.status, S_OK);
    ASSERT_EQ(greeting.result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(greeting.result.bstrVal), u"Hello, Ada");

    // With no arguments at all, both parameters take their defaults, the enumeration as its
    // number.
    Outcome defaults = Run({6, {}});
    ASSERT_EQ(defaults.status, S_OK);
    EXPECT_EQ(std::u16string(defaults.result.bstrVal), u"2:plain");
    Outcome chosen = Run({6, {Variant(static_cast<LONG>(ShadeNone)), Variant(u"x")}});
    ASSERT_EQ(chosen.status, S_OK);
    EXPECT_EQ(std::u16string(chosen.result.bstrVal), u"-2147483648:x");

    Variant flag;
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    Outcome mixed = Run({7, {Variant::Double(0.5), Variant(2), flag, Variant(40)}});
    ASSERT_EQ(mixed.status, S_OK);
    EXPECT_EQ(mixed.result.vt, VT_R8);
    EXPECT_DOUBLE_EQ(mixed.result.dblVal, 1042.5);
}

// Calls Invoke directly because Run passes copies, in which the increment would be lost to the
// test.
TEST_F(Invoke, VariantPointerReceivesTheCallersVariant) {
    Variant counter(41);
    DISPPARAMS params{&counter, nullptr, 1, 0};
    ASSERT_EQ(calculator_->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                  nullptr),
              S_OK);
    EXPECT_EQ(counter.lVal, 42);

    Variant target(9);
    // A reference to another variant is followed: target goes from 9 to 10, while the reference
    // itself stays as it was.
    Variant reference;
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &target;
    params = {&reference, nullptr, 1, 0};
    ASSERT_EQ(calculator_->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                  nullptr),
              S_OK);
    EXPECT_EQ(target.lVal, 10);
    EXPECT_EQ(reference.vt, VT_BYREF | VT_VARIANT);
}

// A peer that only counts its references.
class Peer final : public IPeer {
public:
    HRESULT QueryInterface(REFIID, void **object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT Ping() override { return S_OK; }

    ULONG references = 1;
};

TEST_F(Invoke, AnInterfaceThatIsNotDispatchableTakesAnyInterfacePointer) {
    Peer peer;
    Variant unknown;
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = &peer;
    Variant dispatch;
    dispatch.vt = VT_DISPATCH;
    dispatch.pdispVal = reinterpret_cast<IDispatch *>(static_cast<IUnknown *>(&peer));
    for (Variant *argument : {&unknown, &dispatch}) {
        SCOPED_TRACE(argument->vt);
        Outcome outcome = Run({8, {*argument}});
        ASSERT_EQ(outcome.status, S_OK);
        EXPECT_EQ(outcome.result.vt, VT_I4);
        EXPECT_GT(outcome.result.lVal, 0);
    }
    EXPECT_EQ(peer.references, 1u) << "every reference taken was given back";
    unknown.vt = VT_EMPTY;
    dispatch.vt = VT_EMPTY;
    EXPECT_EQ(Run({8, {Variant(u"peer")}}).status, DISP_E_TYPEMISMATCH);
}

// The calculator's library with the default of Scale's factor stored as `factor`, loaded from a
// file of its own.
winapi::Owned<ITypeInfo> CalculatorWithDefault(const TempFolder &folder,
                                               const com::typelib::Value &factor) {
    std::string source = COMPONENT_PATH;
    std::string bytes = ReadContents(source.substr(0, source.rfind('.')) + ".tlb");
    com::typelib::Library library;
    winapi::Owned<ITypeInfo> type;
    if (FAILED(com::typelib::ReadImage(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                       bytes.size(), &library)))
        return type;
    for (com::typelib::Type &each : library.types) {
        for (com::typelib::Func &func : each.funcs) {
            if (func.name == u"Scale") func.params[1].defaultValue = factor;
        }
    }
    std::vector<std::uint8_t> image = com::typelib::WriteImage(library);
    std::string path = folder.Path("scale.tlb");
    WriteContents(path, std::string(image.begin(), image.end()));
    std::u16string wide(path.begin(), path.end());
    winapi::Owned<ITypeLib> loaded;
    if (SUCCEEDED(LoadTypeLib(wide.c_str(), loaded.Out())))
        loaded->GetTypeInfoOfGuid(kCalculatorIid, type.Out());
    return type;
}

TEST_F(Invoke, ADefaultOfAnotherTypeIsConvertedToTheParameters) {
    TempFolder folder;
    com::typelib::Value shortThree{VT_I2, 3, 0, {}};
    com::typelib::Value textThree{VT_BSTR, 0, 0, u"3"};
    for (const com::typelib::Value &factor : {shortThree, textThree}) {
        SCOPED_TRACE(factor.vt);
        winapi::Owned<ITypeInfo> type = CalculatorWithDefault(folder, factor);
        ASSERT_TRUE(type);
        Variant value(7);
        DISPPARAMS params{&value, nullptr, 1, 0};
        winapi::OwnedVariant result;
        ASSERT_EQ(type->Invoke(static_cast<ICalculator *>(calculator_), 3, DISPATCH_METHOD,
                               &params, &result, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(result.vt, VT_I4);
        EXPECT_EQ(result.lVal, 21);
    }
}

TEST_F(Invoke, RefusalsHaveTheirResults) {
    // argumentError is an index into the reversed argument array. In the call with "two" the array
    // is 3, "two", 1, so the index is 1. Named arguments come first: of the two that name
    // parameter 1, the second is refused, at index 1. Wrong counts, omitted parameters and unknown
    // members leave the start value 12345.
    struct Case {
        const char *what;
        Call call;
        HRESULT status;
        UINT argumentError;
    } cases[] = {
        {"too many arguments", {1, {Variant(1), Variant(2), Variant(3), Variant(4)}},
         DISP_E_BADPARAMCOUNT, 12345},
        {"a required parameter missing", {1, {Variant(1), Variant(2)}}, DISP_E_PARAMNOTOPTIONAL,
         12345},
        {"a required parameter explicitly missing",
         {1, {Variant(1), Variant::Missing(), Variant(3)}}, DISP_E_PARAMNOTOPTIONAL, 12345},
        {"an unknown member", {99, {}}, DISP_E_MEMBERNOTFOUND, 12345},
        {"a text that is no number", {1, {Variant(1), Variant(u"two"), Variant(3)}},
         DISP_E_TYPEMISMATCH, 1},
        {"a named argument for the retval", {1, {Variant(1)}, {{3, Variant(0)}}},
         DISP_E_PARAMNOTFOUND, 0},
        {"a named argument twice", {1, {Variant(1)}, {{1, Variant(0)}, {1, Variant(0)}}},
         DISP_E_PARAMNOTFOUND, 1},
        {"a named argument for a positional one", {1, {Variant(1)}, {{0, Variant(0)}}},
         DISP_E_PARAMNOTFOUND, 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = Run(c.call);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.argumentError, c.argumentError);
        // A refused call must leave the result empty.
        EXPECT_EQ(outcome.result.vt, VT_EMPTY);
    }
}

TEST_F(Invoke, FailureBecomesAnExceptionWithTheErrorObject) {
    Outcome outcome;
    Variant code(static_cast<LONG>(0x80070005u));
    DISPPARAMS params{&code, nullptr, 1, 0};
    outcome.status = calculator_->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &params,
                                         &outcome.result, &outcome.exception, nullptr);
    EXPECT_EQ(outcome.status, DISP_E_EXCEPTION);
    EXPECT_EQ(outcome.exception.scode, static_cast<SCODE>(0x80070005u));
    ASSERT_NE(outcome.exception.bstrSource, nullptr);
    EXPECT_EQ(std::u16string(outcome.exception.bstrSource), u"Calculator");
    EXPECT_EQ(std::u16string(outcome.exception.bstrDescription), u"The calculation failed.");
    IErrorInfo *left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE) << "Invoke took the error object";
}

TEST_F(Invoke, TableOfFunctionsAndDispatchAgree) {
    LONG sum = 0;
    ASSERT_EQ(calculator_->Add3(4, 5, 6, &sum), S_OK);
    EXPECT_EQ(sum, 15);
    BSTR name = SysAllocString(u"Bo");
    BSTR text = nullptr;
    ASSERT_EQ(calculator_->Greet(name, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"Hello, Bo");
    SysFreeString(name);
    SysFreeString(text);

    // The first name is the member and the second one of its parameters; both are found despite
    // their different case.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"scale"), const_cast<LPOLESTR>(u"FACTOR")};
    DISPID ids[2];
    ASSERT_EQ(calculator_->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 1);
    // Uses the looked-up numbers directly: 5 times the named factor 10, with nothing added, is 50.
    Outcome byName = Run({ids[0], {Variant(5)}, {{ids[1], Variant(10)}}});
    ASSERT_EQ(byName.status, S_OK);
    EXPECT_EQ(byName.result.lVal, 50);
}

}  // namespace
