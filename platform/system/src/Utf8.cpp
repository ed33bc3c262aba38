// UTF-8 (code page 65001).
#include "Codecs.h"

namespace winapi {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The length of the sequence a lead byte starts (0 when it starts none) and the range its second
// byte must fall in, which excludes overlong forms, surrogates and code points past U+10FFFF.
struct Lead {
    std::size_t length;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
};

Lead Classify(unsigned char lead) {
    if (lead < 0x80) return {1};
    if (lead >= 0xC2 && lead <= 0xDF) return {2};
    if (lead == 0xE0) return {3, 0xA0};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3};
    if (lead == 0xF0) return {4, 0x90};
    if (lead >= 0xF1 && lead <= 0xF3) return {4};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0};
}

void PutCodePoint(WideSink &out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.Put(static_cast<char16_t>(codePoint));
        return;
    }
    const char32_t offset = codePoint - 0x10000;
    out.Put(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.Put(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

// Decodes the sequence at the start of `in` and returns the bytes it took. A sequence broken
// off after a valid start yields one U+FFFD for the bytes read so far.
std::size_t DecodeSequence(ByteSpan in, WideSink &out) {
    const unsigned char lead = in[0];
    const Lead info = Classify(lead);
    if (info.length <= 1) {
        out.Put(info.length == 1 ? char16_t{lead} : kReplacement);
        return 1;
    }
    char32_t codePoint = lead & (0xFFu >> (info.length + 1));
    for (std::size_t k = 1; k < info.length; ++k) {
        const unsigned char low = k == 1 ? info.secondLow : 0x80;
        const unsigned char high = k == 1 ? info.secondHigh : 0xBF;
        if (k == in.size() || in[k] < low || in[k] > high) {
            out.Put(kReplacement);
            return k;
        }
        codePoint = (codePoint << 6) | (in[k] & 0x3Fu);
    }
    PutCodePoint(out, codePoint);
    return info.length;
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void PutByte(ByteSink &out, char32_t value) {
    out.Put(static_cast<char>(value));
}

void PutUtf8(ByteSink &out, char32_t codePoint) {
    if (codePoint < 0x80) {
        PutByte(out, codePoint);
    } else if (codePoint < 0x800) {
        PutByte(out, 0xC0 | (codePoint >> 6));
        PutByte(out, 0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        PutByte(out, 0xE0 | (codePoint >> 12));
        PutByte(out, 0x80 | ((codePoint >> 6) & 0x3F));
        PutByte(out, 0x80 | (codePoint & 0x3F));
    } else {
        PutByte(out, 0xF0 | (codePoint >> 18));
        PutByte(out, 0x80 | ((codePoint >> 12) & 0x3F));
        PutByte(out, 0x80 | ((codePoint >> 6) & 0x3F));
        PutByte(out, 0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

void DecodeUtf8(ByteSpan in, WideSink &out) {
    std::size_t offset = 0;
    while (offset < in.size()) {
        offset += DecodeSequence(in.subspan(offset), out);
    }
}

void EncodeUtf8(WideSpan in, ByteSink &out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t codePoint = in[i];
        if (IsHighSurrogate(codePoint) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
            ++i;
        } else if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
            codePoint = kReplacement;
        }
        PutUtf8(out, codePoint);
    }
}

}  // namespace winapi
