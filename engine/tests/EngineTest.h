// Shared pieces of the engine tests: a fixture with a fresh folder, a probe into the protected
// state, and checks of the failure state.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <tresk/Tresk.h>
#include <winapi/Kernel32.h>
#include <winapi/OleAuto.h>
#include <faultplan/FaultPlan.h>

#include "support/FileBytes.h"
#include "support/FolderTest.h"

// Tresk with its protected state visible to tests.
class TreskProbe : public Tresk {
public:
    using Tresk::MapError;

    unsigned char *Buffer() const { return m_buffer; }
    bool IsDirty() const { return m_window.IsDirty(); }
    void DropUnicodePlatform() { m_unicodePlatform = 0; }
};

// The result is the failure code and the object records that code with that Windows error number.
inline ::testing::AssertionResult FailedWith(Tresk &file, std::int32_t result, std::int32_t failure,
                                             std::int32_t error) {
    if (result == failure && file.GetFailure() == failure && file.GetError() == error) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "result " << result << ", failure " << file.GetFailure() << ", error "
           << file.GetError() << "; expected " << failure << " / " << error;
}

// The object records no failure.
inline ::testing::AssertionResult Clean(Tresk &file) {
    if (file.GetFailure() == 0 && file.GetError() == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "failure " << file.GetFailure() << ", error " << file.GetError();
}

using faultplan::Service;

class EngineTest : public FolderTest {
protected:
    // Writes the bytes to a file of that name in the folder and returns its path.
    std::string MakeFile(const std::string &name, const Bytes &bytes) {
        const std::string path = PathOf(name);
        EXPECT_TRUE(WriteWholeFile(path, bytes)) << path;
        return path;
    }

    // Initializes the object and opens the file; the test stops if either fails. The default mode
    // closes the file with the object.
    static void InitializeAndOpen(Tresk &file, const std::string &path,
                                  std::int32_t mode = ZVX_MODE_RDWR_CLOSE,
                                  std::int32_t bufferSize = 16384) {
        ASSERT_EQ(file.Initialize(mode, bufferSize), 0);
        ASSERT_EQ(file.Open(path.c_str(), 0, 0, 0), 0)
            << "failure " << file.GetFailure() << ", error " << file.GetError();
    }

    // The same with a handle of the test's own, attached: the object seeks it before every block
    // transfer and asks the system for its size where a move needs it. The default mode closes the
    // handle with the object.
    static void InitializeAndAttach(Tresk &file, const std::string &path,
                                    std::int32_t mode = ZVX_MODE_RDWR_CLOSE,
                                    std::int32_t bufferSize = 16384) {
        ASSERT_EQ(file.Initialize(mode, bufferSize), 0);
        using namespace winapi;
        const DWORD access = (mode & ZVX_MODE_WRITE) ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
        const HANDLE handle =
            CreateFileA(path.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ASSERT_EQ(file.Attach(handle, path.c_str()), 0);
    }
};
