// MultiByteToWideChar and WideCharToMultiByte: the argument and room rules shared by every code
// page, and the choice of codec.
#include <climits>
#include <cstring>

#include <winapi/Kernel32.h>

#include "Codecs.h"
#include "LastError.h"

namespace winapi {
namespace {

// Both public calls take the same route: check the arguments, turn the source count into a span,
// pick a codec from the page number, and let the codec write into a sink. The sink goes on
// counting once the room is used up, so one pass serves both a real conversion and a size query.
// Finish then turns that count into the result or an error. Nothing is kept between calls except
// the last error.
constexpr UINT kWindows1252 = 1252;
constexpr UINT kOem437 = 437;
constexpr UINT kMacRoman = 10000;

enum class Codec { Windows1252, Oem437, MacRoman, Symbol, Utf7, Utf8, System };

// Several numbers share a codec: 0, 3 and 1252 all give Windows1252. A number not listed, such as
// 1251, is not refused here; it goes to the system's converter, which may turn it down later.
Codec CodecOf(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_THREAD_ACP:
        case kWindows1252:
            return Codec::Windows1252;
        case CP_OEMCP:
        case kOem437:
            return Codec::Oem437;
        case CP_MACCP:
        case kMacRoman:
            return Codec::MacRoman;
        case CP_SYMBOL:
            return Codec::Symbol;
        case CP_UTF7:
            return Codec::Utf7;
        case CP_UTF8:
            return Codec::Utf8;
        default:
            return Codec::System;
    }
}

bool IsUnicodeCodec(Codec codec) {
    return codec == Codec::Utf7 || codec == Codec::Utf8;
}

// The source count may be -1 (zero-terminated, the terminator included) or positive; the room
// may be 0 (a size query) or positive with a buffer; source and destination must differ.
bool AreValidArguments(const void *source, int sourceCount, const void *target, int room) {
    if (source == nullptr || sourceCount == 0 || sourceCount < -1 || room < 0) return false;
    // A null target is accepted only with room 0, and it then also passes the comparison below
    // because the source is known not to be null.
    if (room > 0 && target == nullptr) return false;
    return source != target;
}

// Relies on AreValidArguments having run, so a negative count can only be -1. For "ab", -1 gives a
// span of 3 units, so the terminator is converted and counted; an explicit 2 gives 2 units and the
// output gets no terminator.
template <typename Unit>
std::span<const Unit> SourceUnits(const Unit *source, int count) {
    if (count >= 0) return {source, static_cast<std::size_t>(count)};
    std::size_t length = 0;
    while (source[length] != Unit{}) {
        ++length;
    }
    return {source, length + 1};
}

// The count covers the whole output, stored or not. With room 4 and a count of 5 the call fails;
// with room 0 the same 5 is returned as the size needed.
template <typename Unit>
int Finish(const UnitSink<Unit> &sink, int room) {
    const std::int64_t count = sink.Count();
    if (room > 0 && count > room) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    // Matters for size queries only, since a count that fits a positive room already fits an int.
    // The 64-bit count keeps a huge result from wrapping before this test.
    if (count > INT_MAX) return FailWith(ERROR_INVALID_PARAMETER);
    // The source is never empty here, so a count of 0 means the input produced no output; 0 is
    // also the failure result.
    if (count == 0) return FailWith(ERROR_NO_UNICODE_TRANSLATION);
    return static_cast<int>(count);
}

// Only the system's converter can return false, when it has none for the page.
bool Decode(UINT codePage, ByteSpan in, WideSink &out) {
    switch (CodecOf(codePage)) {
        case Codec::Windows1252:
            DecodeSingleByte(SingleBytePage::Windows1252, in, out);
            return true;
        case Codec::Oem437:
            DecodeSingleByte(SingleBytePage::Oem437, in, out);
            return true;
        case Codec::MacRoman:
            DecodeSingleByte(SingleBytePage::MacRoman, in, out);
            return true;
        case Codec::Symbol:
            DecodeSymbol(in, out);
            return true;
        case Codec::Utf7:
            DecodeUtf7(in, out);
            return true;
        case Codec::Utf8:
            DecodeUtf8(in, out);
            return true;
        case Codec::System:
            return DecodeSystem(codePage, in, out);
    }
    return false;
}

// The fallback works both ways: it brings in the replacement byte and takes back whether it was
// used.
bool Encode(UINT codePage, WideSpan in, ByteSink &out, DefaultChar &fallback) {
    switch (CodecOf(codePage)) {
        case Codec::Windows1252:
            EncodeSingleByte(SingleBytePage::Windows1252, in, out, fallback);
            return true;
        case Codec::Oem437:
            EncodeSingleByte(SingleBytePage::Oem437, in, out, fallback);
            return true;
        case Codec::MacRoman:
            EncodeSingleByte(SingleBytePage::MacRoman, in, out, fallback);
            return true;
        case Codec::Symbol:
            EncodeSymbol(in, out, fallback);
            return true;
        case Codec::Utf7:
            EncodeUtf7(in, out);
            return true;
        case Codec::Utf8:
            EncodeUtf8(in, out);
            return true;
        case Codec::System:
            return EncodeSystem(codePage, in, out, fallback);
    }
    return false;
}

}  // namespace
}  // namespace winapi

using namespace winapi;

namespace winapi {

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wideChar, int wideCharCount) {
    if (!AreValidArguments(multiByte, multiByteCount, wideChar, wideCharCount)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    // Tested before the code page is looked at, so nonzero flags with an unknown page report the
    // flags.
    if (flags != 0) return FailWith(ERROR_INVALID_FLAGS);
    const auto source =
        SourceUnits(reinterpret_cast<const unsigned char *>(multiByte), multiByteCount);
    WideSink sink(wideChar, wideCharCount);
    if (!Decode(codePage, source, sink)) return FailWith(ERROR_INVALID_PARAMETER);
    return Finish(sink, wideCharCount);
}

// Units the code page cannot show become the caller's default character (its first byte) or the
// code page's own, '?'. UTF-7 and UTF-8 show every unit and take neither argument.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharCount,
                        LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                        BOOL *usedDefaultChar) {
    if (!AreValidArguments(wideChar, wideCharCount, multiByte, multiByteCount)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const bool unicode = IsUnicodeCodec(CodecOf(codePage));
    if (unicode && (defaultChar != nullptr || usedDefaultChar != nullptr)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    if (flags != 0) return FailWith(ERROR_INVALID_FLAGS);
    DefaultChar fallback;
    if (defaultChar != nullptr) fallback.byte = defaultChar[0];
    ByteSink sink(multiByte, multiByteCount);
    if (!Encode(codePage, SourceUnits(wideChar, wideCharCount), sink, fallback)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    // Set before Finish, so the caller gets the answer for a size query and when the buffer is too
    // small.
    if (usedDefaultChar != nullptr) *usedDefaultChar = fallback.used ? TRUE : FALSE;
    return Finish(sink, multiByteCount);
}

}  // namespace winapi
