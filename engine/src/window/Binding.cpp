// Binding a file to the object and letting it go: Open, Attach, Detach, Close, and the name.
#include <cstring>
#include <string_view>

#include "TreskCores.h"

#include "filesystem/NarrowName.h"

using winapi::CloseHandle;
using winapi::CreateFileA;
using winapi::CreateFileW;
using winapi::FILE_ATTRIBUTE_NORMAL;
using winapi::FlushFileBuffers;
using winapi::GENERIC_READ;
using winapi::GENERIC_WRITE;
using winapi::GetFullPathNameA;
using winapi::GetFullPathNameW;
using winapi::GetLastError;
using winapi::GetTickCount;
using winapi::MAX_PATH;
using winapi::MultiByteToWideChar;
using winapi::OPEN_ALWAYS;
using winapi::OPEN_EXISTING;
using winapi::Sleep;
using winapi::WideCharToMultiByte;

namespace {

// Overloads on the character type let OpenNamed serve both kinds of name. The share mode is 0, so
// while the handle is open other opens of the file meet a sharing violation, the very error
// OpenWaitingOutSharing waits out.
HANDLE CreateFileT(const char *name, DWORD access, DWORD disposition) {
    return CreateFileA(name, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateFileT(const char16_t *name, DWORD access, DWORD disposition) {
    return CreateFileW(name, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Returns 0 on failure, the length without the terminator when the path fits, and the needed size
// when it does not. The caller must tell these three apart.
DWORD GetFullPathNameT(const char *name, char *path) {
    return GetFullPathNameA(name, MAX_PATH, path, nullptr);
}

DWORD GetFullPathNameT(const char16_t *name, char16_t *path) {
    return GetFullPathNameW(name, MAX_PATH, path, nullptr);
}

DWORD DesiredAccess(std::uint32_t mode) {
    // Comparing with the whole mask keeps a mode that has just part of it from getting both
    // rights.
    if ((mode & ZVX_MODE_RDWR) == ZVX_MODE_RDWR) return GENERIC_READ | GENERIC_WRITE;
    if (mode & ZVX_MODE_WRITE) return GENERIC_WRITE;
    return GENERIC_READ;
}

// Calls `open` until it succeeds, fails for another reason than a sharing violation, or the
// sharing violation has lasted longer than `timeout` seconds. A negative timeout waits for good.
template <typename OpenCall>
HANDLE OpenWaitingOutSharing(OpenCall open, std::int32_t timeout) {
    // Time is measured by unsigned subtraction, which stays right when the tick counter wraps: a
    // start of 0xFFFFFF00 and a current value of 0x100 give 512 milliseconds. A timeout of 3 makes
    // the limit 3000.
    const DWORD start = GetTickCount();
    const DWORD limit = static_cast<DWORD>(timeout) * 1000u;
    for (;;) {
        const HANDLE handle = open();
        if (handle != INVALID_HANDLE_VALUE) return handle;
        // A timeout of 0 means a single attempt. The caller reads the last error once more after
        // this return, so no call that changes it may be put in between.
        if (GetLastError() != ERROR_SHARING_VIOLATION || timeout == 0) return handle;
        if (GetTickCount() - start > limit) return handle;
        // Gives up the rest of the time slice only, so the retries follow each other without a
        // fixed pause.
        Sleep(0);
    }
}

}  // namespace

template <typename Char>
std::int32_t TreskCores::OpenNamed(Tresk &self, const Char *FileName, int Create, int Truncate,
                                   std::int32_t Timeout) {
    if (const std::int32_t result = Release(self); result != 0) return result;
    const DWORD access = DesiredAccess(self.m_mode);
    const DWORD disposition = Create ? OPEN_ALWAYS : OPEN_EXISTING;
    const HANDLE handle =
        OpenWaitingOutSharing([&] { return CreateFileT(FileName, access, disposition); }, Timeout);
    if (handle == INVALID_HANDLE_VALUE) return self.MapError(ZVX_FAILURE_OPEN, GetLastError());

    Char fullPath[MAX_PATH];
    const DWORD length = GetFullPathNameT(FileName, fullPath);
    const Char *name = (length > 0 && length < MAX_PATH) ? fullPath : FileName;
    if (const std::int32_t result = self.Attach(handle, name); result != 0) {
        if (!self.IsBound()) CloseHandle(handle);  // a handle that could not be bound is not kept
        return result;
    }
    TrackHandle(self, true, self.m_window.nextBlockPos);
    return Truncate ? WritableResize(self, 0) : 0;
}

std::int32_t Tresk::Open(const char *FileName, int Create, int Truncate, std::int32_t Timeout) {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::Nothing, Needs::Mode, FileName != nullptr);
        entered < 0) {
        return entered;
    }
    return TreskCores::OpenNamed(*this, FileName, Create, Truncate, Timeout);
}

std::int32_t Tresk::Open(const char16_t *FileName, int Create, int Truncate, std::int32_t Timeout) {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::Nothing, Needs::Mode, FileName != nullptr);
        entered < 0) {
        return entered;
    }
    if (UsesUnicodeCalls())
        return TreskCores::OpenNamed(*this, FileName, Create, Truncate, Timeout);

    // Without Unicode calls the name goes through the code page, one byte per character at most.
    const auto fail = FailureRecorder();
    return NarrowName::With(FileName, m_codePage, fail, [&](const char *name) {
        return Open(name, Create, Truncate, Timeout);
    });
}

