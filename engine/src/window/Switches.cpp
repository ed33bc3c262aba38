// The Unicode switch and the code page of 8-bit text.
#include "TreskCores.h"

void Tresk::EnableUnicode(int Enable) {
    if (m_unicodePlatform) m_unicodeEnabled = Enable;
}

int Tresk::IsUnicodeEnabled() {
    return m_unicodePlatform ? m_unicodeEnabled : 0;
}

void Tresk::SetCodePage(std::int32_t Codepage) {
    m_codePage = static_cast<std::uint32_t>(Codepage);
}

std::int32_t Tresk::GetCodePage() {
    return static_cast<std::int32_t>(m_codePage);
}
