// Late-bound calls on one Zavrix object, made in-process from the server's own objects and bound
// to the scratch file: a sequence of Invoke calls with mostly real, sometimes arbitrary DISPIDs,
// flags, argument counts and types (by-reference, arrays, strings, objects) and named arguments,
// and GetIDsOfNames on arbitrary names. Results and EXCEPINFO strings are freed after each call.
//
// File names reach the file system only through Open, CheckFile, CopyFile, MoveFile and
// DeleteFile; while one of those is called, every string argument is a name in the scratch
// folder. Attach is never called: it binds an arbitrary descriptor of this process.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <tresk/Tresk.h>
#include <winapi/ComRuntime.h>
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>
#include <winapi/TypeInfo.h>
#include <zavrix/IZavrix.h>

#include "ClassFactory.h"
#include "Registration.h"
#include "common/ScratchFile.h"

namespace {

constexpr DISPID kOpen = 0x02;
constexpr DISPID kOpenTimeout = 3;  // the position of Open's Timeout parameter
constexpr DISPID kAttach = 0x04;
// While one of these is called, CallBuilder::Text yields only names in the scratch folder. A
// member that takes file names has to be listed here, or it would get arbitrary text as a path.
constexpr DISPID kNamingMembers[] = {0x02, 0x42, 0x43, 0x44, 0x45};
constexpr WORD kFlags[] = {DISPATCH_METHOD, DISPATCH_PROPERTYGET,
                           DISPATCH_METHOD | DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT,
                           DISPATCH_PROPERTYPUTREF};
constexpr VARTYPE kScalarTypes[] = {VT_I1,  VT_UI1,  VT_I2,   VT_UI2,   VT_I4,     VT_UI4,
                                    VT_INT, VT_UINT, VT_I8,   VT_UI8,   VT_R4,     VT_R8,
                                    VT_CY,  VT_DATE, VT_BOOL, VT_ERROR, VT_DECIMAL};
constexpr VARTYPE kElementTypes[] = {VT_UI1,  VT_I1,      VT_I2,   VT_UI2,    VT_I4,
                                     VT_UI4,  VT_R4,      VT_R8,   VT_CY,     VT_DATE,
                                     VT_BOOL, VT_DECIMAL, VT_BSTR, VT_VARIANT};
// Types that no argument should carry, with an empty payload.
constexpr VARTYPE kOddTypes[] = {VT_VOID, VT_HRESULT, 0x0F, 0x7F};
// Number draws from this list about half the time; the list includes both ends of the 32-bit range
// and the values around 8-bit and 16-bit limits.
constexpr std::int32_t kInterestingNumbers[] = {-1,         0,
                                                1,          2,
                                                3,          4,
                                                7,          8,
                                                12,         16,
                                                17,         255,
                                                256,        259,
                                                4096,       16384,
                                                65535,      65536,
                                                0x10103,    -2,
                                                0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)};
constexpr const char16_t *kMemberNames[] = {
    u"Open",         u"GetByte", u"PutText", u"FindText", u"FileName", u"NumberOfElements",
    u"FilePosition", u"Format",  u"Options", u"Size",     u"RetCode",  u"Copy"};
constexpr std::size_t kMaxCalls = 48;
constexpr std::size_t kMaxArguments = 8;
// The limit holds per dimension, so a two-dimensional array has up to 12 * 12 = 144 elements.
constexpr ULONG kMaxElements = 12;
constexpr std::size_t kMaxTextUnits = 40;