std::int32_t Tresk::Attach(void *FileHandle, const char16_t *FileName) {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::Mode,
                                                       FileHandle != INVALID_HANDLE_VALUE);
        entered < 0) {
        return entered;
    }
    return TreskCores::Bind(*this, FileHandle, FileName);
}

// Lets the bound file go, then binds the handle with a fresh window at its current position.
std::int32_t TreskCores::Bind(Tresk &self, void *FileHandle, const char16_t *FileName) {
    if (const std::int32_t result = Release(self); result != 0) return result;

    Tresk::Window &window = self.m_window;
    self.m_file = FileHandle;
    TrackHandle(self, false);
    self.m_systemSize = -1;
    CopyName(self, FileName);
    window.Reset();
    self.m_transfer = 0;
    self.m_getDone = 0;
    self.RefreshFastPaths();
    // The handle may stand anywhere.
    const std::int64_t position = HandlePosition(FileHandle);
    if (position < 0) return self.MapError(ZVX_FAILURE_GETPOS, GetLastError());
    window.StartAt(position);
    return 0;
}

// Widens the name and passes it on; a null or empty name attaches the handle without one. If
// memory or the conversion fails, the wide Attach is not reached and the file bound before stays
// bound.
std::int32_t Tresk::Attach(void *FileHandle, const char *FileName) {
    ClearError();
    if (FileName == nullptr || FileName[0] == '\0') {
        return Attach(FileHandle, static_cast<const char16_t *>(nullptr));
    }
    const int length = static_cast<int>(std::strlen(FileName));
    char16_t *wide = tresk_memory::AllocateArray<char16_t>(length + 1);
    if (wide == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    const int converted = MultiByteToWideChar(m_codePage, 0, FileName, length, wide, length);
    std::int32_t result;
    if (converted == 0) {
        result = MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    } else {
        // The conversion was given an explicit length, so it wrote no terminator; the extra
        // element allocated above is for this one.
        wide[converted] = u'\0';
        result = Attach(FileHandle, wide);
    }
    tresk_memory::Release(wide);
    return result;
}

// Keeps the name when it fits; a longer one is not cut but left out, so the name stays empty.
void TreskCores::CopyName(Tresk &self, const char16_t *FileName) {
    self.m_name[0] = u'\0';
    if (FileName == nullptr) return;
    const std::u16string_view name(FileName);
    if (name.size() > MAX_PATH) return;
    name.copy(self.m_name, name.size());
    self.m_name[name.size()] = u'\0';
}

std::int32_t Tresk::Detach() {
    ClearError();
    return TreskCores::Release(*this);
}

// A bound file is let go, and closed in the automatic-closing mode.
std::int32_t TreskCores::Release(Tresk &self) {
    if (!self.IsBound()) return 0;
    return ReleaseFile(self, (self.m_mode & ZVX_MODE_CLOSE) != 0);
}

std::int32_t Tresk::Close() {
    ClearError();
    if (!IsBound()) return 0;
    return TreskCores::ReleaseFile(*this, true);
}

// Writes the window back, asks the system to write its buffers, optionally closes the handle, and
// lets the file go whatever failed; the first failure is the one reported.
std::int32_t TreskCores::ReleaseFile(Tresk &self, bool CloseIt) {
    std::int32_t failure = FlushWindow(self);
    std::int32_t error = self.m_error;
    const auto remember = [&](BOOL succeeded, std::int32_t code) {
        if (!succeeded && failure == 0) {
            failure = code;
            error = static_cast<std::int32_t>(GetLastError());
        }
    };
    if (self.CanWrite()) remember(FlushFileBuffers(self.m_file), ZVX_FAILURE_FLUSH);
    if (CloseIt) remember(CloseHandle(self.m_file), ZVX_FAILURE_CLOSE);
    self.m_file = INVALID_HANDLE_VALUE;
    TrackHandle(self, false);
    self.m_systemSize = -1;
    self.RefreshFastPaths();
    return failure != 0 ? self.MapError(failure, error) : 0;
}

// A handle handed out may be moved and written by its holder: from now on it is always sought.
void *Tresk::GetFile() {
    TreskCores::HandOutHandle(*this);
    return m_file;
}

std::int32_t Tresk::GetMode() {
    return static_cast<std::int32_t>(m_mode);
}

// Size counts characters without the terminator, so the buffer needs Size + 1 elements: a
// 10-character name with a Size of 10 puts its terminator at index 10. Returns the length, or 0
// for an unnamed file.
std::int32_t Tresk::GetName(char *FileName, std::int32_t Size) {
    if (FileName == nullptr || Size <= 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    FileName[0] = '\0';
    // Releasing a file leaves m_name as it was, so the binding decides whether there is a name to
    // report.
    if (!IsBound()) return 0;
    const int length = static_cast<int>(std::u16string_view(m_name).size());
    if (length > Size) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // The conversion call returns 0 for an empty input, which would look like a failure below.
    if (length == 0) return 0;
    const int converted =
        WideCharToMultiByte(m_codePage, 0, m_name, length, FileName, Size, nullptr, nullptr);
    if (converted == 0) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    FileName[converted] = '\0';
    return converted;
}

std::int32_t Tresk::GetName(char16_t *FileName, std::int32_t Size) {
    if (FileName == nullptr || Size <= 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    FileName[0] = u'\0';
    if (!IsBound()) return 0;
    const std::u16string_view name(m_name);
    if (static_cast<std::int32_t>(name.size()) > Size) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    name.copy(FileName, name.size());
    FileName[name.size()] = u'\0';
    return static_cast<std::int32_t>(name.size());
}
