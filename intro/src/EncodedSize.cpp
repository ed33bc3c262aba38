// The bytes that a data set takes in its slot, field by field as the typed writes store them.
#include <string>
#include <string_view>

#include <tresk/StoredText.h>

#include "DataSetFile.h"
#include "DataSetLayout.h"

namespace intro {

namespace {

// The text in the 8-bit form that the engine stores, converted through `codePage` into at most
// as many bytes as the text has units, as the engine converts it.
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

}  // namespace

std::int32_t DataSetFile::EncodedSize() {
    std::int64_t size = 0;
    for (const SlotField &field : kSlotFields)
        size += StoredSize(field);
    return static_cast<std::int32_t>(size);
}

std::int64_t DataSetFile::StoredSize(const SlotField &field) {
    // A variant that the engine cannot describe adds nothing here: its write fails the save.
    if (field.transfer == Transfer::Variant) {
        const std::int32_t variant = m_engine.StoredVariantSize(m_data.variant);
        return variant < 0 ? 0 : variant;
    }
    if (field.transfer != Transfer::Text) return FixedSize(field);
    const TextField &text = *static_cast<const TextField *>(field.values(m_data));
    const std::u16string_view units(text.text);
    const std::int64_t stored =
        text.unicode != 0
            ? tresk_text::StoredTextBytes(units, field.count, field.format)
            : tresk_text::StoredTextBytes(
                  std::string_view(EightBitForm(units, m_engine.GetCodePage())), field.count,
                  field.format);
    return std::int64_t{sizeof text.unicode} + stored;
}

}  // namespace intro
