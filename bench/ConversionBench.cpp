// VarR8FromStr and VarBstrFromR8 over 100,000 doubles of many magnitudes. Anchors: strtod on the
// same texts; std::to_chars of the same values in its shortest form and with the 15 significant
// digits that VarBstrFromR8 shows.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <winapi/OleAuto.h>

#include "Cases.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr int kValues = 100000;

// Selects the converter in Read and Show. Each tests for its own anchors first and lets whatever
// remains, Engine included, fall through to the automation call.
enum class Anchor { Engine, Strtod, ToCharsShortest, ToChars15 };

// Up to 17 significant digits, magnitudes from 1e-20 to 1e20, either sign.
const std::vector<double> &Values() {
    static const std::vector<double> values = [] {
        // The fixed seed gives the same values on each run, so results can be compared between
        // runs.
        std::mt19937_64 random(12);
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        std::uniform_int_distribution<int> exponent(-20, 20);
        std::vector<double> result(kValues);
        for (double &value : result) {
            // A mantissa of 2.5 with exponent -3 gives 0.0025; the parity of one more random
            // number then picks the sign.
            value = mantissa(random) * std::pow(10.0, exponent(random));
            if (random() % 2 == 0) value = -value;
        }
        return result;
    }();
    return values;
}

// The values as VarBstrFromR8 shows them: UTF-16 for the engine, 8-bit for strtod.
struct Texts {
    std::vector<std::u16string> wide;
    std::vector<std::string> narrow;
};

// Built once and shared by the reading benchmarks. The first failed conversion ends the loop,
// leaving fewer than kValues texts, which ReadDoubles detects by the size.
const Texts &ValueTexts() {
    static const Texts texts = [] {
        Texts result;
        for (double value : Values()) {
            BSTR text = nullptr;
            if (FAILED(VarBstrFromR8(value, LOCALE_SYSTEM_DEFAULT, 0, &text))) break;
            result.wide.emplace_back(text, SysStringLen(text));
            // Each UTF-16 unit is narrowed to one char, which keeps the text intact because a
            // number is written in ASCII characters.
            result.narrow.emplace_back(result.wide.back().begin(), result.wide.back().end());
            SysFreeString(text);
        }
        return result;
    }();
    return texts;
}

// A failed conversion gives -1, which the untimed comparison in ReadDoubles reports as a mismatch
// unless the text really stands for -1.
double Read(const Texts &texts, int index, Anchor anchor) {
    if (anchor == Anchor::Strtod) return std::strtod(texts.narrow[index].c_str(), nullptr);
    double value = 0;
    if (FAILED(VarR8FromStr(texts.wide[index].c_str(), LOCALE_SYSTEM_DEFAULT, 0, &value))) {
        return -1;
    }
    return value;
}

void ReadDoubles(benchmark::State &state, Anchor anchor) {
    const Texts &texts = ValueTexts();
    if (texts.wide.size() != kValues) return state.SkipWithError("cannot show the values");
    for (int i = 0; i < kValues; ++i) {
        // Before timing, each text must read as exactly the double strtod gives, with no
        // tolerance; for the strtod case itself this compares equal values.
        if (Read(texts, i, anchor) != Read(texts, i, Anchor::Strtod))
            return state.SkipWithError("a text reads as another value than strtod's");
    }
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kValues; ++i)
            sum += Read(texts, i, anchor);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// The length of the text of the value; -1 when it cannot be made.
int Show(double value, Anchor anchor) {
    // Large enough for both to_chars forms: the shortest form of a double needs at most 24
    // characters, as in a sign, 17 digits, a point and e-308. No terminator is written, so the
    // length is the end pointer minus the start.
    char chars[32];
    if (anchor == Anchor::ToCharsShortest) {
        return static_cast<int>(std::to_chars(chars, chars + sizeof chars, value).ptr - chars);
    }
    if (anchor == Anchor::ToChars15) {
        return static_cast<int>(
            std::to_chars(chars, chars + sizeof chars, value, std::chars_format::general, 15).ptr -
            chars);
    }
    // This path also allocates and frees a string for each value, a cost the to_chars anchors do
    // not have.
    BSTR text = nullptr;
    if (FAILED(VarBstrFromR8(value, LOCALE_SYSTEM_DEFAULT, 0, &text))) return -1;
    auto length = static_cast<int>(SysStringLen(text));
    SysFreeString(text);
    return length;
}

void ShowDoubles(benchmark::State &state, Anchor anchor) {
    const std::vector<double> &values = Values();
    for (auto _ : state) {
        long total = 0;
        for (double value : values)
            total += Show(value, anchor);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// The anchor is bound at registration and handed to run after the state, so one function serves
// several cases.
void Add(const char *name, void (*run)(benchmark::State &, Anchor), Anchor anchor) {
    AsPass(benchmark::RegisterBenchmark(name, run, anchor));
}

}  // namespace

void RegisterConversionCases() {
    Add("TextToDouble/engine", ReadDoubles, Anchor::Engine);
    Add("TextToDouble/strtod", ReadDoubles, Anchor::Strtod);
    Add("DoubleToText/engine", ShowDoubles, Anchor::Engine);
    Add("DoubleToText/to_chars", ShowDoubles, Anchor::ToCharsShortest);
    Add("DoubleToText/to_chars_15", ShowDoubles, Anchor::ToChars15);
}

}  // namespace bench
