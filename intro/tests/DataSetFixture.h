// A data set file in a fresh folder of the test's own, prepared and with its data set created,
// and helpers that fill a data set with distinctive values and read its variant back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DataSetFile.h"
#include "support/FileBytes.h"
#include "support/FolderTest.h"

namespace intro::test {

// The plain values of the data set's variant.
struct VariantValues {
    BYTE bytes[kVariantByteCount] = {};
    std::u16string texts[kVariantTextCount];
    double number = 0;
    DATE date = 0;
};

VariantValues ReadVariant(const DataSet &data);
void WriteVariant(DataSet &data, const VariantValues &values);
void SetText(TextField &field, std::u16string_view text, bool unicode);

// Values that differ from field to field and from the cleared ones; texts stored as UTF-16 when
// `unicode`, as 8-bit text otherwise.
void FillDistinctive(DataSet &data, bool unicode);

std::u16string Widen(const std::string &ascii);

// The most whole slots that a data set file of at most 2^31 - 1 bytes holds.
constexpr std::int32_t kSlotsOfTheLargestFile = 1036430;

// Makes `path` a sparse file of `size` bytes that ends with `tail`. False where the file system
// stores the file whole (it is removed again then), for the test to skip.
bool MakeSparseFile(const std::string &path, std::int64_t size, const Bytes &tail);
// The last `count` bytes of the file.
Bytes ReadTail(const std::string &path, std::size_t count);

class DataSetFileTest : public FolderTest {
protected:
    void SetUp() override;

    // A new data set file object for the test's folder, prepared and created.
    std::unique_ptr<DataSetFile> OpenFile(std::int32_t expectedPrepare = 0);
    std::string DataPath() const { return PathOf("intro.dat"); }

    std::unique_ptr<DataSetFile> m_file;
};

}  // namespace intro::test

namespace intro::test {

// Every field of the data set as text, exactly (numbers in hexadecimal floating form), for
// comparisons that name the field that differs.
std::string Describe(const DataSet &data);

}  // namespace intro::test
