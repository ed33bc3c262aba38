/*
 * Runs small registration scripts through RegistrarRunScript and reads the outcome back from the
 * registry with the fixture's helpers. One sample script is registered and unregistered around
 * keys seeded beforehand, to tell what a script replaces, removes or leaves alone. Malformed and
 * too deeply nested scripts must return E_INVALIDARG, leave the probed key absent and put a
 * message in the thread's error object. That object belongs to the latest failure, so it is
 * fetched after the run it describes.
 */
#include <gtest/gtest.h>
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>
#include <winapi/Registrar.h>

#include <string>

#include "RegistryFixture.h"

namespace {

using Registrar = RegistryFixture;

// Covers the syntax in one script: nested keys, NoRemove, ForceRemove, a named value, a quoted key
// name and a replacement. Inside quotes, two quote marks stand for one and %% for one percent
// sign, so 'It''s 100%% done' is stored as It's 100% done.
const char kScript[] = R"(HKCR
{
    Sample.1 = s 'Sample Class'
    {
        CLSID = s '{11111111-2222-3333-4444-555555555555}'
    }
    NoRemove CLSID
    {
        ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Sample Class'
        {
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'Quoted Name' = s 'It''s 100%% done'
        }
    }
}
)";

const std::u16string kClassKey = u"CLSID\\{11111111-2222-3333-4444-555555555555}";

// MODULE is the one name the script can use between percent signs; a different name is a fault of
// the script, which the %UNKNOWN% case relies on.
HRESULT RunScript(const char *script, BOOL doRegister, const char *module = "/opt/lib.so") {
    REGISTRAR_REPLACEMENT replacement{"MODULE", module};
    return RegistrarRunScript(script, &replacement, 1, doRegister);
}

