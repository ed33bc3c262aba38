// Why the register call is sound on x86-64 System V:
// - An argument of the INTEGER class (any integer of at most 8 bytes, or a pointer) goes in the
//   next free register of rdi, rsi, rdx, rcx, r8, r9, in order; with every argument of that
//   class and at most six of them, argument k of any such function is in register k, whatever
//   the other arguments' types. So a call through HRESULT (*)(6 x uint64_t) puts each argument
//   where the callee reads it.
// - The callee reads only the low bits of its type from its register. The upper bits are left
//   unspecified by the ABI, but compilers extend 8- and 16-bit arguments to 32 bits at the
//   caller and some rely on it at the callee, so every argument is widened here with its own
//   signedness to the whole register.
// - The registers that the callee does not read are caller-saved scratch registers: passing
//   words there changes nothing for it. No argument goes on the stack, so the stack that the
//   callee sees is the one it expects (aligned by our own call).
// - A 32-bit integer result comes back in eax, as the pointer's HRESULT result reads it.
// The call is made through a function pointer of another type than the callee's, which C++
// leaves undefined and the ABI defines as above; so it is made only on that ABI and is kept
// out of the sanitizer's check of function types.
#include "RegisterCall.h"

#include <cstdint>

namespace com {

namespace {

#if defined(__x86_64__) && !defined(__ILP32__) && !defined(_WIN64)
constexpr bool kSystemV64 = true;
#else
constexpr bool kSystemV64 = false;
#endif

#if defined(__clang__)
#define TRESK_NO_FUNCTION_TYPE_CHECK __attribute__((no_sanitize("function")))
#else
#define TRESK_NO_FUNCTION_TYPE_CHECK
#endif

using RegisterFunction = HRESULT (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                                     std::uint64_t, std::uint64_t);

bool IsIntegerClass(const ffi_type *type) {
    switch (type->type) {
        case FFI_TYPE_SINT8: case FFI_TYPE_UINT8: case FFI_TYPE_SINT16: case FFI_TYPE_UINT16:
        case FFI_TYPE_SINT32: case FFI_TYPE_UINT32: case FFI_TYPE_SINT64: case FFI_TYPE_UINT64:
        case FFI_TYPE_POINTER:
            return true;
        default:
            return false;
    }
}

template <typename Integer>
std::uint64_t Widened(const void *value) {
    return static_cast<std::uint64_t>(*static_cast<const Integer *>(value));
}

void *Pointer(const void *value) {
    return *static_cast<void *const *>(value);
}

// The value at `value` of type `type`, extended with its signedness to a whole register.
std::uint64_t RegisterWord(const ffi_type *type, const void *value) {
    switch (type->type) {
        case FFI_TYPE_SINT8: return Widened<std::int8_t>(value);
        case FFI_TYPE_UINT8: return Widened<std::uint8_t>(value);
        case FFI_TYPE_SINT16: return Widened<std::int16_t>(value);
        case FFI_TYPE_UINT16: return Widened<std::uint16_t>(value);
        case FFI_TYPE_SINT32: return Widened<std::int32_t>(value);
        case FFI_TYPE_UINT32: return Widened<std::uint32_t>(value);
        case FFI_TYPE_POINTER: return reinterpret_cast<std::uintptr_t>(Pointer(value));
        default: return Widened<std::uint64_t>(value);
    }
}

TRESK_NO_FUNCTION_TYPE_CHECK
HRESULT CallWithWords(void *function, const std::uint64_t (&words)[kRegisterArguments]) {
    auto target = reinterpret_cast<RegisterFunction>(function);
    return target(words[0], words[1], words[2], words[3], words[4], words[5]);
}

}  // namespace

bool FitsRegisters(const ffi_type *result, ffi_type *const *arguments, std::size_t count) {
    if (!kSystemV64 || count > kRegisterArguments || result != &ffi_type_sint32) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsIntegerClass(arguments[i])) return false;
    }
    return true;
}

HRESULT CallInRegisters(void *function, ffi_type *const *arguments, void *const *values,
                        std::size_t count) {
    std::uint64_t words[kRegisterArguments] = {};
    for (std::size_t i = 0; i < count; ++i) words[i] = RegisterWord(arguments[i], values[i]);
    return CallWithWords(function, words);
}

}  // namespace com
