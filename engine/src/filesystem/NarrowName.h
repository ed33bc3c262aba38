// A UTF-16 name converted to 8-bit text in the object's code page, at most one byte per unit,
// for the file-system services when Unicode system calls are off.
#pragma once

#include <cstdint>

#include "TreskCores.h"

#include "typed/TextUnits.h"

class NarrowName {
public:
    NarrowName(const char16_t *name, std::uint32_t codePage) {
        const std::int32_t length = text::Length(name);
        m_text = tresk_memory::AllocateArray<char>(length + 1);
        if (m_text == nullptr) {
            m_error = ERROR_OUTOFMEMORY;
            return;
        }
        const int converted = text::Convert(codePage, name, length, m_text, length);
        if (converted == 0) {
            m_error = ERROR_INVALID_DATA;
            return;
        }
        m_text[converted] = '\0';
    }
    ~NarrowName() { tresk_memory::Release(m_text); }
    NarrowName(const NarrowName &) = delete;
    NarrowName &operator=(const NarrowName &) = delete;

    // 0 when the name was converted; else ERROR_OUTOFMEMORY, or ERROR_INVALID_DATA when the
    // conversion gave nothing (an empty name included).
    std::int32_t Error() const { return m_error; }
    const char *Text() const { return m_text; }

    // Runs `call` with the converted name, or fails through `fail` with -1 and the error.
    template <typename Fail, typename Call>
    static std::int32_t With(const char16_t *name, std::uint32_t codePage, Fail fail, Call call) {
        const NarrowName narrow(name, codePage);
        if (narrow.Error() != 0) return fail(ZVX_FAILURE_INTERNAL, narrow.Error());
        return call(narrow.Text());
    }

private:
    char *m_text = nullptr;
    std::int32_t m_error = 0;
};
