/*
 * Turns a Library into one flat byte image and back. Writing lays out a fixed header, a table of
 * distinct strings, then the library, imports, externals and types; the header holds each
 * section's offset, and records name their strings by index. Reading checks the magic and the size
 * first, then takes strings before the records that use them and imports before the externals that
 * point at them. Records carry no tags or lengths, so Writer and Reader must agree field by field.
 * Input that fails a check ends the read with a failure HRESULT.
 */
#include "TypeLibImage.h"

#include <cstring>
#include <map>

#include <winapi/ComErrors.h>

namespace com::typelib {

namespace {

// The closing zero is part of the signature: IsImage compares all eight bytes, and Reader starts
// its header cursor just after them.
constexpr char kMagic[8] = {'T', 'R', 'S', 'K', 'T', 'L', 'B', '\0'};
// Reader accepts this exact value only, so a change to any record's layout needs a new number
// here.
constexpr std::uint32_t kFormatVersion = 1;
// The magic takes bytes 0 to 7, the version is at 8 and the image's total size at 12. Nine more
// 32-bit fields follow from 16: strings offset and count, library offset, then offset and count
// for imports, externals and types. The last one, at 48, ends at 52.
constexpr std::size_t kHeaderSize = 52;
// The deepest indirection that ReadTypeRef accepts for a type, so 3 passes and 4 is refused.
constexpr std::uint16_t kMostPointers = 3;
constexpr std::size_t kCopiesPerByte = 2;

// ---- writing ----

class Writer {
public:
    // Builds the image in one pass over the sections. Each offset is patched into the header just
    // before its section is appended, while Position() still equals the section's start.
    std::vector<std::uint8_t> Image(const Library &library) {
        // Must run before any record is written: PutString looks indexes up with at(), which
        // throws for a text that was not collected.
        CollectStrings(library);
        // Reserves the header as zeros, so that Patch has bytes to overwrite and the first string
        // lands at offset 52.
        bytes_.assign(kHeaderSize, 0);
        std::memcpy(bytes_.data(), kMagic, sizeof(kMagic));
        Patch(8, kFormatVersion);
        Patch(16, Position());
        Patch(20, static_cast<std::uint32_t>(strings_.size()));
        for (const std::u16string *text : strings_) PutText(*text);
        Patch(24, Position());
        PutLibrary(library);
        Patch(28, Position());
        Patch(32, static_cast<std::uint32_t>(library.imports.size()));
        for (const Import &import : library.imports) PutImport(import);
        Patch(36, Position());
        Patch(40, static_cast<std::uint32_t>(library.externals.size()));
        for (const External &external : library.externals) PutExternal(external);
        Patch(44, Position());
        Patch(48, static_cast<std::uint32_t>(library.types.size()));
        for (const Type &type : library.types) PutType(type);
        // The total size is known only once the last type is written; Reader compares it with the
        // size it is given.
        Patch(12, Position());
        // Leaves the writer without its bytes, so one Writer serves one image; WriteImage makes a
        // new one for each call.
        return std::move(bytes_);
    }

private:
    // Gives a text its index on first sight and ignores repeats: collecting A, B, A yields indexes
    // 0 and 1 and two table entries. The index is the table's size before the push, which keeps
    // map and table in step. The table points at the map's own keys, whose addresses stay put as a
    // std::map grows.
    void Collect(const std::u16string &text) {
        if (indexes_.emplace(text, static_cast<std::uint32_t>(strings_.size())).second)
            strings_.push_back(&indexes_.find(text)->first);
    }

    // Has to visit every text that the Put methods later look up; a new string field in a record
    // needs a line here too. Texts of values are collected whatever the value's type, though
    // PutValue writes an index only for VT_BSTR.
    void CollectStrings(const Library &library) {
        for (const auto *text : {&library.name, &library.doc, &library.helpFile}) Collect(*text);
        for (const Import &import : library.imports) Collect(import.file);
        for (const External &external : library.externals) Collect(external.name);
        for (const Type &type : library.types) {
            Collect(type.name);
            Collect(type.doc);
            for (const Func &func : type.funcs) {
                Collect(func.name);
                Collect(func.doc);
                for (const Param &param : func.params) {
                    Collect(param.name);
                    Collect(param.defaultValue.text);
                }
            }
            for (const Var &var : type.vars) {
                Collect(var.name);
                Collect(var.doc);
                Collect(var.value.text);
            }
        }
    }

