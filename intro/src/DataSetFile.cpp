#include "DataSetFile.h"

#include <utility>

#include "Steps.h"

namespace intro {

namespace {

constexpr char16_t kFileName[] = u"intro.dat";
constexpr std::int32_t kBufferSize = 16384;
constexpr std::int32_t kOpenTimeout = 5;

}  // namespace

DataSetFile::DataSetFile(std::u16string folder) : m_folder(std::move(folder)) {
    // VariantClear in the destructor needs an initialized variant, even when no shape was ever
    // built.
    VariantInit(&m_data.variant);
}

DataSetFile::~DataSetFile() {
    ReleaseDataSet();
}

void DataSetFile::ReleaseDataSet() {
    // VariantClear leaves the variant as VT_EMPTY, so releasing it early and again in the
    // destructor does no harm.
    VariantClear(&m_data.variant);
}

std::int32_t DataSetFile::EngineFailure(std::int32_t failure) {
    m_lastError = m_engine.GetError();
    return failure;
}

std::int32_t DataSetFile::PlatformFailure(std::int32_t code) {
    m_lastError = code;
    return kPlatformFailure;
}

std::int32_t DataSetFile::PrepareDataSetFile() {
    char16_t programFolder[winapi::MAX_PATH] = {};
    const char16_t *folder = m_folder.c_str();
    if (m_folder.empty()) {
        const std::int32_t found =
            m_engine.GetFolder(ZVX_FOLDER_EXEC, programFolder, winapi::MAX_PATH);
        if (found < 0) return EngineFailure(found);
        folder = programFolder;
    }
    const std::int32_t result =
        RunSteps([&] { return m_engine.MakePath(folder, kFileName, m_path, winapi::MAX_PATH, 0); },
                 [&] { return m_engine.Initialize(ZVX_MODE_RDWR_CLOSE, kBufferSize); },
                 [&] { return m_engine.Open(m_path, 1, 0, kOpenTimeout); },
                 [&] { return CountDataSets(); }, [&] { return m_engine.Close(); });
    if (result < 0) return EngineFailure(result);
    return 0;
}

std::int32_t DataSetFile::LoadDataSet(std::int32_t index) {
    if (index < 0) return 0;
    const DATE now = LocalNow();
    if (const std::int32_t cleared = ClearFields(now); cleared != 0) return cleared;
    if (const std::int32_t opened = OpenCounted(); opened != 0) return opened;
    if (index >= m_count) return Refuse(kDataSetGone, ERROR_INVALID_PARAMETER);
    bool variantBeyond = false;
    const std::int32_t read =
        RunSteps([&] { return m_engine.SetActiveBufferSize(kSlotSize); },
                 [&] { return m_engine.SetPosition(index * kSlotSize); },
                 [&] { return ReadFields((index + 1) * kSlotSize, variantBeyond); });
    if (const std::int32_t closed = CloseAfter(read); closed < 0) return closed;
    if (variantBeyond) {
        if (const std::int32_t code = ClearVariant(now); code != 0) return PlatformFailure(code);
    }
    m_currentIndex = index;
    return 0;
}

std::int32_t DataSetFile::SaveDataSet(std::int32_t index) {
    if (EncodedSize() > kSlotSize) {
        m_lastError = ERROR_INSUFFICIENT_BUFFER;
        return kDataSetTooLarge;
    }
    if (const std::int32_t opened = OpenCounted(); opened != 0) return opened;
    if (index >= m_count) return Refuse(kDataSetGone, ERROR_INVALID_PARAMETER);
    // A save writes one slot, which must end within the largest file; only an append can cross.
    const std::int32_t slot = index >= 0 ? index : AppendSlot();
    if ((std::int64_t{slot} + 1) * kSlotSize > kLargestFileSize) {
        return Refuse(kDataSetFileFull, ERROR_FILE_TOO_LARGE);
    }
    const std::int32_t written = RunSteps(
        [&] { return m_engine.SetActiveBufferSize(kSlotSize); },
        [&] { return index >= 0 ? m_engine.SetPosition(slot * kSlotSize) : StartAppend(); },
        [&] { return WriteFields(); }, [&] { return PadLastSlot(); },
        [&] { return CountDataSets(); });
    if (const std::int32_t closed = CloseAfter(written); closed < 0) return closed;
    if (index == -1) m_currentIndex = slot;
    return 0;
}

// Opens the file and counts its data sets, which other programs may have changed since.
std::int32_t DataSetFile::OpenCounted() {
    if (const std::int32_t opened = m_engine.Open(m_path, 0, 0, kOpenTimeout); opened < 0) {
        return EngineFailure(opened);
    }
    if (const std::int32_t counted = CountDataSets(); counted < 0) return CloseAfter(counted);
    return 0;
}

// Only whole slots count: a partial last slot is no data set.
std::int32_t DataSetFile::CountDataSets() {
    const std::int32_t size = m_engine.GetSize();
    if (size < 0) return size;
    m_size = size;
    m_count = size / kSlotSize;
    return 0;
}

// The slot that an append writes: the one after the last whole slot, or after a partial one.
std::int32_t DataSetFile::AppendSlot() const {
    return m_count + (m_size % kSlotSize != 0 ? 1 : 0);
}

// Closes the file before anything is read or written, and gives `result` with `error`.
std::int32_t DataSetFile::Refuse(std::int32_t result, std::int32_t error) {
    m_engine.Close();
    m_lastError = error;
    return result;
}

// An append starts at a slot boundary, the end of the file: a partial last slot is first filled
// up with zero bytes.
std::int32_t DataSetFile::StartAppend() {
    if (const std::int32_t partial = m_size % kSlotSize; partial != 0) {
        if (const std::int32_t grown = m_engine.Expand(-1, kSlotSize - partial); grown < 0) {
            return grown;
        }
    }
    return m_engine.SetPosition(-1);
}

// The last data set of the file is followed by zero bytes up to the end of its slot.
std::int32_t DataSetFile::PadLastSlot() {
    const std::int32_t size = m_engine.GetSize();
    if (size < 0) return size;
    const std::int32_t position = m_engine.GetPosition();
    if (position < 0) return position;
    const std::int32_t written = m_engine.GetWriteTransfer();
    // A position before the end means that other slots follow, and their bytes must stay.
    // Otherwise the rest is filled: after 500 written bytes, 1572 more.
    if (position < size || written >= kSlotSize) return 0;
    return m_engine.Expand(-1, kSlotSize - written);
}

// Closes the file after the steps that gave `result`; the first failure is the result.
std::int32_t DataSetFile::CloseAfter(std::int32_t result) {
    if (result < 0) {
        // The error value is read before Close, so that it belongs to the step that failed; the
        // result of this Close is ignored.
        m_lastError = m_engine.GetError();
        m_engine.Close();
        return result;
    }
    if (const std::int32_t closed = m_engine.Close(); closed < 0) return EngineFailure(closed);
    return 0;
}

}  // namespace intro
