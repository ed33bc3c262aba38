// Owners of COM and OLE Automation values: each frees what it holds when it goes out of scope
// and hands it over on request. Header-only; nothing here throws.
#pragma once

#include <winapi/OleAuto.h>

namespace winapi {

// A value that `Free` frees when the owner goes; a null value is not freed.
template <typename Value, auto Free>
class Owner {
public:
    Owner() noexcept = default;
    // Takes over `taken`.
    explicit Owner(Value taken) noexcept : value_(taken) {}
    Owner(Owner &&other) noexcept : value_(other.Take()) {}
    Owner &operator=(Owner &&other) noexcept {
        Reset(other.Take());
        return *this;
    }
    ~Owner() { Reset(); }

    Value Get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != nullptr; }

    // Where a call that hands out a value stores it; the value held so far is freed.
    Value *Out() noexcept {
        Reset();
        return &value_;
    }
    // Hands the value to the caller.
    Value Take() noexcept {
        Value taken = value_;
        value_ = nullptr;
        return taken;
    }
    void Reset(Value taken = nullptr) noexcept {
        Value previous = value_;
        value_ = taken;
        if (previous != nullptr) Free(previous);
    }

private:
    Value value_ = nullptr;
};

template <typename Interface>
void ReleaseReference(Interface *pointer) {
    pointer->Release();
}

// One reference to an interface.
template <typename Interface>
class Owned : public Owner<Interface *, &ReleaseReference<Interface>> {
public:
    using Owner<Interface *, &ReleaseReference<Interface>>::Owner;

    Interface *operator->() const noexcept { return this->Get(); }
    // Where QueryInterface and the creation functions store the reference.
    void **OutVoid() noexcept { return reinterpret_cast<void **>(this->Out()); }
};

// A BSTR, freed when it goes.
using OwnedBstr = Owner<BSTR, &SysFreeString>;

// A SAFEARRAY, destroyed with its elements when it goes.
using OwnedArray = Owner<SAFEARRAY *, &SafeArrayDestroy>;

// A VARIANT that is cleared when it goes; it is a VARIANT, so it goes wherever one is asked for.
// An empty one is neither initialised nor cleared through a call, since owners sit on paths
// where a call costs a measurable share.
struct OwnedVariant : VARIANT {
    OwnedVariant() noexcept { vt = VT_EMPTY; }
    // Takes over what `taken` holds.
    explicit OwnedVariant(const VARIANT &taken) noexcept : VARIANT(taken) {}
    OwnedVariant(OwnedVariant &&other) noexcept : VARIANT(other.Take()) {}
    OwnedVariant &operator=(OwnedVariant &&other) noexcept {
        Reset(other.Take());
        return *this;
    }
    OwnedVariant(const OwnedVariant &) = delete;
    OwnedVariant &operator=(const OwnedVariant &) = delete;
    ~OwnedVariant() {
        if (vt != VT_EMPTY) VariantClear(this);
    }

    // Hands the value to the caller and stays empty.
    VARIANT Take() noexcept {
        VARIANT taken = *this;
        vt = VT_EMPTY;
        return taken;
    }
    void Reset(const VARIANT &taken) noexcept {
        VariantClear(this);
        static_cast<VARIANT &>(*this) = taken;
    }
};

}  // namespace winapi
