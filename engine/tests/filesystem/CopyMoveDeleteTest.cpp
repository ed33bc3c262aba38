// Copying, moving and deleting files by name, and the forwarders with the platform's names.
#include <filesystem>

#include <unistd.h>

#include "FileSystemTest.h"

namespace {

// These tests copy, move and delete real files in the three call forms and then read the files
// back, since a right return value alone would not show lost or replaced data. A move works as a
// copy followed by a delete of the source, so its tests count the delete calls and check both
// files after either step fails. The two contents differ in length, 5000 against 10 bytes, which
// tells a replaced target from a kept one. The forms run one after another in the same folder, so
// a loop must restore what it changed.
const Bytes kSource = PatternBytes(5000);
const Bytes kOld = PatternBytes(10);

class EngineFileSystemFiles : public EngineFileSystem {
protected:
    // Creates the source file and a folder. The target is only a path at this point, so a test
    // that needs an existing target writes it itself.
    void SetUp() override {
        EngineFileSystem::SetUp();
        m_source = MakeFile("source.bin", kSource);
        m_target = PathOf("target.bin");
        ASSERT_TRUE(std::filesystem::create_directory(PathOf("folder")));
    }

    std::string m_source;
    std::string m_target;
};

using EngineFileSystemCopy = EngineFileSystemFiles;
using EngineFileSystemMove = EngineFileSystemFiles;
using EngineFileSystemDelete = EngineFileSystemFiles;

TEST_F(EngineFileSystemCopy, CopiesAndReplacesOnlyWhenAllowed) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        // The previous form left a target behind, and a copy without overwriting would be refused.
        std::filesystem::remove(m_target);
        ASSERT_EQ(CopyFile(form, m_source, m_target, 0), 0);
        EXPECT_TRUE(Clean(m_file));
        EXPECT_EQ(ReadWholeFile(m_target), kSource);

        // The old content is put in place so that the refused copy can be seen to leave it whole,
        // and the allowed one to replace it.
        ASSERT_TRUE(WriteWholeFile(m_target, kOld));
        EXPECT_TRUE(FailedWith(m_file, CopyFile(form, m_source, m_target, 0), ZVX_FAILURE_FILE,
                               ERROR_FILE_EXISTS));
        EXPECT_EQ(ReadWholeFile(m_target), kOld);
        EXPECT_EQ(CopyFile(form, m_source, m_target, 1), 0);
        EXPECT_EQ(ReadWholeFile(m_target), kSource);
        EXPECT_EQ(ReadWholeFile(m_source), kSource);
    }
}

TEST_F(EngineFileSystemCopy, FailuresCarryThePlatformsError) {
    // The names are kept in both widths, with null kept as null, so one table serves all forms.
    // Null is refused by the object itself as an internal failure, while the other cases carry the
    // system's error.
    const struct {
        const char *name;
        NameArgument from, to;
        std::int32_t failure, error;
    } cases[] = {
        {"missing source", PathOf("missing.bin"), m_target, ZVX_FAILURE_FILE, ERROR_FILE_NOT_FOUND},
        {"source in a missing folder", PathOf("none/x"), m_target, ZVX_FAILURE_FILE,
         ERROR_PATH_NOT_FOUND},
        {"folder as source", PathOf("folder"), m_target, ZVX_FAILURE_FILE, ERROR_ACCESS_DENIED},
        {"destination in a missing folder", m_source, PathOf("none/x"), ZVX_FAILURE_FILE,
         ERROR_PATH_NOT_FOUND},
        {"folder as destination", m_source, PathOf("folder"), ZVX_FAILURE_FILE,
         ERROR_ACCESS_DENIED},
        {"null source", nullptr, m_target, ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER},
        {"null destination", m_source, nullptr, ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER},
    };
    for (const Form form : kForms) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << NameOf(form) << ": " << c.name);
            // Overwriting is allowed here so that an error can only come from the names. Even so,
            // a folder is not replaced by a file.
            EXPECT_TRUE(FailedWith(m_file, CopyFile(form, c.from, c.to, 1), c.failure, c.error));
            EXPECT_FALSE(FileExists(m_target));
        }
    }
}

TEST_F(EngineFileSystemCopy, PlannedFailureOfTheCopy) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        // The plan is opened anew for each form, so the first copy of every form is the one that
        // fails.
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::CopyFile, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(m_file, CopyFile(form, m_source, m_target, 1), ZVX_FAILURE_FILE,
                               ERROR_DISK_FULL));
        EXPECT_FALSE(FileExists(m_target));
    }
}

