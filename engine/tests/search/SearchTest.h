// Shared pieces of the search tests: the engine with its protected searches reachable, a limit
// that stops a search that would not end, and a fixture that opens a file of given bytes.
#pragma once

#include <cstdint>
#include <string>

#include "EngineTest.h"

constexpr std::int32_t kNotFound = ZVX_FAILURE_NOTFOUND;
constexpr std::int32_t kBlock = 0x100000;  // the largest block a search reads at once

class SearchProbe : public Tresk {
public:
    using Tresk::DelVarMap;
    using Tresk::FindVar;
    using Tresk::Search;
};

// Stops a search that keeps reading: its Nth read fails with ERROR_BUSY (-5 / 170) instead.
class ReadLimit {
public:
    static constexpr DWORD kReads = 1000;
    ReadLimit() { EXPECT_TRUE(faultplan::FailCall(Service::ReadFile, kReads, ERROR_BUSY)); }

private:
    faultplan::Scope m_plan;
};

class SearchTest : public EngineTest {
protected:
    // Releases the file held so far and opens a file of these bytes in the mode.
    void OpenWith(const Bytes &bytes, std::int32_t mode = ZVX_MODE_RDWR_CLOSE) {
        ASSERT_EQ(m_file.Close(), 0);
        // A new file each time: rewriting one that holds data waits for the disk.
        m_path = MakeFile("data-" + std::to_string(++m_files) + ".bin", bytes);
        InitializeAndOpen(m_file, m_path, mode);
    }

    SearchProbe m_file;
    std::string m_path;
    int m_files = 0;
};
