// The fields of a data set in the order of its slot, read and written with the typed operations
// at the current position.
#include "DataSetFile.h"
#include "DataSetLayout.h"

namespace intro {

// The fixed part lies inside every slot. A text that reaches beyond `slotEnd` is not held by the
// slot (a CR/LF text without its line break runs on to the end of the file): it takes its cleared
// value again, and the fields after it are not read. A variant that reaches beyond it is only
// reported in `variantBeyond`, since its cleared values are set with the platform's calls.
std::int32_t DataSetFile::ReadFields(std::int32_t slotEnd, bool &variantBeyond) {
    for (const SlotField &field : kSlotFields) {
        if (const std::int32_t read = ReadField(field); read < 0) return read;
        if (IsFixed(field)) continue;
        bool beyond = false;
        if (const std::int32_t checked = Beyond(slotEnd, beyond); checked < 0) return checked;
        if (!beyond) continue;
        if (field.transfer == Transfer::Variant) {
            variantBeyond = true;
        } else {
            *static_cast<TextField *>(field.values(m_data)) = TextField{};
        }
        return 0;
    }
    return 0;
}

std::int32_t DataSetFile::ReadField(const SlotField &field) {
    void *values = field.values(m_data);
    switch (field.transfer) {
        case Transfer::Bits:
            return ReadBits(static_cast<unsigned char *>(values), field.count);
        case Transfer::Bytes:
            return m_engine.GetByte(static_cast<unsigned char *>(values), field.count, -1);
        case Transfer::Shorts:
            return m_engine.GetShort(static_cast<std::int16_t *>(values), field.count, -1);
        case Transfer::Longs:
            return m_engine.GetLong(static_cast<std::int32_t *>(values), field.count, -1);
        case Transfer::Floats:
            return m_engine.GetFloat(static_cast<float *>(values), field.count, -1);
        case Transfer::Doubles:
            return m_engine.GetDouble(static_cast<double *>(values), field.count, -1);
        case Transfer::Binary:
            return m_engine.GetBinary(values, field.count, field.width, -1);
        case Transfer::Text:
            return ReadText(*static_cast<TextField *>(values), field);
        case Transfer::Variant:
            return m_engine.GetVariant(static_cast<VARIANT *>(values), field.count, -1, VT_VARIANT);
    }
    return 0;
}

// Each bit on its own, from the lowest bit of the byte.
std::int32_t DataSetFile::ReadBits(unsigned char *bits, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (const std::int32_t read = m_engine.GetBit(&bits[i], 1, -1); read < 0) return read;
    }
    return 0;
}

// Whether the position has passed `slotEnd`; 0 or the failure of asking the position.
std::int32_t DataSetFile::Beyond(std::int32_t slotEnd, bool &beyond) {
    const std::int32_t position = m_engine.GetPosition();
    if (position < 0) return position;
    beyond = position > slotEnd;
    return 0;
}

// The flag, then the text in the width that the flag names. The field was cleared before: a flag
// or text beyond the end of the file leaves it empty.
std::int32_t DataSetFile::ReadText(TextField &text, const SlotField &field) {
    const std::int32_t flag = m_engine.GetByte(&text.unicode, 1, -1);
    if (flag <= 0) return flag;
    return text.unicode != 0
               ? m_engine.GetUnicodeText(text.text, field.count, -1, field.format)
               : m_engine.GetText(text.text, field.count, -1, field.format);
}

std::int32_t DataSetFile::WriteFields() {
    for (const SlotField &field : kSlotFields) {
        if (const std::int32_t put = WriteField(field); put < 0) return put;
    }
    return 0;
}

std::int32_t DataSetFile::WriteField(const SlotField &field) {
    const void *values = field.values(m_data);
    switch (field.transfer) {
        case Transfer::Bits:
            return WriteBits(static_cast<const unsigned char *>(values), field.count);
        case Transfer::Bytes:
            return m_engine.PutByte(static_cast<const unsigned char *>(values), field.count, -1);
        case Transfer::Shorts:
            return m_engine.PutShort(static_cast<const std::int16_t *>(values), field.count, -1);
        case Transfer::Longs:
            return m_engine.PutLong(static_cast<const std::int32_t *>(values), field.count, -1);
        case Transfer::Floats:
            return m_engine.PutFloat(static_cast<const float *>(values), field.count, -1);
        case Transfer::Doubles:
            return m_engine.PutDouble(static_cast<const double *>(values), field.count, -1);
        case Transfer::Binary:
            return m_engine.PutBinary(values, field.count, field.width, -1);
        case Transfer::Text:
            return WriteText(*static_cast<const TextField *>(values), field);
        case Transfer::Variant:
            return m_engine.PutVariant(static_cast<const VARIANT *>(values), field.count, -1);
    }
    return 0;
}

// Each bit value as 0 or 1.
std::int32_t DataSetFile::WriteBits(const unsigned char *bits, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (const std::int32_t put = m_engine.PutBit(bits[i] != 0 ? 1 : 0, 1, -1); put < 0) {
            return put;
        }
    }
    return 0;
}

std::int32_t DataSetFile::WriteText(const TextField &text, const SlotField &field) {
    if (const std::int32_t put = m_engine.PutByte(&text.unicode, 1, -1); put < 0) return put;
    if (text.unicode != 0) {
        return m_engine.PutUnicodeText(text.text, field.count, -1, field.format);
    }
    return m_engine.PutText(text.text, field.count, -1, field.format);
}

}  // namespace intro
