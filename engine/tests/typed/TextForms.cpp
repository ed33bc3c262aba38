/*
 * Carries each text read and write to the engine call that matches the stored width, the caller's
 * unit type and the kind of output. A read goes from ReadTextAs through ReadAs, which picks the
 * buffer or the allocating path; that path makes the call, checks the output and widens the units
 * to UTF-16, so that tests compare one type of text. The allocation hook is shared by both paths:
 * it is reset right before the engine call and its figures are taken right after, because later
 * steps may allocate as well. Writes go from WriteTextAs through Write and are not checked here.
 */
#include "TextForms.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationHook.h"

namespace typed {
namespace {

// Room of the caller's buffers; every text of the tables fits.
constexpr std::int32_t kRoom = 64;
// Fits both char and char16_t and differs from zero, so a written terminator shows up. A unit of
// this same value written past the end would go unnoticed.
constexpr char16_t kGuard = 0x7E;

// The stored width selects the engine method, and the type of the buffer selects its overload.
template <typename Unit>
std::int32_t ReadBuffer(Tresk &file, int storedWidth, Unit *buffer, std::int32_t count,
                        std::int32_t position, std::int32_t format) {
    if (storedWidth == 1) return file.GetText(buffer, count, position, format);
    return file.GetUnicodeText(buffer, count, position, format);
}

template <typename Unit>
std::int32_t ReadAllocated(Tresk &file, int storedWidth, Unit **output, std::int32_t count,
                           std::int32_t position, std::int32_t format) {
    if (storedWidth == 1) return file.GetTextAlloc(output, count, position, format);
    return file.GetUnicodeTextAlloc(output, count, position, format);
}

// Goes through the unsigned type because char may be signed: a byte 0xE9 would otherwise become
// 0xFFE9 instead of 0x00E9.
template <typename Unit>
std::u16string Widen(const Unit *units, std::int32_t count) {
    std::u16string text;
    for (std::int32_t i = 0; i < count; ++i) {
        text.push_back(static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(units[i])));
    }
    return text;
}

template <typename Unit>
TextRead ReadIntoBuffer(Tresk &file, int storedWidth, std::int32_t count, std::int32_t position,
                        std::int32_t format) {
    const auto guard = static_cast<Unit>(kGuard);
    std::vector<Unit> buffer(kRoom, guard);
    // Must come after the vector is built, or its own allocation would count as one of the read's.
    allochook::Reset();
    const std::int32_t result =
        ReadBuffer(file, storedWidth, buffer.data(), count, position, format);
    const std::uint64_t allocations = allochook::Allocations();
    // True when every unit from the given index to the end of the buffer still holds the guard.
    const auto untouched = [&](std::int32_t from) {
        return std::all_of(buffer.begin() + from, buffer.end(), [&](Unit u) { return u == guard; });
    };
    TextRead read{result, {}, allocations, untouched(0)};
    if (result == 0) {
        EXPECT_TRUE(read.outputUntouched) << "a result of 0 writes nothing";
    }
    // A failure returns without text. Whether the buffer was written is left to the test, which
    // finds it in outputUntouched.
    if (result <= 0) return read;
    // Stops before the checks below would index outside the vector.
    if (result > kRoom) {
        ADD_FAILURE() << "result " << result << " beyond the buffer";
        return read;
    }
    // The result counts the terminator: for "ab" it is 3, buffer[2] must be zero, and two units
    // are widened.
    EXPECT_EQ(buffer[result - 1], Unit{}) << "terminating zero";
    EXPECT_TRUE(untouched(result)) << "written past the result's units";
    read.text = Widen(buffer.data(), result - 1);
    return read;
}

template <typename Unit>
TextRead ReadIntoAllocation(Tresk &file, int storedWidth, std::int32_t count, std::int32_t position,
                            std::int32_t format) {
    Unit *output = nullptr;
    allochook::Reset();
    const std::int32_t result = ReadAllocated(file, storedWidth, &output, count, position, format);
    const std::uint64_t allocations = allochook::Allocations();
    // The output has to be the read's last allocation for the size check below to hold. For "ab"
    // in UTF-16 that is 3 * 2 = 6 bytes.
    const std::size_t outputSize = allochook::LastAllocationSize();
    TextRead read{result, {}, allocations, output == nullptr};
    // Stricter than the buffer path: a failure, not just a result of 0, must leave the pointer
    // null.
    if (result <= 0) {
        EXPECT_TRUE(read.outputUntouched) << "nothing handed out";
        return read;
    }
    if (output == nullptr) {
        ADD_FAILURE() << "result " << result << " without an output";
        return read;
    }
    EXPECT_EQ(outputSize, static_cast<std::size_t>(result) * sizeof(Unit))
        << "the output holds exactly the result's units";
    EXPECT_EQ(output[result - 1], Unit{}) << "terminating zero";
    // The units are copied first, since the output is freed here on behalf of the caller.
    read.text = Widen(output, result - 1);
    ::operator delete(output);
    return read;
}

template <typename Unit>
TextRead ReadAs(Tresk &file, int storedWidth, Output output, std::int32_t count,
                std::int32_t position, std::int32_t format) {
    if (output == Output::Buffer) {
        return ReadIntoBuffer<Unit>(file, storedWidth, count, position, format);
    }
    return ReadIntoAllocation<Unit>(file, storedWidth, count, position, format);
}

template <typename Unit>
std::int32_t Write(Tresk &file, int storedWidth, const Unit *text, std::int32_t count,
                   std::int32_t position, std::int32_t format) {
    if (storedWidth == 1) return file.PutText(text, count, position, format);
    return file.PutUnicodeText(text, count, position, format);
}

}  // namespace

TextRead ReadTextAs(Tresk &file, int storedWidth, const ReadForm &form, std::int32_t count,
                    std::int32_t position, std::int32_t format) {
    // The unit type must be named in the call, as no argument carries it for deduction.
    if (form.caller == Caller::Narrow) {
        return ReadAs<char>(file, storedWidth, form.output, count, position, format);
    }
    return ReadAs<char16_t>(file, storedWidth, form.output, count, position, format);
}

std::int32_t WriteTextAs(Tresk &file, int storedWidth, Caller caller, const std::u16string &text,
                         std::int32_t count, std::int32_t position, std::int32_t format) {
    if (caller == Caller::Wide) {
        return Write(file, storedWidth, text.c_str(), count, position, format);
    }
    // Each unit is cut to one char, so a unit of 256 or more would lose its high bits. The string
    // stays alive until the engine call has returned.
    const std::string narrow(text.begin(), text.end());
    return Write(file, storedWidth, narrow.c_str(), count, position, format);
}

}  // namespace typed
