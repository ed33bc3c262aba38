// The register call against libffi: the same calls through both, compared word for word.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "RegisterCall.h"

namespace {

// Upper bytes left in an argument's storage beyond its type, as a VARIANT's union leaves them.
constexpr std::uint64_t kGarbage = 0x5A5A5A5A5A5A5A5AULL;

// Both paths end in RecordRegisters, which fills this one array. Each call overwrites it, so an
// Outcome must copy its words out before the other path runs.
std::uint64_t received[com::kRegisterArguments];

// Reads the six integer argument registers whole, whatever types the caller meant, and returns
// the first one's low half as the result.
HRESULT RecordRegisters(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d,
                        std::uint64_t e, std::uint64_t f) {
    // All six words are stored even when the caller passed fewer. The words past the passed
    // arguments hold whatever the registers held before, so the callers copy out only the first
    // arguments.size() of them.
    std::uint64_t words[] = {a, b, c, d, e, f};
    std::memcpy(received, words, sizeof(words));
    // The cast through 32 bits drops the upper half first, so 0x80070005 comes back as that
    // failure code whatever lies above it in the register.
    return static_cast<HRESULT>(static_cast<std::uint32_t>(a));
}

// One argument as a caller would hold it. The storage is always eight bytes, so a path that loads
// the whole word and forgets to widen by type shows the garbage in its result.
struct Argument {
    ffi_type *type;
    std::uint64_t stored;  // the value's bytes, the rest garbage
};

// Copies the value over the lowest bytes of the garbage. On a little-endian machine an int8 of -5
// is stored as 0x5A5A5A5A5A5A5AFB, and a correct call has to turn that into a clean -5.
template <typename Integer>
Argument Typed(ffi_type *type, Integer value) {
    Argument argument{type, kGarbage};
    std::memcpy(&argument.stored, &value, sizeof(value));
    return argument;
}

struct Outcome {
    HRESULT result;
    std::vector<std::uint64_t> words;
};

// The arguments as both paths take them: their types, and pointers to their values.
struct Laid {
    std::vector<ffi_type *> types;
    std::vector<void *> values;
};

// The value pointers lead into the caller's vector, not into copies, so that vector must stay
// alive and unchanged until the call has been made.
Laid Lay(const std::vector<Argument> &arguments) {
    Laid laid;
    for (const Argument &argument : arguments) {
        laid.types.push_back(argument.type);
        laid.values.push_back(const_cast<std::uint64_t *>(&argument.stored));
    }
    return laid;
}

Outcome ThroughLibffi(const std::vector<Argument> &arguments) {
    Laid laid = Lay(arguments);
    ffi_cif cif;
    EXPECT_EQ(ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(laid.types.size()),
                           &ffi_type_sint32, laid.types.data()),
              FFI_OK);
    // libffi widens an integer result narrower than a register to a full ffi_sarg, so a 32-bit
    // variable here would be written past its end. The value is narrowed again below.
    ffi_sarg result = 0;
    ffi_call(&cif, FFI_FN(&RecordRegisters), &result, laid.values.data());
    return {static_cast<HRESULT>(result), {received, received + arguments.size()}};
}

// Takes the same laid-out types and pointers as the libffi path. The signature is checked first
// because CallInRegisters is meant for those that FitsRegisters accepts.
Outcome ThroughRegisters(const std::vector<Argument> &arguments) {
    Laid laid = Lay(arguments);
    EXPECT_TRUE(com::FitsRegisters(&ffi_type_sint32, laid.types.data(), laid.types.size()));
    HRESULT result = com::CallInRegisters(reinterpret_cast<void *>(&RecordRegisters),
                                          laid.types.data(), laid.values.data(),
                                          laid.types.size());
    return {result, {received, received + arguments.size()}};
}

#if defined(__x86_64__) && !defined(__ILP32__)
// The register path needs x86-64 with 64-bit pointers. Targets that define __ILP32__ share the
// instruction set but have 32-bit pointers, so they count as not having it.
constexpr bool kRegisterPath = true;
#else
constexpr bool kRegisterPath = false;
#endif

