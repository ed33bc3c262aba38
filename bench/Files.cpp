/*
 * Produces the benchmarks' input from formulas, so a case can recompute the expected byte or text
 * at a given position instead of keeping a reference copy. The folder, the paths and the element
 * bytes are function-local statics, fixed at first use and shared from then on by the writers here
 * and the cases that read. Sizes go through Scaled, which looks at the environment on each call,
 * so the quick setting must stay the same for the whole run. MakeDataFiles has to succeed before a
 * case opens a file, and RemoveDataFolder comes after the last one.
 */
#include "Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "DataText.h"

namespace bench {
namespace {

constexpr std::int64_t kMiB = 1 << 20;

// unique_ptr skips its deleter for a null pointer, so a failed fopen needs no special care. The
// result of fclose is dropped here; ChunkedFile::Finish closes the file itself to see it.
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Unset, empty and "0" mean a full run; other values, even "no", mean a quick one.
bool QuickMode() {
    const char *quick = std::getenv("TRESK_BENCH_QUICK");
    return quick != nullptr && *quick != '\0' && std::string(quick) != "0";
}

// Set only when MakeFolder has created a temporary folder, so a folder given by the user is left
// in place.
bool &FolderIsOwned() {
    static bool owned = false;
    return owned;
}

std::string MakeFolder() {
    if (const char *given = std::getenv("TRESK_BENCH_DIR"); given != nullptr && *given != '\0') {
        std::filesystem::create_directories(given);
        return given;
    }
    const char *temp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/tresk-bench-XXXXXX";
    // mkdtemp replaces the X's inside `pattern` itself, which is why the string is returned
    // afterwards. The empty result on failure is what MakeDataFiles tests for.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    FolderIsOwned() = true;
    return pattern;
}

// Collects bytes and writes them to its file a mebibyte at a time.
class ChunkedFile {
public:
    explicit ChunkedFile(const std::string &path) : m_file(std::fopen(path.c_str(), "wb")) {}
    // Writes once the chunk has reached the limit, so a chunk can run over it by part of a record:
    // lines of 82 bytes are first written after 12,788 of them, as 1,048,616 bytes.
    bool Add(const std::string &bytes) {
        m_chunk += bytes;
        return m_chunk.size() < kMiB || Drain();
    }
    // Must be called at the end, since the destructor closes the file without writing the
    // remaining chunk. release() hands the handle over, so it is closed once and a failure of the
    // last flush is reported.
    bool Finish() { return Drain() && std::fclose(m_file.release()) == 0; }

private:
    bool Drain() {
        // A file that could not be opened shows up here as false. An empty chunk counts as
        // written, because fwrite returns 0 and 0 is its size.
        const bool written = m_file && std::fwrite(m_chunk.data(), 1, m_chunk.size(),
                                                   m_file.get()) == m_chunk.size();
        m_chunk.clear();
        return written;
    }