// Without Unicode calls an empty name fails in the conversion, before the platform is called.
TEST_F(EngineFileSystemCopy, EmptyNames) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        faultplan::Scope plan;
        // Both calls run before the checks, and the second replaces the failure state of the
        // first. That is why the first is judged by its return value alone.
        const std::int32_t emptySource = CopyFile(form, "", m_target, 1);
        const std::int32_t emptyTarget = CopyFile(form, m_source, "", 1);
        if (form == Form::WideThroughCodePage) {
            EXPECT_EQ(emptySource, ZVX_FAILURE_INTERNAL);
            EXPECT_TRUE(FailedWith(m_file, emptyTarget, ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
            EXPECT_EQ(faultplan::Calls(Service::CopyFile), 0u);
        } else {
            EXPECT_EQ(emptySource, ZVX_FAILURE_FILE);
            EXPECT_TRUE(FailedWith(m_file, emptyTarget, ZVX_FAILURE_FILE, ERROR_PATH_NOT_FOUND));
            EXPECT_EQ(faultplan::Calls(Service::CopyFile), 2u);
        }
    }
}

TEST_F(EngineFileSystemMove, MovesAcrossNamesAndFolders) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        const std::string moved = PathOf("folder/moved.bin");
        ASSERT_EQ(MoveFile(form, m_source, moved, 0), 0);
        EXPECT_TRUE(Clean(m_file));
        EXPECT_FALSE(FileExists(m_source));
        EXPECT_EQ(ReadWholeFile(moved), kSource);
        // Moving the file back tests the other direction and gives the next form its source again.
        ASSERT_EQ(MoveFile(form, moved, m_source, 0), 0);
    }
}

// A move onto the file itself, under any of its names, keeps the file; without Overwrite the
// existing destination refuses it as any other would.
TEST_F(EngineFileSystemMove, OntoTheFileItselfChangesNothing) {
    // A hard link is a second name for the same file that no comparison of paths would reveal. The
    // other names differ only in spelling.
    ASSERT_EQ(link(m_source.c_str(), PathOf("hard link.bin").c_str()), 0);
    const std::string names[] = {m_source, Folder() + "/./source.bin",
                                 Folder() + "/folder/../source.bin", PathOf("hard link.bin")};
    for (const Form form : kForms) {
        for (const std::string &name : names) {
            SCOPED_TRACE(std::string(NameOf(form)) + " " + name);
            faultplan::Scope plan;
            EXPECT_EQ(MoveFile(form, m_source, name, 1), 0);
            EXPECT_TRUE(Clean(m_file));
            // Deleting the source after such a move would remove the only copy when the names
            // differ just in spelling, so the delete must not be called at all.
            EXPECT_EQ(faultplan::Calls(Service::DeleteFile), 0u);
            EXPECT_EQ(ReadWholeFile(m_source), kSource);
            EXPECT_EQ(ReadWholeFile(name), kSource);
            // The same move without overwriting reports that the destination exists and still
            // leaves the content alone.
            EXPECT_TRUE(FailedWith(m_file, MoveFile(form, m_source, name, 0), ZVX_FAILURE_FILE,
                                   ERROR_FILE_EXISTS));
            EXPECT_EQ(ReadWholeFile(m_source), kSource);
        }
    }
}

TEST_F(EngineFileSystemMove, AFailedCopyDeletesNothing) {
    ASSERT_TRUE(WriteWholeFile(m_target, kOld));
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        faultplan::Scope plan;
        // The target exists and may not be replaced, so the copy is refused. The move has to stop
        // there, since going on to the delete would lose the source.
        EXPECT_TRUE(FailedWith(m_file, MoveFile(form, m_source, m_target, 0), ZVX_FAILURE_FILE,
                               ERROR_FILE_EXISTS));
        EXPECT_EQ(faultplan::Calls(Service::DeleteFile), 0u);
        EXPECT_EQ(ReadWholeFile(m_source), kSource);
        EXPECT_EQ(ReadWholeFile(m_target), kOld);
    }
}

TEST_F(EngineFileSystemMove, AFailedDeleteLeavesBothFiles) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        // The failed delete of the previous form left a finished copy here, so it is cleared to
        // let each form start without a target.
        std::filesystem::remove(m_target);
        faultplan::Scope plan;
        // The copy succeeds and only the delete after it fails. The move reports the delete's
        // error and does not take the copy back, so a caller must expect the full content under
        // both names.
        ASSERT_TRUE(faultplan::FailCall(Service::DeleteFile, 1, ERROR_SHARING_VIOLATION));
        EXPECT_TRUE(FailedWith(m_file, MoveFile(form, m_source, m_target, 1), ZVX_FAILURE_FILE,
                               ERROR_SHARING_VIOLATION));
        EXPECT_EQ(ReadWholeFile(m_source), kSource);
        EXPECT_EQ(ReadWholeFile(m_target), kSource);
    }
}

