/*
 * Derives repeatable lines of ASCII letters from an index alone.
 */
#include "DataText.h"

namespace bench {

std::string LineText(std::int64_t index) {
    std::string line(kLineLetters, ' ');
    for (std::int64_t j = 0; j < kLineLetters; ++j) {
        // Index 1 starts with hijK, since 1 + 3 is divisible by 4.
        const char base = (index + j) % 4 == 0 ? 'A' : 'a';
        line[j] = static_cast<char>(base + (7 * index + j) % 26);
    }
    return line;
}

std::string PrefixedText(std::int64_t index) {
    return LineText(index).substr(0, static_cast<std::size_t>(1 + index % 61));
}

}  // namespace bench
