// The data set file "intro.dat": a sequence of slots of kSlotSize bytes, one data set in each,
// written field after field with the engine's typed operations. One object holds the engine, the
// file's path, the count of data sets, the current index, the last error value and the data set.
#pragma once

#include <cstdint>
#include <string>

#include <tresk/Tresk.h>
#include <winapi/Kernel32.h>

#include "DataSet.h"
#include "DataSetEngine.h"

namespace intro {

struct SlotField;

// Results besides 0 and the engine's negative failure codes.
constexpr std::int32_t kPlatformFailure = 1;  // an OLE Automation call failed
constexpr std::int32_t kDataSetTooLarge = 2;  // the data set does not fit its slot
constexpr std::int32_t kDataSetGone = 3;      // the file no longer holds the data set
constexpr std::int32_t kDataSetFileFull = 4;  // the slot would end beyond the largest file

// The file never grows beyond this many bytes, the most that the signed 32-bit sizes and
// positions of the engine calls here reach: a save whose slot would end beyond it writes nothing.
constexpr std::int64_t kLargestFileSize = INT32_MAX;

class DataSetFile {
public:
    // The file lies in `folder`; with an empty folder, in the program's folder.
    explicit DataSetFile(std::u16string folder = {});
    ~DataSetFile();
    DataSetFile(const DataSetFile &) = delete;
    DataSetFile &operator=(const DataSetFile &) = delete;

    // Locates the file, creates it when missing and counts its data sets. Every load and save
    // counts them again, since other programs may change the file between operations.
    std::int32_t PrepareDataSetFile();
    // Builds the variant's shape, then clears the data set.
    std::int32_t CreateDataSet();
    // Gives every field its cleared value: zeros, the local time, empty texts.
    std::int32_t ClearDataSet();
    // Reads data set `index` (from 0) into the cleared data set, so that a field that the slot
    // does not hold keeps its cleared value; a negative index does nothing.
    std::int32_t LoadDataSet(std::int32_t index);
    // Writes the data set over data set `index`, or appends it when `index` is -1; the appended
    // data set becomes the current one.
    std::int32_t SaveDataSet(std::int32_t index);
    // Releases the variant (its shape is gone afterwards).
    void ReleaseDataSet();

    DataSet &Data() { return m_data; }
    const DataSet &Data() const { return m_data; }
    std::int32_t Count() const { return m_count; }
    std::int32_t CurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(std::int32_t index) { m_currentIndex = index; }
    std::int32_t LastError() const { return m_lastError; }
    void SetLastError(std::int32_t code) { m_lastError = code; }
    const char16_t *Path() const { return m_path; }
    // The bytes that the data set takes in its slot, padding excluded.
    std::int32_t EncodedSize();

private:
    std::int32_t EngineFailure(std::int32_t failure);
    std::int32_t PlatformFailure(std::int32_t code);
    std::int32_t BuildShape();
    std::int32_t ClearFields(DATE now);
    std::int32_t ClearVariant(DATE now);
    std::int32_t OpenCounted();
    std::int32_t CountDataSets();
    std::int32_t AppendSlot() const;
    std::int32_t Refuse(std::int32_t result, std::int32_t error);
    std::int32_t ReadFields(std::int32_t slotEnd, bool &variantBeyond);
    std::int32_t ReadField(const SlotField &field);
    std::int32_t ReadBits(unsigned char *bits, std::int32_t count);
    std::int32_t ReadText(TextField &text, const SlotField &field);
    std::int32_t Beyond(std::int32_t slotEnd, bool &beyond);
    std::int32_t WriteFields();
    std::int32_t WriteField(const SlotField &field);
    std::int32_t WriteBits(const unsigned char *bits, std::int32_t count);
    std::int32_t WriteText(const TextField &text, const SlotField &field);
    std::int64_t StoredSize(const SlotField &field);
    std::int32_t StartAppend();
    std::int32_t PadLastSlot();
    std::int32_t CloseAfter(std::int32_t result);
    static DATE LocalNow();

    DataSetEngine m_engine;
    std::u16string m_folder;
    char16_t m_path[winapi::MAX_PATH] = {};
    std::int32_t m_size = 0;  // the file's size when the data sets were last counted
    std::int32_t m_count = 0;
    std::int32_t m_currentIndex = -1;
    std::int32_t m_lastError = 0;
    DataSet m_data = {};
};

}  // namespace intro
