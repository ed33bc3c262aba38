#include "PathText.h"

namespace winapi {
namespace {

template <typename Char>
bool IsDotComponent(const Char *component, std::size_t size) {
    return size == 1 && component[0] == Char{'.'};
}

template <typename Char>
bool IsParentComponent(const Char *component, std::size_t size) {
    return size == 2 && component[0] == Char{'.'} && component[1] == Char{'.'};
}

// The text written so far: the root separator of an absolute path, then components that each
// end with a separator.
template <typename Char>
struct Written {
    Char *path;
    std::size_t root;  // 1 for an absolute path, whose root is never dropped
    std::size_t end;

    // The start of the last component, which ends with the separator before `end`.
    std::size_t LastComponentStart() const {
        std::size_t start = end - 1;
        while (start > root && path[start - 1] != Char{'/'}) {
            --start;
        }
        return start;
    }

    // Whether a ".." can remove a component: one that is there and is not itself "..".
    bool CanDropComponent() const {
        if (end == root) return false;
        const std::size_t start = LastComponentStart();
        return !IsParentComponent(path + start, end - 1 - start);
    }

    // A component read from the path lies at or after `end`, so copying from its front is safe.
    void Append(const Char *component, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            path[end + i] = component[i];
        }
        end += size;
        path[end++] = Char{'/'};
    }

    void ApplyParent() {
        if (CanDropComponent()) {
            end = LastComponentStart();
        } else if (root == 0) {
            const Char parent[] = {Char{'.'}, Char{'.'}};
            Append(parent, 2);
        }
    }
};

}  // namespace

// Components are copied towards the front as they are read: the text written never overtakes
// the text still to read, and always ends with a separator after its root.
template <typename Char>
std::size_t NormalizePath(Char *path, std::size_t length) {
    if (length == 0) return 0;
    const bool absolute = path[0] == Char{'/'};
    const bool trailingSeparator = path[length - 1] == Char{'/'};
    Written<Char> written{path, absolute ? 1u : 0u, absolute ? 1u : 0u};
    std::size_t read = 0;
    while (read < length) {
        while (read < length && path[read] == Char{'/'}) {
            ++read;
        }
        const std::size_t start = read;
        while (read < length && path[read] != Char{'/'}) {
            ++read;
        }
        const Char *component = path + start;
        const std::size_t size = read - start;
        if (size == 0 || IsDotComponent(component, size)) continue;
        if (IsParentComponent(component, size)) {
            written.ApplyParent();
        } else {
            written.Append(component, size);
        }
    }
    if (written.end > written.root) return trailingSeparator ? written.end : written.end - 1;
    if (absolute) return 1;
    path[0] = Char{'.'};
    if (!trailingSeparator) return 1;
    path[1] = Char{'/'};
    return 2;
}

template std::size_t NormalizePath(char *path, std::size_t length);
template std::size_t NormalizePath(char16_t *path, std::size_t length);

}  // namespace winapi
