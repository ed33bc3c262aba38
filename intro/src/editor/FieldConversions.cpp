/*
 * Converts a data set into the texts and check marks of the editor's controls and back, using the
 * Automation conversion functions for numbers and dates. One table pairs each numeric box with a
 * kind and an array index, and showing, reading and naming a field all start from it. Both
 * directions handle the plain fields first and the variant last, whose elements are taken out one
 * at a time. Reading stops at the first text that does not convert, reports that box's id and
 * keeps what was read before it. The same conversions also give the extreme texts from which box
 * widths are measured.
 */
#include "FieldConversions.h"

#include <climits>
#include <cstdint>
#include <limits>
#include <optional>

#include "ControlIds.h"
#include "VariantElements.h"

namespace intro {

namespace {

constexpr LCID kLocale = 0x0800;  // the system's default locale

// Date is a kind of its own although a DATE is stored as a double, because its text is converted
// as a date and not as a number.
enum class NumericKind { Byte, Short, Long, Single, Double, Date, Currency, Decimal };

// The index counts within the data set's array of that kind, not within the table. It is not
// looked at for Decimal, of which the data set has a single value.
struct NumericField {
    NumericKind kind;
    int index;
};

// The boxes 106 to 123, in id order.
constexpr NumericField kNumericFields[] = {
    {NumericKind::Byte, 0},     {NumericKind::Byte, 1},     {NumericKind::Byte, 2},
    {NumericKind::Short, 0},    {NumericKind::Short, 1},    {NumericKind::Short, 2},
    {NumericKind::Long, 0},     {NumericKind::Long, 1},     {NumericKind::Long, 2},
    {NumericKind::Single, 0},   {NumericKind::Single, 1},   {NumericKind::Double, 0},
    {NumericKind::Double, 1},   {NumericKind::Date, 0},     {NumericKind::Date, 1},
    {NumericKind::Currency, 0}, {NumericKind::Currency, 1}, {NumericKind::Decimal, 0},
};
// Ties the table to the id range: 3 + 3 + 3 + 2 + 2 + 2 + 2 + 1 = 18 entries for the boxes 106 to
// 123. Only the number of entries is checked, so two entries in the wrong order would still
// compile and swap their boxes.
static_assert(std::size(kNumericFields) == kLastNumericId - kFirstNumericId + 1);

// Without a default label a compiler can warn when a new kind is missing here. The results are
// string literals, so the caller may keep the pointer.
const char *KindName(NumericKind kind) {
    switch (kind) {
        case NumericKind::Byte:
            return "BYTE";
        case NumericKind::Short:
            return "SHORT";
        case NumericKind::Long:
            return "LONG";
        case NumericKind::Single:
            return "SINGLE";
        case NumericKind::Double:
            return "DOUBLE";
        case NumericKind::Date:
            return "DATE";
        case NumericKind::Currency:
            return "CURRENCY";
        case NumericKind::Decimal:
            return "DECIMAL";
    }
    return "";
}

// Converts straight into the field of the data set, with no copy to fall back on. The value after
// the switch is reached only for a kind outside the enumeration, which the table does not contain.
HRESULT ReadNumber(const NumericField &field, const char16_t *text, DataSet &data) {
    const int i = field.index;
    switch (field.kind) {
        case NumericKind::Byte:
            return VarUI1FromStr(text, kLocale, 0, &data.bytes[i]);
        case NumericKind::Short:
            return VarI2FromStr(text, kLocale, 0, &data.shorts[i]);
        case NumericKind::Long:
            return VarI4FromStr(text, kLocale, 0, &data.longs[i]);
        case NumericKind::Single:
            return VarR4FromStr(text, kLocale, 0, &data.singles[i]);
        case NumericKind::Double:
            return VarR8FromStr(text, kLocale, 0, &data.doubles[i]);
        case NumericKind::Date:
            return VarDateFromStr(text, kLocale, 0, &data.dates[i]);
        case NumericKind::Currency:
            return VarCyFromStr(text, kLocale, 0, &data.currencies[i]);
        case NumericKind::Decimal:
            return VarDecFromStr(text, kLocale, 0, &data.decimal);
    }
    return E_INVALIDARG;
}

// The counterpart of ReadNumber, with the same choice of field for each kind, so a new kind needs
// a case in both. On success the string belongs to the caller; Shown frees it.
HRESULT ShowNumber(const NumericField &field, const DataSet &data, BSTR *text) {
    const int i = field.index;
    switch (field.kind) {
        case NumericKind::Byte:
            return VarBstrFromUI1(data.bytes[i], kLocale, 0, text);
        case NumericKind::Short:
            return VarBstrFromI2(data.shorts[i], kLocale, 0, text);
        case NumericKind::Long:
            return VarBstrFromI4(data.longs[i], kLocale, 0, text);
        case NumericKind::Single:
            return VarBstrFromR4(data.singles[i], kLocale, 0, text);
        case NumericKind::Double:
            return VarBstrFromR8(data.doubles[i], kLocale, 0, text);
        case NumericKind::Date:
            return VarBstrFromDate(data.dates[i], kLocale, 0, text);
        case NumericKind::Currency:
            return VarBstrFromCy(data.currencies[i], kLocale, 0, text);
        case NumericKind::Decimal:
            return VarBstrFromDec(&data.decimal, kLocale, 0, text);
    }
    return E_INVALIDARG;
}

// The text of a *shown with* conversion, `convert(&text)`; empty when the conversion fails.
template <typename Convert>
std::u16string Shown(Convert &&convert) {
    BSTR text = nullptr;
    std::u16string shown;
    // The length comes from the string's own prefix, so the text is not cut at a zero inside it. A
    // null BSTR counts as an empty string and is not passed to assign.
    if (SUCCEEDED(convert(&text)) && text != nullptr) shown.assign(text, SysStringLen(text));
    SysFreeString(text);
    return shown;
}

// Puts the text of a *shown with* conversion into the box; a conversion that fails empties it.
template <typename Convert>
void ShowConverted(ControlTexts &controls, std::int32_t id, Convert &&convert) {
    // The view points into the temporary that Shown returns, which lives until the end of this
    // statement and so outlasts the call of SetText.
    controls.SetText(id, std::u16string_view(Shown(convert)).substr(0, kShownTextLimit));
}

// Extends the table to the variant's boxes, which have no entry in it: its byte, double and date
// boxes convert like the plain fields of these kinds. Any other id, such as that of a text box,
// has no kind.
std::optional<NumericKind> KindOfBox(std::int32_t id) {
    if (id >= kFirstNumericId && id <= kLastNumericId)
        return kNumericFields[id - kFirstNumericId].kind;
    if (id >= kFirstVariantByteId && id < kFirstVariantByteId + kVariantByteCount)
        return NumericKind::Byte;
    if (id == kVariantDoubleId) return NumericKind::Double;
    if (id == kVariantDateId) return NumericKind::Date;
    return std::nullopt;
}

// The structure starts zeroed, so the milliseconds are 0 too. A combination that is no valid date
// gives the starting value 0 if the conversion leaves it untouched, as its result is not looked
// at.
DATE DateOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    DATE date = 0;
    SystemTimeToVariantTime(&time, &date);
    return date;
}

// The value is -(high * 2^64 + low) / 10^scale; for example scale 28, high 0 and low 1 give
// -0.0000000000000000000000000001.
DECIMAL NegativeDecimal(BYTE scale, ULONG high, ULONGLONG low) {
    DECIMAL decimal{};
    decimal.scale = scale;
    decimal.sign = DECIMAL_NEG;
    decimal.Hi32 = high;
    decimal.Lo64 = low;
    return decimal;
}

// The values of a field of `kind` whose texts are the longest: the lowest, and for the floating
// point kinds also the smallest in magnitude, and for dates two-digit fields before and after noon.
std::vector<std::u16string> ExtremesOf(NumericKind kind) {
    using Limits32 = std::numeric_limits<float>;
    using Limits64 = std::numeric_limits<double>;
    // Callers measure the texts rather than count characters, so each kind lists every candidate
    // for the widest. The negative end is taken for its sign: -32768 is a character longer than
    // 32767. A byte has no sign, so its highest value, 255, stands for it.
    switch (kind) {
        case NumericKind::Byte:
            return {Shown([](BSTR *t) { return VarBstrFromUI1(UCHAR_MAX, kLocale, 0, t); })};
        case NumericKind::Short:
            return {Shown([](BSTR *t) { return VarBstrFromI2(INT16_MIN, kLocale, 0, t); })};
        case NumericKind::Long:
            return {Shown([](BSTR *t) { return VarBstrFromI4(INT32_MIN, kLocale, 0, t); })};
        case NumericKind::Single:
            // The largest, the smallest normal and the smallest denormal magnitude differ in
            // digits and in the sign of the exponent, and which text comes out widest depends on
            // the font.
            return {Shown([](BSTR *t) { return VarBstrFromR4(-Limits32::max(), kLocale, 0, t); }),
                    Shown([](BSTR *t) { return VarBstrFromR4(-Limits32::min(), kLocale, 0, t); }),
                    Shown([](BSTR *t) {
                        return VarBstrFromR4(-Limits32::denorm_min(), kLocale, 0, t);
                    })};
        case NumericKind::Double:
            return {Shown([](BSTR *t) { return VarBstrFromR8(-Limits64::max(), kLocale, 0, t); }),
                    Shown([](BSTR *t) { return VarBstrFromR8(-Limits64::min(), kLocale, 0, t); }),
                    Shown([](BSTR *t) {
                        return VarBstrFromR8(-Limits64::denorm_min(), kLocale, 0, t);
                    })};
        case NumericKind::Date:
            // Month, day, hour, minute and second all have two digits. In a locale with a 12-hour
            // clock both hours show as 10, but with different day-half markers, whose widths can
            // differ.
            return {Shown([](BSTR *t) {
                        return VarBstrFromDate(DateOf(9999, 12, 28, 10, 58, 58), kLocale, 0, t);
                    }),
                    Shown([](BSTR *t) {
                        return VarBstrFromDate(DateOf(9999, 12, 28, 22, 58, 58), kLocale, 0, t);
                    })};
        case NumericKind::Currency:
            return {Shown([](BSTR *t) {
                CY lowest{};
                // A currency value is a 64-bit integer counting ten-thousandths, so this one shows
                // as -922337203685477.5808, with the locale's own separator.
                lowest.int64 = INT64_MIN;
                return VarBstrFromCy(lowest, kLocale, 0, t);
            })};
        case NumericKind::Decimal: {
            // All 96 bits set with 28 decimals give -7.9228162514264337593543950335, which uses
            // the full 29 digits. A smaller scale would only move the separator.
            const DECIMAL lowest = NegativeDecimal(28, UINT32_MAX, UINT64_MAX);
            const DECIMAL tiniest = NegativeDecimal(28, 0, 1);
            return {Shown([&](BSTR *t) { return VarBstrFromDec(&lowest, kLocale, 0, t); }),
                    Shown([&](BSTR *t) { return VarBstrFromDec(&tiniest, kLocale, 0, t); })};
        }
    }
    return {};
}

// The box's text as a control delivers it: its first kControlTextLimit characters, up to a zero.
std::u16string ControlText(const ControlTexts &controls, std::int32_t id) {
    // The limit is applied before the search for a zero. When there is none, find gives npos and
    // the second substr keeps the whole text.
    std::u16string text = controls.Text(id).substr(0, kControlTextLimit);
    return text.substr(0, text.find(u'\0'));
}

// One VARIANT serves for all four elements in turn. The bytes and the texts arrive as arrays, so
// the variable is cleared after each of them and on each failure in between; the double and the
// date hold no memory to release.
std::int32_t ShowVariant(const DataSet &data, ControlTexts &controls) {
    SAFEARRAY *outer = data.variant.parray;
    VARIANT element;
    VariantInit(&element);
    if (TakeElement(outer, kVariantBytes, element) != 0) return kPlatformFailure;
    for (LONG i = 0; i < kVariantByteCount; ++i) {
        BYTE value = 0;
        if (FAILED(SafeArrayGetElement(element.parray, &i, &value))) {
            VariantClear(&element);
            return kPlatformFailure;
        }
        ShowConverted(controls, kFirstVariantByteId + i,
                      [&](BSTR *text) { return VarBstrFromUI1(value, kLocale, 0, text); });
    }
    VariantClear(&element);
    if (TakeElement(outer, kVariantTexts, element) != 0) return kPlatformFailure;
    for (LONG i = 0; i < kVariantTextCount; ++i) {
        BSTR string = nullptr;
        if (FAILED(SafeArrayGetElement(element.parray, &i, &string))) {
            VariantClear(&element);
            return kPlatformFailure;
        }
        // SafeArrayGetElement gives the caller a string of its own. Handing it on as the
        // conversion's result passes that ownership to Shown, which frees it, so it must not be
        // freed here as well.
        ShowConverted(controls, kFirstVariantTextId + i, [string](BSTR *text) {
            *text = string;
            return S_OK;
        });
    }
    VariantClear(&element);
    if (TakeElement(outer, kVariantDouble, element) != 0) return kPlatformFailure;
    ShowConverted(controls, kVariantDoubleId,
                  [&](BSTR *text) { return VarBstrFromR8(element.dblVal, kLocale, 0, text); });
    if (TakeElement(outer, kVariantDate, element) != 0) return kPlatformFailure;
    ShowConverted(controls, kVariantDateId,
                  [&](BSTR *text) { return VarBstrFromDate(element.date, kLocale, 0, text); });
    return 0;
}

// The outcome of reading the variant's boxes.
struct VariantRead {
    std::int32_t result;     // 0, a control id or kPlatformFailure
    std::int32_t lastError;  // the code that explains a failure
};

// Reads the variant's boxes into its elements, each box's text converted before its element is
// taken out and put back.
VariantRead ReadVariant(DataSet &data, const ControlTexts &controls) {
    // All bytes are converted into this buffer before the variant is touched, so a bad text in the
    // last byte box leaves every byte element as it was.
    BYTE bytes[kVariantByteCount] = {};
    for (LONG i = 0; i < kVariantByteCount; ++i) {
        const std::int32_t id = kFirstVariantByteId + i;
        const HRESULT converted =
            VarUI1FromStr(ControlText(controls, id).c_str(), kLocale, 0, &bytes[i]);
        if (FAILED(converted)) return {id, converted};
    }
    SAFEARRAY *outer = data.variant.parray;
    std::int32_t code = UpdateElement(outer, kVariantBytes, [&](VARIANT &element) {
        for (LONG i = 0; i < kVariantByteCount; ++i) {
            // A code other than 0 ends the loop and becomes the result of the lambda; bytes put
            // before it are not taken back.
            if (const std::int32_t put = UpdateByte(element.parray, i, bytes[i])) return put;
        }
        return 0;
    });
    // The texts are written only after the bytes have succeeded, so that one check below covers
    // both steps and the first failure's code is the one reported.
    if (code == 0) {
        code = UpdateElement(outer, kVariantTexts, [&](VARIANT &element) {
            for (LONG i = 0; i < kVariantTextCount; ++i) {
                const std::u16string text = ControlText(controls, kFirstVariantTextId + i);
                if (const std::int32_t put = UpdateString(element.parray, i, text.c_str()))
                    return put;
            }
            return 0;
        });
    }
    if (code != 0) return {kPlatformFailure, code};
    double number = 0;
    // By now the bytes and strings are already in the variant, so a double that does not convert
    // leaves them new beside the old double and date.
    HRESULT converted =
        VarR8FromStr(ControlText(controls, kVariantDoubleId).c_str(), kLocale, 0, &number);
    if (FAILED(converted)) return {kVariantDoubleId, converted};
    code = UpdateElement(outer, kVariantDouble, [&](VARIANT &element) {
        element.dblVal = number;
        return 0;
    });
    if (code != 0) return {kPlatformFailure, code};
    DATE date = 0;
    converted = VarDateFromStr(ControlText(controls, kVariantDateId).c_str(), kLocale, 0, &date);
    if (FAILED(converted)) return {kVariantDateId, converted};
    code = UpdateElement(outer, kVariantDate, [&](VARIANT &element) {
        element.date = date;
        return 0;
    });
    if (code != 0) return {kPlatformFailure, code};
    return {0, 0};
}

}  // namespace

