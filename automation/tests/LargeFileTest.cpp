// IZavrix2: files of any size through IDispatch and through the table of functions, on a sparse
// file of 10 GiB.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Zavrix2Fixture.h"

namespace {

constexpr LONGLONG kGiB = LONGLONG{1} << 30;
constexpr LONGLONG kRecord = LONGLONG{1} << 20;
constexpr LONG kRecords = 10240;  // of 1 MiB: 10 GiB
constexpr LONGLONG kFileSize = kRecords * kRecord;

// The value of record `k`: distinct for records 4 GiB apart, so that a position that lost its
// high bits reads the wrong one.
LONG RecordValue(LONG k) {
    return 0x5A000000 | k;
}

const char kNotSparse[] =
    "the temporary folder's file system keeps no sparse file of 10 GiB (it would take 10 GiB): "
    "set TMPDIR to a folder on ext4, xfs, btrfs or tmpfs to run this test";

class LargeFileTest : public Zavrix2Fixture {
protected:
    // A sparse file of 10 GiB whose record k holds RecordValue(k) in its first 4 bytes; false
    // when the temporary folder's file system cannot keep it with holes.
    bool MakeSparseRecords() {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool made = fd >= 0 && ::ftruncate(fd, kFileSize) == 0;
        for (LONG k = 0; k < kRecords && made; ++k) {
            const LONG value = RecordValue(k);
            made = ::pwrite(fd, &value, sizeof value, k * kRecord) == sizeof value;
        }
        struct stat status {};
        made =
            made && ::fstat(fd, &status) == 0 && LONGLONG{status.st_blocks} * 512 < kFileSize / 16;
        if (fd >= 0) ::close(fd);
        return made;
    }

    // Read only: a file written back would take long to remove, hole by hole.
    void OpenRecords() {
        LONG result = 1;
        ASSERT_EQ(wide_->Initialize(ZVX_MODE_READ | ZVX_MODE_CLOSE, 16384, &result), S_OK);
        ASSERT_EQ(result, 0);
        Variant name(Wide(path_).c_str());
        ASSERT_EQ(wide_->Open(&name, VARIANT_FALSE, VARIANT_FALSE, 5, &result), S_OK);
        ASSERT_EQ(result, 0);
    }

    const std::string path_ = folder_.Path("records.bin");
};

#define OPEN_SPARSE_RECORDS()                             \
    if (!MakeSparseRecords()) GTEST_SKIP() << kNotSparse; \
    ASSERT_NO_FATAL_FAILURE(OpenRecords())

TEST_F(LargeFileTest, AValueAt5GiBIsReadThroughTheTableOfFunctions) {
    OPEN_SPARSE_RECORDS();
    LONGLONG size = 0;
    ASSERT_EQ(wide_->GetSize64(&size), S_OK);
    EXPECT_EQ(size, kFileSize);
    LONG result = 1;
    ASSERT_EQ(wide_->SetPosition64(5 * kGiB, &result), S_OK);
    EXPECT_EQ(result, 0);
    Variant value;
    ASSERT_EQ(wide_->GetLong(&value, 1, -1, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, RecordValue(5120));
    LONGLONG position = 0;
    ASSERT_EQ(wide_->GetPosition64(&position), S_OK);
    EXPECT_EQ(position, 5 * kGiB + 4);
    // The 32-bit view of the same file: its size is too large to tell.
    ASSERT_EQ(wide_->EnableErrorHandling(VARIANT_FALSE), S_OK);
    ASSERT_EQ(wide_->GetSize(&result), S_OK);
    EXPECT_EQ(result, ZVX_FAILURE_GETSIZE);
    ASSERT_EQ(wide_->GetPosition(&result), S_OK);
    EXPECT_EQ(result, ZVX_FAILURE_GETPOS);
}

TEST_F(LargeFileTest, AValueAt5GiBIsReadThroughDispatch) {
    OPEN_SPARSE_RECORDS();
    EXPECT_EQ(RunHyper(u"GetSize64"), kFileSize);
    EXPECT_EQ(Run(u"SetPosition64", {Hyper(5 * kGiB)}), 0);
    EXPECT_EQ(last_, S_OK);
    Variant value;
    EXPECT_EQ(Run(u"GetLong", {Variant::RefTo(value), Variant(1)}), 1);
    EXPECT_EQ(value.lVal, RecordValue(5120));
    EXPECT_EQ(RunHyper(u"GetPosition64"), 5 * kGiB + 4);
    // A position that fits 32 bits comes as VT_I4 and is widened by the dispatch layer.
    EXPECT_EQ(Run(u"SetPosition64", {Variant(4096)}), 0);
    EXPECT_EQ(RunHyper(u"GetPosition64"), 4096);
}

// The walk: each record's value by GetLong at the current position, then Skip64 to the next.
void Walk(const std::function<LONG(LONG *value)> &getLong,
          const std::function<LONGLONG(LONGLONG offset)> &skip) {
    for (LONG k = 0; k < kRecords; ++k) {
        LONG value = 0;
        ASSERT_EQ(getLong(&value), 1) << "record " << k;
        ASSERT_EQ(value, RecordValue(k)) << "record " << k;
        const LONGLONG moved = skip(kRecord - 4);
        ASSERT_EQ(moved, kRecord - 4) << "record " << k;
    }
}

TEST_F(LargeFileTest, A10GiBFileIsWalkedRecordByRecordThroughTheTableOfFunctions) {
    OPEN_SPARSE_RECORDS();
    Variant value;
    Walk(
        [&](LONG *read) {
            LONG count = 0;
            if (FAILED(wide_->GetLong(&value, 1, -1, &count))) return -1;
            *read = value.lVal;
            return count;
        },
        [&](LONGLONG offset) {
            LONGLONG moved = -1;
            return SUCCEEDED(wide_->Skip64(offset, &moved)) ? moved : -1;
        });
    LONGLONG position = 0;
    ASSERT_EQ(wide_->GetPosition64(&position), S_OK);
    EXPECT_EQ(position, kFileSize);
}

TEST_F(LargeFileTest, A10GiBFileIsWalkedRecordByRecordThroughDispatch) {
    OPEN_SPARSE_RECORDS();
    Variant value;
    Walk(
        [&](LONG *read) {
            const LONG count = Run(u"GetLong", {Variant::RefTo(value), Variant(1)});
            *read = value.lVal;
            return count;
        },
        [&](LONGLONG offset) { return RunHyper(u"Skip64", {Hyper(offset)}); });
    EXPECT_EQ(RunHyper(u"GetPosition64"), kFileSize);
}

}  // namespace
