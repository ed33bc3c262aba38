// Generated VARIANTs written with PutVariant and read back with GetVariant into their shape.
#include <random>
#include <string>

#include "RandomVariant.h"
#include "VariantTest.h"

namespace {

using EngineVariantRoundTrip = VariantTest;

// Count for one pass, meaning one byte order with one buffer size.
constexpr int kVariantsPerFile = 100;

// Each VARIANT goes to a random position between leading and trailing bytes; the window is small
// in one pass so that values and strings straddle blocks, and large in the other.
TEST_F(EngineVariantRoundTrip, EveryGeneratedVariantComesBackFromWhereItWasWritten) {
    // The fixed seed gives the same sequence on each run, so a reported index can be replayed. The
    // generator carries on from pass to pass, so one more or one less draw changes each VARIANT
    // after it.
    std::mt19937 random(20240611);
    const Bytes trailer = Hex("a5 a5 a5 a5 a5");
    for (const ByteOrder &order : kByteOrders) {
        for (const std::int32_t bufferSize : {29, 16384}) {
            const std::string path = MakeFile("round.bin", {});
            Tresk file;
            InitializeAndOpen(file, path, Mode(order.bigEndian), bufferSize);
            // A failed EXPECT lets its iteration finish, then stops this loop here and in the
            // later passes.
            for (int i = 0; i < kVariantsPerFile && !HasFailure(); ++i) {
                SCOPED_TRACE(std::string(order.name) + ", buffer " + std::to_string(bufferSize) +
                             ", variant " + std::to_string(i));
                VariantBox original(RandomVariant(random, 3));
                const Bytes stored = StoredForm(original.Root(), order.bigEndian);
                const std::int32_t values = ValueCount(original.Root());
                // Positions run from 0 to 39, so with the 29-byte buffer a value may start beyond
                // the first block: 35 is 6 bytes into the second.
                const auto position = static_cast<std::int32_t>(random() % 40);
                const auto end = position + static_cast<std::int32_t>(stored.size());
                const Bytes lead = PatternBytes(static_cast<std::size_t>(position));

                ASSERT_EQ(file.SetSize(0), 0);
                if (position > 0) {
                    ASSERT_EQ(file.PutByte(lead.data(), position, 0), position);
                }
                ASSERT_EQ(file.PutVariant(&original.Root(), -1, position), values);
                EXPECT_EQ(file.GetPosition(), end);
                // No position is given, so the trailer must land where PutVariant stopped. With
                // position 7 and 12 stored bytes, end is 19 and the file has 24 bytes.
                ASSERT_EQ(file.PutByte(trailer.data(), 5, -1), 5);
                // The comparison reads the file by its path, so buffered bytes have to be written
                // out first.
                ASSERT_EQ(file.Flush(), 0);
                ASSERT_EQ(ReadWholeFile(path), lead + stored + trailer);

                VariantBox shape;
                shape.Set(ShapeOf(shape, original.Root()));
                // Moves away from the end of the file, so that the read depends on its own
                // position argument.
                ASSERT_EQ(file.SetPosition(0), 0);
                EXPECT_EQ(file.GetVariant(&shape.Root(), -1, position), values);
                EXPECT_TRUE(Clean(file));
                EXPECT_EQ(file.GetPosition(), end);
                EXPECT_TRUE(SameValues(original.Root(), shape.Root()));
                EXPECT_EQ(file.GetTransfer(), static_cast<std::int32_t>(stored.size()));
                // UnGet must come after the checks on the finished read, because it moves the
                // position back to the start of the VARIANT.
                EXPECT_EQ(file.UnGet(-1), static_cast<std::int32_t>(stored.size()));
                EXPECT_EQ(file.GetPosition(), position);
            }
        }
    }
}

}  // namespace
