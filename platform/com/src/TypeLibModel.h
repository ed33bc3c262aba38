// A type library in memory: what the compiler builds from a source, what the binary image holds
// and what ITypeLib and ITypeInfo describe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <winapi/TypeInfo.h>

namespace com::typelib {

// A user-defined type: one of the library's own (kLocal) or one of an imported library's.
constexpr std::uint32_t kExternalReference = 0x40000000u;

struct TypeRef {
    VARTYPE vt = VT_EMPTY;         // VT_USERDEFINED for a named type
    std::uint16_t pointers = 0;    // levels of indirection: VARIANT * is VT_VARIANT with 1
    std::uint32_t reference = 0;   // for VT_USERDEFINED: a type index, or kExternalReference | n
};

// A constant: an enumeration value or a parameter's default. vt VT_EMPTY means none.
struct Value {
    VARTYPE vt = VT_EMPTY;
    std::int64_t integer = 0;  // VT_I2, VT_I4, VT_BOOL, VT_I8 ...
    double real = 0;           // VT_R4, VT_R8
    std::u16string text;       // VT_BSTR
};

struct Param {
    std::u16string name;
    USHORT flags = PARAMFLAG_NONE;
    TypeRef type;
    Value defaultValue;
};

struct Func {
    MEMBERID memid = 0;
    std::u16string name;
    std::u16string doc;
    DWORD helpContext = 0;
    INVOKEKIND invkind = INVOKE_FUNC;
    WORD flags = 0;
    std::uint16_t slot = 0;  // index in the table of functions
    TypeRef result;
    std::vector<Param> params;
};

struct Var {
    MEMBERID memid = 0;
    std::u16string name;
    std::u16string doc;
    DWORD helpContext = 0;
    VARKIND varkind = VAR_CONST;
    WORD flags = 0;
    TypeRef type;
    Value value;
};

struct Impl {
    std::uint32_t reference = 0;
    INT flags = 0;
};

struct Type {
    TYPEKIND kind = TKIND_ENUM;
    WORD flags = 0;
    GUID guid = {};
    std::u16string name;
    std::u16string doc;
    DWORD helpContext = 0;
    WORD major = 0;
    WORD minor = 0;
    std::uint16_t slots = 0;  // functions in the whole table, bases included
    std::vector<Impl> impls;
    std::vector<Func> funcs;
    std::vector<Var> vars;
};

struct Import {
    GUID libid = {};
    WORD major = 0;
    WORD minor = 0;
    LCID lcid = 0;
    std::u16string file;
};

struct External {
    std::uint32_t import = 0;
    GUID guid = {};
    std::u16string name;
    TYPEKIND kind = TKIND_INTERFACE;
};

struct Library {
    GUID libid = {};
    LCID lcid = 0;
    WORD major = 0;
    WORD minor = 0;
    SYSKIND syskind = SYS_WIN64;
    WORD flags = 0;
    std::u16string name;
    std::u16string doc;
    DWORD helpContext = 0;
    std::u16string helpFile;
    std::vector<Import> imports;
    std::vector<External> externals;
    std::vector<Type> types;
};

}  // namespace com::typelib
