// The fixture of the tests of large files: each test runs on sparse files on disk and in memory.
// An object binds a file on disk by Open (a handle it tracks) and a file in memory by Attach of a
// descriptor of its own (a handle it seeks before every transfer), so that both kinds of handle
// meet offsets beyond 32 bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <testkit/TempFolder.h>

#include "EngineTest.h"
#include "support/SparseFile.h"

constexpr std::int64_t kKiB = std::int64_t{1} << 10;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kGiB = std::int64_t{1} << 30;
constexpr std::int64_t k2To31 = std::int64_t{1} << 31;
constexpr std::int64_t k2To32 = std::int64_t{1} << 32;

class LargeFileTest : public ::testing::TestWithParam<Backing> {
protected:
    // Skips the test where the backing keeps no sparse files.
    void SetUp() override;

    // A new sparse file of `size` bytes; empty, with a failure recorded, when it cannot be made.
    std::unique_ptr<SparseFile> MakeFile(std::int64_t size);

    // Initializes the object and binds the file; a failure stops the test.
    static void Bind(Tresk &object, const SparseFile &file,
                     std::int32_t mode = ZVX_MODE_RDWR_CLOSE, std::int32_t bufferSize = 16384);

private:
    TempFolder m_folder;
    int m_files = 0;
};

// The four bytes of a 32-bit value as this machine stores it.
inline Bytes BytesOf(std::int32_t value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::string BackingName(const ::testing::TestParamInfo<Backing> &info);
void PrintTo(Backing backing, std::ostream *out);

#define INSTANTIATE_ON_BOTH_BACKINGS(Suite)                                              \
    INSTANTIATE_TEST_SUITE_P(Backings, Suite,                                            \
                             ::testing::Values(Backing::Disk, Backing::Memory), BackingName)
