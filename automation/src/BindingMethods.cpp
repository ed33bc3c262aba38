// The methods of the object's mode, buffer and file binding.
#include <cstdint>

#include "Zavrix.h"

namespace {

// These methods carry the calls on the object's mode, code page, buffer and bound file from the
// interface to the engine base class Tresk. Arguments are converted first, the engine does the
// work, and its result goes through LongResult, StringResult or Report, which fill the out
// parameter and give the HRESULT. Text arguments pass through WithText or ArgumentState, and byte
// arrays through MemoryBytes, which leaves the array locked until OpenMemory unlocks it.
constexpr LONG kNameSize = 260;

}  // namespace

HRESULT Zavrix::Initialize(ModeOfOperation Mode, LONG BufferSize, LONG *RetCode) {
    return LongResult(RetCode, Tresk::Initialize(Mode, BufferSize));
}

HRESULT Zavrix::Open(VARIANT *FileName, VARIANT_BOOL Create, VARIANT_BOOL Truncate, LONG Timeout,
                     LONG *RetCode) {
    return LongResult(RetCode, WithText(
                                   FileName, true,
                                   [&](const char16_t *name) {
                                       return Tresk::Open(name, Create, Truncate, Timeout);
                                   },
                                   &Zavrix::ReadName));
}

HRESULT Zavrix::Close(LONG *RetCode) {
    return LongResult(RetCode, Tresk::Close());
}

HRESULT Zavrix::Attach(LONG FileHandle, VARIANT *FileName, LONG *RetCode) {
    // The 32-bit handle is sign-extended to pointer width, so -1 becomes the all-ones value of
    // INVALID_HANDLE_VALUE in a 64-bit process as well.
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(FileHandle));
    // Without a name the engine gets a null pointer; the cast gives that null the type of a text
    // pointer.
    if (ArgumentState(FileName) != ARG_PRESENT)
        return LongResult(RetCode, Tresk::Attach(handle, static_cast<const char16_t *>(nullptr)));
    return LongResult(
        RetCode,
        WithText(
            FileName, true, [&](const char16_t *name) { return Tresk::Attach(handle, name); },
            &Zavrix::ReadName));
}

// A byte array (VT_ARRAY | VT_UI1, by reference too) of one dimension gives its bytes, which stay
// accessible until the array is unaccessed; an omitted or empty argument gives none.
LONG Zavrix::MemoryBytes(const VARIANT *Bytes, SAFEARRAY **Array, std::int64_t *Size) {
    *Array = nullptr;
    *Size = 0;
    // No argument is a success with no array and size 0, which OpenMemory hands on as a null
    // pointer with no bytes.
    if (ArgumentState(Bytes) != ARG_PRESENT) return 0;
    // Masking VT_BYREF lets one test cover both forms: 0x6011 by reference and 0x2011 by value
    // both compare as 0x2011.
    const bool byteArray = (Bytes->vt & ~VT_BYREF) == (VT_ARRAY | VT_UI1);
    const bool byReference = (Bytes->vt & VT_BYREF) != 0;
    SAFEARRAY *array = !byteArray     ? nullptr
                       : byReference ? (Bytes->pparray != nullptr ? *Bytes->pparray : nullptr)
                                     : Bytes->parray;
    // The dimension test comes before any access because the size is later read from the first
    // bound alone; a null array, a wrong type and a second dimension all end here.
    if (array == nullptr || SafeArrayGetDim(array) != 1)
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    void *data = nullptr;
    // The array is handed out only after this lock succeeds, so a non-null *Array means that the
    // caller owes exactly one SafeArrayUnaccessData.
    if (FAILED(SafeArrayAccessData(array, &data)))
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    *Array = array;
    *Size = array->rgsabound[0].cElements;
    return 0;
}

HRESULT Zavrix::OpenMemory(VARIANT *Bytes, LONG *RetCode) {
    StartNamed(true);
    SAFEARRAY *array = nullptr;
    std::int64_t size = 0;
    LONG result = MemoryBytes(Bytes, &array, &size);
    // A conversion failure skips the engine and keeps its code as the result.
    if (result >= 0) result = Tresk::OpenMemory(array != nullptr ? array->pvData : nullptr, size);
    // The unlock must follow the engine call, which reads through pvData, and it runs when that
    // call fails too.
    if (array != nullptr) SafeArrayUnaccessData(array);
    return LongResult(RetCode, result);
}

HRESULT Zavrix::Detach(LONG *RetCode) {
    return LongResult(RetCode, Tresk::Detach());
}

HRESULT Zavrix::Flush(LONG *RetCode) {
    return LongResult(RetCode, Tresk::Flush());
}

// The buffer has room for the terminator that the engine writes after a name of full size.
HRESULT Zavrix::GetName(BSTR *FileName) {
    // The old failure is cleared first, so an error recorded after this call belongs to it.
    Tresk::ClearError();
    char16_t name[kNameSize + 1];
    return StringResult(FileName, Tresk::GetName(name, kNameSize), name);
}

// A handle that is no descriptor (none bound) reads -1.
HRESULT Zavrix::GetFile(LONG *FileHandle) {
    return Report(FileHandle, static_cast<LONG>(reinterpret_cast<std::intptr_t>(Tresk::GetFile())));
}

HRESULT Zavrix::GetMode(ModeOfOperation *Mode) {
    return Report(Mode, Tresk::GetMode());
}

HRESULT Zavrix::SetCodePage(Codepage Page) {
    Tresk::SetCodePage(Page);
    return S_OK;
}

HRESULT Zavrix::GetCodePage(Codepage *Page) {
    return Report(Page, Tresk::GetCodePage());
}

HRESULT Zavrix::EnableUnicode(VARIANT_BOOL Enable) {
    Tresk::EnableUnicode(Enable);
    return S_OK;
}

HRESULT Zavrix::IsUnicodeEnabled(VARIANT_BOOL *Enabled) {
    return Report(Enabled, AsVariantBool(Tresk::IsUnicodeEnabled()));
}
