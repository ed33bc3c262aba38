// GetVariant into a typed array that has room for the values asked for. Each read is run on two
// copies of a file: one object reads the VARIANT, the other reads the same bytes with one element
// read (GetBinary). The values, every result and counter, and what a roll-back does afterwards must
// agree, whatever the window, the byte order and where the file ends.
#include <algorithm>
#include <random>
#include <sstream>

#include "VariantTest.h"

namespace {

struct Layout {
    const char *name;
    bool bigEndian;
    std::int32_t bufferSize;
    std::int32_t activeSize;  // -1 keeps the whole buffer active
};

constexpr Layout kLayouts[] = {
    {"little-endian, 16-byte window", false, 16, -1},
    {"big-endian, 16-byte window", true, 16, -1},
    {"little-endian, 100-byte window", false, 100, -1},
    {"big-endian, the whole file in the window", true, 4096, -1},
    {"big-endian, unbuffered", true, 64, 0},
};

struct Shape {
    VARTYPE type;
    bool byReference;
    std::int32_t dataType;  // 12 takes the type from the VARIANT
};

constexpr Shape kShapes[] = {
    {VT_UI1, false, VT_VARIANT}, {VT_I2, true, VT_VARIANT},   {VT_I4, false, VT_INT},
    {VT_R8, false, VT_VARIANT},  {VT_BOOL, true, VT_VARIANT}, {VT_DECIMAL, false, VT_VARIANT},
};

constexpr std::size_t kElements = 40;
constexpr std::size_t kFileBytes = 1000;
// Arrays whose reads go well beyond any window, in a file a little larger than one of them.
constexpr std::size_t kLargeElements = 20000;
constexpr std::size_t kLargeFileBytes = 170000;
constexpr std::uint8_t kUntouched = 0xA5;

// What a read leaves behind, taken the same way from both objects.
struct Trace {
    std::int32_t result;
    std::int32_t failure;
    std::int32_t error;
    std::int32_t transfer;
    std::int32_t readTransfer;
    std::int32_t blockSize;
    std::int32_t position;

    bool operator==(const Trace &) const = default;
};

Trace Observe(Tresk &file, std::int32_t result) {
    return {result,
            file.GetFailure(),
            file.GetError(),
            file.GetTransfer(),
            file.GetReadTransfer(),
            file.GetBlockSize(),
            file.GetPosition()};
}

std::string Describe(const Trace &trace) {
    std::ostringstream text;
    text << "result " << trace.result << ", failure " << trace.failure << "/" << trace.error
         << ", transfer " << trace.transfer << ", read " << trace.readTransfer << ", block "
         << trace.blockSize << ", position " << trace.position;
    return text.str();
}

// One read: bytes taken first at the current position, then Count values (-1: all) at Position
// into an array of `elements`.
struct Read {
    std::size_t elements;
    std::int32_t skipped;
    std::int32_t count;
    std::int32_t position;
};

class EngineVariantArrayRead : public VariantTest {
protected:
    // An array whose bytes are all kUntouched, by reference when asked.
    static void MakeArray(VariantBox &box, const Shape &shape, std::size_t elements) {
        VARIANT array = shape.type == VT_DECIMAL
                            ? DecimalArray(std::vector<DECIMAL>(elements))
                            : Array(shape.type, std::vector<std::uint64_t>(elements));
        std::memset(array.parray->pvData, kUntouched, elements * StoredWidth(shape.type));
        box.Set(shape.byReference ? box.Ref(array) : array);
    }

    void Open(Tresk &file, const std::string &name, const Bytes &bytes, const Layout &layout) {
        InitializeAndOpen(file, MakeFile(name, bytes), Mode(layout.bigEndian), layout.bufferSize);
        ASSERT_EQ(file.SetActiveBufferSize(layout.activeSize), 0);
    }

    // The two objects, each on its own copy of the file, and the array the VARIANT side fills.
    struct Sides {
        Tresk variant;
        Tresk element;
        VariantBox box;
    };

    void OpenSides(Sides &sides, const Bytes &bytes, const Layout &layout, const Shape &shape,
                   std::size_t elements) {
        Open(sides.variant, "variant.bin", bytes, layout);
        Open(sides.element, "element.bin", bytes, layout);
        MakeArray(sides.box, shape, elements);
    }

