// Type information: the descriptions that a type library holds and the interfaces ITypeLib and
// ITypeInfo, with every method in published order and the published 64-bit layouts.
#pragma once

#include <winapi/ComBase.h>
#include <winapi/Guid.h>

using MEMBERID = DISPID;
using HREFTYPE = DWORD;
using ULONG_PTR = std::uintptr_t;

// The value -1 also serves as DISPID_UNKNOWN below, so no real member may have it as its id.
constexpr MEMBERID MEMBERID_NIL = -1;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
// In a property put this id names the argument that carries the new value.
constexpr DISPID DISPID_PROPERTYPUT = -3;

// These bits equal the INVOKEKIND values below, so a caller's flags can be tested directly against
// a function's kind. DISPATCH_METHOD | DISPATCH_PROPERTYGET is 3 and matches both INVOKE_FUNC (1)
// and INVOKE_PROPERTYGET (2).
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// The fixed 32-bit base keeps each of these enumerations at four bytes inside the structures
// below. The values follow from position, so a new enumerator in the middle would renumber the
// later ones.
enum TYPEKIND : std::int32_t {
    TKIND_ENUM,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
};
enum SYSKIND : std::int32_t { SYS_WIN16, SYS_WIN32, SYS_MAC, SYS_WIN64 };
enum FUNCKIND : std::int32_t {
    FUNC_VIRTUAL,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    FUNC_DISPATCH
};
enum INVOKEKIND : std::int32_t {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
};
enum CALLCONV : std::int32_t {
    CC_FASTCALL,
    CC_CDECL,
    CC_MSCPASCAL,
    // Repeats the value 2 and does not advance the count: CC_MACPASCAL is 3 and CC_STDCALL is 4.
    CC_PASCAL = CC_MSCPASCAL,
    CC_MACPASCAL,
    CC_STDCALL,
    CC_FPFASTCALL,
    CC_SYSCALL,
    CC_MPWCDECL,
    CC_MPWPASCAL,
    CC_MAX
};
enum VARKIND : std::int32_t { VAR_PERINSTANCE, VAR_STATIC, VAR_CONST, VAR_DISPATCH };
enum DESCKIND : std::int32_t {
    DESCKIND_NONE,
    DESCKIND_FUNCDESC,
    DESCKIND_VARDESC,
    DESCKIND_TYPECOMP,
    DESCKIND_IMPLICITAPPOBJ,
    DESCKIND_MAX
};

// Parameter flags combine as bits: an optional input with a default value is 0x1 | 0x10 | 0x20 =
// 0x31.
constexpr USHORT PARAMFLAG_NONE = 0x0;
constexpr USHORT PARAMFLAG_FIN = 0x1;
constexpr USHORT PARAMFLAG_FOUT = 0x2;
constexpr USHORT PARAMFLAG_FLCID = 0x4;
constexpr USHORT PARAMFLAG_FRETVAL = 0x8;
constexpr USHORT PARAMFLAG_FOPT = 0x10;
constexpr USHORT PARAMFLAG_FHASDEFAULT = 0x20;

constexpr WORD TYPEFLAG_FAPPOBJECT = 0x1;
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FLICENSED = 0x4;
constexpr WORD TYPEFLAG_FPREDECLID = 0x8;
constexpr WORD TYPEFLAG_FHIDDEN = 0x10;
constexpr WORD TYPEFLAG_FCONTROL = 0x20;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x80;
constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;
constexpr WORD TYPEFLAG_FRESTRICTED = 0x200;
constexpr WORD TYPEFLAG_FAGGREGATABLE = 0x400;
constexpr WORD TYPEFLAG_FREPLACEABLE = 0x800;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

constexpr WORD FUNCFLAG_FRESTRICTED = 0x1;
constexpr WORD FUNCFLAG_FSOURCE = 0x2;
constexpr WORD FUNCFLAG_FBINDABLE = 0x4;
constexpr WORD FUNCFLAG_FHIDDEN = 0x40;

constexpr WORD VARFLAG_FREADONLY = 0x1;
constexpr WORD VARFLAG_FHIDDEN = 0x40;

// On an interface of a coclass, FDEFAULT | FSOURCE = 3 marks the default event interface.
constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;
constexpr INT IMPLTYPEFLAG_FSOURCE = 0x2;
constexpr INT IMPLTYPEFLAG_FRESTRICTED = 0x4;

constexpr WORD LIBFLAG_FRESTRICTED = 0x1;
constexpr WORD LIBFLAG_FCONTROL = 0x2;
constexpr WORD LIBFLAG_FHIDDEN = 0x4;
constexpr WORD LIBFLAG_FHASDISKIMAGE = 0x8;

// Left incomplete because TYPEDESC only needs a pointer to it.
struct ARRAYDESC;

// `vt` decides which union member holds; a plain type such as VT_I4 uses none. Descriptions chain
// through `lptdesc`: a pointer to a pointer to a LONG is VT_PTR, VT_PTR, VT_I4.
struct TYPEDESC {
    union {
        TYPEDESC *lptdesc;  // VT_PTR, VT_SAFEARRAY
        ARRAYDESC *lpadesc;  // VT_CARRAY
        HREFTYPE hreftype;   // VT_USERDEFINED
    };
    VARTYPE vt;
};