// Either null name is refused as an internal failure, and the source must survive even with
// overwriting allowed.
TEST_F(EngineFileSystemMove, NullNames) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        EXPECT_TRUE(FailedWith(m_file, MoveFile(form, nullptr, m_target, 1), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER));
        EXPECT_TRUE(FailedWith(m_file, MoveFile(form, m_source, nullptr, 1), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER));
        EXPECT_EQ(ReadWholeFile(m_source), kSource);
    }
}

TEST_F(EngineFileSystemDelete, DeletesFilesOnly) {
    // A missing file and a missing folder on the way to it give different errors. A folder is
    // refused with access denied and must still be there at the end.
    const struct {
        const char *name;
        NameArgument path;
        std::int32_t failure, error;
    } failures[] = {
        {"missing file", PathOf("missing.bin"), ZVX_FAILURE_FILE, ERROR_FILE_NOT_FOUND},
        {"missing folder", PathOf("none/x"), ZVX_FAILURE_FILE, ERROR_PATH_NOT_FOUND},
        {"folder", PathOf("folder"), ZVX_FAILURE_FILE, ERROR_ACCESS_DENIED},
        {"null", nullptr, ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER},
    };
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        // The file is made again for each form because the delete just below removes it.
        MakeFile("victim.bin", kOld);
        EXPECT_EQ(DeleteFile(form, PathOf("victim.bin")), 0);
        EXPECT_TRUE(Clean(m_file));
        EXPECT_FALSE(FileExists(PathOf("victim.bin")));
        for (const auto &c : failures) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(FailedWith(m_file, DeleteFile(form, c.path), c.failure, c.error));
        }
        EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder")));
    }
}

TEST_F(EngineFileSystemDelete, PlannedFailureAndEmptyNames) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        faultplan::Scope plan;
        // The failed call counts as a call too. An empty name adds a second one in the forms that
        // pass it on, giving 2, while the code page form fails in the conversion and stays at 1.
        ASSERT_TRUE(faultplan::FailCall(Service::DeleteFile, 1, ERROR_WRITE_PROTECT));
        EXPECT_TRUE(
            FailedWith(m_file, DeleteFile(form, m_source), ZVX_FAILURE_FILE, ERROR_WRITE_PROTECT));
        EXPECT_TRUE(FileExists(m_source));
        if (form == Form::WideThroughCodePage) {
            EXPECT_TRUE(
                FailedWith(m_file, DeleteFile(form, ""), ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
            EXPECT_EQ(faultplan::Calls(Service::DeleteFile), 1u);
        } else {
            EXPECT_TRUE(
                FailedWith(m_file, DeleteFile(form, ""), ZVX_FAILURE_FILE, ERROR_PATH_NOT_FOUND));
            EXPECT_EQ(faultplan::Calls(Service::DeleteFile), 2u);
        }
    }
}

// CopyFileA, MoveFileA and DeleteFileA pass their arguments on in both widths.
TEST_F(EngineFileSystemFiles, ForwardersWithThePlatformsNames) {
    const std::u16string source = Widen(m_source);
    const std::u16string target = Widen(m_target);
    // The steps build on each other: the 8-bit copy creates the target, the UTF-16 copy finds it
    // there and is refused, and the UTF-16 delete clears it for the move.
    EXPECT_EQ(m_file.CopyFileA(m_source.c_str(), m_target.c_str(), 0), 0);
    EXPECT_TRUE(FailedWith(m_file, m_file.CopyFileA(source.c_str(), target.c_str(), 0),
                           ZVX_FAILURE_FILE, ERROR_FILE_EXISTS));
    EXPECT_EQ(m_file.DeleteFileA(target.c_str()), 0);
    // One width moves the file away and the other brings it back, so both must name the same file.
    // Afterwards the target is gone, which the last delete confirms with file not found.
    EXPECT_EQ(m_file.MoveFileA(source.c_str(), target.c_str(), 0), 0);
    EXPECT_EQ(m_file.MoveFileA(m_target.c_str(), m_source.c_str(), 0), 0);
    EXPECT_TRUE(FailedWith(m_file, m_file.DeleteFileA(m_target.c_str()), ZVX_FAILURE_FILE,
                           ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ReadWholeFile(m_source), kSource);
}

}  // namespace