template <typename Item, std::size_t N>
const Item &Pick(FuzzedDataProvider &input, const Item (&items)[N]) {
    // The range includes both ends, hence N - 1.
    return items[input.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

// The objects of one input: the object called and another for Copy, both on scratch files.
struct Objects {
    // Each pointer holds the one reference that NewObject returned; LLVMFuzzerTestOneInput
    // releases both after the last call.
    IDispatch *called = nullptr;
    IDispatch *other = nullptr;
};

// What the arguments of one call own: referenced values, freed after the call.
class ArgumentStore {
public:
    // VariantClear leaves the target of a by-reference VARIANT alone, so each stored value is
    // freed once, here, even when one refers to another. A callee may replace a string or an array
    // through its reference; what is freed is whatever the slot holds by then.
    ~ArgumentStore() {
        for (VARIANT &value : m_variants)
            VariantClear(&value);
        for (BSTR text : m_strings)
            SysFreeString(text);
        for (SAFEARRAY *array : m_arrays)
            SafeArrayDestroy(array);
    }
    VARIANT &NewVariant() {
        VARIANT &value = m_variants.emplace_back();
        VariantInit(&value);
        return value;
    }
    BSTR &NewString(BSTR text) { return m_strings.emplace_back(text); }
    SAFEARRAY *&NewArray(SAFEARRAY *array) { return m_arrays.emplace_back(array); }
    // Scalar storage of 16 bytes, enough for any by-reference scalar.
    void *NewScalar(FuzzedDataProvider &input) {
        auto &slot = m_scalars.emplace_back();
        for (auto &byte : slot)
            byte = input.ConsumeIntegral<std::uint8_t>();
        return slot.data();
    }

private:
    // Deques, because arguments hold the addresses of these elements: appending to a deque leaves
    // earlier elements in place, where a growing vector would move them.
    std::deque<VARIANT> m_variants;
    std::deque<BSTR> m_strings;
    std::deque<SAFEARRAY *> m_arrays;
    std::deque<std::array<std::uint8_t, 16>> m_scalars;
};

// Turns input bytes into the arguments of one call. What an argument owns directly is freed by
// clearing its VARIANT; what it refers to lies in the ArgumentStore, which must outlive the call.
// The builder keeps references to the input and the objects, so both must outlive it.
class CallBuilder {
public:
    CallBuilder(FuzzedDataProvider &input, const Objects &objects, bool names)
        : m_input(input), m_objects(objects), m_names(names) {}

    // A new argument (owned by the caller's VARIANT or by the store).
    void Fill(VARIANT &argument, ArgumentStore &store, int depth) {
        VariantInit(&argument);
        // Scalars and strings have two cases each, so each of them comes up in 2 of 12 draws and
        // the other kinds in 1 of 12.
        switch (m_input.ConsumeIntegralInRange(0, 11)) {
            case 0:
                argument.vt = m_input.ConsumeBool() ? VT_EMPTY : VT_NULL;
                break;
            case 1:
                Missing(argument);
                break;
            case 2:
            case 3:
                Scalar(argument, Pick(m_input, kScalarTypes));
                break;
            case 4:
            case 5:
                String(argument);
                break;
            case 6:
                Object(argument);
                break;
            case 7:
                Array(argument);
                break;
            case 8:
                ScalarReference(argument, store);
                break;
            case 9:
                StringOrArrayReference(argument, store);
                break;
            case 10:
                VariantReference(argument, store, depth);
                break;
            default:
                argument.vt = Pick(m_input, kOddTypes);
                break;
        }
    }

private:
    static void Missing(VARIANT &argument) {
        // The Automation convention for an optional argument that the caller left out.
        argument.vt = VT_ERROR;
        argument.scode = DISP_E_PARAMNOTFOUND;
    }

    std::int32_t Number() {
        return m_input.ConsumeBool() ? Pick(m_input, kInterestingNumbers)
                                     : m_input.ConsumeIntegral<std::int32_t>();
    }

    // The scalar's payload: a number in its low bytes (or raw bytes for the wide types).
    void Scalar(VARIANT &argument, VARTYPE type) {
        argument.vt = type;
        if (type == VT_DECIMAL) {
            VarDecFromI4(Number(), &argument.decVal);
            // A DECIMAL fills the whole VARIANT and its reserved word overlays `vt`, so the
            // conversion may overwrite the type, which is set again after it.
            argument.vt = VT_DECIMAL;
        } else if (type == VT_R8 || type == VT_DATE) {
            // Half the values are whole numbers, the rest any double the provider builds from the
            // input.
            argument.dblVal =
                m_input.ConsumeBool() ? Number() : m_input.ConsumeFloatingPoint<double>();
        } else if (type == VT_R4) {
            argument.fltVal = static_cast<float>(Number());
        } else if (type == VT_BOOL) {
            argument.boolVal = m_input.ConsumeBool() ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            // The number is sign-extended to 64 bits and narrower types see its low bytes: 256
            // reads as 0 in a VT_UI1, and -1 sets every bit of any integer type.
            argument.llVal = Number();
        }
    }

    // A name in the scratch folder while a member takes file names, else arbitrary text.
    BSTR Text() {
        if (m_names) {
            static const std::string folder = ScratchFolder() + "/";
            // Either the scratch file itself, which the called object was asked to open, or one of
            // four names, "a" to "d"; so few names make calls meet files that earlier calls left
            // behind.
            const std::string name =
                m_input.ConsumeBool()
                    ? ScratchPath()
                    : folder + static_cast<char>('a' + m_input.ConsumeIntegralInRange(0, 3));
            const std::u16string wide(name.begin(), name.end());
            return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        }
        // One text in 16 is a null BSTR. Once the input runs out the provider returns the low end
        // of a range, so the text is then null as well.
        if (m_input.ConsumeIntegralInRange(0, 15) == 0) return nullptr;
        const std::size_t units = m_input.ConsumeIntegralInRange<std::size_t>(0, kMaxTextUnits);
        std::u16string text;
        // Each unit is either printable ASCII or any 16-bit value, so zero units and unpaired
        // surrogates occur inside a text.
        for (std::size_t i = 0; i < units; ++i)
            text.push_back(m_input.ConsumeBool()
                               ? static_cast<char16_t>(m_input.ConsumeIntegralInRange(32, 126))
                               : m_input.ConsumeIntegral<char16_t>());
        return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }

    void String(VARIANT &argument) {
        argument.vt = VT_BSTR;
        argument.bstrVal = Text();
    }

    // Returns a borrowed pointer, possibly null; Object adds the reference that the argument
    // needs.
    IDispatch *Dispatch() {
        switch (m_input.ConsumeIntegralInRange(0, 2)) {
            case 0:
                return nullptr;
            case 1:
                return m_objects.called;
            default:
                return m_objects.other;
        }
    }

    void Object(VARIANT &argument) {
        IDispatch *object = Dispatch();
        // Clearing the argument after the call releases one reference. Without this one, that
        // would take away the reference held by Objects.
        if (object != nullptr) object->AddRef();
        argument.vt = m_input.ConsumeBool() ? VT_DISPATCH : VT_UNKNOWN;
        // pdispVal and punkVal share storage and IDispatch derives from IUnknown, so one
        // assignment serves both types.
        argument.pdispVal = object;
    }

    // A SAFEARRAY of one or two dimensions with arbitrary lower bounds, its elements set.
    SAFEARRAY *NewArray(VARTYPE type) {
        SAFEARRAYBOUND bounds[2];
        const UINT dimensions = m_input.ConsumeIntegralInRange<UINT>(1, 2);
        for (UINT i = 0; i < dimensions; ++i) {
            bounds[i].cElements = m_input.ConsumeIntegralInRange<ULONG>(0, kMaxElements);
            // The remainder keeps the bound within -1023 to 1023, so adding up to 12 elements to
            // it cannot overflow a LONG.
            bounds[i].lLbound = m_input.ConsumeBool() ? 0 : Number() % 1024;
        }
        SAFEARRAY *array = SafeArrayCreate(type, dimensions, bounds);
        // A failed creation is passed on as null, and the callers handle it.
        if (array != nullptr) FillElements(array, type);
        return array;
    }

    void FillElements(SAFEARRAY *array, VARTYPE type) {
        // The elements of all dimensions lie in one block, so the product of the sizes covers
        // them: 3 by 4 gives 12. A dimension without elements makes it 0, and nothing is written.
        ULONG count = 1;
        for (UINT i = 0; i < array->cDims; ++i)
            count *= array->rgsabound[i].cElements;
        auto *bytes = static_cast<std::uint8_t *>(array->pvData);
        for (ULONG i = 0; i < count; ++i) {
            if (type == VT_BSTR) {
                // The array takes the string over, and destroying the array frees it.
                static_cast<BSTR *>(array->pvData)[i] = Text();
            } else if (type == VT_VARIANT) {
                VARIANT &element = static_cast<VARIANT *>(array->pvData)[i];
                // An element is a string or a scalar, never an object or another array, so arrays
                // do not nest.
                m_input.ConsumeBool() ? String(element)
                                      : Scalar(element, Pick(m_input, kScalarTypes));
            } else {
                // Raw bytes put bit patterns into elements that a conversion would not give, such
                // as a VT_BOOL that is neither VARIANT_TRUE nor VARIANT_FALSE.
                for (ULONG b = 0; b < array->cbElements; ++b)
                    bytes[i * array->cbElements + b] = m_input.ConsumeIntegral<std::uint8_t>();
            }
        }
    }

    void Array(VARIANT &argument) {
        const VARTYPE type = Pick(m_input, kElementTypes);
        argument.parray = NewArray(type);
        // Without an array the argument becomes VT_EMPTY, so a by-value array argument never has a
        // null pointer.
        argument.vt = argument.parray != nullptr ? VT_ARRAY | type : VT_EMPTY;
    }

    void ScalarReference(VARIANT &argument, ArgumentStore &store) {
        argument.vt = VT_BYREF | Pick(m_input, kScalarTypes);
        // The 16 bytes are arbitrary whatever the type, so a referenced DECIMAL can have any scale
        // and sign byte.
        argument.byref = store.NewScalar(m_input);
    }

    void StringOrArrayReference(VARIANT &argument, ArgumentStore &store) {
        if (m_input.ConsumeBool()) {
            argument.vt = VT_BYREF | VT_BSTR;
            // The argument points at the store's slot, not at a copy, so a string that the callee
            // puts there is the one freed later.
            argument.pbstrVal = &store.NewString(Text());
            return;
        }
        const VARTYPE type = Pick(m_input, kElementTypes);
        argument.vt = VT_BYREF | VT_ARRAY | type;
        // The reference itself is never null, but about half the time the array pointer behind it
        // is.
        argument.pparray = &store.NewArray(m_input.ConsumeBool() ? NewArray(type) : nullptr);
    }

    void VariantReference(VARIANT &argument, ArgumentStore &store, int depth) {
        VARIANT &target = store.NewVariant();
        // Arguments start at depth 0, so targets are filled at depths 1 and 2, and a reference
        // made at depth 2 points to a VT_EMPTY. That bounds a chain to three references.
        if (depth < 2) Fill(target, store, depth + 1);
        argument.vt = VT_BYREF | VT_VARIANT;
        argument.pvarVal = &target;
    }

    FuzzedDataProvider &m_input;
    const Objects &m_objects;
    bool m_names;
};

DISPID ChooseMember(FuzzedDataProvider &input) {
    // One choice in eight is any 32-bit value, which is mostly an id that no member has.
    if (input.ConsumeIntegralInRange(0, 7) == 0) return input.ConsumeIntegral<DISPID>();
    const DISPID member = input.ConsumeIntegralInRange<DISPID>(0x01, 0x47);
    // Leaves 0x41 out of the range: 0x40 stays, 0x41 becomes 0x42, and 0x47 becomes 0x48.
    return member >= 0x41 ? member + 1 : member;
}

bool TakesFileNames(DISPID member) {
    for (const DISPID naming : kNamingMembers) {
        if (member == naming) return true;
    }
    return false;
}

// A named argument's DISPID: mostly a parameter's position, sometimes the property put's or
// an arbitrary one.
DISPID ChooseNamedArgument(FuzzedDataProvider &input) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return DISPID_PROPERTYPUT;
        case 1:
            return input.ConsumeIntegral<DISPID>();
        default:
            return input.ConsumeIntegralInRange<DISPID>(0, 5);
    }
}

