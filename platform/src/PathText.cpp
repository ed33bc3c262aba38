#include "PathText.h"

#include <cstring>
#include <string_view>

namespace winapi {
namespace {

// Drops the last component of the text written so far, which ends with a separator.
std::size_t DropLastComponent(const char *path, std::size_t written) {
    if (written == 1) return written;
    std::size_t end = written - 1;
    while (path[end - 1] != '/') {
        --end;
    }
    return end;
}

}  // namespace

// Components are copied towards the front as they are read: the text written never overtakes
// the text still to read, and always ends with a separator.
std::size_t NormalizeAbsolutePath(char *path, std::size_t length) {
    const bool trailingSeparator = length > 0 && path[length - 1] == '/';
    std::size_t written = 1;
    std::size_t read = 0;
    path[0] = '/';
    while (read < length) {
        while (read < length && path[read] == '/') {
            ++read;
        }
        const std::size_t start = read;
        while (read < length && path[read] != '/') {
            ++read;
        }
        const std::string_view component(path + start, read - start);
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            written = DropLastComponent(path, written);
            continue;
        }
        std::memmove(path + written, component.data(), component.size());
        written += component.size();
        path[written++] = '/';
    }
    if (written > 1 && !trailingSeparator) --written;
    return written;
}

}  // namespace winapi
