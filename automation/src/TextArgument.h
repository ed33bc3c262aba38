// A string argument copied out of its VARIANT into a buffer of the C heap, freed with it.
#pragma once

#include <cstdlib>

#include <winapi/Types.h>

class TextArgument {
public:
    TextArgument() = default;
    TextArgument(const TextArgument &) = delete;
    TextArgument &operator=(const TextArgument &) = delete;
    ~TextArgument() { std::free(m_text); }

    // Room for `Length` UTF-16 units; false when memory runs out.
    bool Allocate(LONG Length) {
        m_text = static_cast<char16_t *>(std::malloc(2 * static_cast<std::size_t>(Length)));
        return m_text != nullptr;
    }
    // The text, or null when no text was taken.
    char16_t *Text() const { return m_text; }

private:
    char16_t *m_text = nullptr;
};