// Open waits out a file that another opener holds for its Timeout (5 seconds when omitted, for
// as long as it lasts when negative): every Open here passes a Timeout of 0, by name when the
// call gives it neither by name nor by position.
void PassNoTimeout(std::vector<VARIANT> &arguments, std::vector<DISPID> &named) {
    const auto zero = [](VARIANT &argument) {
        // The argument may own a string, an array or an object, which has to be freed before the
        // value is overwritten.
        VariantClear(&argument);
        argument.vt = VT_I4;
        argument.lVal = 0;
    };
    bool given = false;
    // DISPPARAMS puts the named arguments first, so named[i] belongs to arguments[i]. The loop
    // does not stop at a match, because the same id may have been drawn twice.
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (named[i] == kOpenTimeout) {
            zero(arguments[i]);
            given = true;
        }
    }
    const std::size_t positional = arguments.size() - named.size();
    if (positional > kOpenTimeout) {
        // Positional arguments are stored last to first, so position p lies at size - 1 - p. With
        // 6 arguments, 1 of them named, 5 are positional and position 3 is at index 2.
        zero(arguments[arguments.size() - 1 - kOpenTimeout]);
        given = true;
    }
    if (!given) {
        // Both go in at the front, which keeps ids and values paired by index and the named
        // arguments ahead of the positional ones. Moving the VARIANTs breaks no by-reference
        // argument, since those point into the store.
        arguments.insert(arguments.begin(), VARIANT{});
        named.insert(named.begin(), kOpenTimeout);
        zero(arguments.front());
    }
}

