// The engine reading an arbitrary file: a short program of reads (elements, bits, texts in every
// layout and width, VARIANTs of several shapes) at chosen positions, each followed by an UnGet.
#include <cstdint>
#include <new>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <tresk/Tresk.h>
#include <winapi/OleAuto.h>

#include "common/ScratchFile.h"

namespace {

// Indexed with two bits of a step's kind, so the table must keep four entries.
constexpr std::int32_t kTextFormats[] = {ZVX_TEXT_PREFIXED, ZVX_TEXT_NULLTERM, ZVX_TEXT_CRLFTERM,
                                         ZVX_TEXT_STRING};

// One read of the program. The entry point draws position from -1 to 200 and count from 0 to 40,
// and the buffer sizes below rely on count not being negative.
struct Step {
    // Used twice: modulo 18 it picks the read, and its upper bits pick the text layout, element
    // width or VARIANT shape. For example 0x67 is 103, and 103 % 18 = 13 reads a VARIANT of shape
    // 6 % 6 = 0, a VT_I4.
    std::uint8_t kind;
    std::int32_t position;  // -1 is the current position
    std::int32_t count;
};

// Element is deduced from the member function passed in, which keeps the buffer and the getter of
// one type. The extra element gives the buffer storage even for a count of 0.
template <typename Element>
void ReadElements(std::int32_t (Tresk::*get)(Element *, std::int32_t, std::int32_t),
                  Tresk &file, const Step &step) {
    std::vector<Element> buffer(static_cast<std::size_t>(step.count) + 1);
    (file.*get)(buffer.data(), step.count, step.position);
}

// Callers name Unit explicitly, because GetText and GetUnicodeText are each used here with both
// char and char16_t.
template <typename Unit>
void ReadText(std::int32_t (Tresk::*get)(Unit *, std::int32_t, std::int32_t, std::int32_t),
              Tresk &file, const Step &step, std::int32_t format) {
    std::vector<Unit> buffer(static_cast<std::size_t>(step.count) + 1);
    (file.*get)(buffer.data(), step.count, step.position, format);
}

// The callee supplies the text and this function frees it. The pointer starts as null, so the
// delete does nothing if the call leaves it unset.
template <typename Unit>
void ReadWholeText(std::int32_t (Tresk::*get)(Unit **, std::int32_t, std::int32_t, std::int32_t),
                   Tresk &file, const Step &step, std::int32_t format) {
    Unit *text = nullptr;
    (file.*get)(&text, -1, step.position, format);
    ::operator delete(text);
}

// A VARIANT of one shape, released on leaving.
struct Shape {
    // Owns its string or array, so a Shape is passed by reference; a copy would free the same
    // memory twice.
    VARIANT value;
    Shape() { VariantInit(&value); }
    ~Shape() { VariantClear(&value); }
};

void MakeShape(Shape &shape, std::uint8_t kind, std::int32_t count) {
    const auto elements = static_cast<ULONG>(count);
    switch (kind % 6) {
        case 0: shape.value.vt = VT_I4; break;
        case 1: shape.value.vt = VT_R8; break;
        case 2:
            shape.value.vt = VT_BSTR;
            // With a null source the string gets its length but no text is copied into it.
            shape.value.bstrVal = SysAllocStringLen(nullptr, elements);
            break;
        case 3:
            shape.value.vt = VT_ARRAY | VT_I2;
            shape.value.parray = SafeArrayCreateVector(VT_I2, 0, elements);
            break;
        case 4:
            shape.value.vt = VT_ARRAY | VT_BSTR;
            shape.value.parray = SafeArrayCreateVector(VT_BSTR, 0, elements);
            break;
        default: {
            shape.value.vt = VT_ARRAY | VT_VARIANT;
            shape.value.parray = SafeArrayCreateVector(VT_VARIANT, 0, elements);
            VARIANT *items = nullptr;
            // On failure the array, if there is one, stays in the VARIANT and is released by
            // Shape.
            if (shape.value.parray == nullptr ||
                SafeArrayAccessData(shape.value.parray, reinterpret_cast<void **>(&items)) != S_OK) {
                break;
            }
            for (ULONG i = 0; i < elements; ++i) {
                // Even cells are numbers and odd cells are strings as long as their index: cell 3
                // holds a string of 3 units.
                items[i].vt = (i % 2) ? VT_BSTR : VT_I4;
                if (items[i].vt == VT_BSTR) items[i].bstrVal = SysAllocStringLen(nullptr, i);
            }
            // A locked array cannot be destroyed, so the access has to end before Shape clears the
            // VARIANT.
            SafeArrayUnaccessData(shape.value.parray);
        }
    }
}

// The upper four bits of kind give 0 to 15, which MakeShape takes modulo 6. The top bit also
// replaces the count by -1.
void ReadVariant(Tresk &file, const Step &step, std::int32_t dataType) {
    Shape shape;
    MakeShape(shape, step.kind >> 4, step.count);
    file.GetVariant(&shape.value, (step.kind & 0x80) ? -1 : step.count, step.position, dataType);
}

void Run(Tresk &file, const Step &step) {
    const std::int32_t format = kTextFormats[(step.kind >> 4) & 3];
    switch (step.kind % 18) {
        case 0: ReadElements(&Tresk::GetByte, file, step); break;
        case 1: ReadElements(&Tresk::GetShort, file, step); break;
        case 2: ReadElements(&Tresk::GetLong, file, step); break;
        case 3: ReadElements(&Tresk::GetFloat, file, step); break;
        case 4: ReadElements(&Tresk::GetDouble, file, step); break;
        case 5: {
            // The three top bits give a width of 1 to 8 bytes, so the largest buffer is 40 * 8 + 1
            // = 321 bytes.
            const std::int32_t width = 1 + (step.kind >> 5);
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(step.count * width) + 1);
            file.GetBinary(buffer.data(), step.count, width, step.position);
            break;
        }
        case 6: {
            unsigned char bits[4] = {};
            // The remainder is at most 32, the number of bits that the four bytes hold; a count of
            // 40 asks for 7.
            file.GetBit(bits, step.count % 33, step.position);
            break;
        }
        case 7: ReadText<char>(&Tresk::GetText, file, step, format); break;
        case 8: ReadText<char16_t>(&Tresk::GetText, file, step, format); break;
        case 9: ReadText<char>(&Tresk::GetUnicodeText, file, step, format); break;
        case 10: ReadText<char16_t>(&Tresk::GetUnicodeText, file, step, format); break;
        case 11: ReadWholeText<char>(&Tresk::GetTextAlloc, file, step, format); break;
        case 12: ReadWholeText<char16_t>(&Tresk::GetUnicodeTextAlloc, file, step, format); break;
        case 13: ReadVariant(file, step, ZVX_VARIANT_VARIANT); break;
        case 14: ReadVariant(file, step, ZVX_VARIANT_STRING); break;
        case 15: {
            unsigned char *block = nullptr;
            const std::int32_t got = file.GetBlock(&block, step.count);
            volatile unsigned char sink = 0;
            // The volatile sink keeps the compiler from dropping the loop, so the bytes reported
            // as read are really touched.
            for (std::int32_t i = 0; block != nullptr && i < got; ++i) sink = sink ^ block[i];
            break;
        }
        // The distance runs from -41 to 200, so skips go backwards as well as forwards.
        case 16: file.Skip(step.position - step.count); break;
        default: file.SetPosition(step.position); break;
    }
}

}  // namespace

