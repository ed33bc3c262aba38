// Texts read one after another: CR LF lines into a caller buffer and allocated by the engine
// (anchors: std::getline on an std::ifstream, getline(3)), and length-prefixed 8-bit and UTF-16
// texts (anchor: fread of the length, then of the text).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <tresk/Tresk.h>

#include "Cases.h"
#include "DataText.h"
#include "Files.h"
#include "Pass.h"

namespace bench {
namespace {

// Counted in units, not bytes. The longest text handled is 255 units: EngineTexts offers the
// engine one unit less than the buffer holds, and FreadPrefixed refuses a length of 256 or more.
constexpr std::int32_t kLongestText = 256;

// Receives each text read in turn; with `verify` compares it with the one written.
class TextCheck {
public:
    TextCheck(bool verify, std::string (*expected)(std::int64_t))
        : m_verify(verify), m_expected(expected) {}
    void Take(const char *text, std::size_t length) {
        if (m_verify) Check(text, length);
        Count(length);
    }
    // A UTF-16 text of the written letters, compared through its low bytes; narrowed only when
    // verified, so that a timed pass measures the reader, not the narrowing.
    void Take(const char16_t *text, std::size_t length) {
        if (m_verify) {
            std::string narrow(length, ' ');
            for (std::size_t i = 0; i < length; ++i)
                narrow[i] = static_cast<char>(text[i]);
            Check(narrow.data(), length);
        }
        Count(length);
    }
    // Without `verify` nothing sets m_wrong, so this then compares the count alone.
    bool Passed(std::int64_t wanted) const { return !m_wrong && m_count == wanted; }
    std::uint64_t Sum() const { return m_sum; }

private:
    void Check(const char *text, std::size_t length) {
        // m_count is still the index of this text, because Count runs after Check. The compare
        // covers both full lengths, so a text that is only a prefix of the expected one is wrong
        // too. One mismatch stays recorded for the rest of the pass.
        if (m_expected(m_count).compare(0, std::string::npos, text, length) != 0) m_wrong = true;
    }
    void Count(std::size_t length) {
        m_sum += length;
        ++m_count;
    }