void InvokeOnce(FuzzedDataProvider &input, const Objects &objects) {
    const DISPID member = ChooseMember(input);
    if (member == kAttach) return;
    // One call in eight has arbitrary flag bits, the rest a usual combination.
    const WORD flags = input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegral<WORD>()
                                                               : Pick(input, kFlags);
    const auto count = input.ConsumeIntegralInRange<std::size_t>(0, kMaxArguments);
    // Named arguments are counted within all arguments, so there can be at most `count` of them.
    const auto namedCount = input.ConsumeIntegralInRange<std::size_t>(0, count);
    CallBuilder builder(input, objects, TakesFileNames(member));
    // Has to live until Invoke has returned and the arguments are cleared, as by-reference
    // arguments point into it.
    ArgumentStore store;
    std::vector<VARIANT> arguments(count);
    for (VARIANT &argument : arguments)
        builder.Fill(argument, store, 0);
    std::vector<DISPID> named(namedCount);
    for (DISPID &id : named)
        id = ChooseNamedArgument(input);
    // May lengthen both vectors and move their storage, so it has to run before `params` takes
    // their addresses and sizes.
    if (member == kOpen) PassNoTimeout(arguments, named);
    DISPPARAMS params{arguments.data(), named.data(), static_cast<UINT>(arguments.size()),
                      static_cast<UINT>(named.size())};
    VARIANT result;
    VariantInit(&result);
    winapi::OwnedException exception;
    UINT argumentError = 0;
    // Bits 0, 1 and 2 each replace one output pointer by null: 5 leaves out the result and the
    // argument error but passes the exception.
    const std::uint8_t outputs = input.ConsumeIntegral<std::uint8_t>();
    objects.called->Invoke(member, IID_NULL, 0, flags, &params, (outputs & 1) ? nullptr : &result,
                           (outputs & 2) ? nullptr : &exception,
                           (outputs & 4) ? nullptr : &argumentError);
    // VariantInit made the result VT_EMPTY, so this also holds when Invoke was given no result
    // pointer.
    VariantClear(&result);
    for (VARIANT &argument : arguments)
        VariantClear(&argument);
}

