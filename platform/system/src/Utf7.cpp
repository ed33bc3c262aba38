// UTF-7 (code page 65000, RFC 2152). Letters, digits, white space and the punctuation of the
// direct and optional direct sets are written as themselves; '+' is written "+-"; every other
// unit goes into a modified base64 run that starts with '+' and ends with '-' where the next
// byte could be read as part of the run, before a terminating zero and at the end of the text.
#include <string_view>

#include "Codecs.h"

namespace winapi {
namespace {

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kDirectPunctuation = "'(),-./:? \t\r\n!\"#$%&*;<=>@[]^_`{|}";
constexpr char16_t kReplacement = 0xFFFD;

bool IsBase64(char16_t unit) {
    return unit < 0x80 && kBase64.find(char(unit)) != kBase64.npos;
}

int Base64Value(unsigned char byte) {
    return static_cast<int>(kBase64.find(char(byte)));
}

// The terminator is direct too, so that a zero-terminated text stays zero-terminated.
bool IsDirect(char16_t unit) {
    if (unit == 0) return true;
    if (unit >= 0x80) return false;
    const char c = static_cast<char>(unit);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kDirectPunctuation.find(c) != kDirectPunctuation.npos;
}

class Utf7Writer {
public:
    explicit Utf7Writer(ByteSink &out) : out_(out) {}

    void Write(char16_t unit) {
        if (IsDirect(unit)) {
            if (inRun_) EndRun(IsBase64(unit) || unit == u'-' || unit == 0);
            out_.Put(static_cast<char>(unit));
        } else if (unit == u'+' && !inRun_) {
            out_.Put('+');
            out_.Put('-');
        } else {
            if (!inRun_) StartRun();
            AddBits(unit);
        }
    }

    void Finish() {
        if (inRun_) EndRun(true);
    }

private:
    void StartRun() {
        out_.Put('+');
        inRun_ = true;
    }

    void AddBits(char16_t unit) {
        bits_ = (bits_ << 16) | unit;
        bitCount_ += 16;
        while (bitCount_ >= 6) {
            bitCount_ -= 6;
            out_.Put(kBase64[(bits_ >> bitCount_) & 0x3F]);
        }
        bits_ &= (1u << bitCount_) - 1;
    }

    // Pads the last bits with zeros to a whole base64 digit.
    void EndRun(bool explicitEnd) {
        if (bitCount_ > 0) out_.Put(kBase64[(bits_ << (6 - bitCount_)) & 0x3F]);
        if (explicitEnd) out_.Put('-');
        bits_ = 0;
        bitCount_ = 0;
        inRun_ = false;
    }

    ByteSink &out_;
    bool inRun_ = false;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
};

// Decodes the base64 run that starts at `in` (after its '+') and returns the bytes it took,
// its closing '-' included. Bits left over at the end of the run are dropped.
std::size_t DecodeRun(ByteSpan in, WideSink &out) {
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t i = 0;
    for (; i < in.size() && IsBase64(in[i]); ++i) {
        bits = (bits << 6) | static_cast<std::uint32_t>(Base64Value(in[i]));
        bitCount += 6;
        if (bitCount >= 16) {
            bitCount -= 16;
            out.Put(static_cast<char16_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1;
        }
    }
    if (i < in.size() && in[i] == '-') ++i;
    return i;
}

}  // namespace

void EncodeUtf7(WideSpan in, ByteSink &out) {
    Utf7Writer writer(out);
    for (const char16_t unit : in) {
        writer.Write(unit);
    }
    writer.Finish();
}

// Bytes above 0x7F have no meaning in UTF-7 and become U+FFFD.
void DecodeUtf7(ByteSpan in, WideSink &out) {
    std::size_t i = 0;
    while (i < in.size()) {
        const unsigned char byte = in[i++];
        if (byte == '+' && i < in.size() && in[i] == '-') {
            out.Put(u'+');
            ++i;
        } else if (byte == '+') {
            i += DecodeRun(in.subspan(i), out);
        } else {
            out.Put(byte < 0x80 ? char16_t{byte} : kReplacement);
        }
    }
}

}  // namespace winapi
