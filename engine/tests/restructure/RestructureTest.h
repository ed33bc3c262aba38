// Shared pieces of the restructuring tests: files of letters, a fixture that opens a file of given
// bytes, and comparisons of ranges of bytes.
#pragma once

#include <cstdint>
#include <string>

#include "EngineTest.h"
#include "support/RandomBytes.h"

constexpr std::int32_t kChunk = 0x100000;  // the largest chunk a move takes at once

inline Bytes Letters(const std::string &letters) {
    return Bytes(letters.begin(), letters.end());
}

// Whether bytes [from, from + count) of `actual` equal bytes [at, at + count) of `expected`.
inline ::testing::AssertionResult SameRange(const Bytes &actual, std::size_t from,
                                            const Bytes &expected, std::size_t at,
                                            std::size_t count) {
    if (from + count > actual.size() || at + count > expected.size()) {
        return ::testing::AssertionFailure() << "range beyond the bytes: " << actual.size() << " / "
                                             << expected.size() << " bytes";
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (actual[from + i] != expected[at + i]) {
            return ::testing::AssertionFailure()
                   << "byte " << from + i << " is " << int{actual[from + i]} << ", expected "
                   << int{expected[at + i]} << " (from " << at + i << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

class RestructureTest : public EngineTest {
protected:
    // Releases the file held so far and opens a file of these bytes.
    void OpenWith(const Bytes &bytes, std::int32_t mode = ZVX_MODE_RDWR_CLOSE,
                  std::int32_t bufferSize = 512) {
        ASSERT_EQ(m_file.Close(), 0);
        // A new file each time: rewriting one that holds data waits for the disk.
        m_path = MakeFile("data-" + std::to_string(++m_files) + ".bin", bytes);
        InitializeAndOpen(m_file, m_path, mode, bufferSize);
    }

    Bytes OnDisk() const { return ReadWholeFile(m_path); }

    Tresk m_file;
    std::string m_path;
    int m_files = 0;
};
