// Conversions between the code pages and UTF-16. Decoders turn bytes into UTF-16 units, encoders
// turn units into bytes; both write into a sink that counts what it cannot store.
#pragma once

#include <span>

#include <winapi/Types.h>

#include "UnitSink.h"

namespace winapi {

using ByteSpan = std::span<const unsigned char>;
using WideSpan = std::span<const char16_t>;

enum class SingleBytePage { Windows1252, Oem437, MacRoman };

void DecodeSingleByte(SingleBytePage page, ByteSpan in, WideSink &out);
void EncodeSingleByte(SingleBytePage page, WideSpan in, ByteSink &out, DefaultChar &fallback);

// Symbol fonts: byte b is U+F000 + b.
void DecodeSymbol(ByteSpan in, WideSink &out);
void EncodeSymbol(WideSpan in, ByteSink &out, DefaultChar &fallback);

void DecodeUtf7(ByteSpan in, WideSink &out);
void EncodeUtf7(WideSpan in, ByteSink &out);

// Invalid input becomes U+FFFD, one for each maximal invalid subsequence.
void DecodeUtf8(ByteSpan in, WideSink &out);
// Unpaired surrogates become U+FFFD.
void EncodeUtf8(WideSpan in, ByteSink &out);

// Code pages of the system's converter; false when it has no converter for the page.
bool DecodeSystem(UINT codePage, ByteSpan in, WideSink &out);
bool EncodeSystem(UINT codePage, WideSpan in, ByteSink &out, DefaultChar &fallback);

}  // namespace winapi