void LookUpNames(FuzzedDataProvider &input, const Objects &objects) {
    // The first name stands for a member and the others for its parameters, as GetIDsOfNames
    // defines them; here they are drawn independently, so they seldom belong together.
    std::vector<std::u16string> texts(input.ConsumeIntegralInRange(1, 3));
    std::vector<LPOLESTR> names;
    for (std::u16string &text : texts) {
        text = input.ConsumeBool()
                   ? std::u16string(Pick(input, kMemberNames))
                   : std::u16string(input.ConsumeIntegralInRange(0, 12),
                                    static_cast<char16_t>(input.ConsumeIntegral<char16_t>()));
        // The pointers lead into `texts`, which got its full size up front; growing it in this
        // loop could move the strings and leave earlier pointers dangling.
        names.push_back(text.data());
    }
    std::vector<DISPID> ids(names.size());
    objects.called->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0,
                                  ids.data());
}

IDispatch *NewObject() {
    IClassFactory *factory = nullptr;
    // No fuzz input reaches this function, so a failure lies in the setup and not in the input,
    // and stops the run.
    if (GetClassFactory(IID_IClassFactory, reinterpret_cast<void **>(&factory)) != S_OK)
        std::abort();
    IDispatch *object = nullptr;
    if (factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void **>(&object)) != S_OK)
        std::abort();
    // The caller gets the object with one reference, which it must release.
    factory->Release();
    return object;
}

