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
// The runtime's own standard library image, which LoadTypeLib falls back on when no such file can
// be read.
extern const unsigned char kStdole2Image[];
extern const std::size_t kStdole2ImageSize;
}  // namespace com

namespace {

using com::typelib::Library;
using com::typelib::Origin;

HRESULT LibraryFromImage(const std::uint8_t *data, std::size_t size, Origin origin,
                         ITypeLib **library) {
    auto model = std::make_unique<Library>();
    HRESULT status = com::typelib::ReadImage(data, size, model.get());
    if (FAILED(status)) return status;
    return com::typelib::TypeLibrary::Create(std::move(model), std::move(origin), library);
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

// A module's resource `index`: the first image in its section, which may hold more after it.
HRESULT LibraryFromModule(const std::vector<std::uint8_t> &bytes, unsigned index,
                          const std::u16string &module, ITypeLib **library) {
    const std::uint8_t *image = nullptr;
    std::size_t size = 0;
    if (!com::typelib::FindModuleImage(bytes.data(), bytes.size(), index, &image, &size))
        return TYPE_E_CANTLOADLIBRARY;
    std::size_t declared = com::typelib::DeclaredSize(image, size);
    if (declared == 0 || declared > size) return TYPE_E_INVDATAREAD;
    return LibraryFromImage(image, declared, {module, true}, library);
}

// The most resources a name "module\N" may ask for.
constexpr unsigned kMostResources = 0xFFFF;

// "module\N" names type library resource N of a module; false for any other name.
bool SplitResource(const std::u16string &name, std::u16string *module, unsigned *index) {
    const std::size_t slash = name.find_last_of(u'\\');
    if (slash == std::u16string::npos || slash == 0 || slash + 1 == name.size() ||
        name.size() - slash > 6)
        return false;
    unsigned number = 0;
    for (std::size_t i = slash + 1; i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9') return false;
        number = number * 10 + static_cast<unsigned>(name[i] - u'0');
    }
    if (number == 0 || number > kMostResources) return false;
    *module = name.substr(0, slash);
    *index = number;
    return true;
}

// The library that a file holds: a .tlb file's image, or a module's resource `index`.
HRESULT LibraryFromFile(const std::u16string &name, unsigned index, ITypeLib **library) {
    std::vector<std::uint8_t> bytes;
    const HRESULT read = ReadLibraryFile(com::ToUtf8(name), &bytes);
    if (FAILED(read)) return read;
    if (com::typelib::IsImage(bytes.data(), bytes.size()) && index == 1)
        return LibraryFromImage(bytes.data(), bytes.size(), {name, false}, library);
    if (com::typelib::IsElf(bytes.data(), bytes.size()))
        return LibraryFromModule(bytes, index, name, library);
    return TYPE_E_UNSUPFORMAT;
}

// Compares the whole name, so a path with a directory in front does not count as the standard
// library.
bool IsStandardLibraryName(const std::u16string &name) {
    return com::EqualFolded(name, u"stdole2.tlb");
}

// The subkey of `key` whose name (hexadecimal "major.minor") has `major` and the highest minor
// version of at least `minor`.
bool FindVersion(com::registry::Store *store, com::registry::KeyId key, WORD major, WORD minor,
                 std::string *version) {
    // Below every possible minor version, so that a 0 can still win.
    long best = -1;
    std::string name;
    for (std::uint32_t index = 0; store->ChildName(key, index, &name) == ERROR_SUCCESS; ++index) {
        unsigned high = 0, low = 0;
        char extra;
        // The %c catches trailing text: "2.0" converts two fields and is taken, while "2.0 beta"
        // converts three and "2" only one, and both are skipped.
        if (std::sscanf(name.c_str(), "%x.%x%c", &high, &low, &extra) != 2) continue;
        // With major 1 and minor 2 asked for, subkeys 1.1, 1.3 and 1.a lead to 1.a: 1.1 is too
        // low, and hexadecimal a (10) beats 3.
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
        const std::u16string name(szFile);
        const HRESULT status = LibraryFromFile(name, 1, pptlib);
        if (status != TYPE_E_CANTLOADLIBRARY) return status;
        if (IsStandardLibraryName(name))
            return LibraryFromImage(com::kStdole2Image, com::kStdole2ImageSize, {}, pptlib);
        std::u16string module;
        unsigned index = 0;
        if (!SplitResource(name, &module, &index)) return status;
        return LibraryFromFile(module, index, pptlib);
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
