// Test fixture that gives each test a fresh folder of its own and removes it afterwards.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <testkit/TempFolder.h>

class FolderTest : public ::testing::Test {
protected:
    // The folder, without a trailing separator.
    const std::string &Folder() const { return m_folder.Path(); }
    // The path of `name` inside the folder.
    std::string PathOf(const std::string &name) const { return m_folder.Path(name); }

private:
    TempFolder m_folder;
};
