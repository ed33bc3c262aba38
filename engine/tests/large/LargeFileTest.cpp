/*
 * Makes the sparse files that the large file tests run on and binds engine objects to them. SetUp
 * makes a probe file first and skips the test if the backing cannot hold it, so MakeFile treats a
 * later failure as an error. Bind initializes the object before it opens or attaches the file,
 * then checks both steps.
 */
#include "LargeFileTest.h"

#include <fcntl.h>

namespace {

// The size of the file that tells whether a backing keeps sparse files: larger than any test's.
constexpr std::int64_t kProbeSize = 16 * kGiB;

}  // namespace

void LargeFileTest::SetUp() {
    std::string why;
    if (!SparseFile::Make(GetParam(), m_folder.Path("probe.bin"), kProbeSize, why)) {
        GTEST_SKIP() << why;
    }
}

std::unique_ptr<SparseFile> LargeFileTest::MakeFile(std::int64_t size) {
    std::string why;
    // The counter gives each file of a test its own name, so several can exist side by side.
    auto file = SparseFile::Make(GetParam(), m_folder.Path("file-" + std::to_string(++m_files)),
                                 size, why);
    if (!file) ADD_FAILURE() << why;
    return file;
}

void LargeFileTest::Bind(Tresk &object, const SparseFile &file, std::int32_t mode,
                         std::int32_t bufferSize) {
    // An assertion here returns from Bind alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_EQ(object.Initialize(mode, bufferSize), 0);
    std::int32_t bound = 0;
    if (file.Kind() == Backing::Disk) {
        bound = object.Open(file.Path().c_str(), 0, 0, 0);
    } else {
        // The descriptor is opened with no more access than the object's mode asks for.
        const int access = (mode & ZVX_MODE_WRITE) ? O_RDWR : O_RDONLY;
        bound = object.Attach(HandleFromDescriptor(file.Reopen(access)), static_cast<const char *>(nullptr));
    }
    ASSERT_EQ(bound, 0) << "failure " << object.GetFailure() << ", error " << object.GetError();
}

std::string BackingName(const ::testing::TestParamInfo<Backing> &info) {
    return info.param == Backing::Disk ? "OnDisk" : "InMemory";
}

void PrintTo(Backing backing, std::ostream *out) {
    *out << (backing == Backing::Disk ? "a file on disk" : "a file in memory");
}