// Decimal digits and the minus sign are ASCII, so widening char by char is enough: 12 becomes
// u"12".
std::u16string Text16(int number) {
    const std::string text = std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

// The module path is put inside a quoted text of the script, where a lone quote mark would end the
// text early. Doubling turns /opt/it's/lib.so into /opt/it''s/lib.so, which the script reads back
// as the first form.
std::string ModuleWithDoubledQuotes(const std::string &path) {
    std::string out;
    for (char c : path) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return out;
}

TEST_F(Registrar, RegistersTwiceAndForceRemoveDropsStaleKeys) {
    std::string module = ModuleWithDoubledQuotes("/opt/it's/lib.so");
    ASSERT_EQ(RunScript(kScript, TRUE, module.c_str()), S_OK);
    // Both extra keys are planted between the two runs. Stale sits below a ForceRemove key and
    // must go; Extra sits below a plain key and must survive.
    ASSERT_EQ(SetValue(kClassKey + u"\\Stale", u"", u"old"), 0);
    ASSERT_EQ(SetValue(u"Sample.1\\Extra", u"", u"kept"), 0);
    ASSERT_EQ(RunScript(kScript, TRUE, module.c_str()), S_OK);

    EXPECT_EQ(Value(u"Sample.1"), u"Sample Class");
    EXPECT_EQ(Value(u"Sample.1\\CLSID"), u"{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(Value(kClassKey), u"Sample Class");
    EXPECT_EQ(Value(kClassKey + u"\\InprocServer32"), u"/opt/it's/lib.so");
    EXPECT_EQ(Value(kClassKey + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(Value(kClassKey + u"\\Quoted Name"), u"It's 100% done");
    EXPECT_TRUE(KeyExists(kClassKey + u"\\Programmable"));
    // Value gives nullopt for a missing key as well as for a missing value, so the check that the
    // key exists is what makes this one mean "a key without a default value".
    EXPECT_EQ(Value(kClassKey + u"\\Programmable"), std::nullopt);
    EXPECT_FALSE(KeyExists(kClassKey + u"\\Stale")) << "ForceRemove writes the key afresh";
    EXPECT_TRUE(KeyExists(u"Sample.1\\Extra")) << "keys the script does not mention stay";
}

TEST_F(Registrar, UnregisterKeepsNoRemoveKeys) {
    // A class that the script knows nothing of shares the CLSID key, so removing that key as a
    // whole would take this one along.
    ASSERT_EQ(SetValue(u"CLSID\\{99999999-0000-0000-0000-000000000000}", u"", u"Other"), 0);
    ASSERT_EQ(RunScript(kScript, TRUE), S_OK);
    ASSERT_EQ(RunScript(kScript, FALSE), S_OK);
    EXPECT_FALSE(KeyExists(u"Sample.1"));
    EXPECT_FALSE(KeyExists(kClassKey));
    EXPECT_TRUE(KeyExists(u"CLSID"));
    EXPECT_TRUE(KeyExists(u"CLSID\\{99999999-0000-0000-0000-000000000000}"));
    EXPECT_EQ(RunScript(kScript, FALSE), S_OK) << "unregistering what is not there is no fault";
}

TEST_F(Registrar, MalformedScriptsWriteNothingAndSayWhere) {
    struct Case {
        const char *script;
        const char *fault;
    } cases[] = {
        {"HKCR\n{\n  Key = s 'value'\n", "line 4: expected '}'"},
        {"HKCR\n{\n  Key = s 'unterminated\n}\n", "line 3: unterminated quoted text"},
        {"HKLM\n{\n}\n", "line 1: expected HKCR"},
        {"HKCR\n{\n  Key = d '5'\n}\n", "line 3: expected the value type s (string)"},
        {"HKCR\n{\n  val Name = s 'x'\n}\n", "line 3: a named value needs a key"},
        {"HKCR\n{\n  Key = s '%UNKNOWN%'\n}\n", "line 3: no value for %UNKNOWN%"},
        {"HKCR\n{\n  'a\\b' = s 'x'\n}\n", "line 3: a key name must be one non-empty name"},
        {"HKCR\n{\n  Key {\n  val = s 'x'\n }\n}\n", "line 4: expected a key name"},
        {"HKCR { Key = s 'x' } }", "line 1: expected HKCR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunScript(c.script, TRUE), E_INVALIDARG);
        winapi::Owned<IErrorInfo> error;
        // The assertion must stop the test when there is no error object, since the next call goes
        // through the pointer.
        ASSERT_EQ(GetErrorInfo(0, error.Out()), S_OK);
        winapi::OwnedBstr description;
        error->GetDescription(description.Out());
        std::u16string text(description.Get());
        // The expected text is ASCII and is widened through a pair of pointers. It is searched
        // for, not compared whole, so the description may hold more around it.
        EXPECT_NE(text.find(std::u16string(c.fault, c.fault + std::char_traits<char>::length(c.fault))),
                  std::u16string::npos);
        // In the first script Key is complete before the fault appears, so its absence shows that
        // nothing is written until the whole script has been read.
        EXPECT_FALSE(KeyExists(u"Key"));
    }
}

// A script of `levels` keys each inside the one before, named K0, K1, ...
std::string NestedScript(int levels) {
    // The last brace closes the block below HKCR. Two levels give HKCR { K0 { K1 { } } }, one item
    // to a line.
    std::string script = "HKCR\n{\n";
    for (int level = 0; level < levels; ++level) script += "K" + std::to_string(level) + " {\n";
    for (int level = 0; level < levels; ++level) script += "}\n";
    return script + "}\n";
}

// Keys nest 32 levels deep at most (the block below HKCR counts as the first); deeper is a fault
// of the script, however deep, not a crash.
TEST_F(Registrar, NestingDeeperThanTheLimitIsMalformed) {
    // 31 keys and the block below HKCR make exactly 32 levels, the deepest script that is
    // accepted.
    const std::string deepest = NestedScript(31);
    ASSERT_EQ(RunScript(deepest.c_str(), TRUE), S_OK);
    std::u16string path = u"K0";
    // Builds K0\K1\...\K30, the path of the innermost key; finding it shows that the whole chain
    // was made.
    for (int level = 1; level < 31; ++level) path += u"\\K" + Text16(level);
    EXPECT_TRUE(KeyExists(path));
    EXPECT_EQ(RunScript(deepest.c_str(), FALSE), S_OK);
    EXPECT_FALSE(KeyExists(u"K0"));
    // 32 keys are one level too many. The far larger counts would strain the stack of a reader
    // that recursed without a limit.
    for (const int levels : {32, 5000, 40000}) {
        SCOPED_TRACE(levels);
        EXPECT_EQ(RunScript(NestedScript(levels).c_str(), TRUE), E_INVALIDARG);
        EXPECT_EQ(RunScript(NestedScript(levels).c_str(), FALSE), E_INVALIDARG);
        EXPECT_FALSE(KeyExists(u"K0"));
    }
    // Describes the last run of the loop, the unregistering of 40000 levels.
    winapi::Owned<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, error.Out()), S_OK);
    winapi::OwnedBstr description;
    error->GetDescription(description.Out());
    EXPECT_NE(std::u16string(description.Get()).find(u"keys nest deeper than 32 levels"),
              std::u16string::npos);
}

}  // namespace
