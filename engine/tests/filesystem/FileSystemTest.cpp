/*
 * Turns a form into an actual call: each wrapper first sets the Unicode switch, then picks the
 * 8-bit or the UTF-16 overload of the engine's operation and passes the matching width of its
 * arguments. Text results travel through a temporary buffer of the same width, whose destructor
 * copies them back as 8-bit text into the caller's Output. Tests can therefore state one expected
 * string for the three forms. The width conversions work unit by unit, which limits these helpers
 * to ASCII; tests with other characters call the engine object directly.
 */
#include "FileSystemTest.h"

#include <vector>

const char *NameOf(Form form) {
    switch (form) {
        case Form::Narrow:
            return "8-bit";
        case Form::Wide:
            return "UTF-16 with Unicode calls";
        default:
            return "UTF-16 through the code page";
    }
}

// One byte becomes one unit without decoding, so a multi-byte UTF-8 character would turn into
// several wrong units.
std::u16string Widen(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// Keeps the low byte of each unit, which is lossless for ASCII and for the '#' filling.
std::string Narrow(std::u16string_view ascii) {
    std::string text;
    for (const char16_t unit : ascii) {
        text.push_back(static_cast<char>(unit));
    }
    return text;
}

NameArgument::NameArgument(const char *name) {
    // Both widths stay empty and the accessors return null. An empty string is different: it is
    // stored, and the accessors return a pointer to its terminator.
    if (name == nullptr) return;
    m_narrow = name;
    m_wide = Widen(name);
}

namespace {

// A buffer of the output's size in the width of the call, filled with '#'.
template <typename Char>
class OutputBuffer {
public:
    // Holds one unit more than the size told to the call, the length that Output::Untouched
    // expects. A size of 0 or below still gives one unit, so the pointer is valid and a refusal
    // comes from the size and not from a null buffer.
    explicit OutputBuffer(Output &output)
        : m_output(output), m_units(static_cast<std::size_t>(std::max(output.size, 0)) + 1, '#') {}
    // Runs when the wrapper returns, after the engine has written and before the caller looks at
    // the text. With size 6 and the result "abc/d" it stores those 5 characters; if no terminator
    // was written, find yields npos and the whole filling is kept, as 7 '#'.
    ~OutputBuffer() {
        const std::basic_string_view<Char> units(m_units.data(), m_units.size());
        const auto text = units.substr(0, units.find(Char{}));
        if constexpr (sizeof(Char) == 1) {
            m_output.text.assign(text.begin(), text.end());
        } else {
            m_output.text = Narrow(text);
        }
    }
    // A copy would write to the same Output a second time when it is destroyed.
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // A null output still owns its filled units, so its text comes out as untouched.
    Char *Get() { return m_output.null ? nullptr : m_units.data(); }

private:
    // Must outlive the buffer; the wrappers ensure this by keeping the buffer local and the Output
    // with the caller.
    Output &m_output;
    std::vector<Char> m_units;
};

}  // namespace

std::int32_t EngineFileSystem::CheckFile(Form form, const NameArgument &name,
                                         std::int32_t *attributes) {
    // Needed on each call, because the switch stays in m_file and the previous form may have left
    // it the other way. The two UTF-16 forms share an overload and differ in this switch alone.
    Use(form);
    if (form == Form::Narrow) return m_file.CheckFile(name.Narrow(), attributes);
    return m_file.CheckFile(name.Wide(), attributes);
}

std::int32_t EngineFileSystem::CopyFile(Form form, const NameArgument &from, const NameArgument &to,
                                        int overwrite) {
    Use(form);
    if (form == Form::Narrow) return m_file.CopyFile_(from.Narrow(), to.Narrow(), overwrite);
    return m_file.CopyFile_(from.Wide(), to.Wide(), overwrite);
}

std::int32_t EngineFileSystem::MoveFile(Form form, const NameArgument &from, const NameArgument &to,
                                        int overwrite) {
    Use(form);
    if (form == Form::Narrow) return m_file.MoveFile_(from.Narrow(), to.Narrow(), overwrite);
    return m_file.MoveFile_(from.Wide(), to.Wide(), overwrite);
}

std::int32_t EngineFileSystem::DeleteFile(Form form, const NameArgument &name) {
    Use(form);
    if (form == Form::Narrow) return m_file.DeleteFile_(name.Narrow());
    return m_file.DeleteFile_(name.Wide());
}

std::int32_t EngineFileSystem::GetFolder(Form form, std::int32_t folder, Output &output) {
    Use(form);
    if (form == Form::Narrow) {
        OutputBuffer<char> buffer(output);
        // The result is computed before the buffer is destroyed, so the text is complete once the
        // caller has the return value. The size goes on unchanged, even if it is 0 or negative, to
        // let the engine judge it.
        return m_file.GetFolder(folder, buffer.Get(), output.size);
    }
    OutputBuffer<char16_t> buffer(output);
    return m_file.GetFolder(folder, buffer.Get(), output.size);
}

std::int32_t EngineFileSystem::MakePath(Form form, const NameArgument &folder,
                                        const NameArgument &file, Output &output, int expand) {
    Use(form);
    if (form == Form::Narrow) {
        OutputBuffer<char> buffer(output);
        return m_file.MakePath(folder.Narrow(), file.Narrow(), buffer.Get(), output.size, expand);
    }
    OutputBuffer<char16_t> buffer(output);
    return m_file.MakePath(folder.Wide(), file.Wide(), buffer.Get(), output.size, expand);
}

std::int32_t EngineFileSystem::SplitPath(Form form, const NameArgument &path, Output &folder,
                                         Output &file, int expand) {
    Use(form);
    if (form == Form::Narrow) {
        // Each output has its own buffer and size, so one can be null or too small while the other
        // is usable.
        OutputBuffer<char> folderBuffer(folder);
        OutputBuffer<char> fileBuffer(file);
        return m_file.SplitPath(path.Narrow(), folderBuffer.Get(), folder.size, fileBuffer.Get(),
                                file.size, expand);
    }
    OutputBuffer<char16_t> folderBuffer(folder);
    OutputBuffer<char16_t> fileBuffer(file);
    return m_file.SplitPath(path.Wide(), folderBuffer.Get(), folder.size, fileBuffer.Get(),
                            file.size, expand);
}
