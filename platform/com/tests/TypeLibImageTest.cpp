// The binary image refuses corrupt data without reading outside it (the sanitizer build checks
// the "outside"): every truncation, broken offsets and counts, and every flipped byte.
#include <gtest/gtest.h>
#include <winapi/ComErrors.h>
#include <winapi/TypeLib.h>

#include <cstring>
#include <vector>

#include <testkit/TempFolder.h>
#include "TypeLibImage.h"

namespace {

using com::typelib::Library;

// The image lies beside the component under the same name, with the text after the last dot
// replaced by tlb. Every test here starts from these bytes.
std::vector<std::uint8_t> TlbBytes() {
    std::string path = COMPONENT_PATH;
    std::string text = ReadContents(path.substr(0, path.rfind('.')) + ".tlb");
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The library is thrown away, since the callers only want to know whether the image was accepted.
HRESULT Read(const std::vector<std::uint8_t> &bytes) {
    // A buffer of exactly this size, so that any read beyond it is caught.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    Library library;
    return com::typelib::ReadImage(copy.get(), bytes.size(), &library);
}

// Writes the value lowest byte first, so 0x01000000 becomes 00 00 00 01. All four bytes must lie
// inside the image, as nothing here checks the position.
void Patch32(std::vector<std::uint8_t> *bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Byte equality means that reading loses nothing and that the writer lays out its parts in the
// same order each time.
TEST(TypeLibImage, WritingWhatWasReadGivesTheSameImage) {
    std::vector<std::uint8_t> bytes = TlbBytes();
    Library library;
    ASSERT_EQ(com::typelib::ReadImage(bytes.data(), bytes.size(), &library), S_OK);
    EXPECT_EQ(com::typelib::WriteImage(library), bytes);
}

// An interface that is its own base (which no source gives) serves no names and no calls, and
// the look-up ends.
TEST(TypeLibImage, ACycleOfBasesEndsTheLookUp) {
    Library model;
    com::typelib::Type type;
    type.kind = TKIND_INTERFACE;
    type.name = u"ICircle";
    type.guid.Data1 = 0x12345678;
    type.impls.push_back({0, 0});
    model.types.push_back(type);
    TempFolder folder;
    const std::vector<std::uint8_t> image = com::typelib::WriteImage(model);
    const std::string path = folder.Path("circle.tlb");
    WriteContents(path, std::string(image.begin(), image.end()));
    ITypeLib *library = nullptr;
    ASSERT_EQ(LoadTypeLib(std::u16string(path.begin(), path.end()).c_str(), &library), S_OK);
    ITypeInfo *circle = nullptr;
    ASSERT_EQ(library->GetTypeInfo(0, &circle), S_OK);
    LPOLESTR name = const_cast<LPOLESTR>(u"Anything");
    MEMBERID id = 0;
    EXPECT_EQ(circle->GetIDsOfNames(&name, 1, &id), DISP_E_UNKNOWNNAME);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(circle->Invoke(circle, 1, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    circle->Release();
    library->Release();
}

// Runs from the empty image up to one byte short of the whole. Either refusal will do; what must
// not happen is success.
TEST(TypeLibImage, EveryTruncationIsRefused) {
    std::vector<std::uint8_t> bytes = TlbBytes();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + size);
        HRESULT status = Read(prefix);
        EXPECT_TRUE(status == TYPE_E_INVDATAREAD || status == TYPE_E_UNSUPFORMAT) << size;
    }
}

// Each case spoils one 32-bit header field, given by its byte position. Some values only just
// miss: an offset of good.size() leaves no bytes to read, and good.size() - 3 leaves fewer than
// one 32-bit value needs.
TEST(TypeLibImage, BrokenOffsetsAndCountsAreRefused) {
    const std::vector<std::uint8_t> good = TlbBytes();
    struct Case {
        std::size_t field;
        std::uint32_t value;
    } cases[] = {
        {8, 2},                                 // format version
        {12, 0xFFFFFFF0u},                      // image size
        {16, static_cast<std::uint32_t>(good.size())},  // strings beyond the end
        {20, 0x7FFFFFFFu},                      // string count
        {24, 0xFFFFFFFFu},                      // library offset
        {28, static_cast<std::uint32_t>(good.size() - 3)},  // imports offset
        {32, 0x10000000u},                      // import count
        {40, 0xFFFFu},                          // external count
        {44, 0},                                // types at the header
        {48, 0x01000000u},                      // type count
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps an earlier fault from causing the refusal.
        std::vector<std::uint8_t> bytes = good;
        Patch32(&bytes, c.field, c.value);
        EXPECT_EQ(Read(bytes), TYPE_E_INVDATAREAD) << "field at " << c.field;
    }
}

// A flipped byte may still make a valid image, for instance inside a text, so success is allowed
// here. The count at the end only makes sure that some of the damage is noticed.
TEST(TypeLibImage, FlippedBytesNeverReadOutside) {
    const std::vector<std::uint8_t> good = TlbBytes();
    int refused = 0;
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] ^= 0xFF;
        HRESULT status = Read(bytes);
        EXPECT_TRUE(status == S_OK || status == TYPE_E_INVDATAREAD ||
                    status == TYPE_E_UNSUPFORMAT);
        refused += status != S_OK;
    }
    EXPECT_GT(refused, 0);
}

TEST(TypeLibImage, LoadTypeLibRefusesACorruptFile) {
    TempFolder folder;
    std::vector<std::uint8_t> bytes = TlbBytes();
    // Claims 500 types where the library has three, so the table would run beyond the file.
    Patch32(&bytes, 48, 500);
    WriteContents(folder.Path("corrupt.tlb"), std::string(bytes.begin(), bytes.end()));
    std::string path = folder.Path("corrupt.tlb");
    std::u16string wide(path.begin(), path.end());
    // Starts as a non-null marker that is never followed, so the null check below proves that
    // LoadTypeLib cleared it on failure.
    ITypeLib *library = reinterpret_cast<ITypeLib *>(1);
    EXPECT_EQ(LoadTypeLib(wide.c_str(), &library), TYPE_E_INVDATAREAD);
    EXPECT_EQ(library, nullptr);
}

// Every reference copies its string: an image whose many functions all name one long text would
// be read into many times its size. It is refused; the same functions with short texts are read.
TEST(TypeLibImage, ManyReferencesToOneLongTextAreRefused) {
    for (const std::size_t textLength : {std::size_t{8}, std::size_t{20000}}) {
        SCOPED_TRACE(textLength);
        Library library;
        library.name = u"Crafted";
        com::typelib::Type type;
        type.kind = TKIND_INTERFACE;
        type.slots = 2000;
        type.funcs.resize(2000);
        for (std::uint16_t slot = 0; slot < 2000; ++slot) {
            type.funcs[slot].slot = slot;
            type.funcs[slot].result.vt = VT_HRESULT;
            type.funcs[slot].doc = std::u16string(textLength, u'x');
        }
        library.types.push_back(type);
        const std::vector<std::uint8_t> image = com::typelib::WriteImage(library);
        EXPECT_EQ(Read(image), textLength == 8 ? S_OK : TYPE_E_INVDATAREAD)
            << image.size() << " bytes";
    }
}

}  // namespace
