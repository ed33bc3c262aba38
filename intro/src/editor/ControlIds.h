// The ids of the editor's controls; each control's object name is its id.
#pragma once

#include <cstdint>

namespace intro {

constexpr std::int32_t kFirstBitId = 100;      // 100 to 105
constexpr std::int32_t kFirstNumericId = 106;  // 106 to 123
constexpr std::int32_t kLastNumericId = 123;
constexpr std::int32_t kFirstTextId = 124;         // 124 to 127
constexpr std::int32_t kFirstUnicodeId = 128;      // 128 to 131
constexpr std::int32_t kFirstVariantByteId = 132;  // 132 to 135
constexpr std::int32_t kFirstVariantTextId = 136;  // 136 and 137
constexpr std::int32_t kVariantDoubleId = 138;
constexpr std::int32_t kVariantDateId = 139;
constexpr std::int32_t kLoadId = 200;
constexpr std::int32_t kClearId = 201;
constexpr std::int32_t kSaveId = 202;
constexpr std::int32_t kSaveNewId = 203;
constexpr std::int32_t kExitId = 204;
constexpr std::int32_t kListId = 205;

}  // namespace intro