    // Runs the read on both objects and compares them; the array's cells beyond the values read
    // must stay untouched.
    void ExpectSameAsElementRead(const Bytes &bytes, const Layout &layout, const Shape &shape,
                                 const Read &read) {
        SCOPED_TRACE(::testing::Message()
                     << layout.name << ", type " << shape.type << ", skip " << read.skipped
                     << ", count " << read.count << ", position " << read.position);
        Sides sides;
        OpenSides(sides, bytes, layout, shape, read.elements);
        Tresk &variantSide = sides.variant;
        Tresk &elementSide = sides.element;
        const auto width = static_cast<std::int32_t>(StoredWidth(shape.type));
        const std::int32_t values =
            read.count < 0 ? static_cast<std::int32_t>(read.elements) : read.count;
        Bytes skippedBytes(static_cast<std::size_t>(read.skipped) + 1);
        if (read.skipped > 0) {
            ASSERT_EQ(variantSide.GetByte(skippedBytes.data(), read.skipped, -1), read.skipped);
            ASSERT_EQ(elementSide.GetByte(skippedBytes.data(), read.skipped, -1), read.skipped);
        }

        const std::int32_t got =
            variantSide.GetVariant(&sides.box.Root(), read.count, read.position, shape.dataType);
        Bytes expected(static_cast<std::size_t>(values * width));
        const std::int32_t elements =
            elementSide.GetBinary(expected.data(), values, width, read.position);
        const Trace variantTrace = Observe(variantSide, got);
        const Trace elementTrace = Observe(elementSide, elements);
        EXPECT_EQ(Describe(variantTrace), Describe(elementTrace));

        const auto *cells = static_cast<const std::uint8_t *>(ArrayOf(sides.box.Root())->pvData);
        const std::size_t taken = std::max(elements, 0) * static_cast<std::size_t>(width);
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + taken, cells));
        EXPECT_TRUE(std::all_of(cells + taken, cells + read.elements * width,
                                [](std::uint8_t cell) { return cell == kUntouched; }));

        EXPECT_EQ(Describe(Observe(variantSide, variantSide.UnGet(-1))),
                  Describe(Observe(elementSide, elementSide.UnGet(-1))));
    }
};

TEST_F(EngineVariantArrayRead, TakesItsValuesAsOneElementReadOfThem) {
    std::mt19937 random(20261216);
    Bytes bytes(kFileBytes);
    for (auto &byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    for (const Layout &layout : kLayouts) {
        for (const Shape &shape : kShapes) {
            const auto width = static_cast<std::int32_t>(StoredWidth(shape.type));
            for (int i = 0; i < 12; ++i) {
                Read read{};
                read.elements = kElements;
                read.count = i % 4 == 0 ? -1 : 1 + static_cast<std::int32_t>(random() % kElements);
                const std::int32_t wanted =
                    (read.count < 0 ? static_cast<std::int32_t>(kElements) : read.count) * width;
                // Every third read reaches past the end of the file, cutting its last element.
                const std::int32_t start =
                    i % 3 == 2 ? static_cast<std::int32_t>(kFileBytes) - wanted + 1 +
                                     static_cast<std::int32_t>(random() % width)
                               : static_cast<std::int32_t>(random() % (kFileBytes - wanted));
                read.skipped = static_cast<std::int32_t>(random() % 40);
                read.position = i % 2 == 0 ? start : -1;
                if (read.position < 0) read.skipped = std::max(start, 0);
                ExpectSameAsElementRead(bytes, layout, shape, read);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST_F(EngineVariantArrayRead, LargeArraysTakeTheirValuesAsOneElementReadOfThem) {
    std::mt19937 random(1216);
    Bytes bytes(kLargeFileBytes);
    for (auto &byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    const auto whole = static_cast<std::int32_t>(kLargeElements * 8);
    const auto fileEnd = static_cast<std::int32_t>(kLargeFileBytes);
    const Read reads[] = {
        {kLargeElements, 0, -1, 3},                         // at a given position
        {kLargeElements, 5, -1, -1},                        // at the current position
        {kLargeElements, 0, 9000, fileEnd - 9000 * 8 - 3},  // part of the array
        {kLargeElements, 0, -1, fileEnd - whole + 5},       // cut by the end of the file
        {kLargeElements, fileEnd - whole + 4, -1, -1},      // cut, at the current position
    };
    for (const Layout &layout : kLayouts) {
        for (const Read &read : reads) {
            ExpectSameAsElementRead(bytes, layout, {VT_R8, false, VT_VARIANT}, read);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(EngineVariantArrayRead, FailsAsTheElementReadDoesWhenTheSystemReadFails) {
    Bytes bytes(kLargeFileBytes, 0x11);
    const Shape shape{VT_R8, false, VT_VARIANT};
    for (const Layout &layout : kLayouts) {
        for (const int failingRead : {1, 2, 3}) {
            SCOPED_TRACE(::testing::Message() << layout.name << ", failing read " << failingRead);
            Sides sides;
            OpenSides(sides, bytes, layout, shape, kLargeElements);
            Trace traces[2];
            {
                faultplan::Scope plan;
                ASSERT_TRUE(faultplan::FailCall(Service::ReadFile, failingRead, ERROR_IO_DEVICE));
                traces[0] =
                    Observe(sides.variant, sides.variant.GetVariant(&sides.box.Root(), -1, 8));
            }
            {
                faultplan::Scope plan;
                ASSERT_TRUE(faultplan::FailCall(Service::ReadFile, failingRead, ERROR_IO_DEVICE));
                std::vector<double> values(kLargeElements);
                traces[1] = Observe(sides.element,
                                    sides.element.GetBinary(values.data(), kLargeElements, 8, 8));
            }
            EXPECT_EQ(Describe(traces[0]), Describe(traces[1]));
        }
    }
}

}  // namespace