// Only the variant can make this fail. A number that does not convert merely empties its box, and
// by the time the variant is reached all plain fields are shown.
std::int32_t DataSetToControls(DataSetFile &file, ControlTexts &controls) {
    const DataSet &data = file.Data();
    for (std::int32_t i = 0; i < kBitCount; ++i)
        controls.SetChecked(kFirstBitId + i, data.bits[i] != 0);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kNumericFields)); ++i) {
        ShowConverted(controls, kFirstNumericId + i,
                      [&](BSTR *text) { return ShowNumber(kNumericFields[i], data, text); });
    }
    for (std::int32_t i = 0; i < kTextCount; ++i) {
        controls.SetChecked(kFirstUnicodeId + i, data.texts[i].unicode != 0);
        controls.SetText(kFirstTextId + i, data.texts[i].text);
    }
    return ShowVariant(data, controls);
}

// Nothing is rolled back on failure. If box 109 does not convert, it is entry 3 of the table, the
// first short: the check marks and the three bytes are already stored, the later fields keep their
// old values, and 109 is returned, for which FieldErrorName gives "SHORT".
std::int32_t ControlsToDataSet(DataSetFile &file, const ControlTexts &controls) {
    DataSet &data = file.Data();
    for (std::int32_t i = 0; i < kBitCount; ++i)
        data.bits[i] = controls.IsChecked(kFirstBitId + i) ? 1 : 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kNumericFields)); ++i) {
        const std::int32_t id = kFirstNumericId + i;
        const HRESULT converted =
            ReadNumber(kNumericFields[i], ControlText(controls, id).c_str(), data);
        if (FAILED(converted)) {
            file.SetLastError(converted);
            return id;
        }
    }
    for (std::int32_t i = 0; i < kTextCount; ++i) {
        TextField &field = data.texts[i];
        field.unicode = controls.IsChecked(kFirstUnicodeId + i) ? 1 : 0;
        const std::u16string text = ControlText(controls, kFirstTextId + i);
        // copy returns how many characters it took, at most kTextCapacity, and the zero goes right
        // behind them. The array therefore needs one element more than the capacity. Characters
        // behind the zero keep their old values.
        field.text[text.copy(field.text, kTextCapacity)] = u'\0';
    }
    const VariantRead read = ReadVariant(data, controls);
    // The last error value is set only on failure; a successful read leaves the earlier one
    // standing.
    if (read.result != 0) file.SetLastError(read.lastError);
    return read.result;
}

std::vector<std::u16string> ExtremeTexts(std::int32_t id) {
    const std::optional<NumericKind> kind = KindOfBox(id);
    if (!kind) return {};
    return ExtremesOf(*kind);
}

// The variant's boxes are tested apart from the table because they have names of their own: a
// variant byte is "VARBYTE" here, although KindOfBox treats it as a plain Byte.
const char *FieldErrorName(std::int32_t id) {
    if (id >= kFirstNumericId && id <= kLastNumericId)
        return KindName(kNumericFields[id - kFirstNumericId].kind);
    if (id >= kFirstVariantByteId && id < kFirstVariantByteId + kVariantByteCount) return "VARBYTE";
    if (id == kVariantDoubleId) return "VARDOUBLE";
    if (id == kVariantDateId) return "VARDATE";
    return "";
}

}  // namespace intro
