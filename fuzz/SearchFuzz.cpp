// FindByte and FindBinary on an arbitrary file with a random pattern, start, range and direction,
// in both byte orders, each result compared with a plain scan of the file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <tresk/Tresk.h>
#include <winapi/Errors.h>

#include "common/ScratchFile.h"
#include "search/ReferenceSearch.h"

namespace {

// The abort makes libFuzzer keep the input as a crash; the message goes out first because nothing
// runs after it.
void ExpectSame(std::int32_t engine, std::int32_t expected, const char *what) {
    if (engine == expected) return;
    std::fprintf(stderr, "%s returned %d, the reference scan %d\n", what, engine, expected);
    std::abort();
}

}  // namespace

// The widths 1 to 5 include 3 and 5, which match no integer type. A start or range of -1 goes
// unchanged to both the engine and the reference scan.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool bigEndian = input.ConsumeBool();
    const bool reverse = input.ConsumeBool();
    const bool binary = input.ConsumeBool();
    const auto width = input.ConsumeIntegralInRange<std::size_t>(1, 5);
    const auto bufferSize = input.ConsumeIntegralInRange<std::int32_t>(0, 64);
    const auto current = input.ConsumeIntegralInRange<std::int32_t>(0, 300);
    const auto start = input.ConsumeIntegralInRange<std::int32_t>(-1, 300);
    const auto range = input.ConsumeIntegralInRange<std::int32_t>(-1, 300);
    const auto elements = input.ConsumeIntegralInRange<std::size_t>(1, 4);
    const Bytes pattern = input.ConsumeBytes<std::uint8_t>(binary ? elements * width : elements);
    // ConsumeBytes returns fewer bytes when the input runs short. With width 4 and 3 elements, 10
    // bytes instead of 12 would end inside an element, so such an input is dropped.
    if (pattern.empty() || (binary && pattern.size() % width != 0)) return 0;
    const Bytes contents = input.ConsumeRemainingBytes<std::uint8_t>();
    if (!WriteScratch(contents.data(), contents.size())) return 0;

    Tresk file;
    if (file.Initialize(ZVX_MODE_READ | (bigEndian ? ZVX_MODE_BIGEND : 0), bufferSize) != 0) return 0;
    if (file.Open(ScratchPath().c_str(), 0, 0, 0) != 0) return 0;
    // The drawn position may lie past the contents, so it is limited to the end of the file.
    file.SetPosition(std::min<std::int32_t>(current, static_cast<std::int32_t>(contents.size())));

    reference::Pattern expected;
    expected.bigEndian = bigEndian;
    expected.AddBytes(pattern);  // FindByte and FindBinary never reverse their pattern
    // The position is read back from the engine before the search, so a search that moves it
    // cannot change what is expected.
    const reference::Query query{start, file.GetPosition(), range, reverse};
    const std::int32_t options = reverse ? ZVX_FIND_REVERSE : 0;
    // FindBinary counts elements and FindByte counts bytes: 12 pattern bytes of width 4 are passed
    // as 3 or as 12.
    const auto count = static_cast<std::int32_t>(binary ? pattern.size() / width : pattern.size());
    const std::int32_t found =
        binary ? file.FindBinary(pattern.data(), count, static_cast<std::int32_t>(width), start,
                                 range, options)
               : file.FindByte(pattern.data(), count, start, range, options);
    // A range of 0 is refused (-1 / 87); every other call answers like the reference scan.
    if (range == 0) {
        ExpectSame(found, ZVX_FAILURE_INTERNAL, "a search with range 0");
        // The error is read before Close, so that it still belongs to the search.
        ExpectSame(file.GetError(), ERROR_INVALID_PARAMETER, "its error");
        file.Close();
        return 0;
    }
    ExpectSame(found, reference::Find(contents, expected, query), binary ? "FindBinary" : "FindByte");
    file.Close();
    return 0;
}
