// lock_holder PATH [MILLISECONDS]
// Opens PATH exclusively (share mode 0, the lock that the engine's Open waits on), prints one
// line when it holds it, and holds it until MILLISECONDS have passed or its standard input
// closes, whichever comes first; without MILLISECONDS only the closing of standard input ends it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <winapi/Kernel32.h>

namespace {

std::int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Returns once standard input reaches its end (or fails), or the deadline passes (-1: none).
void WaitForInputEndOrDeadline(std::int64_t deadline) {
    for (;;) {
        int timeout = -1;
        if (deadline >= 0) {
            const std::int64_t left = deadline - NowMilliseconds();
            if (left <= 0) return;
            timeout = static_cast<int>(left);
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        char discard[256];
        if (read(STDIN_FILENO, discard, sizeof(discard)) <= 0) return;
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s PATH [MILLISECONDS]\n", argv[0]);
        return 2;
    }
    const HANDLE file =
        winapi::CreateFileA(argv[1], winapi::GENERIC_READ | winapi::GENERIC_WRITE, 0, nullptr,
                            winapi::OPEN_ALWAYS, winapi::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open %s: error %u\n", argv[1], winapi::GetLastError());
        return 1;
    }
    std::printf("holding %s\n", argv[1]);
    std::fflush(stdout);
    const std::int64_t deadline = argc == 3 ? NowMilliseconds() + std::atoll(argv[2]) : -1;
    WaitForInputEndOrDeadline(deadline);
    winapi::CloseHandle(file);
    return 0;
}
