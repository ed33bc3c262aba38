// The read and write forms of the text operations, so that one table of cases runs through every
// pair of stored width and caller's width.
#pragma once

#include <cstdint>
#include <string>

#include <tresk/Tresk.h>
#include <winapi/Kernel32.h>
#include <winapi/OleAuto.h>

namespace typed {

// What the caller hands over or receives: 8-bit or UTF-16 strings.
enum class Caller { Narrow, Wide };
// Where a read puts the text: into the caller's buffer, or into one that the read allocates.
enum class Output { Buffer, Allocated };

struct ReadForm {
    const char *name;
    Caller caller;
    Output output;
};

inline constexpr ReadForm kReadForms[] = {
    {"8-bit buffer", Caller::Narrow, Output::Buffer},
    {"8-bit allocated", Caller::Narrow, Output::Allocated},
    {"UTF-16 buffer", Caller::Wide, Output::Buffer},
    {"UTF-16 allocated", Caller::Wide, Output::Allocated},
};

inline constexpr Caller kCallers[] = {Caller::Narrow, Caller::Wide};

inline const char *NameOf(Caller caller) {
    return caller == Caller::Narrow ? "8-bit caller" : "UTF-16 caller";
}

struct TextRead {
    std::int32_t result;
    std::u16string text;        // the units returned, without the terminator
    std::uint64_t allocations;  // operator new calls made by the read
    bool outputUntouched;       // the buffer unwritten, or the pointer still null
};

// Reads text (storedWidth 1: GetText, GetTextAlloc) or unicode text (2: GetUnicodeText,
// GetUnicodeTextAlloc) in the form given, and checks what every form promises: the output holds
// the result's units, the last one a terminating zero, nothing is written past them, and nothing
// is written or handed out when the result is 0.
TextRead ReadTextAs(Tresk &file, int storedWidth, const ReadForm &form, std::int32_t count,
                    std::int32_t position, std::int32_t format);

// Writes the units with PutText (storedWidth 1) or PutUnicodeText (2) from an 8-bit string (every
// unit below 256) or a UTF-16 string.
std::int32_t WriteTextAs(Tresk &file, int storedWidth, Caller caller, const std::u16string &text,
                         std::int32_t count, std::int32_t position, std::int32_t format);

}  // namespace typed
