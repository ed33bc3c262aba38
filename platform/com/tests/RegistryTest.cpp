/*
 * Exercises the registry functions directly against the fixture's private store: creating,
 * opening, querying, enumerating and deleting keys and values. Most tests plant values through the
 * fixture's helpers and then call the function under test with a key handle of their own, checking
 * the exact status code and any size reported back. The last test moves the data folder while the
 * process runs to show which store a call reaches.
 */
#include <winapi/ComErrors.h>

#include <string>
#include <vector>

#include "RegistryFixture.h"

namespace {

using Registry = RegistryFixture;

// Asks for index 0, 1, 2 and so on until the registry reports no more items. Any other failure is
// recorded and ends the loop, which would otherwise never stop.
std::vector<std::u16string> SubkeyNames(HKEY key) {
    std::vector<std::u16string> names;
    char16_t name[64];
    for (DWORD index = 0;; ++index) {
        // The length is both input and output: it goes in as the room in the buffer and comes back
        // as the name's length. It has to be reset each round, or a short name would leave too
        // little room for the next.
        DWORD length = 64;
        LONG status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) return names;
        EXPECT_EQ(status, 0);
        if (status != 0) return names;
        names.emplace_back(name, length);
    }
}

// Every key and value is written in one spelling and looked up in another. The disposition shows
// that the second create found the existing key rather than making a sibling.
TEST_F(Registry, KeysValuesAndNamesWithoutRegardToCase) {
    HKEY key;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"One\\Two\\Three", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, &disposition), 0);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"one\\TWO\\three", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, &disposition), 0);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // The last character lies beyond the 16-bit range and takes two units, so this also checks
    // that surrogate pairs survive storage.
    EXPECT_EQ(SetValue(u"One\\Two", u"", u"default \u00e9\U0001F600"), 0);
    EXPECT_EQ(SetValue(u"One\\Two", u"Named", u"value"), 0);
    EXPECT_EQ(Value(u"ONE\\two"), u"default \u00e9\U0001F600");
    EXPECT_EQ(Value(u"One\\Two", u"NAMED"), u"value");
    EXPECT_EQ(Value(u"One\\Two", u"Other"), std::nullopt);
    EXPECT_FALSE(KeyExists(u"One\\Missing"));
    EXPECT_EQ(SetValue(u"One\\Two", u"Named", u"replaced"), 0);
    EXPECT_EQ(Value(u"One\\Two", u"Named"), u"replaced");

    HKEY two;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"One\\Two", 0, KEY_READ, &two), 0);
    EXPECT_EQ(RegDeleteValueW(two, u"Named"), 0);
    EXPECT_EQ(RegDeleteValueW(two, u"Named"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    RegCloseKey(two);
}

TEST_F(Registry, QuerySizesAndShortBuffers) {
    ASSERT_EQ(SetValue(u"Sized", u"", u"abcd"), 0);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Sized", 0, KEY_READ, &key), 0);
    DWORD size = 0;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(type, REG_SZ);
    // Sizes are in bytes and include the terminator: four characters and a zero make 5 * 2 = 10.
    EXPECT_EQ(size, 10u);
    char16_t text[5] = {u'x', u'x', u'x', u'x', u'x'};
    // Eight bytes would hold the four letters but not the terminator. The query must then report
    // the full 10 bytes and leave the buffer as it was, not hand back cut-off text.
    size = 8;
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE *>(text),
                               &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(text[0], u'x');
    LONG longSize = sizeof(text);
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"Sized", text, &longSize), 0);
    EXPECT_EQ(std::u16string(text), u"abcd");
}

TEST_F(Registry, EnumerateAndDelete) {
    for (const char16_t *path : {u"Tree\\b", u"Tree\\A\\deep", u"Tree\\c"})
        ASSERT_EQ(SetValue(path, u"", u"x"), 0);
    HKEY tree;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Tree", 0, KEY_READ, &tree), 0);
    // The keys were created as b, A, c, so the expected order is by name and not by creation.
    EXPECT_EQ(SubkeyNames(tree), (std::vector<std::u16string>{u"A", u"b", u"c"}));

    char16_t name[2];
    // The room counts the terminator, so one unit is too little even for the single letter A.
    DWORD length = 1;
    EXPECT_EQ(RegEnumKeyExW(tree, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_MORE_DATA));

    EXPECT_EQ(RegDeleteKeyW(tree, u"A"), static_cast<LONG>(ERROR_ACCESS_DENIED))
        << "a key with subkeys stays";
    EXPECT_EQ(RegDeleteKeyW(tree, u"b"), 0);
    EXPECT_EQ(RegDeleteTreeW(tree, u"A"), 0);
    EXPECT_FALSE(KeyExists(u"Tree\\A\\deep"));
    EXPECT_EQ(SubkeyNames(tree), std::vector<std::u16string>{u"c"});

    // This handle stays open while its key is deleted from above. Writing through it must report
    // the deletion instead of bringing the key back.
    HKEY c;
    ASSERT_EQ(RegOpenKeyExW(tree, u"c", 0, KEY_READ, &c), 0);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Tree"), 0);
    EXPECT_EQ(RegSetValueExW(c, u"", 0, REG_SZ, reinterpret_cast<const BYTE *>(u"v"), 4),
              static_cast<LONG>(ERROR_KEY_DELETED));
    EXPECT_EQ(RegOpenKeyExW(nullptr, u"x", 0, KEY_READ, &c),
              static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(Registry, StoreLivesInTheDataFolder) {
    ASSERT_EQ(SetValue(u"Persistent", u"", u"kept"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder_.Path("tresk/registry.db")));
    // The folder is changed with the registry already in use, so a store picked once and kept for
    // the whole process would fail here. Switching back must find the first store's data again.
    TempFolder other;
    setenv("XDG_DATA_HOME", other.Path().c_str(), 1);
    EXPECT_FALSE(KeyExists(u"Persistent")) << "another data folder, another store";
    setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    EXPECT_EQ(Value(u"Persistent"), u"kept");
}

}  // namespace
