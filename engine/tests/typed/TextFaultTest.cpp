// Failures of the file services in the middle of a text: a failed block load releases what the
// read allocated, and a failed write-back keeps the units already put for a later Flush.
#include <string>

#include "TextForms.h"
#include "TypedTest.h"

namespace {

using namespace typed;

// The tests open their files with this buffer size. The 40 units of kLongText take 40 bytes at
// width 1 and 80 at width 2, so a text needs more than one system read or write and a fault can
// fall in its middle.
constexpr std::int32_t kWindow = 16;

// A text longer than two windows.
const std::u16string kLongText = u"abcdefghijklmnopqrstuvwxyz0123456789ABCD";

using EngineTypedTextFaults = EngineTest;

TEST_F(EngineTypedTextFaults, AFailedLoadReleasesTheOutputAndKeepsWhatWasTaken) {
    const auto length = static_cast<std::int32_t>(kLongText.size());
    const struct {
        const char *name;
        std::int32_t format;
        std::int32_t count;
        bool readStraight;  // the first system read takes the text's whole windows but the last
    } layouts[] = {
        {"prefixed", ZVX_TEXT_PREFIXED, -1, false},
        {"zero terminated", ZVX_TEXT_NULLTERM, -1, false},
        {"fixed length", ZVX_TEXT_STRING, length, true},
    };
    for (const int width : {1, 2}) {
        for (const ReadForm &form : kReadForms) {
            for (const auto &layout : layouts) {
                SCOPED_TRACE(::testing::Message()
                             << "width " << width << ", " << form.name << ", " << layout.name);
                Bytes stored = UnitBytes(kLongText, width, false);
                if (layout.format == ZVX_TEXT_PREFIXED) {
                    stored = Join(CountBytes(length, false), stored);
                } else {
                    stored = Join(stored, UnitBytes(std::u16string(1, u'\0'), width, false));
                }
                Tresk file;
                InitializeAndOpen(file, MakeFile("text.bin", stored), ZVX_MODE_RDWR_CLOSE, kWindow);
                {
                    faultplan::Scope plan;
                    ASSERT_TRUE(faultplan::FailCall(Service::ReadFile, 2, ERROR_IO_DEVICE));
                    const TextRead read =
                        ReadTextAs(file, width, form, layout.count, 0, layout.format);
                    EXPECT_TRUE(FailedWith(file, read.result, ZVX_FAILURE_READ, ERROR_IO_DEVICE));
                    if (form.output == Output::Allocated) {
                        EXPECT_TRUE(read.outputUntouched);
                    }
                }
                const std::int32_t taken =
                    layout.readStraight ? (length * width - 1) / kWindow * kWindow : kWindow;
                EXPECT_EQ(file.GetPosition(), taken) << "what the first read took stays consumed";
                const TextRead again =
                    ReadTextAs(file, width, form, layout.count, 0, layout.format);
                EXPECT_EQ(again.text, kLongText) << "the window is sound afterwards";
            }
        }
    }
}

TEST_F(EngineTypedTextFaults, AFailedWriteBackKeepsTheUnitsPutForTheNextFlush) {
    for (const ByteOrder &order : kByteOrders) {
        for (const int width : {1, 2}) {
            for (const std::int32_t format : {ZVX_TEXT_PREFIXED, ZVX_TEXT_NULLTERM}) {
                SCOPED_TRACE(::testing::Message()
                             << order.name << ", width " << width << ", format " << format);
                const std::string path = MakeFile("text.bin", {});
                TreskProbe file;
                InitializeAndOpen(file, path, ModeFor(order.bigEndian), kWindow);
                {
                    faultplan::Scope plan;
                    ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
                    EXPECT_TRUE(FailedWith(
                        file, WriteTextAs(file, width, Caller::Wide, kLongText, -1, -1, format),
                        ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
                }
                EXPECT_TRUE(file.IsDirty());
                EXPECT_EQ(SizeOnDisk(path), 0);
                EXPECT_EQ(file.Flush(), 0);
                Bytes layout = UnitBytes(kLongText, width, order.bigEndian);
                if (format == ZVX_TEXT_PREFIXED) {
                    layout = Join(
                        CountBytes(static_cast<std::int32_t>(kLongText.size()), order.bigEndian),
                        layout);
                }
                EXPECT_EQ(ReadWholeFile(path), Bytes(layout.begin(), layout.begin() + kWindow))
                    << "the first window of the layout";
            }
        }
    }
}

}  // namespace
