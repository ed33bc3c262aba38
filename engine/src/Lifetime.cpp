// Construction, copying, destruction and Initialize: the object's mode and buffer.
#include <cstring>
#include <new>

#include <tresk/Tresk.h>

// Sets up an object with no mode, no file and no buffer, the state in which Initialize must be
// called before use. Unicode calls are enabled only on the NT platform.
Tresk::Tresk() {
    OSVERSIONINFOA version{};
    // GetVersionExA requires the structure's size to be filled in before the call.
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        m_unicodePlatform = 1;
        EnableUnicode(1);
    } else {
        m_unicodePlatform = 0;
    }
    m_mode = 0;
    m_file = INVALID_HANDLE_VALUE;
    m_buffer = nullptr;
    m_blockSize = 0;
    m_name[0] = u'\0';
    SetCodePage(0);
    // Comes last, so that a new object starts without an error whatever the calls above left
    // behind.
    ClearError();
}

// Runs the default constructor first, because the assignment detaches the target and deletes its
// buffer, which needs a valid handle value and a null pointer.
Tresk::Tresk(const Tresk &other) : Tresk() {
    *this = other;
}

// The buffer is freed after Detach, so it still exists while the file is let go.
Tresk::~Tresk() {
    Detach();
    delete[] m_buffer;
}

// The target lets go of its own file, then takes a copy of everything the other object holds,
// its buffer included, but binds no file: the other object keeps its file and its unwritten bytes.
Tresk &Tresk::operator=(const Tresk &other) {
    // Without this test, assigning an object to itself would detach its own file.
    if (this == &other) return *this;
    Detach();
    unsigned char *buffer = nullptr;
    if (other.m_buffer != nullptr) {
        buffer = new (std::nothrow) unsigned char[other.m_bufferSize];
        // The target has already let go of its file. It drops its old buffer too and ends up
        // uninitialised, with the error as the only sign, since an assignment returns no code.
        if (buffer == nullptr) {
            delete[] m_buffer;
            m_buffer = nullptr;
            m_mode = 0;
            MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
            return *this;
        }
        std::memcpy(buffer, other.m_buffer, other.m_bufferSize);
    }
    delete[] m_buffer;
    // The window's positions, its dirty range and its sizes describe the bytes in the buffer, so
    // they are copied together with it.
    m_nextBlockPos = other.m_nextBlockPos;
    m_bufferPos = other.m_bufferPos;
    m_bufferIndex = other.m_bufferIndex;
    m_dirtyStart = other.m_dirtyStart;
    m_dirtyEnd = other.m_dirtyEnd;
    m_bufferSize = other.m_bufferSize;
    m_activeBufferSize = other.m_activeBufferSize;
    m_blockSize = other.m_blockSize;
    m_readTransfer = other.m_readTransfer;
    m_writeTransfer = other.m_writeTransfer;
    m_transfer = other.m_transfer;
    m_file = INVALID_HANDLE_VALUE;
    m_mode = other.m_mode;
    m_codePage = other.m_codePage;
    m_buffer = buffer;
    m_bitBuffer = other.m_bitBuffer;
    m_bitCount = other.m_bitCount;
    m_error = other.m_error;
    m_failure = other.m_failure;
    m_bitMode = other.m_bitMode;
    m_dirty = other.m_dirty;
    m_getDone = other.m_getDone;
    m_unicodeEnabled = other.m_unicodeEnabled;
    m_unicodePlatform = other.m_unicodePlatform;
    std::memcpy(m_name, other.m_name, sizeof(m_name));
    return *this;
}

// Sets the access mode and provides the buffer, reusing the present one if its size is the same.
// Parameters are checked before Detach, so a bad call leaves a bound file alone.
std::int32_t Tresk::Initialize(std::int32_t Mode, std::int32_t BufferSize) {
    ClearError();
    if ((Mode & ZVX_MODE_RDWR) == 0 || BufferSize <= 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (const std::int32_t result = Detach(); result != 0) return result;
    if (m_buffer != nullptr && m_bufferSize != BufferSize) {
        delete[] m_buffer;
        m_buffer = nullptr;
    }
    if (m_buffer == nullptr) {
        m_buffer = new (std::nothrow) unsigned char[BufferSize];
        if (m_buffer == nullptr) {
            m_mode = 0;  // without a buffer the object counts as not initialised
            return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
        }
        // Recorded only once the allocation has succeeded, so the size always belongs to a real
        // buffer.
        m_bufferSize = BufferSize;
    }
    m_mode = static_cast<std::uint32_t>(Mode);
    m_activeBufferSize = m_bufferSize;
    m_readTransfer = 0;
    m_writeTransfer = 0;
    m_getDone = 0;
    return 0;
}