// Mode and buffer chosen by the input, then the file opened through the object's own interface.
void OpenOn(IDispatch *object, const std::string &path, FuzzedDataProvider &input) {
    constexpr LONG kModes[] = {ZVX_MODE_RDWR_CLOSE, ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND,
                               ZVX_MODE_READ | ZVX_MODE_CLOSE, ZVX_MODE_RDWR};
    // The smallest buffers, 1 and 3 bytes, cannot hold a whole 4-byte number.
    constexpr LONG kBufferSizes[] = {1, 3, 16, 512, 16384};
    IZavrix *zavrix = nullptr;
    if (object->QueryInterface(IID_IZavrix, reinterpret_cast<void **>(&zavrix)) != S_OK) return;
    LONG result = 0;
    zavrix->Initialize(static_cast<ModeOfOperation>(Pick(input, kModes)), Pick(input, kBufferSizes),
                       &result);
    const std::u16string wide(path.begin(), path.end());
    VARIANT name;
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    // The 0 is the Timeout, at the position named by kOpenTimeout. The outcome is not checked:
    // after a failed open the calls run on an object without an open file.
    zavrix->Open(&name, VARIANT_TRUE, VARIANT_FALSE, 0, &result);
    VariantClear(&name);
    zavrix->Release();
}

// The registry of this process, in the scratch folder.
const std::string &RegistryFolder() {
    static const std::string folder = ScratchFolder() + "/registry";
    return folder;
}

// Whether the descriptor's file lies in the scratch folder, outside the registry.
bool IsScratchDescriptor(const char *descriptor) {
    char target[512];
    const std::string link = "/proc/self/fd/" + std::string(descriptor);
    // readlink writes no terminator, so the path is built from the returned length. A path over
    // 511 bytes is cut, which does not matter to the prefix tests below as long as the folder's
    // name fits.
    const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
    // Also sorts out the "." and ".." entries of the directory, which are not links, so readlink
    // fails on them.
    if (length <= 0) return false;
    const std::string path(target, static_cast<std::size_t>(length));
    // rfind from position 0 tests for a prefix only. The added slash keeps out a sibling folder
    // whose name merely begins the same.
    return path.rfind(ScratchFolder() + "/", 0) == 0 && path.rfind(RegistryFolder() + "/", 0) != 0;
}

// Descriptors of scratch files left open by the input (a file detached or bound in a mode
// without closing is the client's to close).
void CloseLeftDescriptors() {
    DIR *descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return;
    // Collected first and closed after the listing, since closing a descriptor changes the very
    // directory being read.
    std::vector<int> left;
    while (const dirent *entry = readdir(descriptors)) {
        if (IsScratchDescriptor(entry->d_name)) left.push_back(std::atoi(entry->d_name));
    }
    closedir(descriptors);
    for (const int descriptor : left)
        close(descriptor);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Fails when the folder already exists, so the scratch folder has to be new in each process.
    if (mkdir(RegistryFolder().c_str(), 0700) != 0) std::abort();
    // Must come before RegisterModule, so that the registration goes to the scratch registry and
    // not to the user's.
    setenv("XDG_DATA_HOME", RegistryFolder().c_str(), 1);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) || FAILED(RegisterModule()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Bytes come from the front of the input and integers from its end, so the front is the file's
    // content, up to 600 bytes, and the end steers modes and calls.
    const std::vector<std::uint8_t> bytes =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 600));
    if (!WriteScratch(bytes.data(), bytes.size())) return 0;
    Objects objects{NewObject(), NewObject()};
    OpenOn(objects.called, ScratchPath(), input);
    OpenOn(objects.other, ScratchFolder() + "/other.bin", input);
    // Stops when the input is used up; from then on the provider would return only the low ends of
    // its ranges and repeat the same call.
    for (std::size_t call = 0; call < kMaxCalls && input.remaining_bytes() > 0; ++call) {
        // About one step in 16 looks up names; the others invoke a member.
        if (input.ConsumeIntegralInRange(0, 15) == 0) {
            LookUpNames(input, objects);
        } else {
            InvokeOnce(input, objects);
        }
    }
    objects.other->Release();
    objects.called->Release();
    // Drops the thread's error object, so that an error set by this input does not carry over into
    // the next.
    SetErrorInfo(0, nullptr);
    // Comes after the releases: the objects must close their own files first, or they could later
    // close a descriptor number that is no longer theirs.
    CloseLeftDescriptors();
    return 0;
}
