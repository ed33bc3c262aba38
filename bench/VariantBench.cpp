// PutVariant and GetVariant of one million doubles in a VT_ARRAY | VT_R8, and of 100,000 VARIANTs
// mixing numbers and short strings. Anchor: PutDouble and GetDouble of as many doubles.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <tresk/Tresk.h>
#include <winapi/OleAuto.h>

#include "Cases.h"
#include "Files.h"
#include "Pass.h"

namespace bench {
namespace {

// Registers paired benchmark cases, each engine case next to a plain double case with the same
// number of elements. Each case opens its own scratch file through OpenFile, builds its data in an
// ArrayVariant, and checks the contents by value as well as by returned count. The put cases and
// GetDoubleArray check before their timed loop, while GetMixed checks inside its first pass with
// the clock paused. Values are pure functions of the element index, so the checks recompute what
// they expect instead of keeping a second copy.
constexpr std::int32_t kDoubles = 1000000;
constexpr std::int32_t kMixed = 100000;

// Halves of this size are exact in a double, so the checks can compare with == and no tolerance.
// Index 0 gives 1.0 and index 3 gives 2.5; no index used here gives 0, so a cleared cell never
// passes for a read one.
double DoubleAt(std::int32_t index) {
    return index * 0.5 + 1.0;
}

// Index 5 gives "t5". The digits are ASCII, so widening each char to char16_t is enough.
std::u16string StringAt(std::int32_t index) {
    std::u16string text = u"t";
    for (const char digit : std::to_string(index))
        text += static_cast<char16_t>(digit);
    return text;
}

// Owns a VARIANT holding an array.
class ArrayVariant {
public:
    // The array stays locked from here to the destructor, which keeps the pointer from Cells()
    // valid while the same VARIANT is handed to the engine.
    ArrayVariant(VARTYPE element, std::int32_t count) {
        VariantInit(&m_value);
        m_value.vt = static_cast<VARTYPE>(VT_ARRAY | element);
        m_value.parray = SafeArrayCreateVector(element, 0, static_cast<ULONG>(count));
        if (m_value.parray != nullptr) SafeArrayAccessData(m_value.parray, &m_cells);
    }
    ~ArrayVariant() {
        // The lock has to go first: VariantClear does not destroy an array that is still locked.
        // Destroying the array also frees the strings its VARIANT cells own.
        if (m_value.parray != nullptr) SafeArrayUnaccessData(m_value.parray);
        VariantClear(&m_value);
    }
    // A copy would hold the same array and destroy it a second time.
    ArrayVariant(const ArrayVariant &) = delete;
    ArrayVariant &operator=(const ArrayVariant &) = delete;
    bool Made() const { return m_cells != nullptr; }
    VARIANT &Value() { return m_value; }
    // The caller names the type that matches the element type given to the constructor; nothing
    // checks it.
    template <typename Cell>
    Cell *Cells() {
        return static_cast<Cell *>(m_cells);
    }

private:
    VARIANT m_value;
    void *m_cells = nullptr;
};

// The mixed cells: a double, a 32-bit integer and a string in turn. A shape has the types and
// no values, as GetVariant wants it.
void FillMixed(ArrayVariant &array, bool shapeOnly) {
    VARIANT *cells = array.Cells<VARIANT>();
    for (std::int32_t i = 0; i < kMixed; ++i) {
        VariantInit(&cells[i]);
        if (i % 3 == 0) {
            cells[i].vt = VT_R8;
            cells[i].dblVal = shapeOnly ? 0 : DoubleAt(i);
        } else if (i % 3 == 1) {
            cells[i].vt = VT_I4;
            cells[i].lVal = shapeOnly ? 0 : i;
        } else {
            cells[i].vt = VT_BSTR;
            cells[i].bstrVal = shapeOnly ? nullptr : SysAllocString(StringAt(i).c_str());
        }
    }
}

bool MixedRight(ArrayVariant &array) {
    const VARIANT *cells = array.Cells<VARIANT>();
    for (std::int32_t i = 0; i < kMixed; ++i) {
        const VARIANT &cell = cells[i];
        // The type is tested before the union member is read, and the string pointer before it is
        // compared, since comparing with a null pointer is undefined.
        const bool right = i % 3 == 0   ? cell.vt == VT_R8 && cell.dblVal == DoubleAt(i)
                           : i % 3 == 1 ? cell.vt == VT_I4 && cell.lVal == i
                                        : cell.vt == VT_BSTR && cell.bstrVal != nullptr &&
                                              StringAt(i) == cell.bstrVal;
        if (!right) return false;
    }
    return true;
}

bool DoublesRight(const double *values, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
        if (values[i] != DoubleAt(i)) return false;
    return true;
}

struct OpenFile {
    OpenFile() {
        path = DataPath("variant.bin");
        // Open is tried only when Initialize succeeded; callers test opened before using the file.
        opened =
            file.Initialize(ZVX_MODE_RDWR, 16384) >= 0 && file.Open(path.c_str(), 1, 1, 5) >= 0;
    }
    ~OpenFile() {
        // Closes before the file is removed by name, on early returns from a case too.
        file.Close();
        std::remove(path.c_str());
    }
    std::string path;
    Tresk file;
    bool opened = false;
};

void PutDoubleArray(benchmark::State &state, std::int32_t count, bool engine) {
    OpenFile out;
    ArrayVariant array(VT_R8, count);
    if (!out.opened || !array.Made()) return state.SkipWithError("cannot set up");
    double *values = array.Cells<double>();
    for (std::int32_t i = 0; i < count; ++i)
        values[i] = DoubleAt(i);
    // Both branches write the same cells to offset 0, so every pass overwrites the same range and
    // the file does not grow with the iterations.
    const auto put = [&] {
        return engine ? out.file.PutVariant(&array.Value(), -1, 0)
                      : out.file.PutDouble(values, count, 0);
    };
    std::vector<double> back(count);
    // This untimed write is read back with plain GetDouble for both variants, so PutVariant is
    // checked independently of GetVariant.
    if (put() != count || out.file.GetDouble(back.data(), count, 0) != count ||
        !DoublesRight(back.data(), count))
        return state.SkipWithError("wrong doubles written");
    for (auto _ : state) {
        if (put() != count) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void GetDoubleArray(benchmark::State &state, std::int32_t count, bool engine) {
    OpenFile in;
    ArrayVariant array(VT_R8, count);
    if (!in.opened || !array.Made()) return state.SkipWithError("cannot set up");
    std::vector<double> values(count);
    for (std::int32_t i = 0; i < count; ++i)
        values[i] = DoubleAt(i);
    if (in.file.PutDouble(values.data(), count, 0) != count)
        return state.SkipWithError("cannot write the doubles");
    // Must be the memory that get fills: GetVariant writes into the array's cells, GetDouble into
    // the vector. The checks below look only here.
    double *target = engine ? array.Cells<double>() : values.data();
    const auto get = [&] {
        return engine ? in.file.GetVariant(&array.Value(), -1, 0)
                      : in.file.GetDouble(target, count, 0);
    };
    // For the GetDouble variant the target is the vector just written from, which still holds the
    // right values; without clearing it, a read that stored nothing would pass.
    std::fill(target, target + count, 0.0);
    if (get() != count || !DoublesRight(target, count))
        return state.SkipWithError("wrong doubles read");
    for (auto _ : state) {
        if (get() != count) state.SkipWithError("read failed");
        // Keeps the compiler from treating the values read as unused. Needs a count of at least 1.
        benchmark::DoNotOptimize(target[count - 1]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void PutMixed(benchmark::State &state) {
    OpenFile out;
    ArrayVariant array(VT_VARIANT, kMixed);
    // A separate destination for the check, so that the values compared come from the file and not
    // from the source array.
    ArrayVariant shape(VT_VARIANT, kMixed);
    if (!out.opened || !array.Made() || !shape.Made()) return state.SkipWithError("cannot set up");
    FillMixed(array, false);
    FillMixed(shape, true);
    if (out.file.PutVariant(&array.Value(), -1, 0) != kMixed ||
        out.file.GetVariant(&shape.Value(), -1, 0) != kMixed || !MixedRight(shape))
        return state.SkipWithError("wrong VARIANTs written");
    for (auto _ : state) {
        if (out.file.PutVariant(&array.Value(), -1, 0) != kMixed)
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * kMixed);
}

void GetMixed(benchmark::State &state) {
    OpenFile in;
    ArrayVariant array(VT_VARIANT, kMixed);
    if (!in.opened || !array.Made()) return state.SkipWithError("cannot set up");
    FillMixed(array, false);
    if (in.file.PutVariant(&array.Value(), -1, 0) != kMixed)
        return state.SkipWithError("cannot write the VARIANTs");
    bool right = true;
    bool verified = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a new shape, because the previous read left its cells holding values and
        // strings. Building it is kept out of the time.
        auto shape = std::make_unique<ArrayVariant>(VT_VARIANT, kMixed);
        FillMixed(*shape, true);
        state.ResumeTiming();
        // The call stands left of && so that it still runs after an earlier failure; right stays
        // false once any pass fails.
        right = in.file.GetVariant(&shape->Value(), -1, 0) == kMixed && right;
        state.PauseTiming();
        // Comparing 100,000 cells once is enough for the contents; later passes check only the
        // count.
        if (!verified) right = MixedRight(*shape) && right;
        verified = true;
        // Freed while the clock is stopped, so releasing the strings is not counted as reading.
        shape.reset();
        state.ResumeTiming();
    }
    if (!right) state.SkipWithError("wrong VARIANTs read");
    state.SetItemsProcessed(state.iterations() * kMixed);
}

// Binds count and engine to the case, so one function serves both the engine and the plain
// variant.
void Add(const char *name, void (*run)(benchmark::State &, std::int32_t, bool), std::int32_t count,
         bool engine) {
    AsPass(benchmark::RegisterBenchmark(name, run, count, engine));
}

}  // namespace

void RegisterVariantCases() {
    Add("VariantR8Put/engine", PutDoubleArray, kDoubles, true);
    Add("VariantR8Put/putdouble", PutDoubleArray, kDoubles, false);
    Add("VariantR8Get/engine", GetDoubleArray, kDoubles, true);
    Add("VariantR8Get/getdouble", GetDoubleArray, kDoubles, false);
    AsPass(benchmark::RegisterBenchmark("VariantMixedPut/engine", PutMixed));
    // The anchor matches the mixed case in elements, not in bytes: 100,000 doubles.
    Add("VariantMixedPut/putdouble", PutDoubleArray, kMixed, false);
    AsPass(benchmark::RegisterBenchmark("VariantMixedGet/engine", GetMixed));
    Add("VariantMixedGet/getdouble", GetDoubleArray, kMixed, false);
}

}  // namespace bench
