// The engine of the data set file: a Tresk object that also tells the stored size of a VARIANT,
// from the engine's own description of it, so that a save can be refused before it writes.
#pragma once

#include <cstdint>

#include <tresk/Tresk.h>
#include <winapi/OleAuto.h>

namespace intro {

class DataSetEngine : public Tresk {
public:
    // The bytes that PutVariant stores for all the values of `variant`, or a failure.
    std::int32_t StoredVariantSize(const VARIANT &variant) {
        std::int32_t size = 0;
        std::int32_t count = -1;
        const std::int32_t described = CheckVar(&variant, &size, &count, VT_VARIANT, 0, 0, nullptr);
        return described < 0 ? described : size;
    }
};

}  // namespace intro
