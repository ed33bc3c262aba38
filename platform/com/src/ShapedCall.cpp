// A shape is a count of arguments and, for each, whether it is a pointer (bit set) or a signed
// 32-bit integer (bit clear). Its caller reads each argument as that type and calls through a
// pointer to a function of exactly those parameters, so that the compiler passes them as the
// callee expects on any ABI. The callers of all shapes are laid out in one table: those of count
// n start at slot 2^n - 1.
#include "ShapedCall.h"

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace com {

namespace {

template <std::size_t Shape, std::size_t Index>
using ArgumentOf = std::conditional_t<((Shape >> Index) & 1u) != 0, void *, std::int32_t>;

template <std::size_t Shape, std::size_t... Index>
HRESULT CallShaped(void *function, [[maybe_unused]] void *const *values) {
    using Function = HRESULT (*)(ArgumentOf<Shape, Index>...);
    return reinterpret_cast<Function>(function)(
        *static_cast<const ArgumentOf<Shape, Index> *>(values[Index])...);
}

template <std::size_t Shape, std::size_t... Index>
constexpr ShapedCaller CallerOf(std::index_sequence<Index...>) {
    return &CallShaped<Shape, Index...>;
}

constexpr std::size_t FirstSlot(std::size_t count) {
    return (std::size_t{1} << count) - 1;
}

template <std::size_t Slot>
constexpr ShapedCaller CallerAt() {
    constexpr std::size_t count = std::bit_width(Slot + 1) - 1;
    return CallerOf<Slot - FirstSlot(count)>(std::make_index_sequence<count>{});
}

template <std::size_t... Slot>
constexpr std::array<ShapedCaller, sizeof...(Slot)> CallerTable(std::index_sequence<Slot...>) {
    return {CallerAt<Slot>()...};
}

constexpr auto kCallers = CallerTable(std::make_index_sequence<FirstSlot(kShapedArguments + 1)>{});

}  // namespace

ShapedCaller FindShapedCaller(const ffi_type *result, ffi_type *const *arguments,
                              std::size_t count) {
    if (result != &ffi_type_sint32 || count > kShapedArguments) return nullptr;
    std::size_t shape = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (arguments[i] == &ffi_type_pointer) {
            shape |= std::size_t{1} << i;
        } else if (arguments[i] != &ffi_type_sint32) {
            return nullptr;
        }
    }
    return kCallers[FirstSlot(count) + shape];
}

}  // namespace com
