// The index of a type's functions by member id and invocation kind.
#include <gtest/gtest.h>

#include <vector>

#include "FuncIndex.h"

namespace {

using com::typelib::Func;
using com::typelib::FuncIndex;

Func Member(MEMBERID memid, INVOKEKIND invkind) {
    Func func;
    func.memid = memid;
    func.invkind = invkind;
    return func;
}

TEST(FuncIndex, FindsEachFunctionByIdAndKind) {
    // -4, 9 and 17 share a home slot; a property's get and put are declared apart.
    std::vector<Func> funcs = {
        Member(0, INVOKE_PROPERTYGET), Member(1, INVOKE_FUNC),
        Member(-4, INVOKE_FUNC),       Member(9, INVOKE_FUNC),
        Member(17, INVOKE_FUNC),       Member(0, INVOKE_PROPERTYPUT),
        Member(0x60020000, INVOKE_FUNC), Member(2, INVOKE_PROPERTYPUTREF),
    };
    FuncIndex index(funcs);
    for (std::size_t i = 0; i < funcs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(index.Find(funcs[i].memid, static_cast<WORD>(funcs[i].invkind)), i);
    }
    constexpr WORD kGetOrPut = INVOKE_PROPERTYGET | INVOKE_PROPERTYPUT;
    EXPECT_EQ(index.Find(0, kGetOrPut), 0u) << "the first declared of several kinds";
    EXPECT_EQ(index.Find(0, INVOKE_FUNC), FuncIndex::kNone);
    EXPECT_EQ(index.Find(2, INVOKE_PROPERTYPUT), FuncIndex::kNone);
    EXPECT_EQ(index.Find(3, INVOKE_FUNC), FuncIndex::kNone);
    EXPECT_EQ(FuncIndex({}).Find(0, INVOKE_FUNC), FuncIndex::kNone);
}

}  // namespace
