// Failure state: the code and Windows error number of the last failure, and their description.
#include "TreskCores.h"

using winapi::FORMAT_MESSAGE_ALLOCATE_BUFFER;
using winapi::FORMAT_MESSAGE_FROM_SYSTEM;
using winapi::FormatMessageA;
using winapi::FormatMessageW;
using winapi::LocalFree;
using winapi::MultiByteToWideChar;

namespace {

// Stands in when the system has no text for an error number; callers recognize it by the result
// -1.
constexpr char kNoMessage[] = "Unable to obtain Windows error message.";

// Copies the fallback text cut at Size, pads with zeros up to Size and terminates at Size.
template <typename Char>
std::int32_t WriteNoMessage(Char *Description, std::int32_t Size) {
    // With a Size of 5 this stores "Unabl" and a zero at index 5. With 50, the 39 characters are
    // followed by zeros from index 39 to 50.
    std::int32_t i = 0;
    for (; i < Size && kNoMessage[i] != '\0'; ++i)
        Description[i] = static_cast<Char>(kNoMessage[i]);
    for (; i <= Size; ++i)
        Description[i] = 0;
    return -1;
}

// The 8-bit system text converted in the object's code page. It must fit as the wide call's text
// does, with its terminator in Size characters; a text that does not gets the fallback text.
std::int32_t DescribeThroughCodePage(DWORD Error, UINT CodePage, char16_t *Description,
                                     std::int32_t Size) {
    char *text = nullptr;
    const DWORD count =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                       Error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (count == 0) return WriteNoMessage(Description, Size);
    const int converted =
        MultiByteToWideChar(CodePage, 0, text, static_cast<int>(count), Description, Size);
    LocalFree(text);
    if (converted == 0 || converted == Size) return WriteNoMessage(Description, Size);
    Description[converted] = u'\0';
    Description[Size] = u'\0';
    return converted;
}

}  // namespace

// Returns the failure code it records, so that callers can record and return in one statement.
std::int32_t Tresk::MapError(std::int32_t Failure, std::int32_t Error) {
    m_failure = Failure;
    m_error = Error;
    return Failure;
}

std::int32_t Tresk::GetError() {
    return m_error;
}

std::int32_t Tresk::GetFailure() {
    return m_failure;
}

// Describes m_error without changing it. The terminator may land at index Size, so the buffer
// needs Size + 1 elements.
std::int32_t Tresk::GetErrorDescription(char *Description, std::int32_t Size) {
    if (Description == nullptr || Size <= 0) return -1;
    const DWORD count =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, m_error, 0, Description, Size, nullptr);
    if (count == 0) return WriteNoMessage(Description, Size);
    Description[Size] = '\0';
    return static_cast<std::int32_t>(count);
}

std::int32_t Tresk::GetErrorDescription(char16_t *Description, std::int32_t Size) {
    if (Description == nullptr || Size <= 0) return -1;
    if (UsesUnicodeCalls()) {
        const DWORD count = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, m_error, 0,
                                           Description, Size, nullptr);
        if (count == 0) return WriteNoMessage(Description, Size);
        Description[Size] = u'\0';
        return static_cast<std::int32_t>(count);
    }
    return DescribeThroughCodePage(m_error, m_codePage, Description, Size);
}
