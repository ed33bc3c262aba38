// Construction, copying, destruction and Initialize: the object's mode and buffer.
#include <cstring>

#include "TreskCores.h"

using winapi::GetVersionExA;
using winapi::OSVERSIONINFOA;
using winapi::VER_PLATFORM_WIN32_NT;

Tresk::Tresk() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        m_unicodePlatform = 1;
        EnableUnicode(1);
    }
    SetCodePage(0);
}

Tresk::Tresk(const Tresk &other) : Tresk() {
    *this = other;
}

Tresk::~Tresk() {
    TreskCores::Release(*this);
    tresk_memory::Release(m_buffer);
}

// The target lets go of its own file, then takes a copy of everything the other object holds,
// its buffer included, but binds no file: the other object keeps its file and its unwritten bytes.
Tresk &Tresk::operator=(const Tresk &other) {
    if (this == &other) return *this;
    TreskCores::Release(*this);
    unsigned char *buffer = nullptr;
    if (other.m_buffer != nullptr) {
        buffer = tresk_memory::AllocateArray<unsigned char>(other.m_window.bufferSize);
        if (buffer == nullptr) {
            tresk_memory::Release(m_buffer);
            m_buffer = nullptr;
            m_mode = 0;
            MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
            return *this;
        }
        std::memcpy(buffer, other.m_buffer, other.m_window.bufferSize);
    }
    tresk_memory::Release(m_buffer);
    m_window = other.m_window;
    m_buffer = buffer;
    m_file = INVALID_HANDLE_VALUE;
    m_mode = other.m_mode;
    m_codePage = other.m_codePage;
    m_error = other.m_error;
    m_failure = other.m_failure;
    m_transfer = other.m_transfer;
    m_getDone = other.m_getDone;
    m_unicodeEnabled = other.m_unicodeEnabled;
    m_unicodePlatform = other.m_unicodePlatform;
    std::memcpy(m_name, other.m_name, sizeof(m_name));
    RefreshFastPaths();
    return *this;
}

std::int32_t Tresk::Initialize(std::int32_t Mode, std::int32_t BufferSize) {
    if (const std::int32_t entered = TreskCores::Enter(
            *this, Resets::Nothing, Needs::Nothing, (Mode & ZVX_MODE_RDWR) != 0 && BufferSize > 0);
        entered < 0) {
        return entered;
    }
    if (const std::int32_t result = TreskCores::Release(*this); result != 0) return result;
    if (m_buffer != nullptr && m_window.bufferSize != BufferSize) {
        tresk_memory::Release(m_buffer);
        m_buffer = nullptr;
    }
    if (m_buffer == nullptr) {
        m_buffer = tresk_memory::AllocateArray<unsigned char>(BufferSize);
        if (m_buffer == nullptr) {
            m_mode = 0;  // without a buffer the object counts as not initialised
            return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
        }
        m_window.bufferSize = BufferSize;
    }
    m_mode = static_cast<std::uint32_t>(Mode);
    m_window.SetActiveSize(m_window.bufferSize);
    m_window.ClearReadCount();
    m_window.ClearWriteCount();
    m_getDone = 0;
    return 0;
}
