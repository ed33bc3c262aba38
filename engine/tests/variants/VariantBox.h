// Owner of a test VARIANT and of the storage that its by-reference VARIANTs point to.
#pragma once

#include <deque>

#include <winapi/OleAuto.h>
#include <winapi/Owners.h>

class VariantBox {
public:
    VariantBox() = default;
    explicit VariantBox(const VARIANT &root) : m_root(root) {}
    ~VariantBox();
    VariantBox(const VariantBox &) = delete;
    VariantBox &operator=(const VariantBox &) = delete;

    VARIANT &Root() { return m_root; }
    const VARIANT &Root() const { return m_root; }
    // Takes over `root` in place of the current root, which is cleared.
    void Set(const VARIANT &root);
    // Moves the value of a by-value VARIANT into storage of the box and returns a by-reference
    // VARIANT to it. A DECIMAL moved there has the reserved word 0.
    VARIANT Ref(const VARIANT &value);

private:
    struct Slot {
        VARTYPE type;
        alignas(16) unsigned char bytes[16];
    };

    winapi::OwnedVariant m_root;
    std::deque<Slot> m_slots;
};
