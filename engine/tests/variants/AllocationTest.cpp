// Allocation failures in the variant operations: each allocation that a successful call makes is
// made to fail in turn; the call fails with -1 / 14 and releases what it holds (the sanitizer run
// checks that), and the object stays usable.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "VariantTest.h"
#include "support/AllocationSweep.h"

namespace {

using EngineVariantAllocation = VariantTest;

// Runs `call` with its 1st, 2nd, ... allocation failing, each time after `prepare`, until a run
// makes fewer allocations than the one set to fail: that run was granted everything and must
// succeed; every run before it must fail with -1 / 14. Returns the allocations of the last run.
template <typename Prepare, typename Call>
std::uint64_t ExpectEachAllocationToFail(Tresk &object, Prepare prepare, Call call) {
    return allochook::FailEachAllocation(
               prepare, call,
               [&](const allochook::FailingRun &run) {
                   if (run.Granted()) {
                       EXPECT_GE(run.result, 0) << "with every allocation granted";
                       return false;
                   }
                   EXPECT_TRUE(
                       FailedWith(object, run.result, ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
                   return true;
               })
        .allocations;
}

TEST_F(EngineVariantAllocation, PutVariantWithoutMemoryWritesNothing) {
    for (const ByteOrder &order : kByteOrders) {
        SCOPED_TRACE(order.name);
        const std::string path = MakeFile("data.bin", {});
        Tresk file;
        InitializeAndOpen(file, path, Mode(order.bigEndian));
        VariantBox box(Variants({Value(VT_I4, 1), String(u"ab"), Array(VT_R8, {1, 2})}));
        const std::uint64_t allocations = ExpectEachAllocationToFail(
            file, [&] { EXPECT_EQ(file.GetSize(), 0) << "a failed write wrote nothing"; },
            [&] { return file.PutVariant(&box.Root(), -1, 0); });
        EXPECT_GE(allocations, 1u);
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(ReadWholeFile(path), StoredForm(box.Root(), order.bigEndian));
    }
}

TEST_F(EngineVariantAllocation, CheckVarWithoutMemoryForItsRuns) {
    VariantProbe probe;
    VariantBox box(Variants({Value(VT_I2, 1), Array(VT_R8, {1, 2}), StringArray({u"a"})}));
    const std::uint64_t allocations = ExpectEachAllocationToFail(
        probe, [] {},
        [&] {
            Runs runs;
            std::int32_t size = 0;
            std::int32_t count = -1;
            return probe.CheckVar(&box.Root(), &size, &count, VT_VARIANT, 1, 1, &runs);
        });
    EXPECT_EQ(allocations, 4u) << "one for each run and one for the list's storage";
}

TEST_F(EngineVariantAllocation, GetVariantWithoutMemoryFailsAtEveryAllocation) {
    const struct {
        const char *name;
        std::function<VARIANT()> values;
        std::function<VARIANT()> shape;  // none: the shape of the values
        std::int32_t dataType;
    } cases[] = {
        {"longs",
         [] {
             return Array(VT_I4, {1, 2, 3});
         },
         nullptr, VT_VARIANT},
        {"a string", [] { return String(u"ab"); }, nullptr, VT_VARIANT},
        {"strings",
         [] {
             return StringArray({u"xyz", u""});
         },
         nullptr, VT_VARIANT},
        {"mixed",
         [] {
             return Variants({Value(VT_I4, 1), String(u"ab"), Array(VT_R8, {1, 0}),
                              StringArray({u"xyz", u"q"})});
         },
         nullptr, VT_VARIANT},
        {"VARIANTs read as strings",
         [] {
             return StringArray({u"a", u"bc"});
         },
         [] {
             return Variants({Value(VT_EMPTY, 0), Value(VT_EMPTY, 0)});
         },
         VT_BSTR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantBox values(c.values());
        Tresk file;
        OpenWith(file, StoredForm(values.Root(), false));
        std::unique_ptr<VariantBox> shape;
        const auto freshShape = [&] {
            shape = std::make_unique<VariantBox>();
            shape->Set(c.shape ? c.shape() : ShapeOf(*shape, values.Root()));
        };
        ExpectEachAllocationToFail(
            file, freshShape, [&] { return file.GetVariant(&shape->Root(), -1, 0, c.dataType); });
        EXPECT_EQ(file.GetPosition(),
                  static_cast<std::int32_t>(StoredForm(values.Root(), false).size()));
        VariantBox expected(c.shape ? Variants({String(u"a"), String(u"bc")}) : c.values());
        EXPECT_TRUE(SameValues(expected.Root(), shape->Root()));
    }
}

}  // namespace
