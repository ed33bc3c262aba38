// Shared pieces of the variant tests: the engine with its variant workers visible, run lists and
// runs with data, bytes written in hex, and a fixture that opens a file in either byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EngineTest.h"
#include "StoredForm.h"
#include "VariantBox.h"
#include "VariantBuilders.h"
#include "VariantCompare.h"

// Tresk with the protected variant workers callable.
class VariantProbe : public Tresk {
public:
    using Tresk::CheckVar;
    using Tresk::DelVarMap;
    using Tresk::GetVar;
    using Tresk::PutVar;
    using Tresk::SetVar;
};

using RunList = IData<TKVarMap *>;
using RunShape = std::vector<std::pair<std::int32_t, std::int32_t>>;

// A run list as the engine keeps it: it releases its runs.
class Runs : public RunList {
public:
    Runs() : RunList(&VariantProbe::DelVarMap, 1) {}
};

// The type and count of each run.
inline RunShape ShapeOfRuns(const RunList &runs) {
    RunShape shape;
    for (std::int32_t i = 0; i < runs.m_count; ++i)
        shape.emplace_back(runs.m_items[i]->m_type, runs.m_items[i]->m_count);
    return shape;
}

// A run as a run read leaves it: numbers packed in memory order.
inline TKVarMap *NumberRun(VARTYPE type, const Bytes &values) {
    auto *run = new TKVarMap(type, static_cast<std::int32_t>(values.size() / StoredWidth(type)));
    void *data = ::operator new(values.size());
    std::memcpy(data, values.data(), values.size());
    run->SetData(data);
    return run;
}

// A string run: one record (count, units) per string; a missing text leaves its record missing.
inline TKVarMap *StringRun(const std::vector<std::optional<std::u16string>> &texts) {
    auto *run = new TKVarMap(VT_BSTR, static_cast<std::int32_t>(texts.size()));
    auto **records = static_cast<void **>(::operator new(texts.size() * sizeof(void *)));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        records[i] = nullptr;
        if (!texts[i]) continue;
        const auto units = static_cast<std::int32_t>(texts[i]->size());
        auto *record = static_cast<unsigned char *>(::operator new(4 + 2 * texts[i]->size()));
        std::memcpy(record, &units, 4);
        std::memcpy(record + 4, texts[i]->data(), 2 * texts[i]->size());
        records[i] = record;
    }
    run->SetData(records);
    return run;
}

// Bytes written as hex pairs separated by spaces: "0e 00 ff".
inline Bytes Hex(std::string_view text) {
    Bytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::string pair(text.substr(i, 2));
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

inline Bytes operator+(Bytes first, const Bytes &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct ByteOrder {
    const char *name;
    bool bigEndian;
};
constexpr ByteOrder kByteOrders[] = {{"little-endian", false}, {"big-endian", true}};

class VariantTest : public EngineTest {
protected:
    static std::int32_t Mode(bool bigEndian) {
        return ZVX_MODE_RDWR_CLOSE | (bigEndian ? ZVX_MODE_BIGEND : 0);
    }

    // Writes the bytes to a file and opens it; the test stops if that fails.
    void OpenWith(Tresk &file, const Bytes &bytes, bool bigEndian = false,
                  std::int32_t bufferSize = 16384) {
        InitializeAndOpen(file, MakeFile("data.bin", bytes), Mode(bigEndian), bufferSize);
    }
};
