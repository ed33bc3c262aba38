// The functions of a type by member id, found in constant time: an open-addressing table with
// linear probing and at least twice as many slots as functions. Functions that share a member
// id (a property's get and put) lie on one probe path in declaration order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TypeLibModel.h"

namespace com::typelib {

class FuncIndex {
public:
    static constexpr std::size_t kNone = SIZE_MAX;

    explicit FuncIndex(const std::vector<Func> &funcs);

    // The first function with `memid` whose invocation kind is among `flags`, or kNone.
    std::size_t Find(MEMBERID memid, WORD flags) const;

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    struct Slot {
        MEMBERID memid = 0;
        WORD invkind = 0;
        std::uint32_t func = kEmpty;
    };

    std::size_t Home(MEMBERID memid) const;

    std::vector<Slot> slots_;
    unsigned shift_ = 31;
};

}  // namespace com::typelib
