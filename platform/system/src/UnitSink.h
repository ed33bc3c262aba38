// The output side of a text conversion.
#pragma once

#include <cstdint>

namespace winapi {

// Stores the units that fit the caller's room and counts them all, so that one pass answers both
// a size query (room 0) and a conversion.
template <typename Unit>
class UnitSink {
public:
    UnitSink(Unit *out, std::int64_t room) : out_(out), room_(room) {}

    void Put(Unit unit) {
        if (count_ < room_) out_[count_] = unit;
        ++count_;
    }

    std::int64_t Count() const { return count_; }

private:
    Unit *out_;
    std::int64_t room_;
    std::int64_t count_ = 0;
};

using WideSink = UnitSink<char16_t>;
using ByteSink = UnitSink<char>;

// The byte that stands for a character the code page cannot show, and whether it was needed.
struct DefaultChar {
    char byte = '?';
    bool used = false;
};

}  // namespace winapi
