// The string conversions on arbitrary UTF-16 text: every Var...FromStr, then VariantChangeType
// from VT_BSTR to each scalar type and back to VT_BSTR. The first 16 bytes are also calendar
// fields for SystemTimeToVariantTime, whose date must come back from its own fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <winapi/OleAuto.h>

namespace {

constexpr VARTYPE kTargets[] = {VT_I1, VT_UI1, VT_I2,  VT_UI2, VT_I4,   VT_UI4,  VT_I8,
                                VT_UI8, VT_R4, VT_R8,  VT_CY,  VT_DATE, VT_BOOL, VT_DECIMAL,
                                VT_INT, VT_UINT, VT_BSTR};

// Statuses and outputs are dropped, so a refused text passes like an accepted one; only a crash or
// a sanitizer report ends the run.
void ConvertEach(LPCOLESTR text, LCID lcid, ULONG flags) {
    CHAR i1;
    BYTE ui1;
    SHORT i2;
    USHORT ui2;
    LONG i4;
    ULONG ui4;
    LONGLONG i8;
    ULONGLONG ui8;
    FLOAT r4;
    DOUBLE r8;
    CY cy;
    DECIMAL dec;
    DATE date;
    VARIANT_BOOL boolean;
    VarI1FromStr(text, lcid, flags, &i1);
    VarUI1FromStr(text, lcid, flags, &ui1);
    VarI2FromStr(text, lcid, flags, &i2);
    VarUI2FromStr(text, lcid, flags, &ui2);
    VarI4FromStr(text, lcid, flags, &i4);
    VarUI4FromStr(text, lcid, flags, &ui4);
    VarI8FromStr(text, lcid, flags, &i8);
    VarUI8FromStr(text, lcid, flags, &ui8);
    VarR4FromStr(text, lcid, flags, &r4);
    VarR8FromStr(text, lcid, flags, &r8);
    VarCyFromStr(text, lcid, flags, &cy);
    VarDecFromStr(text, lcid, flags, &dec);
    VarDateFromStr(text, lcid, flags, &date);
    VarBoolFromStr(text, lcid, flags, &boolean);
}

// The source VARIANT borrows `text` and is not cleared; the caller frees the string once, after
// the last target.
void ChangeEach(BSTR text, USHORT flags) {
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = text;
    for (const VARTYPE target : kTargets) {
        VARIANT converted;
        VariantInit(&converted);
        // Only a successful conversion is turned back into text, but `converted` is cleared either
        // way, which its VariantInit allows.
        if (VariantChangeType(&converted, &source, flags, target) == S_OK) {
            VARIANT back;
            VariantInit(&back);
            VariantChangeType(&back, &converted, flags, VT_BSTR);
            VariantClear(&back);
        }
        VariantClear(&converted);
    }
}

// Fields that roll over give a date whose own fields give it again.
void RollFields(const std::vector<std::uint8_t> &bytes) {
    // SYSTEMTIME is eight 16-bit words, 16 bytes; shorter input skips this check.
    SYSTEMTIME fields{};
    if (bytes.size() < sizeof fields) return;
    std::memcpy(&fields, bytes.data(), sizeof fields);
    DATE date;
    if (!SystemTimeToVariantTime(&fields, &date)) return;
    SYSTEMTIME rolled;
    DATE again;
    // The dates must match exactly, without tolerance; a failure of either conversion aborts as
    // well.
    if (!VariantTimeToSystemTime(date, &rolled) || !SystemTimeToVariantTime(&rolled, &again) ||
        again != date) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // FuzzedDataProvider takes integers from the end of the data, so `bytes` still starts with the
    // input's first byte.
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    const bool neutral = input.ConsumeBool();
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    // One unit more than there are byte pairs, left 0 as the terminator: 5 bytes give 3 units, two
    // filled and one 0, and the odd fifth byte is dropped.
    std::vector<OLECHAR> units(bytes.size() / 2 + 1, 0);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units[i / 2] = static_cast<OLECHAR>(bytes[i] | bytes[i + 1] << 8);
    }
    const LCID lcid = neutral ? 0 : 0x0409;
    // The low four bits go to the Var...FromStr calls, the high four to VariantChangeType: 0xA3
    // gives 3 and 10.
    ConvertEach(units.data(), lcid, flags & 0x0F);
    // The BSTR carries its length, so a zero unit inside the text stays part of it, while
    // ConvertEach passes text that ends at the first zero.
    BSTR text = SysAllocStringLen(units.data(), static_cast<UINT>(units.size() - 1));
    ChangeEach(text, flags >> 4);
    SysFreeString(text);
    RollFields(bytes);
    return 0;
}
