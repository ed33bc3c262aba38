// Several processes register the test component again and again while others create its objects,
// for 30 seconds: every creation finds the class, every registration succeeds within 2 seconds,
// and the database is whole afterwards.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ComponentFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kDuration = std::chrono::seconds(30);
constexpr int kRegistrants = 4;
constexpr int kCreators = 8;
constexpr auto kRegistrationPause = std::chrono::milliseconds(20);
constexpr long kSlowestRegistrationMs = 2000;

// What a child reports through its pipe.
struct Tally {
    long calls = 0;
    long failures = 0;
    long slowestMs = 0;
    HRESULT firstFailure = S_OK;
};

// Milliseconds are cut, not rounded, so 1999.9 ms counts as 1999. Failed calls count towards the
// slowest time too.
void Count(Tally &tally, HRESULT status, Clock::duration took) {
    ++tally.calls;
    const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    tally.slowestMs = std::max(tally.slowestMs, ms);
    // The counter is raised only for a failure, and its old value is 0 just once, so later
    // failures leave the first code in place.
    if (FAILED(status) && tally.failures++ == 0) tally.firstFailure = status;
}

Tally RegisterUntil(Clock::time_point end) {
    Tally tally;
    // The deadline is looked at only between calls, so a call begun just before it still runs to
    // its end and is counted.
    while (Clock::now() < end) {
        const auto start = Clock::now();
        const HRESULT status = CallServerFunction("DllRegisterServer");
        Count(tally, status, Clock::now() - start);
        // The pause lies outside the measured time.
        std::this_thread::sleep_for(kRegistrationPause);
    }
    return tally;
}

Tally CreateUntil(Clock::time_point end) {
    Tally tally;
    while (Clock::now() < end) {
        const auto start = Clock::now();
        // Starts as null so that a failed creation leaves nothing to release. The release comes
        // after the count and is not timed.
        ICalculator *object = nullptr;
        const HRESULT status = CoCreateInstance(kCalculatorClsid, nullptr, CLSCTX_INPROC_SERVER,
                                                kCalculatorIid, reinterpret_cast<void **>(&object));
        Count(tally, status, Clock::now() - start);
        if (object != nullptr) object->Release();
    }
    return tally;
}

struct Child {
    pid_t pid;
    int pipe;
    bool registers;
};

template <typename Work>
Child Start(bool registers, Work work) {
    int ends[2];
    // A failed pipe or fork yields a pid of -1, which the test's check of the pid catches.
    if (pipe(ends) != 0) return {-1, -1, registers};
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        const Tally tally = work();
        // A Tally holds only plain numbers and both ends run the same program, so its raw bytes
        // can be sent. They are few enough to fit in the pipe's buffer, so the child can finish
        // before the parent reads.
        const bool sent = write(ends[1], &tally, sizeof tally) == sizeof tally;
        // _exit skips the destructors and exit handlers copied by the fork; running them here
        // could remove the folder that the parent and the other children still use.
        _exit(sent ? 0 : 1);
    }
    // With its own write end closed, the parent sees end of file if a child dies without
    // reporting, instead of waiting forever. Closing it before the next fork also keeps later
    // children from holding it open.
    close(ends[1]);
    return {pid, ends[0], registers};
}

// SQLite answers a sound database with a single row "ok" and a damaged one with descriptions of
// the damage. The initial text is also what remains when the check cannot be prepared or run.
std::string IntegrityOf(const std::string &path) {
    sqlite3 *database = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            // The column's text belongs to the statement, so it is copied before the statement is
            // finalized.
            result = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    // SQLite may hand out a handle even when opening fails, so the close is outside the branch;
    // closing null does nothing.
    sqlite3_close(database);
    return result;
}

using RegistrySoak = ComponentFixture;

TEST_F(RegistrySoak, RegisteringAndCreatingAtOnceNeverLosesTheClass) {
    // One deadline serves all the processes, as the steady clock goes on unchanged across a fork.
    const Clock::time_point end = Clock::now() + kDuration;
    std::vector<Child> children;
    for (int i = 0; i < kRegistrants; ++i)
        children.push_back(Start(true, [&] { return RegisterUntil(end); }));
    for (int i = 0; i < kCreators; ++i)
        children.push_back(Start(false, [&] { return CreateUntil(end); }));
    Tally registrations;
    Tally creations;
    // All the children are already running, so waiting for them one by one does not put them in
    // sequence. The read blocks until the child has finished its work.
    for (const Child &child : children) {
        ASSERT_GT(child.pid, 0);
        Tally tally;
        const bool read = ::read(child.pipe, &tally, sizeof tally) == sizeof tally;
        close(child.pipe);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
        ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child failed";
        Tally &sum = child.registers ? registrations : creations;
        sum.calls += tally.calls;
        sum.slowestMs = std::max(sum.slowestMs, tally.slowestMs);
        // Must come before the addition below, because a sum of 0 is what marks this child as the
        // first with a failure.
        if (tally.failures > 0 && sum.failures == 0) sum.firstFailure = tally.firstFailure;
        sum.failures += tally.failures;
    }
    EXPECT_EQ(registrations.failures, 0)
        << "first failure 0x" << std::hex << static_cast<unsigned>(registrations.firstFailure);
    EXPECT_EQ(creations.failures, 0)
        << "first failure 0x" << std::hex << static_cast<unsigned>(creations.firstFailure);
    // More calls than processes means that at least one process went round more than once; a run
    // that barely started would not pass.
    EXPECT_GT(registrations.calls, kRegistrants);
    EXPECT_GT(creations.calls, kCreators);
    EXPECT_LT(registrations.slowestMs, kSlowestRegistrationMs);
    // Checked once every child has been waited for, so no writer of this test is still at work.
    EXPECT_EQ(IntegrityOf(folder_.Path("tresk/registry.db")), "ok");
    std::printf("%ld registrations (slowest %ld ms), %ld creations (slowest %ld ms)\n",
                registrations.calls, registrations.slowestMs, creations.calls,
                creations.slowestMs);
}

}  // namespace
