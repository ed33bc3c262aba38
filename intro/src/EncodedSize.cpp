// The bytes that a data set takes in its slot, computed as the typed writes store it.
#include <algorithm>
#include <string>
#include <string_view>

#include "DataSetFile.h"
#include "VariantElements.h"

namespace intro {

namespace {

constexpr std::int32_t kFixedPartSize = 94;
constexpr std::int32_t kFlagSize = 1;
constexpr std::int32_t kLengthPrefixSize = 4;
// The variant's bytes, the two string counts, the double and the date.
constexpr std::int32_t kVariantFixedSize = kVariantByteCount + kVariantTextCount * 4 + 8 + 8;

// A template, so that the line breaks have the same unit type as the text searched. The array has
// no terminator, hence the explicit length of 2 where the view is made.
template <typename Unit>
constexpr Unit kLineBreaks[] = {Unit{'\r'}, Unit{'\n'}};

// The stored size of a text of these units in `layout`.
template <typename Unit>
std::int32_t StoredSize(std::basic_string_view<Unit> units, const TextLayout &layout) {
    // The limit counts units, not bytes: with a limit of 100, a text of 120 units is measured as
    // 100, which is 200 bytes in 16-bit units.
    const auto kept = units.substr(0, static_cast<std::size_t>(layout.maxCharacters));
    const auto width = static_cast<std::int32_t>(sizeof(Unit));
    const auto count = [](std::basic_string_view<Unit> text) {
        return static_cast<std::int32_t>(text.size());
    };
    // For the text abc, the prefixed form takes 4 + 3 = 7 bytes in 8-bit units and 4 + 6 = 10 in
    // 16-bit units; the null-terminated form takes 4 and 8.
    switch (layout.format) {
        case ZVX_TEXT_PREFIXED:
            return kLengthPrefixSize + count(kept) * width;
        case ZVX_TEXT_NULLTERM:
            return (count(kept) + 1) * width;
        case ZVX_TEXT_CRLFTERM: {
            const std::basic_string_view<Unit> breaks(kLineBreaks<Unit>, 2);
            // Counts up to the first CR or LF and adds two units for the line end: ab CR LF cd
            // gives 2 + 2 = 4 units. Without a break, find_first_of returns npos and the kept text
            // counts whole.
            return (count(kept.substr(0, kept.find_first_of(breaks))) + 2) * width;
        }
        default:
            // Here the size is the full length, whatever the text holds.
            return layout.maxCharacters * width;
    }
}

// The text in the 8-bit form that the engine stores, converted through `codePage`.
std::string EightBitForm(std::u16string_view text, std::int32_t codePage) {
    std::string converted(text.size(), '\0');
    const int length = static_cast<int>(text.size());
    // WideCharToMultiByte fails on a length of 0, so an empty text skips the call.
    const int count = length == 0 ? 0
                                  : winapi::WideCharToMultiByte(
                                        static_cast<UINT>(codePage), 0, text.data(), length,
                                        converted.data(), length, nullptr, nullptr);
    converted.resize(static_cast<std::size_t>(count));
    return converted;
}

std::int32_t StringLength(SAFEARRAY *strings, LONG index) {
    BSTR string = nullptr;
    // The string received is a copy that has to be freed below. A failed read counts as length 0.
    if (FAILED(SafeArrayGetElement(strings, &index, &string))) return 0;
    const auto length = static_cast<std::int32_t>(SysStringLen(string));
    SysFreeString(string);
    return length;
}

// Adds two bytes per UTF-16 unit to the fixed part, so the texts ab and c add 6. If the text array
// cannot be taken out, the fixed part alone is returned.
std::int32_t VariantSize(const VARIANT &variant) {
    VARIANT texts;
    VariantInit(&texts);
    std::int32_t size = kVariantFixedSize;
    if (TakeElement(variant.parray, kVariantTexts, texts) == 0) {
        for (LONG i = 0; i < kVariantTextCount; ++i) {
            size += StringLength(texts.parray, i) * static_cast<std::int32_t>(sizeof(OLECHAR));
        }
    }
    VariantClear(&texts);
    return size;
}

}  // namespace

std::int32_t DataSetFile::EncodedSize() {
    std::int32_t size = kFixedPartSize;
    for (std::int32_t i = 0; i < kTextCount; ++i) {
        const TextField &field = m_data.texts[i];
        const std::u16string_view text(field.text);
        size += kFlagSize;
        // An 8-bit text is measured after conversion, because its stored length is that of the
        // converted bytes. The converted string is a temporary that lives to the end of this
        // statement, so the view on it stays valid.
        size += field.unicode != 0
                    ? StoredSize(text, kTextLayouts[i])
                    : StoredSize(std::string_view(EightBitForm(text, m_engine.GetCodePage())),
                                 kTextLayouts[i]);
    }
    return size + VariantSize(m_data.variant);
}

}  // namespace intro
