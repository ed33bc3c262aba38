// Test fixture that gives each test a fresh folder of its own and removes it afterwards.
#pragma once

#include <string>

#include <gtest/gtest.h>

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder, without a trailing separator.
    const std::string &Folder() const { return m_folder; }
    // The path of `name` inside the folder.
    std::string PathOf(const std::string &name) const { return m_folder + "/" + name; }

private:
    std::string m_folder;
};
