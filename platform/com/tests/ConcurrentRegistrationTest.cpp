/*
 * Checks that two processes can register in the same registry at once without losing each other's
 * entries. The test forks two children, which run their scripts side by side, waits for both and
 * then reads the result itself. The scripts meet in the key Shared, where they rewrite one common
 * key and add one key of their own per round.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <winapi/Registrar.h>

#include "RegistryFixture.h"

namespace {

using ConcurrentRegistration = RegistryFixture;

// Also the largest failure count a child can report; an exit status keeps 8 bits, so this must
// stay below 256.
constexpr int kRounds = 40;

// Script(1, 7) recreates Shared\Common with its subkey Stale and adds Shared\Process1.Key7.
std::string Script(int process, int round) {
    std::string name = "Process" + std::to_string(process) + ".Key" + std::to_string(round);
    return "HKCR\n{\n  NoRemove Shared\n  {\n    ForceRemove Common = s 'written by " +
           std::to_string(process) + "'\n    {\n      Stale = s 'x'\n    }\n    " + name +
           " = s 'value'\n  }\n}\n";
}

// Registers kRounds scripts; the exit status is the number of failures.
[[noreturn]] void RegisterMany(int process) {
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (RegistrarRunScript(Script(process, round).c_str(), nullptr, 0, TRUE) != S_OK)
            ++failures;
    }
    // Skips exit handlers and destructors, so the child does not run its copy of the test's
    // cleanup.
    _exit(failures);
}

TEST_F(ConcurrentRegistration, TwoProcessesRegisterAtOnce) {
    pid_t children[2];
    for (int process = 0; process < 2; ++process) {
        children[process] = fork();
        ASSERT_GE(children[process], 0);
        if (children[process] == 0) RegisterMany(process);
    }
    // Both children must have finished before the registry is read.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed registrations";
    }
    for (int process = 0; process < 2; ++process) {
        for (int round = 0; round < kRounds; ++round) {
            std::string name = "Shared\\Process" + std::to_string(process) + ".Key" +
                               std::to_string(round);
            EXPECT_EQ(Value(std::u16string(name.begin(), name.end())), u"value");
        }
    }
    // Either process may have written last, but the key must be whole: one writer's value, with
    // Stale present.
    auto common = Value(u"Shared\\Common");
    ASSERT_TRUE(common.has_value());
    EXPECT_TRUE(*common == u"written by 0" || *common == u"written by 1");
    EXPECT_EQ(Value(u"Shared\\Common\\Stale"), u"x");
}

}  // namespace