    File m_file;
    std::string m_chunk;
};

bool WriteLines(const std::string &path, std::int64_t lines) {
    ChunkedFile file(path);
    for (std::int64_t k = 0; k < lines; ++k)
        if (!file.Add(LineText(k) + "\r\n")) return false;
    return file.Finish();
}

// Shifting makes the order independent of the machine: 61 is stored as 3D 00 00 00.
void AppendLittleEndian32(std::string &bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>(value >> shift);
}

bool WritePrefixed(const std::string &path, bool utf16) {
    ChunkedFile file(path);
    for (std::int64_t t = 0; t < PrefixedTexts(); ++t) {
        const std::string text = PrefixedText(t);
        std::string stored;
        // The prefix counts letters, not bytes: a text of 5 letters takes 9 bytes in the 8-bit
        // file and 14 in the UTF-16 one.
        AppendLittleEndian32(stored, static_cast<std::uint32_t>(text.size()));
        for (const char letter : text) {
            stored += letter;
            if (utf16) stored += '\0';
        }
        if (!file.Add(stored)) return false;
    }
    return file.Finish();
}

std::int64_t ElementFileBytes() {
    return Scaled(64 * kMiB);
}

}  // namespace

std::int64_t Scaled(std::int64_t bytes) {
    return QuickMode() ? bytes / 16 : bytes;
}

const std::string &DataFolder() {
    static const std::string folder = MakeFolder();
    return folder;
}

std::string DataPath(const char *name) {
    return DataFolder() + "/" + name;
}

// With the error code, a failed removal does not throw and is ignored.
void RemoveDataFolder() {
    std::error_code ignored;
    if (FolderIsOwned()) std::filesystem::remove_all(DataFolder(), ignored);
}

// offset / 4 selects the value and offset % 4 its byte, lowest first; the product wraps modulo
// 2^32. Offset 5 lies in value 1, 0x9E37A9EA, and gives its second byte, 0xA9.
unsigned char ElementByteAt(std::int64_t offset) {
    const auto value = static_cast<std::uint32_t>(offset / 4) * 2654435761u + 12345u;
    return static_cast<unsigned char>(value >> (8 * (offset % 4)));
}

const std::vector<unsigned char> &ElementBytes() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> made(static_cast<std::size_t>(ElementFileBytes()));
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = ElementByteAt(i);
        return made;
    }();
    return bytes;
}

bool WriteElementPattern(const std::string &path, std::int64_t bytes) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    std::vector<unsigned char> chunk(kMiB);
    for (std::int64_t offset = 0; offset < bytes; offset += kMiB) {
        // The last chunk may be shorter than a mebibyte. Going by chunks keeps memory small for
        // files far larger than the element file.
        const std::int64_t length = std::min<std::int64_t>(kMiB, bytes - offset);
        for (std::int64_t i = 0; i < length; ++i)
            chunk[i] = ElementByteAt(offset + i);
        if (std::fwrite(chunk.data(), 1, length, file.get()) != static_cast<std::size_t>(length))
            return false;
    }
    return true;
}

const std::string &ElementFile() {
    static const std::string path = DataPath("elements.bin");
    return path;
}

const std::string &LinesFile() {
    static const std::string path = DataPath("lines.txt");
    return path;
}

// Rounds down to whole lines: 67,108,864 / 82 gives 818,400 in a full run.
std::int64_t LinesFileLines() {
    return Scaled(64 * kMiB) / kLineBytes;
}

const std::string &SearchFile() {
    static const std::string path = DataPath("search.txt");
    return path;
}

// Dividing and multiplying again cuts the size to whole lines, 268,435,446 bytes in a full run, so
// it equals what MakeDataFiles writes.
std::int64_t SearchFileBytes() {
    return Scaled(256 * kMiB) / kLineBytes * kLineBytes;
}

const std::string &PrefixedFile() {
    static const std::string path = DataPath("prefixed.bin");
    return path;
}

const std::string &Utf16PrefixedFile() {
    static const std::string path = DataPath("prefixed16.bin");
    return path;
}

std::int64_t PrefixedTexts() {
    return Scaled(8 * kMiB) / 35;
}

bool MakeDataFiles() {
    if (DataFolder().empty()) return false;
    File elements(std::fopen(ElementFile().c_str(), "wb"));
    const std::vector<unsigned char> &bytes = ElementBytes();
    if (!elements || std::fwrite(bytes.data(), 1, bytes.size(), elements.get()) != bytes.size())
        return false;
    elements.reset();
    return WriteLines(LinesFile(), LinesFileLines()) &&
           WriteLines(SearchFile(), SearchFileBytes() / kLineBytes) &&
           WritePrefixed(PrefixedFile(), false) && WritePrefixed(Utf16PrefixedFile(), true);
}

// A missing file, a short read and a file of zero bytes all come back empty, so a caller cannot
// tell them apart.
std::vector<unsigned char> ReadWholeFile(const std::string &path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return {};
    std::vector<unsigned char> bytes(size);
    File file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fread(bytes.data(), 1, size, file.get()) != size) return {};
    return bytes;
}

}  // namespace bench