// The settings and steps are drawn first, and what is left becomes the file. Changing the order or
// ranges of the draws changes what a stored input means.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool bigEndian = input.ConsumeBool();
    const bool unicode = input.ConsumeBool();
    const auto bufferSize = input.ConsumeIntegralInRange<std::int32_t>(0, 300);
    const auto stepCount = input.ConsumeIntegralInRange<std::size_t>(0, 24);
    std::vector<Step> steps;
    for (std::size_t i = 0; i < stepCount; ++i) {
        const auto kind = input.ConsumeIntegral<std::uint8_t>();
        const auto position = input.ConsumeIntegralInRange<std::int32_t>(-1, 200);
        const auto count = input.ConsumeIntegralInRange<std::int32_t>(0, 40);
        steps.push_back({kind, position, count});
    }
    const std::vector<std::uint8_t> contents = input.ConsumeRemainingBytes<std::uint8_t>();
    if (!WriteScratch(contents.data(), contents.size())) return 0;

    Tresk file;
    const std::int32_t mode = ZVX_MODE_READ | (bigEndian ? ZVX_MODE_BIGEND : 0);
    if (file.Initialize(mode, bufferSize) != 0) return 0;
    file.EnableUnicode(unicode);
    if (file.Open(ScratchPath().c_str(), 0, 0, 0) != 0) return 0;
    for (const Step &step : steps) {
        Run(file, step);
        // The count is passed whatever the read returned, so UnGet also runs after failed and
        // short reads.
        file.UnGet(step.count);
    }
    file.Close();
    return 0;
}
