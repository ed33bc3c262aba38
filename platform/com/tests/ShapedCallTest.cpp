// The shaped call: functions of several shapes called through it receive each argument as
// libffi passes it, and signatures of other shapes are left to libffi.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "ShapedCall.h"

namespace {

// What the last recording function received, each argument widened to 64 bits.
std::vector<std::int64_t> received;

// Widening keeps the sign: -7 becomes 0xFFFFFFFFFFFFFFF9, so a value passed with its upper half
// wrongly joined to a neighbour would show up as a different word.
std::int64_t Word(std::int32_t value) {
    return value;
}
std::int64_t Word(void *value) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(value));
}

// Records its arguments and returns a failure HRESULT that tells how many it had.
template <typename... Arguments>
HRESULT Record(Arguments... arguments) {
    // Replaces what the call before left, in the order of the parameters.
    received = {Word(arguments)...};
    // Four arguments give 0x80040004. The top bit makes the result negative, so the comparison
    // also covers how a negative 32-bit result is returned.
    return static_cast<HRESULT>(0x80040000u | sizeof...(Arguments));
}

// The type decides which of the two value fields counts; the other is filler.
struct Argument {
    ffi_type *type;
    std::int32_t integer;
    void *pointer;
    // Gives an address inside this object, good only while the object stays where it is.
    void *Value() { return type == &ffi_type_pointer ? static_cast<void *>(&pointer) : &integer; }
    std::int64_t Expected() const {
        return type == &ffi_type_pointer ? Word(pointer) : Word(integer);
    }
};

Argument Integer(std::int32_t value) {
    return {&ffi_type_sint32, value, nullptr};
}
Argument Pointer(void *value) {
    return {&ffi_type_pointer, 0, value};
}

struct Outcome {
    HRESULT result;
    std::vector<std::int64_t> words;
    // Compares the result and all the words, so two calls are equal only if both the return value
    // and the arguments agree.
    bool operator==(const Outcome &) const = default;
};

// The arguments as both calls take them: their types, and pointers to their values.
struct Laid {
    std::vector<Argument> arguments;
    std::vector<ffi_type *> types;
    std::vector<void *> values;

    // The addresses are taken after the arguments have reached their final place and the vector no
    // longer grows. A copy of a Laid would still point into the original, so each call is given a
    // newly built one.
    explicit Laid(std::vector<Argument> given) : arguments(std::move(given)) {
        for (Argument &argument : arguments) {
            types.push_back(argument.type);
            values.push_back(argument.Value());
        }
    }
};

// Gives the reference outcome that the shaped call is measured against.
Outcome ThroughLibffi(void *function, Laid laid) {
    ffi_cif cif;
    EXPECT_EQ(ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(laid.types.size()),
                           &ffi_type_sint32, laid.types.data()),
              FFI_OK);
    // libffi widens a small integer result to a full register word, so the variable must have that
    // size; an HRESULT would be too small for what is written.
    ffi_sarg result = 0;
    ffi_call(&cif, FFI_FN(function), &result, laid.values.data());
    // Items in braces are evaluated from left to right, though here the call is already over and
    // received is filled.
    return {static_cast<HRESULT>(result), received};
}

Outcome ThroughShapedCall(void *function, Laid laid) {
    const com::ShapedCaller caller =
        com::FindShapedCaller(&ffi_type_sint32, laid.types.data(), laid.types.size());
    // Without a caller the result is 0, which no Record function returns, so the comparison fails
    // instead of calling through null.
    if (caller == nullptr) return {0, {}};
    // The order in braces matters: the call comes first and fills received, which is then copied.
    return {caller(function, laid.values.data()), received};
}

