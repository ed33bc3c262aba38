// The texts of the data files. Line k holds 80 letters: letter j is (7k + j) mod 26, upper case
// when (k + j) is a multiple of 4. Folded, each letter of a line follows its predecessor in the
// alphabet, so a text in which one letter does not follow the one before never occurs.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

constexpr std::int64_t kLineLetters = 80;
constexpr std::int64_t kLineBytes = kLineLetters + 2;

std::string LineText(std::int64_t index);

// Text t of the length-prefixed files: 1 to 61 letters of line t.
std::string PrefixedText(std::int64_t index);

}  // namespace bench
