// The methods of texts: reading into, and writing from, string VARIANTs.
#include <new>

#include "Zavrix.h"

namespace {

bool IsTextBufferType(VARTYPE type) {
    // Masking ignores VT_BYREF, so a string passed by reference qualifies. VT_EMPTY qualifies
    // because StringToVariant can turn it into a string.
    const VARTYPE base = type & 0xFF;
    return (base == VT_EMPTY || base == VT_BSTR) && (type & VT_ARRAY) == 0;
}

}  // namespace

template <typename Read>
HRESULT Zavrix::ReadTextInto(VARIANT *TextBuffer, LONG *RetCount, Read read) {
    Tresk::ClearError();
    m_transfer = 0;
    if (TextBuffer == nullptr || !IsTextBufferType(TextBuffer->vt))
        return LongResult(RetCount, MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    char16_t *text = nullptr;
    LONG result = read(&text);
    if (result > 0) {
        const LONG stored = StringToVariant(TextBuffer, text, result);
        if (stored < 0) {
            const LONG error = Tresk::GetError();
            Tresk::UnGet(-1);
            result = MapError(stored, error);
        }
    }
    ::operator delete(text);
    return LongResult(RetCount, result);
}

HRESULT Zavrix::GetText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                        TextFormat Format, LONG *RetCount) {
    return ReadTextInto(TextBuffer, RetCount, [&](char16_t **text) {
        return Tresk::GetTextAlloc(text, NumberOfCharacters, FilePosition, Format);
    });
}

HRESULT Zavrix::GetUnicodeText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                               TextFormat Format, LONG *RetCount) {
    return ReadTextInto(TextBuffer, RetCount, [&](char16_t **text) {
        return Tresk::GetUnicodeTextAlloc(text, NumberOfCharacters, FilePosition, Format);
    });
}

HRESULT Zavrix::PutText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                        TextFormat Format, LONG *RetCount) {
    return LongResult(RetCount, WithText(TextBuffer, true, [&](const char16_t *text) {
                          return Tresk::PutText(text, NumberOfCharacters, FilePosition, Format);
                      }));
}

HRESULT Zavrix::PutUnicodeText(VARIANT *TextBuffer, LONG NumberOfCharacters, LONG FilePosition,
                               TextFormat Format, LONG *RetCount) {
    return LongResult(RetCount, WithText(TextBuffer, true, [&](const char16_t *text) {
                          return Tresk::PutUnicodeText(text, NumberOfCharacters, FilePosition,
                                                       Format);
                      }));
}