    bool m_verify;
    std::string (*m_expected)(std::int64_t);
    bool m_wrong = false;
    std::int64_t m_count = 0;
    std::uint64_t m_sum = 0;
};

// Texts of one format, stored as Unit, read one after another into a caller buffer. Each read
// returns the characters plus one (a line break not counted), and 0 at the end.
template <typename Unit, std::int32_t Format>
bool EngineTexts(Tresk &file, TextCheck &check) {
    Unit text[kLongestText];
    std::int32_t got;
    file.SetPosition(0);
    for (;;) {
        // The choice must be made at compile time: `text` is a char or a char16_t array, and each
        // engine call accepts just one of them.
        if constexpr (sizeof(Unit) == 1) {
            got = file.GetText(text, kLongestText - 1, -1, Format);
        } else {
            got = file.GetUnicodeText(text, kLongestText - 1, -1, Format);
        }
        // An empty text gives 1 and is taken with length 0, so it does not end the loop. A
        // negative result ends it as a failure.
        if (got <= 0) return got == 0;
        check.Take(text, static_cast<std::size_t>(got - 1));
    }
}

bool EngineAllocLines(Tresk &file, TextCheck &check) {
    std::int32_t got;
    file.SetPosition(0);
    for (;;) {
        // Reset for each read, so that the delete below has no effect when the engine stored no
        // text. The delete follows Take, which still reads the line, and precedes the return, so
        // the last round is covered as well.
        char *line = nullptr;
        got = file.GetTextAlloc(&line, -1, -1, ZVX_TEXT_CRLFTERM);
        if (got > 0) check.Take(line, static_cast<std::size_t>(got - 1));
        ::operator delete(line);
        if (got <= 0) return got == 0;
    }
}

template <bool (*Pass)(Tresk &, TextCheck &)>
bool EnginePass(const std::string &path, TextCheck &check) {
    Tresk file;
    if (file.Initialize(ZVX_MODE_READ, 16384) < 0 || file.Open(path.c_str(), 0, 0, 5) < 0)
        return false;
    const bool read = Pass(file, check);
    // Close comes first in the condition, so the file is closed even when the pass failed.
    return file.Close() >= 0 && read;
}

std::size_t WithoutCarriageReturn(const std::string &line) {
    return !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
}

bool GetlineStream(const std::string &path, TextCheck &check) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        check.Take(line.data(), WithoutCarriageReturn(line));
    // The loop also stops on a read error or when the file did not open; eof() tells the normal
    // end from those.
    return in.eof();
}

bool GetlineC(const std::string &path, TextCheck &check) {
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    char *line = nullptr;
    std::size_t capacity = 0;
    ssize_t got;
    // The same block is reused and grown by getline from one line to the next, so it is freed
    // once, after the loop. The result counts the line break: "abc\r\n" gives 5, and the loop
    // below cuts it to 3.
    while ((got = ::getline(&line, &capacity, in)) > 0) {
        std::size_t length = static_cast<std::size_t>(got);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            --length;
        check.Take(line, length);
    }
    std::free(line);
    return std::fclose(in) == 0;
}

template <std::size_t Unit>
bool FreadPrefixed(const std::string &path, TextCheck &check) {
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    std::int32_t length;
    unsigned char units[kLongestText * Unit];
    bool whole = true;
    while (std::fread(&length, 4, 1, in) == 1) {
        // The range is tested before the length becomes a size_t, since a negative one would turn
        // into a huge count and overrun `units`. A length of 0 passes: fread then returns the 0
        // that is expected.
        if (length < 0 || length >= kLongestText ||
            std::fread(units, Unit, static_cast<std::size_t>(length), in) !=
                static_cast<std::size_t>(length)) {
            whole = false;
            break;
        }
        if constexpr (Unit == 1) {
            check.Take(reinterpret_cast<const char *>(units), static_cast<std::size_t>(length));
        } else {
            char16_t wide[kLongestText];
            // The low byte comes first: the bytes 0x41 0x00 give 0x0041.
            for (std::int32_t i = 0; i < length; ++i)
                wide[i] = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
            check.Take(wide, static_cast<std::size_t>(length));
        }
    }
    return std::fclose(in) == 0 && whole;
}

// Functions rather than values: registering a case only stores the pointers, and the path is asked
// for when the case runs.
struct TextCase {
    const std::string &(*path)();
    std::int64_t (*texts)();
    std::string (*expected)(std::int64_t);
};

void ReadTexts(benchmark::State &state, TextCase texts,
               bool (*pass)(const std::string &, TextCheck &)) {
    const std::string &path = texts.path();
    TextCheck verified(true, texts.expected);
    // One untimed pass checks every text and their number, so the timed passes can do without
    // comparing.
    if (!pass(path, verified) || !verified.Passed(texts.texts())) {
        state.SkipWithError("wrong texts read");
        return;
    }
    for (auto _ : state) {
        // A new check for each pass, so that count and sum start at 0. Using the sum keeps the
        // compiler from dropping the reads.
        TextCheck check(false, texts.expected);
        if (!pass(path, check)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(check.Sum());
    }
    state.SetItemsProcessed(state.iterations() * texts.texts());
}

void Add(const char *name, TextCase texts, bool (*pass)(const std::string &, TextCheck &)) {
    AsPass(benchmark::RegisterBenchmark(name, ReadTexts, texts, pass));
}

}  // namespace

void RegisterTextCases() {
    const TextCase lines{LinesFile, LinesFileLines, LineText};
    Add("Lines/engine", lines, EnginePass<EngineTexts<char, ZVX_TEXT_CRLFTERM>>);
    Add("Lines/engine-alloc", lines, EnginePass<EngineAllocLines>);
    Add("Lines/std-getline", lines, GetlineStream);
    Add("Lines/getline3", lines, GetlineC);
    const TextCase prefixed{PrefixedFile, PrefixedTexts, PrefixedText};
    Add("Prefixed/engine", prefixed, EnginePass<EngineTexts<char, ZVX_TEXT_PREFIXED>>);
    Add("Prefixed/fread", prefixed, FreadPrefixed<1>);
    // The same letters as in the 8-bit file are expected, so only the path differs.
    const TextCase utf16{Utf16PrefixedFile, PrefixedTexts, PrefixedText};
    Add("Utf16Prefixed/engine", utf16, EnginePass<EngineTexts<char16_t, ZVX_TEXT_PREFIXED>>);
    Add("Utf16Prefixed/fread", utf16, FreadPrefixed<2>);
}

}  // namespace bench
