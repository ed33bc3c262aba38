// The fixture of the file-system tests: every name operation can be called in three forms, the
// 8-bit overload and the UTF-16 overload with and without Unicode system calls, with ASCII names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "EngineTest.h"

enum class Form { Narrow, Wide, WideThroughCodePage };

constexpr Form kForms[] = {Form::Narrow, Form::Wide, Form::WideThroughCodePage};

const char *NameOf(Form form);

std::u16string Widen(std::string_view ascii);
std::string Narrow(std::u16string_view ascii);

// A string argument in both widths; null stays null.
class NameArgument {
public:
    // Implicit, so that tables of cases read as plain strings.
    explicit(false) NameArgument(const char *name);
    explicit(false) NameArgument(const std::string &name) : NameArgument(name.c_str()) {}

    const char *Narrow() const { return m_narrow ? m_narrow->c_str() : nullptr; }
    const char16_t *Wide() const { return m_wide ? m_wide->c_str() : nullptr; }

private:
    std::optional<std::string> m_narrow;
    std::optional<std::u16string> m_wide;
};

// An output string of `size` characters, filled with '#' so that unwritten parts show; `text`
// is what the call left before its terminator. A null output passes a null buffer.
struct Output {
    explicit(false) Output(std::int32_t size = 260, bool null = false) : size(size), null(null) {}

    // Sizes below 0 have a buffer of one character.
    bool Untouched() const {
        return text == std::string(static_cast<std::size_t>(std::max(size, 0)) + 1, '#');
    }

    std::int32_t size;
    bool null;
    std::string text;
};

class EngineFileSystem : public EngineTest {
protected:
    // Switches Unicode system calls on or off as the form needs.
    void Use(Form form) { m_file.EnableUnicode(form == Form::WideThroughCodePage ? 0 : 1); }

    std::int32_t CheckFile(Form form, const NameArgument &name, std::int32_t *attributes);
    std::int32_t CopyFile(Form form, const NameArgument &from, const NameArgument &to,
                          int overwrite);
    std::int32_t MoveFile(Form form, const NameArgument &from, const NameArgument &to,
                          int overwrite);
    std::int32_t DeleteFile(Form form, const NameArgument &name);
    std::int32_t GetFolder(Form form, std::int32_t folder, Output &output);
    std::int32_t MakePath(Form form, const NameArgument &folder, const NameArgument &file,
                          Output &output, int expand);
    std::int32_t SplitPath(Form form, const NameArgument &path, Output &folder, Output &file,
                           int expand);

    TreskProbe m_file;
};
