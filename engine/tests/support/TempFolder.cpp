/*
 * Lets mkdtemp fill in the pattern in place and stores the path after success, so that TearDown
 * removes nothing when SetUp failed.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

void TempFolder::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tresk-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a folder from " << pattern;
    m_folder = pattern;
}

void TempFolder::TearDown() {
    if (m_folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}
