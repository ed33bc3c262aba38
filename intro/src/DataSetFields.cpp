// The fields of a data set in the order of its slot, read and written with the typed operations
// at the current position.
#include "DataSetFile.h"
#include "Steps.h"

namespace intro {

// The fixed part lies inside every slot. A text that reaches beyond `slotEnd` is not held by the
// slot (a CR/LF text without its line break runs on to the end of the file): it takes its cleared
// value again, and the fields after it are not read. A variant that reaches beyond it is only
// reported in `variantBeyond`, since its cleared values are set with the platform's calls.
std::int32_t DataSetFile::ReadFields(std::int32_t slotEnd, bool &variantBeyond) {
    DataSet &data = m_data;
    for (unsigned char &bit : data.bits) {
        if (const std::int32_t read = m_engine.GetBit(&bit, 1, -1); read < 0) return read;
    }
    const std::int32_t fixed =
        RunSteps([&] { return m_engine.GetByte(data.bytes, 3, -1); },
                 [&] { return m_engine.GetShort(data.shorts, 3, -1); },
                 [&] { return m_engine.GetLong(data.longs, 3, -1); },
                 [&] { return m_engine.GetFloat(data.singles, 2, -1); },
                 [&] { return m_engine.GetDouble(data.doubles, 2, -1); },
                 [&] { return m_engine.GetBinary(data.dates, 2, sizeof(DATE), -1); },
                 [&] { return m_engine.GetBinary(data.currencies, 2, sizeof(CY), -1); },
                 [&] { return m_engine.GetBinary(&data.decimal, 1, sizeof(DECIMAL), -1); });
    if (fixed < 0) return fixed;
    bool beyond = false;
    for (std::int32_t i = 0; i < kTextCount; ++i) {
        if (const std::int32_t read = ReadText(data.texts[i], kTextLayouts[i]); read < 0) {
            return read;
        }
        if (const std::int32_t checked = Beyond(slotEnd, beyond); checked < 0) return checked;
        if (beyond) {
            data.texts[i] = TextField{};
            return 0;
        }
    }
    if (const std::int32_t read = m_engine.GetVariant(&data.variant, -1, -1, VT_VARIANT);
        read < 0) {
        return read;
    }
    return Beyond(slotEnd, variantBeyond);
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
std::int32_t DataSetFile::ReadText(TextField &field, const TextLayout &layout) {
    const std::int32_t flag = m_engine.GetByte(&field.unicode, 1, -1);
    if (flag <= 0) return flag;
    return field.unicode != 0
               ? m_engine.GetUnicodeText(field.text, layout.maxCharacters, -1, layout.format)
               : m_engine.GetText(field.text, layout.maxCharacters, -1, layout.format);
}

std::int32_t DataSetFile::WriteFields() {
    const DataSet &data = m_data;
    for (const unsigned char bit : data.bits) {
        if (const std::int32_t put = m_engine.PutBit(bit != 0 ? 1 : 0, 1, -1); put < 0) return put;
    }
    return RunSteps([&] { return m_engine.PutByte(data.bytes, 3, -1); },
                    [&] { return m_engine.PutShort(data.shorts, 3, -1); },
                    [&] { return m_engine.PutLong(data.longs, 3, -1); },
                    [&] { return m_engine.PutFloat(data.singles, 2, -1); },
                    [&] { return m_engine.PutDouble(data.doubles, 2, -1); },
                    [&] { return m_engine.PutBinary(data.dates, 2, sizeof(DATE), -1); },
                    [&] { return m_engine.PutBinary(data.currencies, 2, sizeof(CY), -1); },
                    [&] { return m_engine.PutBinary(&data.decimal, 1, sizeof(DECIMAL), -1); },
                    [&] { return WriteText(data.texts[0], kTextLayouts[0]); },
                    [&] { return WriteText(data.texts[1], kTextLayouts[1]); },
                    [&] { return WriteText(data.texts[2], kTextLayouts[2]); },
                    [&] { return WriteText(data.texts[3], kTextLayouts[3]); },
                    [&] { return m_engine.PutVariant(&data.variant, -1, -1); });
}

std::int32_t DataSetFile::WriteText(const TextField &field, const TextLayout &layout) {
    if (const std::int32_t put = m_engine.PutByte(&field.unicode, 1, -1); put < 0) return put;
    if (field.unicode != 0) {
        return m_engine.PutUnicodeText(field.text, layout.maxCharacters, -1, layout.format);
    }
    return m_engine.PutText(field.text, layout.maxCharacters, -1, layout.format);
}

}  // namespace intro