    std::uint32_t Position() const { return static_cast<std::uint32_t>(bytes_.size()); }
    // Overwrites four bytes that already exist, low byte first, and leaves the end of the image
    // where it was; Put appends instead.
    void Patch(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    // Appends the low `size` bytes of the value in little-endian order whatever the host's order:
    // 0x1234 with size 2 gives 0x34, 0x12. Sizes go up to 8.
    void Put(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void Put16(std::uint32_t value) { Put(value, 2); }
    void Put32(std::uint32_t value) { Put(value, 4); }
    void PutString(const std::u16string &text) { Put32(indexes_.at(text)); }
    // Copies the GUID as it lies in memory, without the byte ordering of Put; GetGuid copies it
    // back the same way.
    void PutGuid(const GUID &guid) {
        const auto *raw = reinterpret_cast<const std::uint8_t *>(&guid);
        bytes_.insert(bytes_.end(), raw, raw + sizeof(GUID));
    }
    // The length counts UTF-16 units, not bytes, and no terminator follows, so a text may hold
    // zero units. Two units take 4 + 4 = 8 bytes.
    void PutText(const std::u16string &text) {
        Put32(static_cast<std::uint32_t>(text.size()));
        for (char16_t unit : text) Put16(unit);
    }

    void PutLibrary(const Library &library) {
        PutGuid(library.libid);
        Put32(library.lcid);
        Put16(library.major);
        Put16(library.minor);
        Put16(static_cast<std::uint32_t>(library.syskind));
        Put16(library.flags);
        PutString(library.name);
        PutString(library.doc);
        Put32(library.helpContext);
        PutString(library.helpFile);
    }

    void PutImport(const Import &import) {
        PutGuid(import.libid);
        Put16(import.major);
        Put16(import.minor);
        Put32(import.lcid);
        PutString(import.file);
    }

    // The two zero bytes at the end pad the record to 28 bytes, the size that ReadExternals
    // multiplies by the count.
    void PutExternal(const External &external) {
        Put32(external.import);
        PutGuid(external.guid);
        PutString(external.name);
        Put16(static_cast<std::uint32_t>(external.kind));
        Put16(0);
    }

    void PutTypeRef(const TypeRef &ref) {
        Put16(ref.vt);
        Put16(ref.pointers);
        Put32(ref.reference);
    }

    // Takes 16 bytes whatever the type: the type in 2, 6 of padding, then a payload of 8. The
    // fixed size lets the reader work out the least size of a parameter or variable record.
    void PutValue(const Value &value) {
        Put16(value.vt);
        Put(0, 6);
        if (value.vt == VT_BSTR) {
            // A string's payload is its index in the string table, widened to 8 bytes.
            Put(indexes_.at(value.text), 8);
        } else if (value.vt == VT_R4 || value.vt == VT_R8) {
            // Both real types store the same 8 bytes of `real`, bit for bit; VT_R4 is not narrowed
            // to 4 bytes.
            std::uint64_t bits;
            std::memcpy(&bits, &value.real, sizeof(bits));
            Put(bits, 8);
        } else {
            // Negative integers survive the trip through the unsigned type: -1 becomes eight bytes
            // of 0xFF, and ReadValue casts them back to -1.
            Put(static_cast<std::uint64_t>(value.integer), 8);
        }
    }

    // The three counts come ahead of the lists they describe, and the lists follow in the order
    // impls, funcs, vars. Nothing marks where a list ends, so the reader depends on that order and
    // on the counts.
    void PutType(const Type &type) {
        Put16(static_cast<std::uint32_t>(type.kind));
        Put16(type.flags);
        PutGuid(type.guid);
        PutString(type.name);
        PutString(type.doc);
        Put32(type.helpContext);
        Put16(type.major);
        Put16(type.minor);
        Put16(type.slots);
        Put16(static_cast<std::uint32_t>(type.impls.size()));
        Put16(static_cast<std::uint32_t>(type.funcs.size()));
        Put16(static_cast<std::uint32_t>(type.vars.size()));
        for (const Impl &impl : type.impls) {
            Put32(impl.reference);
            Put32(static_cast<std::uint32_t>(impl.flags));
        }
        for (const Func &func : type.funcs) PutFunc(func);
        for (const Var &var : type.vars) PutVar(var);
    }

    // The fixed part takes 32 bytes and each parameter another 32: 4 for the name, 2 for flags, 2
    // of padding, 8 for the type and 16 for the default. A function with two parameters thus takes
    // 96.
    void PutFunc(const Func &func) {
        Put32(static_cast<std::uint32_t>(func.memid));
        PutString(func.name);
        PutString(func.doc);
        Put32(func.helpContext);
        Put16(static_cast<std::uint32_t>(func.invkind));
        Put16(func.flags);
        Put16(func.slot);
        Put16(static_cast<std::uint32_t>(func.params.size()));
        PutTypeRef(func.result);
        for (const Param &param : func.params) {
            PutString(param.name);
            Put16(param.flags);
            Put16(0);
            PutTypeRef(param.type);
            PutValue(param.defaultValue);
        }
    }

    // Takes 44 bytes: four 32-bit fields, two 16-bit ones, a type of 8 and a value of 16. ReadType
    // checks its variable count against this size.
    void PutVar(const Var &var) {
        Put32(static_cast<std::uint32_t>(var.memid));
        PutString(var.name);
        PutString(var.doc);
        Put32(var.helpContext);
        Put16(static_cast<std::uint32_t>(var.varkind));
        Put16(var.flags);
        PutTypeRef(var.type);
        PutValue(var.value);
    }

    std::vector<std::uint8_t> bytes_;
    std::map<std::u16string, std::uint32_t> indexes_;
    // Entries in index order, pointing at keys of indexes_, so they hold only as long as that map
    // does.
    std::vector<const std::u16string *> strings_;
};

// ---- reading ----

// Reads little-endian fields from a bounded range; any read past the end fails the cursor, and
// every later read then fails too.
class Cursor {
public:
    // A start past the end makes a cursor that has failed from the outset. While ok_ holds, at_ is
    // no greater than size_, so size_ - at_ in the other methods cannot wrap around.
    Cursor(const std::uint8_t *data, std::size_t size, std::size_t at)
        : data_(data), size_(size), at_(at), ok_(at <= size) {}

    bool ok() const { return ok_; }
    std::size_t remaining() const { return ok_ ? size_ - at_ : 0; }

    // Reads up to 8 bytes, low byte first. A failed read returns 0 and does not move; since 0 can
    // also be a real value, callers must look at ok() before relying on what they read.
    std::uint64_t Get(int size) {
        // Compares with the bytes left rather than adding to at_, so a huge offset cannot overflow
        // the sum.
        if (!ok_ || size_ - at_ < static_cast<std::size_t>(size)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) value |= std::uint64_t(data_[at_ + i]) << (8 * i);
        at_ += static_cast<std::size_t>(size);
        return value;
    }
    std::uint16_t Get16() { return static_cast<std::uint16_t>(Get(2)); }
    std::uint32_t Get32() { return static_cast<std::uint32_t>(Get(4)); }
    GUID GetGuid() {
        GUID guid = {};
        if (!ok_ || size_ - at_ < sizeof(GUID)) {
            ok_ = false;
            return guid;
        }
        std::memcpy(&guid, data_ + at_, sizeof(GUID));
        at_ += sizeof(GUID);
        return guid;
    }
    // A count of records of at least `recordSize` bytes each that the rest can hold.
    bool Fits(std::uint64_t count, std::size_t recordSize) const {
        // The count is 64 bits wide, so a 32-bit count times a small record size cannot overflow.
        // With 100 bytes left, three records of 28 fit (84) and four do not (112). A failed cursor
        // has nothing left, so only a count of 0 fits.
        return count * recordSize <= remaining();
    }
    // Lets a caller reject a value that was read in full, such as a string index out of range, in
    // the same way as a short read.
    void Fail() { ok_ = false; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_;
    bool ok_;
};

// The types a TypeRef may carry. The whole value is matched, so one combined with VT_BYREF or
// VT_ARRAY is refused; indirection is counted in `pointers` instead.
bool IsKnownVarType(VARTYPE vt) {
    switch (vt) {
        case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
        case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_VARIANT: case VT_UNKNOWN:
        case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8:
        case VT_UI8: case VT_INT: case VT_UINT: case VT_VOID: case VT_HRESULT:
        case VT_USERDEFINED: case VT_LPSTR: case VT_LPWSTR:
            return true;
        default:
            return false;
    }
}

// The types a stored constant may have. VT_EMPTY is accepted here, unlike in IsKnownVarType,
// because parameter and variable records have room for a value even when there is none.
bool IsConstantType(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_BSTR:
        case VT_BOOL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8:
        case VT_UI8: case VT_INT: case VT_UINT: case VT_ERROR:
            return true;
        default:
            return false;
    }
}

class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    HRESULT Read(Library *library) {
        // Starts after the magic, which ReadImage has checked by then.
        Cursor header(data_, size_, sizeof(kMagic));
        // The two reads rely on || going left to right: version at 8, then size at 12. The
        // declared size must match exactly, so both a cut image and one with bytes added are
        // refused.
        if (header.Get32() != kFormatVersion || header.Get32() != size_) return TYPE_E_INVDATAREAD;
        std::uint32_t stringsAt = header.Get32();
        std::uint32_t stringCount = header.Get32();
        std::uint32_t libraryAt = header.Get32();
        std::uint32_t importsAt = header.Get32();
        std::uint32_t importCount = header.Get32();
        std::uint32_t externalsAt = header.Get32();
        std::uint32_t externalCount = header.Get32();
        std::uint32_t typesAt = header.Get32();
        std::uint32_t typeCount = header.Get32();
        if (!header.ok()) return TYPE_E_INVDATAREAD;
        // Both counts are set before any type is read, because a reference may name a type that
        // comes later in the image.
        typeCount_ = typeCount;
        externalCount_ = externalCount;
        // The order matters: later sections look strings up by index, and ReadExternals checks its
        // import index against the imports already read. The first failure stops the rest.
        if (!ReadStrings(stringsAt, stringCount) || !ReadLibrary(libraryAt, library) ||
            !ReadImports(importsAt, importCount, library) ||
            !ReadExternals(externalsAt, externalCount, library) ||
            !ReadTypes(typesAt, typeCount, library))
            return TYPE_E_INVDATAREAD;
        return S_OK;
    }

private:
    bool ReadStrings(std::uint32_t at, std::uint32_t count) {
        Cursor cursor(data_, size_, at);
        // Each string takes at least the 4 bytes of its length, so this bounds the count before
        // memory is reserved for it.
        if (!cursor.Fits(count, 4)) return false;
        strings_.reserve(count);
        for (std::uint32_t i = 0; i < count && cursor.ok(); ++i) {
            std::uint32_t units = cursor.Get32();
            // Checked before the text is allocated, so a false length cannot ask for more units
            // than the image has bytes for.
            if (!cursor.Fits(units, 2)) return false;
            std::u16string text(units, u'\0');
            for (char16_t &unit : text) unit = cursor.Get16();
            strings_.push_back(std::move(text));
        }
        return cursor.ok();
    }

    // A bad index or a spent copy allowance fails the cursor, so callers may ignore the result and
    // test ok() once at the end. The result alone is not enough: on a failed cursor the index
    // reads as 0, which can name a real string.
    bool String(Cursor *cursor, std::u16string *text) {
        std::uint32_t index = cursor->Get32();
        if (index >= strings_.size() || !Copy(strings_[index], text)) {
            cursor->Fail();
            return false;
        }
        return true;
    }

    // Every reference copies its string: the copies together may hold at most kCopiesPerByte
    // bytes for each byte of the image, so that a crafted image whose many references name one
    // long string is refused rather than read into many times its size.
    bool Copy(const std::u16string &from, std::u16string *to) {
        // The total runs over the whole read and is raised before the copy is made, so the refused
        // copy is never allocated. In an image of 1,000 bytes, a text of 300 units (600 bytes) can
        // be copied three times (1,800); the fourth would reach 2,400, over the limit of 2,000.
        copiedBytes_ += from.size() * sizeof(char16_t);
        if (copiedBytes_ > kCopiesPerByte * size_) return false;
        *to = from;
        return true;
    }

    bool ReadLibrary(std::uint32_t at, Library *library) {
        Cursor cursor(data_, size_, at);
        library->libid = cursor.GetGuid();
        library->lcid = cursor.Get32();
        library->major = cursor.Get16();
        library->minor = cursor.Get16();
        std::uint16_t syskind = cursor.Get16();
        library->syskind = static_cast<SYSKIND>(syskind);
        library->flags = cursor.Get16();
        String(&cursor, &library->name);
        String(&cursor, &library->doc);
        library->helpContext = cursor.Get32();
        String(&cursor, &library->helpFile);
        return cursor.ok() && syskind <= SYS_WIN64;
    }

    bool ReadImports(std::uint32_t at, std::uint32_t count, Library *library) {
        Cursor cursor(data_, size_, at);
        // Comes before resize, so the number of objects created is bounded by the image's size.
        if (!cursor.Fits(count, 28)) return false;
        library->imports.resize(count);
        for (Import &import : library->imports) {
            import.libid = cursor.GetGuid();
            import.major = cursor.Get16();
            import.minor = cursor.Get16();
            import.lcid = cursor.Get32();
            String(&cursor, &import.file);
        }
        return cursor.ok();
    }

    bool ReadExternals(std::uint32_t at, std::uint32_t count, Library *library) {
        Cursor cursor(data_, size_, at);
        if (!cursor.Fits(count, 28)) return false;
        library->externals.resize(count);
        for (External &external : library->externals) {
            external.import = cursor.Get32();
            external.guid = cursor.GetGuid();
            String(&cursor, &external.name);
            std::uint16_t kind = cursor.Get16();
            external.kind = static_cast<TYPEKIND>(kind);
            cursor.Get16();
            // The import index is checked here once, so that later users can index the imports
            // with it.
            if (external.import >= library->imports.size() || kind >= TKIND_MAX) return false;
        }
        return cursor.ok();
    }

    // The reference matters only for VT_USERDEFINED and is kept unchecked for other types. A short
    // read gives type 0, VT_EMPTY, which is not a known type, so it is refused here as well.
    bool ReadTypeRef(Cursor *cursor, TypeRef *ref) {
        ref->vt = cursor->Get16();
        ref->pointers = cursor->Get16();
        ref->reference = cursor->Get32();
        if (!IsKnownVarType(ref->vt) || ref->pointers > kMostPointers) return false;
        return ref->vt != VT_USERDEFINED || IsValidReference(ref->reference);
    }

    // Values below kExternalReference index the library's own types; from there on, the distance
    // from it indexes the externals. With two externals, kExternalReference + 1 is valid and + 2
    // is not.
    bool IsValidReference(std::uint32_t reference) const {
        if (reference < kExternalReference) return reference < typeCount_;
        return reference - kExternalReference < externalCount_;
    }

    // Can succeed on a failed cursor, since type 0 is VT_EMPTY and is accepted; callers have to
    // test ok() afterwards.
    bool ReadValue(Cursor *cursor, Value *value) {
        value->vt = cursor->Get16();
        cursor->Get(6);
        std::uint64_t bits = cursor->Get(8);
        if (!IsConstantType(value->vt)) return false;
        if (value->vt == VT_BSTR) {
            // Compares all 64 bits with the table's size before indexing, so a large payload is
            // not cut down to a valid index.
            if (bits >= strings_.size() || !Copy(strings_[bits], &value->text)) return false;
        } else if (value->vt == VT_R4 || value->vt == VT_R8) {
            std::memcpy(&value->real, &bits, sizeof(bits));
        } else {
            value->integer = static_cast<std::int64_t>(bits);
        }
        return true;
    }

    bool ReadTypes(std::uint32_t at, std::uint32_t count, Library *library) {
        Cursor cursor(data_, size_, at);
        if (!cursor.Fits(count, 48)) return false;
        library->types.resize(count);
        for (Type &type : library->types) {
            if (!ReadType(&cursor, &type)) return false;
        }
        return cursor.ok();
    }

    bool ReadType(Cursor *cursor, Type *type) {
        std::uint16_t kind = cursor->Get16();
        type->kind = static_cast<TYPEKIND>(kind);
        type->flags = cursor->Get16();
        type->guid = cursor->GetGuid();
        String(cursor, &type->name);
        String(cursor, &type->doc);
        type->helpContext = cursor->Get32();
        type->major = cursor->Get16();
        type->minor = cursor->Get16();
        type->slots = cursor->Get16();
        std::uint16_t implCount = cursor->Get16();
        std::uint16_t funcCount = cursor->Get16();
        std::uint16_t varCount = cursor->Get16();
        // Tests the cursor before using the counts, then the first list; each later list is tested
        // when its turn comes, as the earlier ones use up bytes.
        if (!cursor->ok() || kind >= TKIND_MAX || !cursor->Fits(implCount, 8)) return false;
        type->impls.resize(implCount);
        for (Impl &impl : type->impls) {
            impl.reference = cursor->Get32();
            impl.flags = static_cast<INT>(cursor->Get32());
            if (!IsValidReference(impl.reference)) return false;
        }
        if (!cursor->Fits(funcCount, 32)) return false;
        type->funcs.resize(funcCount);
        for (Func &func : type->funcs) {
            // A slot must lie below the type's slot count, as Invoke turns it into an offset in
            // the instance's table of functions. A type with 7 slots allows 0 to 6.
            if (!ReadFunc(cursor, &func) || func.slot >= type->slots) return false;
        }
        if (!cursor->Fits(varCount, 44)) return false;
        type->vars.resize(varCount);
        for (Var &var : type->vars) {
            if (!ReadVar(cursor, &var)) return false;
        }
        return cursor->ok();
    }

    bool ReadFunc(Cursor *cursor, Func *func) {
        func->memid = static_cast<MEMBERID>(cursor->Get32());
        String(cursor, &func->name);
        String(cursor, &func->doc);
        func->helpContext = cursor->Get32();
        std::uint16_t invkind = cursor->Get16();
        func->invkind = static_cast<INVOKEKIND>(invkind);
        func->flags = cursor->Get16();
        func->slot = cursor->Get16();
        std::uint16_t paramCount = cursor->Get16();
        // Exactly one kind is allowed: the constants are single bits, so a combination such as get
        // and put together is refused.
        bool valid = invkind == INVOKE_FUNC || invkind == INVOKE_PROPERTYGET ||
                     invkind == INVOKE_PROPERTYPUT || invkind == INVOKE_PROPERTYPUTREF;
        if (!valid || !ReadTypeRef(cursor, &func->result) || !cursor->Fits(paramCount, 32))
            return false;
        func->params.resize(paramCount);
        for (Param &param : func->params) {
            String(cursor, &param.name);
            param.flags = cursor->Get16();
            cursor->Get16();
            if (!ReadTypeRef(cursor, &param.type) || !ReadValue(cursor, &param.defaultValue))
                return false;
        }
        return cursor->ok();
    }

    // Reads every field before judging; the closing ok() catches a short read that ReadValue lets
    // through.
    bool ReadVar(Cursor *cursor, Var *var) {
        var->memid = static_cast<MEMBERID>(cursor->Get32());
        String(cursor, &var->name);
        String(cursor, &var->doc);
        var->helpContext = cursor->Get32();
        std::uint16_t varkind = cursor->Get16();
        var->varkind = static_cast<VARKIND>(varkind);
        var->flags = cursor->Get16();
        return varkind <= VAR_DISPATCH && ReadTypeRef(cursor, &var->type) &&
               ReadValue(cursor, &var->value) && cursor->ok();
    }

    // Borrowed from the caller: the bytes must outlive the Reader, while the Library gets its own
    // copies of the strings.
    const std::uint8_t *data_;
    std::size_t size_;
    std::vector<std::u16string> strings_;
    std::uint32_t typeCount_ = 0;
    std::uint32_t externalCount_ = 0;
    std::size_t copiedBytes_ = 0;
};

}  // namespace

std::vector<std::uint8_t> WriteImage(const Library &library) {
    return Writer().Image(library);
}

// The size is tested first, so memcmp never reads past a shorter buffer. Says nothing about
// whether the rest is valid.
bool IsImage(const std::uint8_t *data, std::size_t size) {
    return size >= sizeof(kMagic) && std::memcmp(data, kMagic, sizeof(kMagic)) == 0;
}

// Needs only the first 16 bytes, so it works on the start of an image. It returns 0 when there are
// fewer, and checks neither the magic nor whether `size` matches.
std::size_t DeclaredSize(const std::uint8_t *data, std::size_t size) {
    Cursor cursor(data, size, 12);
    std::uint32_t declared = cursor.Get32();
    return cursor.ok() ? declared : 0;
}

// TYPE_E_UNSUPFORMAT means the bytes are not this format at all, TYPE_E_INVDATAREAD that they
// carry the magic but are damaged or of another format version. Those first two refusals leave
// *library as it was; a failure inside Reader leaves it partly filled, so its contents count only
// on S_OK.
HRESULT ReadImage(const std::uint8_t *data, std::size_t size, Library *library) {
    if (data == nullptr || !IsImage(data, size)) return TYPE_E_UNSUPFORMAT;
    if (size < kHeaderSize) return TYPE_E_INVDATAREAD;
    *library = Library();
    return Reader(data, size).Read(library);
}

}  // namespace com::typelib