struct PARAMDESCEX {
    ULONG cBytes;
    VARIANTARG varDefaultValue;
};

struct PARAMDESC {
    PARAMDESCEX *pparamdescex;  // set when PARAMFLAG_FHASDEFAULT is
    USHORT wParamFlags;
};

// Has the same shape as PARAMDESC, eight bytes and then the flags, so both flag words lie at the
// same offset in the union of ELEMDESC.
struct IDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
};

struct ELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};

// `lprgelemdescParam` points to `cParams` elements, while `elemdescFunc` describes the result.
// Four bytes of padding come before `elemdescFunc`, which therefore starts at offset 48.
struct FUNCDESC {
    MEMBERID memid;
    SCODE *lprgscode;
    ELEMDESC *lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    // With eight-byte slots, the first method after IUnknown's three has offset 24. As a signed
    // SHORT this reaches slot 4095 (offset 32760) at most.
    SHORT oVft;  // byte offset of the function's slot in the table of functions
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};

// `varkind` selects the union member, so it must be checked before `lpvarValue` is followed.
struct VARDESC {
    MEMBERID memid;
    LPOLESTR lpstrSchema;
    union {
        ULONG oInst;
        VARIANT *lpvarValue;  // VAR_CONST
    };
    ELEMDESC elemdescVar;
    WORD wVarFlags;
    VARKIND varkind;
};

// `cFuncs`, `cVars` and `cImplTypes` are the limits for the indexes given to GetFuncDesc,
// GetVarDesc and GetRefTypeOfImplType. `tdescAlias` has a meaning only for TKIND_ALIAS.
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};

struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

// The sizes hold for eight-byte pointers only. They do not prove the order of the fields, which
// has to be kept by hand: two fields of equal size could change places without failing here.
static_assert(sizeof(TYPEDESC) == 16);
static_assert(sizeof(PARAMDESCEX) == 32);
static_assert(sizeof(ELEMDESC) == 32);
static_assert(sizeof(FUNCDESC) == 88);
static_assert(sizeof(VARDESC) == 64);
static_assert(sizeof(TYPEATTR) == 96);
static_assert(sizeof(TLIBATTR) == 32);

struct ITypeLib;
struct ITypeComp;

// The order of declaration fixes the slots in the table of functions, so methods must not be
// moved, inserted or overloaded. After IUnknown's three, GetTypeAttr is slot 3 and ReleaseVarDesc
// slot 21.
struct ITypeInfo : IUnknown {
    // The structure belongs to the type information: it goes back through ReleaseTypeAttr on the
    // same object. FUNCDESC and VARDESC have their own release methods in the same way.
    virtual HRESULT GetTypeAttr(TYPEATTR **ppTypeAttr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp **ppTComp) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC **ppFuncDesc) = 0;
    virtual HRESULT GetVarDesc(UINT index, VARDESC **ppVarDesc) = 0;
    // The member's own name comes first, then those of its parameters. The caller frees each
    // returned string.
    virtual HRESULT GetNames(MEMBERID memid, BSTR *rgBstrNames, UINT cMaxNames,
                             UINT *pcNames) = 0;
    // The handle has a meaning only for the object that gave it; GetRefTypeInfo on that same
    // object turns it into an ITypeInfo.
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE *pRefType) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT *pImplTypeFlags) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR *rgszNames, UINT cNames, MEMBERID *pMemId) = 0;
    virtual HRESULT Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                           DISPPARAMS *pDispParams, VARIANT *pVarResult, EXCEPINFO *pExcepInfo,
                           UINT *puArgErr) = 0;
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR *pBstrName, BSTR *pBstrDocString,
                                     DWORD *pdwHelpContext, BSTR *pBstrHelpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR *pBstrDllName,
                                BSTR *pBstrName, WORD *pwOrdinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo **ppTInfo) = 0;
    virtual HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND invKind, PVOID *ppv) = 0;
    virtual HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, PVOID *ppvObj) = 0;
    virtual HRESULT GetMops(MEMBERID memid, BSTR *pBstrMops) = 0;
    // `*pIndex` is the position at which GetTypeInfo of that library gives this type again.
    virtual HRESULT GetContainingTypeLib(ITypeLib **ppTLib, UINT *pIndex) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR *pTypeAttr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC *pFuncDesc) = 0;
    virtual void ReleaseVarDesc(VARDESC *pVarDesc) = 0;
};

// Type indexes run from 0 to GetTypeInfoCount() - 1. The order of the methods is fixed here too.
struct ITypeLib : IUnknown {
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo **ppTInfo) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND *pTKind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo **ppTinfo) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR **ppTLibAttr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp **ppTComp) = 0;
    // An index of -1 asks for the documentation of the library itself.
    virtual HRESULT GetDocumentation(INT index, BSTR *pBstrName, BSTR *pBstrDocString,
                                     DWORD *pdwHelpContext, BSTR *pBstrHelpFile) = 0;
    virtual HRESULT IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL *pfName) = 0;
    // `*pcFound` is read as well as written: it brings in the room in both arrays and takes out
    // the number of matches.
    virtual HRESULT FindName(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo **ppTInfo,
                             MEMBERID *rgMemId, USHORT *pcFound) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR *pTLibAttr) = 0;
};
