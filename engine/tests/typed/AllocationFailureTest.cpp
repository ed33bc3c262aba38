// Every allocation of the text operations is made to fail once: each failure is -1 with error 14,
// releases what the call took, hands no buffer out, and leaves an object that reads and writes on.
#include <functional>
#include <string>

#include "TypedTest.h"
#include "support/AllocationSweep.h"

namespace {

using namespace typed;

const std::u16string kText = u"allocation";

// The stored bytes of kText in the layout.
Bytes Layout(int width, std::int32_t format, bool bigEndian) {
    const Bytes units = UnitBytes(kText, width, bigEndian);
    switch (format) {
        case ZVX_TEXT_PREFIXED:
            return Join(CountBytes(static_cast<std::int32_t>(kText.size()), bigEndian), units);
        case ZVX_TEXT_NULLTERM:
            return Join(units, Bytes(static_cast<std::size_t>(width), 0));
        case ZVX_TEXT_CRLFTERM:
            return Join(units, UnitBytes(u"\r\n", width, bigEndian));
        default:
            return units;
    }
}

class EngineTypedAllocation : public EngineTest {
protected:
    // Runs `call` with its 1st, 2nd, ... allocation failing; the first run that makes fewer
    // allocations goes through and ends the series. Each failing run must fail with -1 / 14 and
    // pass `afterFailure`. Returns the number of failing runs.
    static int FailEachAllocation(Tresk &file, const std::function<std::int32_t()> &call,
                                  const std::function<void()> &afterFailure) {
        const allochook::FailingRun last = allochook::FailEachAllocation(
            [] {}, call,
            [&](const allochook::FailingRun &run) {
                if (run.Granted()) return false;
                EXPECT_TRUE(FailedWith(file, run.result, ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
                afterFailure();
                return true;
            });
        return static_cast<int>(last.nth - 1);
    }
};

TEST_F(EngineTypedAllocation, TextReads) {
    const struct {
        const char *name;
        int width;
        bool wideCaller;
        bool allocated;
        std::int32_t format;
        std::int32_t count;
        int allocations;
    } reads[] = {
        // output; the units come straight from the window the prefix loaded
        {"text prefixed", 1, false, true, ZVX_TEXT_PREFIXED, -1, 1},
        // temporary, output; the window is empty when the units are asked for
        {"unicode text fixed", 2, true, true, ZVX_TEXT_STRING, 10, 2},
        // output; the text ends in the window, so no collector is needed
        {"text zero terminated", 1, false, true, ZVX_TEXT_NULLTERM, -1, 1},
        // nothing: straight from the window into the buffer
        {"text prefixed into a buffer", 1, false, false, ZVX_TEXT_PREFIXED, -1, 0},
        // stored output, caller's output
        {"text prefixed to UTF-16", 1, true, true, ZVX_TEXT_PREFIXED, -1, 2},
        // stored output, caller's output
        {"unicode text line break to 8-bit", 2, false, true, ZVX_TEXT_CRLFTERM, -1, 2},
        // stored output
        {"unicode text line break into an 8-bit buffer", 2, false, false, ZVX_TEXT_CRLFTERM, -1, 1},
    };
    for (const ByteOrder &order : kByteOrders) {
        for (const auto &r : reads) {
            SCOPED_TRACE(::testing::Message() << order.name << ", " << r.name);
            Tresk file;
            InitializeAndOpen(file,
                              MakeFile("text.bin", Layout(r.width, r.format, order.bigEndian)),
                              ModeFor(order.bigEndian));
            char narrowBuffer[16] = {};
            char16_t wideBuffer[16] = {};
            char *narrow = nullptr;
            char16_t *wide = nullptr;
            const auto call = [&]() -> std::int32_t {
                narrow = r.allocated ? nullptr : narrowBuffer;
                wide = r.allocated ? nullptr : wideBuffer;
                if (r.width == 1) {
                    return r.wideCaller ? file.GetTextAlloc(&wide, r.count, 0, r.format)
                                        : file.GetTextAlloc(&narrow, r.count, 0, r.format);
                }
                return r.wideCaller ? file.GetUnicodeTextAlloc(&wide, r.count, 0, r.format)
                                    : file.GetUnicodeTextAlloc(&narrow, r.count, 0, r.format);
            };
            const auto afterFailure = [&] {
                EXPECT_EQ(narrow, r.allocated ? nullptr : narrowBuffer);
                EXPECT_EQ(wide, r.allocated ? nullptr : wideBuffer);
                EXPECT_GE(file.GetPosition(), 0);
                EXPECT_LE(file.GetPosition(), file.GetSize());
            };
            EXPECT_EQ(FailEachAllocation(file, call, afterFailure), r.allocations);
            ASSERT_NE(r.wideCaller ? static_cast<void *>(wide) : narrow, nullptr);
            const std::u16string text =
                r.wideCaller ? std::u16string(wide) : std::u16string(narrow, narrow + 10);
            EXPECT_EQ(text, kText) << "the run without a failure";
            if (r.allocated) {
                ::operator delete(narrow);
                ::operator delete(wide);
            }
        }
    }
}

TEST_F(EngineTypedAllocation, TextWrites) {
    const struct {
        const char *name;
        int width;
        bool wideCaller;
        std::int32_t format;
        int allocations[2];  // little-endian, big-endian
    } writes[] = {
        // units; the prefix is put first, reversed straight into the window
        {"text prefixed", 1, false, ZVX_TEXT_PREFIXED, {1, 1}},
        // units
        {"text zero terminated", 1, false, ZVX_TEXT_NULLTERM, {1, 1}},
        // converted text, units
        {"UTF-16 to text line break", 1, true, ZVX_TEXT_CRLFTERM, {2, 2}},
        // units, units reversed
        {"unicode text prefixed", 2, true, ZVX_TEXT_PREFIXED, {1, 2}},
        // converted text, units, units reversed
        {"8-bit to unicode text zero terminated", 2, false, ZVX_TEXT_NULLTERM, {2, 3}},
    };
    for (const ByteOrder &order : kByteOrders) {
        for (const auto &w : writes) {
            SCOPED_TRACE(::testing::Message() << order.name << ", " << w.name);
            const std::string path = MakeFile("text.bin", {});
            Tresk file;
            InitializeAndOpen(file, path, ModeFor(order.bigEndian));
            const std::string narrow(kText.begin(), kText.end());
            const auto call = [&]() -> std::int32_t {
                if (w.width == 1) {
                    return w.wideCaller ? file.PutText(kText.c_str(), -1, 0, w.format)
                                        : file.PutText(narrow.c_str(), -1, 0, w.format);
                }
                return w.wideCaller ? file.PutUnicodeText(kText.c_str(), -1, 0, w.format)
                                    : file.PutUnicodeText(narrow.c_str(), -1, 0, w.format);
            };
            const auto afterFailure = [&] {
                EXPECT_GE(file.GetPosition(), 0);
                EXPECT_LE(file.GetSize(), 4) << "at most the prefix is put";
            };
            EXPECT_EQ(FailEachAllocation(file, call, afterFailure),
                      w.allocations[order.bigEndian ? 1 : 0]);
            ASSERT_EQ(file.Close(), 0);
            EXPECT_EQ(ReadWholeFile(path), Layout(w.width, w.format, order.bigEndian))
                << "the run without a failure wrote the text once";
        }
    }
}

}  // namespace