// No expected words are written down: libffi's own result is the reference, and both the returned
// value and every passed register must equal it.
TEST(RegisterCall, PutsEveryArgumentWhereLibffiDoes) {
    if (!kRegisterPath) GTEST_SKIP() << "libffi only on this architecture";
    int object = 0;
    struct Case {
        const char *what;
        std::vector<Argument> arguments;
    } cases[] = {
        {"the instance alone", {Typed(&ffi_type_pointer, &object)}},
        {"narrow integers of both signs, widened by their own signedness",
         {Typed(&ffi_type_sint8, std::int8_t{-5}), Typed(&ffi_type_uint8, std::uint8_t{0xF0}),
          Typed(&ffi_type_sint16, std::int16_t{-300}),
          Typed(&ffi_type_uint16, std::uint16_t{0xFFF0}),
          Typed(&ffi_type_sint32, std::int32_t{-7}),
          Typed(&ffi_type_uint32, std::uint32_t{0xFFFFFFF0u})}},
        {"a failure result in the first argument's low half",
         {Typed(&ffi_type_uint32, std::uint32_t{0x80070005u}),
          Typed(&ffi_type_sint64, INT64_MIN), Typed(&ffi_type_uint64, UINT64_MAX),
          Typed(&ffi_type_pointer, &object)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome libffi = ThroughLibffi(c.arguments);
        Outcome registers = ThroughRegisters(c.arguments);
        EXPECT_EQ(registers.result, libffi.result);
        EXPECT_EQ(registers.words, libffi.words);
    }
}

// Each refused signature differs from an accepted one in one respect, so a failure points at the
// rule that broke.
TEST(RegisterCall, OtherSignaturesAreLeftToLibffi) {
    ffi_type *sixIntegers[] = {&ffi_type_pointer, &ffi_type_sint32, &ffi_type_sint32,
                               &ffi_type_sint32, &ffi_type_sint32, &ffi_type_sint32};
    // The instance and five integers use up all six integer registers. This is the largest
    // signature accepted, and only where the register path exists.
    EXPECT_EQ(com::FitsRegisters(&ffi_type_sint32, sixIntegers, 6), kRegisterPath);
    ffi_type *sevenIntegers[] = {&ffi_type_pointer, &ffi_type_sint32, &ffi_type_sint32,
                                 &ffi_type_sint32, &ffi_type_sint32, &ffi_type_sint32,
                                 &ffi_type_sint32};
    EXPECT_FALSE(com::FitsRegisters(&ffi_type_sint32, sevenIntegers, 7));
    ffi_type *withDouble[] = {&ffi_type_pointer, &ffi_type_double};
    EXPECT_FALSE(com::FitsRegisters(&ffi_type_sint32, withDouble, 2));
    ffi_type *withFloat[] = {&ffi_type_pointer, &ffi_type_float};
    EXPECT_FALSE(com::FitsRegisters(&ffi_type_sint32, withFloat, 2));
    // libffi describes a structure by a null-terminated list of its members, here two 8-byte
    // integers making 16 bytes.
    ffi_type *pair[] = {&ffi_type_uint64, &ffi_type_uint64, nullptr};
    ffi_type structure = {16, 8, FFI_TYPE_STRUCT, pair};
    ffi_type *withStructure[] = {&ffi_type_pointer, &structure};
    EXPECT_FALSE(com::FitsRegisters(&ffi_type_sint32, withStructure, 2));
    // From here the arguments are the first two of the accepted list, so the refusal can come only
    // from the result type.
    EXPECT_FALSE(com::FitsRegisters(&ffi_type_double, sixIntegers, 2));
    EXPECT_FALSE(com::FitsRegisters(&ffi_type_sint64, sixIntegers, 2));
    EXPECT_FALSE(com::FitsRegisters(&ffi_type_void, sixIntegers, 2));
}

}  // namespace
