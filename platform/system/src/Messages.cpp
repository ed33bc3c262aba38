// FormatMessage for system texts. The texts have no inserts, so the arguments are never read.
#include <algorithm>

#include <winapi/Kernel32.h>

#include "LastError.h"
#include "LocalMemory.h"
#include "MessageTable.h"

namespace winapi {
namespace {

constexpr DWORD kKnownFlags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
constexpr DWORD kEnglishUnitedStates = 0x0409;

bool AreValidRequest(DWORD flags, DWORD languageId) {
    const bool fromSystem = (flags & FORMAT_MESSAGE_FROM_SYSTEM) != 0;
    const bool knownLanguage = languageId == 0 || languageId == kEnglishUnitedStates;
    return fromSystem && (flags & ~kKnownFlags) == 0 && knownLanguage;
}

template <typename Char>
void CopyText(std::string_view text, Char *target) {
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = Char{};
}

// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really a Char ** that receives a text
// allocated for LocalFree, at least `size` characters long; otherwise the text and its
// terminator must fit in `size` characters.
template <typename Char>
DWORD FormatSystemMessage(DWORD flags, DWORD messageId, DWORD languageId, Char *buffer,
                          DWORD size) {
    if (!AreValidRequest(flags, languageId) || buffer == nullptr) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const bool allocate = (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0;
    Char **allocated = allocate ? reinterpret_cast<Char **>(buffer) : nullptr;
    if (allocate) *allocated = nullptr;
    const std::string_view text = FindMessageText(messageId);
    if (text.empty()) return FailWith(ERROR_MR_MID_NOT_FOUND);
    const auto length = static_cast<DWORD>(text.size());
    if (!allocate && length >= size) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    Char *target = buffer;
    if (allocate) {
        const std::size_t characters = std::max<std::size_t>(size, length + 1);
        target = static_cast<Char *>(LocalAllocBytes(characters * sizeof(Char)));
        if (target == nullptr) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
        *allocated = target;
    }
    CopyText(text, target);
    return length;
}

}  // namespace
}  // namespace winapi

namespace winapi {

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list *) {
    return winapi::FormatSystemMessage(flags, messageId, languageId, buffer, size);
}

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list *) {
    return winapi::FormatSystemMessage(flags, messageId, languageId, buffer, size);
}

}  // namespace winapi
