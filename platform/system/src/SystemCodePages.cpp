// Code pages that the system's converter (iconv) knows: "CP<n>" or "WINDOWS-<n>", or a known
// alias for Windows numbers that iconv names otherwise. Bytes it cannot decode become U+FFFD;
// units it cannot encode become the default character, one for each unit.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <iconv.h>

#include "Codecs.h"

namespace winapi {
namespace {

struct Alias {
    UINT codePage;
    const char *name;
};

constexpr Alias kAliases[] = {
    {20127, "ASCII"},       {20866, "KOI8-R"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {10029, "MAC-CENTRALEUROPE"},
    {51932, "EUC-JP"},      {51936, "EUC-CN"},      {51949, "EUC-KR"},
    {54936, "GB18030"},
};

constexpr const char *kWideName =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const auto kFailed = reinterpret_cast<iconv_t>(-1);

// Opens a converter between the code page and UTF-16; `toWide` gives the direction.
iconv_t OpenConverter(UINT codePage, bool toWide) {
    auto open = [&](const char *name) {
        return toWide ? iconv_open(kWideName, name) : iconv_open(name, kWideName);
    };
    for (const Alias &alias : kAliases) {
        if (alias.codePage == codePage) return open(alias.name);
    }
    char name[24];
    std::snprintf(name, sizeof name, "CP%u", codePage);
    iconv_t converter = open(name);
    if (converter != kFailed) return converter;
    std::snprintf(name, sizeof name, "WINDOWS-%u", codePage);
    return open(name);
}

class Converter {
public:
    Converter(UINT codePage, bool toWide) : handle_(OpenConverter(codePage, toWide)) {}
    ~Converter() {
        if (IsOpen()) iconv_close(handle_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool IsOpen() const { return handle_ != kFailed; }

    // Converts input until it is used up or the output is full; errno tells why it stopped when
    // it returns false.
    bool Step(const char *&in, std::size_t &inLeft, char *&out, std::size_t &outLeft) {
        char *input = const_cast<char *>(in);
        const std::size_t result = iconv(handle_, &input, &inLeft, &out, &outLeft);
        in = input;
        return result != kIconvError;
    }

    // Writes what returns a stateful encoding to its initial state.
    void Finish(char *&out, std::size_t &outLeft) {
        iconv(handle_, nullptr, nullptr, &out, &outLeft);
    }

private:
    static constexpr auto kIconvError = static_cast<std::size_t>(-1);
    iconv_t handle_;
};

// Converts all of the input, handing the output to `emit` chunk by chunk. Input that cannot be
// converted is passed over `skip` bytes at a time, each time calling `replace`.
template <typename Emit, typename Replace>
void ConvertAll(Converter &converter, const char *in, std::size_t inLeft, std::size_t skip,
                Emit emit, Replace replace) {
    alignas(char16_t) char chunk[512];
    for (;;) {
        char *out = chunk;
        std::size_t outLeft = sizeof chunk;
        const bool finished = converter.Step(in, inLeft, out, outLeft);
        const int error = errno;
        emit(chunk, static_cast<std::size_t>(out - chunk));
        if (finished) break;
        if (error == E2BIG) continue;
        if (error != EILSEQ && error != EINVAL) break;
        const std::size_t step = std::min(skip, inLeft);
        in += step;
        inLeft -= step;
        replace();
    }
    char *out = chunk;
    std::size_t outLeft = sizeof chunk;
    converter.Finish(out, outLeft);
    emit(chunk, static_cast<std::size_t>(out - chunk));
}

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

bool DecodeSystem(UINT codePage, ByteSpan in, WideSink &out) {
    Converter converter(codePage, true);
    if (!converter.IsOpen()) return false;
    auto emit = [&](const char *bytes, std::size_t size) {
        for (std::size_t i = 0; i + 1 < size; i += sizeof(char16_t)) {
            char16_t unit;
            std::memcpy(&unit, bytes + i, sizeof unit);
            out.Put(unit);
        }
    };
    ConvertAll(converter, reinterpret_cast<const char *>(in.data()), in.size(), 1, emit,
               [&] { out.Put(kReplacement); });
    return true;
}

bool EncodeSystem(UINT codePage, WideSpan in, ByteSink &out, DefaultChar &fallback) {
    Converter converter(codePage, false);
    if (!converter.IsOpen()) return false;
    auto emit = [&](const char *bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            out.Put(bytes[i]);
        }
    };
    auto replace = [&] {
        out.Put(fallback.byte);
        fallback.used = true;
    };
    ConvertAll(converter, reinterpret_cast<const char *>(in.data()), in.size_bytes(),
               sizeof(char16_t), emit, replace);
    return true;
}

}  // namespace winapi
