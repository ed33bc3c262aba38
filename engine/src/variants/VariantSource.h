// Where a read sets the values of a VARIANT from, and how it fills the VARIANT.
#pragma once

#include <cstdint>

#include <tresk/Tresk.h>

namespace variant {

// Stored bytes, or the run on which the cursor of a run list stands; exactly one is set.
struct Source {
    const unsigned char *bytes = nullptr;
    IData<TKVarMap *> *runs = nullptr;

    static Source OfBytes(const void *bytes) {
        return {static_cast<const unsigned char *>(bytes), nullptr};
    }
    static Source OfRuns(IData<TKVarMap *> *runs) { return {nullptr, runs}; }

    bool FromRuns() const { return runs != nullptr; }
    bool Missing() const { return bytes == nullptr && runs == nullptr; }
    // The source of the values after the first `used` bytes: the bytes that follow, or the same
    // run list.
    Source After(std::int32_t used) const { return FromRuns() ? *this : OfBytes(bytes + used); }
};

struct Filling {
    bool resizable = false;  // a destination array may be created or enlarged
    bool swap = false;       // each value is reversed (a big-endian file)
};

}  // namespace variant
