// Owners of COM and OLE Automation values: each frees what it holds when it goes out of scope
// and hands it over on request. Header-only; nothing here throws.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <new>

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

// BSTRs side by side, as GetNames fills them and GetIDsOfNames reads them; they start null, and
// each one is freed when the owner goes.
class OwnedBstrs {
public:
    // Room for `count` texts; none (false) when that much memory cannot be had.
    explicit OwnedBstrs(std::size_t count) noexcept
        : texts_(new (std::nothrow) BSTR[count]()), count_(texts_ != nullptr ? count : 0) {}
    OwnedBstrs(const OwnedBstrs &) = delete;
    OwnedBstrs &operator=(const OwnedBstrs &) = delete;
    ~OwnedBstrs() {
        for (std::size_t index = 0; index < count_; ++index)
            SysFreeString(texts_[index]);
        delete[] texts_;
    }

    explicit operator bool() const noexcept { return texts_ != nullptr; }
    // Where a call stores the texts or reads them.
    BSTR *Get() const noexcept { return texts_; }
    // A text stored here belongs to the owner.
    BSTR &operator[](std::size_t index) noexcept { return texts_[index]; }

private:
    BSTR *texts_;
    std::size_t count_;
};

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

// An EXCEPINFO whose texts are freed when it goes; it is an EXCEPINFO, so Invoke fills it. A
// missing text costs no call, since most calls leave all three so.
struct OwnedException : EXCEPINFO {
    OwnedException() noexcept : EXCEPINFO{} {}
    OwnedException(OwnedException &&other) noexcept : EXCEPINFO(other) {
        other.bstrSource = other.bstrDescription = other.bstrHelpFile = nullptr;
    }
    OwnedException(const OwnedException &) = delete;
    OwnedException &operator=(const OwnedException &) = delete;
    ~OwnedException() {
        for (BSTR text : {bstrSource, bstrDescription, bstrHelpFile})
            if (text != nullptr) SysFreeString(text);
    }
};

}  // namespace winapi
