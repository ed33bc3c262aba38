// Loading type libraries from .tlb files, from modules, from the registry, and the runtime's own
// standard library.
#include <winapi/ComErrors.h>
#include <winapi/TypeLib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "Guarded.h"
#include "GuidText.h"
#include "ModuleImage.h"
#include "RegistryStore.h"
#include "TypeLibImage.h"
#include "TypeLibObject.h"
#include "Utf16.h"

namespace com {
extern const unsigned char kStdole2Image[];
extern const std::size_t kStdole2ImageSize;
}  // namespace com

namespace {

using com::typelib::Library;

HRESULT LibraryFromImage(const std::uint8_t *data, std::size_t size, ITypeLib **library) {
    auto model = std::make_unique<Library>();
    HRESULT status = com::typelib::ReadImage(data, size, model.get());
    if (FAILED(status)) return status;
    return com::typelib::TypeLibrary::Create(std::move(model), library);
}

// Reads `size` bytes, all that a regular file of that size holds.
HRESULT ReadWhole(int fd, std::size_t size, std::vector<std::uint8_t> *bytes) {
    bytes->resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes->data() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return TYPE_E_CANTLOADLIBRARY;
        done += static_cast<std::size_t>(got);
    }
    return S_OK;
}

// What a library file may be: a regular file of a bounded size (a module with its image, or an
// image alone), so that a folder, a device or a pipe in its place is refused, never waited on.
constexpr off_t kLargestLibraryFile = off_t{256} << 20;

// The file's bytes: S_OK, TYPE_E_CANTLOADLIBRARY for a name that cannot be read,
// TYPE_E_UNSUPFORMAT for what is no regular file or is too large, E_OUTOFMEMORY.
HRESULT ReadLibraryFile(const std::string &path, std::vector<std::uint8_t> *bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return TYPE_E_CANTLOADLIBRARY;
    struct stat status;
    HRESULT result = TYPE_E_UNSUPFORMAT;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size <= kLargestLibraryFile) {
        result = ReadWhole(fd, static_cast<std::size_t>(status.st_size), bytes);
    }
    ::close(fd);
    return result;
}

// A module's image: the first one in its section, which may hold more after it.
HRESULT LibraryFromModule(const std::vector<std::uint8_t> &bytes, ITypeLib **library) {
    const std::uint8_t *image = nullptr;
    std::size_t size = 0;
    if (!com::typelib::FindModuleImage(bytes.data(), bytes.size(), &image, &size))
        return TYPE_E_CANTLOADLIBRARY;
    std::size_t declared = com::typelib::DeclaredSize(image, size);
    if (declared == 0 || declared > size) return TYPE_E_INVDATAREAD;
    return LibraryFromImage(image, declared, library);
}

bool IsStandardLibraryName(const std::u16string &name) {
    return com::EqualFolded(name, u"stdole2.tlb");
}

// The subkey of `key` whose name (hexadecimal "major.minor") has `major` and the highest minor
// version of at least `minor`.
bool FindVersion(com::registry::Store *store, com::registry::KeyId key, WORD major, WORD minor,
                 std::string *version) {
    long best = -1;
    std::string name;
    for (std::uint32_t index = 0; store->ChildName(key, index, &name) == ERROR_SUCCESS; ++index) {
        unsigned high = 0, low = 0;
        char extra;
        if (std::sscanf(name.c_str(), "%x.%x%c", &high, &low, &extra) != 2) continue;
        if (high == major && low >= minor && static_cast<long>(low) > best) {
            best = low;
            *version = name;
        }
    }
    return best >= 0;
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%x", value);
    return text;
}

// TypeLib\{libid}\{version}\{lcid}\win64 for the locale, its primary language, or neutral. A
// relative path is refused: it would load whatever the current folder holds under that name.
HRESULT RegisteredPath(REFGUID libid, WORD major, WORD minor, LCID lcid, std::string *path) {
    LONG status = ERROR_SUCCESS;
    auto *store = com::registry::Store::ForThread(&status);
    if (store == nullptr) return TYPE_E_REGISTRYACCESS;
    com::registry::Transaction transaction(store, com::registry::Intent::Read);
    if (transaction.status() != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
    com::registry::KeyId key;
    std::string version;
    std::string base = "TypeLib\\" + com::GuidText(libid);
    if (store->OpenPath(com::registry::kRootKey, base, &key) != ERROR_SUCCESS ||
        !FindVersion(store, key, major, minor, &version))
        return TYPE_E_LIBNOTREGISTERED;
    for (LCID locale : {lcid, lcid & 0x3FFu, 0u}) {
        std::string key = base + "\\" + version + "\\" + Hex(locale) + "\\win64";
        if (com::registry::ReadValue(key, "", path) == ERROR_SUCCESS && !path->empty())
            return (*path)[0] == '/' ? S_OK : TYPE_E_CANTLOADLIBRARY;
    }
    return TYPE_E_LIBNOTREGISTERED;
}

}  // namespace

extern "C" {

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib **pptlib) {
    if (szFile == nullptr || pptlib == nullptr) return E_INVALIDARG;
    *pptlib = nullptr;
    return com::Guarded([&] {
        std::u16string name(szFile);
        std::vector<std::uint8_t> bytes;
        const HRESULT read = ReadLibraryFile(com::ToUtf8(name), &bytes);
        if (read == TYPE_E_CANTLOADLIBRARY && IsStandardLibraryName(name))
            return LibraryFromImage(com::kStdole2Image, com::kStdole2ImageSize, pptlib);
        if (FAILED(read)) return read;
        if (com::typelib::IsImage(bytes.data(), bytes.size()))
            return LibraryFromImage(bytes.data(), bytes.size(), pptlib);
        if (com::typelib::IsElf(bytes.data(), bytes.size()))
            return LibraryFromModule(bytes, pptlib);
        return TYPE_E_UNSUPFORMAT;
    });
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                       ITypeLib **pptlib) {
    if (pptlib == nullptr) return E_INVALIDARG;
    *pptlib = nullptr;
    return com::Guarded([&] {
        std::string path;
        HRESULT status = RegisteredPath(rguid, wVerMajor, wVerMinor, lcid, &path);
        if (FAILED(status)) return status;
        return LoadTypeLib(com::ToUtf16(path).c_str(), pptlib);
    });
}

}  // extern "C"