TEST(ShapedCall, PassesEveryArgumentAsLibffiDoes) {
    int object = 0;
    int other = 0;
    struct Case {
        const char *what;
        void *function;
        std::vector<Argument> arguments;
    } cases[] = {
        {"the instance alone", reinterpret_cast<void *>(&Record<void *>), {Pointer(&object)}},
        {"a method of integers and a result pointer",
         reinterpret_cast<void *>(&Record<void *, std::int32_t, std::int32_t, void *>),
         {Pointer(&object), Integer(-7), Integer(INT32_MAX), Pointer(&other)}},
        {"six arguments, pointers and integers alternating",
         reinterpret_cast<void *>(
             &Record<void *, std::int32_t, void *, std::int32_t, void *, std::int32_t>),
         {Pointer(&object), Integer(INT32_MIN), Pointer(nullptr), Integer(3), Pointer(&other),
          Integer(-1)}},
        {"six integers, the first a failure result",
         reinterpret_cast<void *>(&Record<std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t>),
         {Integer(static_cast<std::int32_t>(0x80070005u)), Integer(1), Integer(2), Integer(3),
          Integer(4), Integer(5)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Worked out from the case itself, so a mistake that both ways of calling shared would
        // still be found.
        std::vector<std::int64_t> expected;
        for (const Argument &argument : c.arguments)
            expected.push_back(argument.Expected());
        const Outcome shaped = ThroughShapedCall(c.function, Laid(c.arguments));
        EXPECT_EQ(shaped.words, expected);
        EXPECT_EQ(shaped, ThroughLibffi(c.function, Laid(c.arguments)));
    }
}

TEST(ShapedCall, EveryShapeHasACallerOfItsOwn) {
    std::set<com::ShapedCaller> callers;
    for (std::size_t count = 0; count <= com::kShapedArguments; ++count) {
        // Each bit of shape picks one argument's type, a set bit for a pointer. With count 3,
        // shape 5 (binary 101) is pointer, integer, pointer.
        for (std::size_t shape = 0; shape < (std::size_t{1} << count); ++shape) {
            std::vector<ffi_type *> types;
            for (std::size_t i = 0; i < count; ++i)
                types.push_back((shape >> i) & 1 ? &ffi_type_pointer : &ffi_type_sint32);
            callers.insert(com::FindShapedCaller(&ffi_type_sint32, types.data(), count));
        }
    }
    EXPECT_EQ(callers.count(nullptr), 0u);
    // The set drops duplicates, so its size proves that no two shapes share a caller. The shapes
    // number 1 + 2 + 4 and so on up to 2 to the power of the limit: a limit of 2 gives 1 + 2 + 4 =
    // 7, and (2 << 2) - 1 is 7.
    EXPECT_EQ(callers.size(), (std::size_t{2} << com::kShapedArguments) - 1);
}

TEST(ShapedCall, OtherSignaturesAreLeftToLibffi) {
    // The types are ones that shaped callers take; the number of arguments alone rules this
    // signature out.
    ffi_type *seven[] = {&ffi_type_pointer, &ffi_type_sint32, &ffi_type_sint32, &ffi_type_sint32,
                         &ffi_type_sint32,  &ffi_type_sint32, &ffi_type_sint32};
    EXPECT_EQ(com::FindShapedCaller(&ffi_type_sint32, seven, 7), nullptr);
    // libffi describes a structure by a list of its members' types that ends in null; this one is
    // 16 bytes, aligned to 8.
    ffi_type *pair[] = {&ffi_type_uint64, &ffi_type_uint64, nullptr};
    ffi_type structure = {16, 8, FFI_TYPE_STRUCT, pair};
    for (ffi_type *other :
         {&ffi_type_sint8, &ffi_type_uint8, &ffi_type_sint16, &ffi_type_uint16, &ffi_type_uint32,
          &ffi_type_sint64, &ffi_type_uint64, &ffi_type_float, &ffi_type_double, &structure}) {
        // The first argument is acceptable, so a refusal can come only from the second.
        ffi_type *withOther[] = {&ffi_type_pointer, other};
        EXPECT_EQ(com::FindShapedCaller(&ffi_type_sint32, withOther, 2), nullptr);
    }
    for (ffi_type *result : {&ffi_type_void, &ffi_type_uint32, &ffi_type_sint64, &ffi_type_double,
                             &ffi_type_pointer}) {
        // Only the first two types are passed, a pointer and an integer, which make a known shape;
        // the result type is what is refused, even uint32 with its equal width.
        EXPECT_EQ(com::FindShapedCaller(result, seven, 2), nullptr);
    }
}

}  // namespace
