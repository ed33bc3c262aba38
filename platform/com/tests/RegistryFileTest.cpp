// Whose registry decides what a process loads: the file is made 0600, and a file or folder that
// another user owns or can write, or a link in the file's place, is refused with a clear error.
// A registry that cannot be written is read without writing.
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "RegistryFixture.h"

namespace {

class RegistryFile : public RegistryFixture {
protected:
    void SetUp() override { ASSERT_EQ(SetValue(u"Probe", u"", u"written"), 0); }

    // The store is opened again on the next call: the thread's connection goes with a change of
    // folder.
    void Reopen() {
        setenv("XDG_DATA_HOME", folder_.Path("elsewhere").c_str(), 1);
        KeyExists(u"Probe");
        setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    }

    // The result of opening the probe key, and the description of the thread's error object.
    static LONG OpenProbe(std::u16string *description) {
        HKEY key;
        const LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Probe", 0, KEY_READ, &key);
        IErrorInfo *info = nullptr;
        if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
            BSTR text = nullptr;
            info->GetDescription(&text);
            *description = text != nullptr ? std::u16string(text) : std::u16string();
            SysFreeString(text);
            info->Release();
        }
        return status;
    }

    const std::string folder = folder_.Path("tresk");
    const std::string file = folder + "/registry.db";
};

TEST_F(RegistryFile, IsMadeForTheUserAlone) {
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, geteuid());
}

// Each way that another user could decide what is read is refused; put right, the file is read
// again.
TEST_F(RegistryFile, AFileOrFolderThatOthersControlIsRefused) {
    const std::string moved = folder_.Path("real.db");
    const struct {
        const char *name;
        std::function<void()> spoil;
        std::function<void()> mend;
        bool needsRoot;
    } cases[] = {
        {"a file that the group can write", [&] { chmod(file.c_str(), 0620); },
         [&] { chmod(file.c_str(), 0600); }, false},
        {"a file that anyone can write", [&] { chmod(file.c_str(), 0666); },
         [&] { chmod(file.c_str(), 0600); }, false},
        {"a folder that anyone can write", [&] { chmod(folder.c_str(), 0777); },
         [&] { chmod(folder.c_str(), 0700); }, false},
        {"a link in the file's place",
         [&] {
             std::rename(file.c_str(), moved.c_str());
             symlink(moved.c_str(), file.c_str());
         },
         [&] {
             unlink(file.c_str());
             std::rename(moved.c_str(), file.c_str());
         },
         false},
        {"a file of another user", [&] { static_cast<void>(chown(file.c_str(), 65534, 65534)); },
         [&] { static_cast<void>(chown(file.c_str(), geteuid(), getegid())); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) continue;
        Reopen();
        c.spoil();
        std::u16string description;
        EXPECT_EQ(OpenProbe(&description), ERROR_ACCESS_DENIED);
        EXPECT_NE(description.find(u"is refused"), std::u16string::npos);
        Reopen();
        c.mend();
        EXPECT_EQ(Value(u"Probe"), u"written");
    }
}

// A registry on a read-only medium is read as it is; a write is refused as access denied.
TEST_F(RegistryFile, AReadOnlyRegistryCanBeRead) {
    Reopen();  // the writing connection ends, and its journal with it
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        umount2(folder.c_str(), MNT_DETACH);
        GTEST_SKIP() << "cannot mount the registry's folder read-only (needs root)";
    }
    EXPECT_EQ(Value(u"Probe"), u"written");
    EXPECT_EQ(SetValue(u"Probe", u"", u"changed"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Value(u"Probe"), u"written");
    Reopen();
    EXPECT_EQ(umount2(folder.c_str(), MNT_DETACH), 0);
}

}  // namespace
