/*
 * Fills the table once and never removes an entry, so a search may stop at the first empty slot.
 */
#include "FuncIndex.h"

namespace com::typelib {

FuncIndex::FuncIndex(const std::vector<Func> &funcs) {
    unsigned bits = 1;
    while ((std::size_t{1} << bits) < 2 * funcs.size()) ++bits;
    // Five functions need at least 10 slots, so `bits` is 4, giving 16 slots and a shift of 28.
    shift_ = 32 - bits;
    slots_.resize(std::size_t{1} << bits);
    for (std::size_t i = 0; i < funcs.size(); ++i) {
        std::size_t at = Home(funcs[i].memid);
        while (slots_[at].func != kEmpty) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = {funcs[i].memid, static_cast<WORD>(funcs[i].invkind),
                      static_cast<std::uint32_t>(i)};
    }
}

std::size_t FuncIndex::Find(MEMBERID memid, WORD flags) const {
    for (std::size_t at = Home(memid); slots_[at].func != kEmpty;
         at = (at + 1) & (slots_.size() - 1)) {
        const Slot &slot = slots_[at];
        // An entry with the right id but another kind does not end the search, so a put is found
        // behind its get.
        if (slot.memid == memid && (slot.invkind & flags) != 0) return slot.func;
    }
    return kNone;
}

// Fibonacci hashing: the top bits of the id times 2^32 / golden ratio.
std::size_t FuncIndex::Home(MEMBERID memid) const {
    return (static_cast<std::uint32_t>(memid) * 0x9E3779B9u) >> shift_;
}

}  // namespace com::typelib
