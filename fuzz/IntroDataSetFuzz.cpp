// The data set loader of intro on an arbitrary "intro.dat": every slot, the slot past the end and
// no slot are loaded; a slot that loads is saved back in place and loaded again, and must give
// the same fields, and saving that again must store the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DataSetFile.h"
#include "common/ScratchFile.h"

namespace {

using Bytes = std::vector<char>;

const std::string &DataPath() {
    static const std::string path = ScratchFolder() + "/intro.dat";
    return path;
}

Bytes SlotBytes(std::int32_t index) {
    std::ifstream in(DataPath(), std::ios::binary);
    const Bytes whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto begin = static_cast<std::size_t>(index) * intro::kSlotSize;
    if (whole.size() < begin + intro::kSlotSize) return {};
    return Bytes(whole.begin() + static_cast<std::ptrdiff_t>(begin),
                 whole.begin() + static_cast<std::ptrdiff_t>(begin + intro::kSlotSize));
}

// The fields that a data set holds outside its variant, texts up to their terminator.
struct PlainFields {
    explicit PlainFields(const intro::DataSet &data) {
        const auto *begin = reinterpret_cast<const char *>(&data);
        const auto *end = reinterpret_cast<const char *>(&data.texts);
        numbers.assign(begin, end);
        for (int i = 0; i < intro::kTextCount; ++i) {
            unicode[i] = data.texts[i].unicode;
            texts[i] = data.texts[i].text;
        }
    }
    bool operator==(const PlainFields &) const = default;

    Bytes numbers;  // bits to decimal with the padding between them, which stays zero
    unsigned char unicode[intro::kTextCount];
    std::u16string texts[intro::kTextCount];
};

[[noreturn]] void Fail(const char *what, std::int32_t index) {
    std::fprintf(stderr, "intro_dataset_fuzz: slot %d: %s\n", index, what);
    std::abort();
}

// Saves the loaded slot back and checks that it loads as it was and saves to the same bytes.
void CheckRoundTrip(intro::DataSetFile &file, std::int32_t index) {
    const PlainFields loaded(file.Data());
    const std::int32_t saved = file.SaveDataSet(index);
    if (saved == intro::kDataSetTooLarge) return;
    if (saved != 0) Fail("a loaded data set does not save", index);
    const Bytes first = SlotBytes(index);
    if (file.LoadDataSet(index) != 0) Fail("a saved data set does not load", index);
    if (!(PlainFields(file.Data()) == loaded)) Fail("fields differ after saving", index);
    if (file.SaveDataSet(index) != 0) Fail("a reloaded data set does not save", index);
    if (SlotBytes(index) != first) Fail("saving the reloaded data set stores other bytes", index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (!WriteFileBytes(DataPath(), data, size)) return 0;
    const std::u16string folder(ScratchFolder().begin(), ScratchFolder().end());
    intro::DataSetFile file(folder);
    if (file.PrepareDataSetFile() != 0 || file.CreateDataSet() != 0) return 0;
    const std::int32_t count = file.Count();
    file.LoadDataSet(-1);
    file.LoadDataSet(count);
    for (std::int32_t index = 0; index < count; ++index) {
        if (file.LoadDataSet(index) != 0) continue;
        file.EncodedSize();
        CheckRoundTrip(file, index);
    }
    return 0;
}
