/*
 * Fills data sets with known values, reads them back and prints them as text, and makes the files
 * that the tests work on. FillDistinctive stores its texts through SetText and its variant through
 * WriteVariant, while Describe reads the variant through ReadVariant. Both variant helpers work
 * inside the array that the data set's variant already holds, so the data set must have been
 * created first; DataSetFileTest does that in SetUp through OpenFile. Helpers that return a value
 * report with EXPECT and carry on, since ASSERT needs a void function; in the void ones ASSERT
 * ends the helper but not the calling test.
 */
#include "DataSetFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "VariantElements.h"

namespace intro::test {

// Takes the four elements of the outer array one after another into the same VARIANT. The byte and
// text elements hold arrays, so each is cleared before the next is taken; the double and the date
// own no memory and need no clearing.
VariantValues ReadVariant(const DataSet &data) {
    VariantValues values;
    SAFEARRAY *outer = data.variant.parray;
    VARIANT element;
    VariantInit(&element);
    EXPECT_EQ(TakeElement(outer, kVariantBytes, element), 0);
    for (LONG i = 0; i < kVariantByteCount; ++i) {
        EXPECT_EQ(SafeArrayGetElement(element.parray, &i, &values.bytes[i]), S_OK);
    }
    VariantClear(&element);
    EXPECT_EQ(TakeElement(outer, kVariantTexts, element), 0);
    for (LONG i = 0; i < kVariantTextCount; ++i) {
        BSTR text = nullptr;
        EXPECT_EQ(SafeArrayGetElement(element.parray, &i, &text), S_OK);
        // SafeArrayGetElement hands out a copy of the string that the caller must free. Its length
        // comes from SysStringLen, so a null character inside the text would not cut it short.
        values.texts[i].assign(text, SysStringLen(text));
        SysFreeString(text);
    }
    VariantClear(&element);
    EXPECT_EQ(TakeElement(outer, kVariantDouble, element), 0);
    values.number = element.dblVal;
    EXPECT_EQ(TakeElement(outer, kVariantDate, element), 0);
    values.date = element.date;
    return values;
}

// Changes each element in place through UpdateElement, whose callback returns 0 or an error code.
// The first byte or text that fails ends its loop, and the code reaches the ASSERT, so the
// elements after it keep their old values.
void WriteVariant(DataSet &data, const VariantValues &values) {
    SAFEARRAY *outer = data.variant.parray;
    ASSERT_EQ(UpdateElement(outer, kVariantBytes,
                            [&](VARIANT &bytes) {
                                for (LONG i = 0; i < kVariantByteCount; ++i) {
                                    if (auto code = UpdateByte(bytes.parray, i, values.bytes[i])) {
                                        return code;
                                    }
                                }
                                return 0;
                            }),
              0);
    ASSERT_EQ(UpdateElement(outer, kVariantTexts,
                            [&](VARIANT &texts) {
                                for (LONG i = 0; i < kVariantTextCount; ++i) {
                                    if (auto code = UpdateString(texts.parray, i,
                                                                 values.texts[i].c_str())) {
                                        return code;
                                    }
                                }
                                return 0;
                            }),
              0);
    ASSERT_EQ(UpdateElement(outer, kVariantDouble,
                            [&](VARIANT &number) {
                                number.dblVal = values.number;
                                return 0;
                            }),
              0);
    ASSERT_EQ(UpdateElement(outer, kVariantDate,
                            [&](VARIANT &date) {
                                date.date = values.date;
                                return 0;
                            }),
              0);
}

// A text that is too long is refused before the field is touched. The reset matters because copy()
// writes no terminator: without it, "ab" over "wxyz" would read as "abyz".
void SetText(TextField &field, std::u16string_view text, bool unicode) {
    ASSERT_LE(text.size(), static_cast<std::size_t>(kTextCapacity));
    field = TextField{};
    field.unicode = unicode ? 1 : 0;
    text.copy(field.text, text.size());
}

void FillDistinctive(DataSet &data, bool unicode) {
    // Bits 1, 3, 4 and 6 are set, an uneven pattern that reads differently from either end. Packed
    // from the lowest bit it gives 1 + 4 + 8 + 32 = 0x2D.
    const unsigned char bits[kBitCount] = {1, 0, 1, 1, 0, 1};
    std::memcpy(data.bits, bits, sizeof(bits));
    data.bytes[0] = 0x12;
    data.bytes[1] = 0xAB;
    data.bytes[2] = 0xFE;
    data.shorts[0] = -2;
    // The bytes of 0x1234, like those of 0x01020304 below, all differ, so a swapped byte order
    // shows.
    data.shorts[1] = 0x1234;
    data.shorts[2] = 300;
    data.longs[0] = -100000;
    data.longs[1] = 0x01020304;
    data.longs[2] = 7;
    data.singles[0] = 1.5f;
    data.singles[1] = -0.25f;
    data.doubles[0] = 3.25;
    data.doubles[1] = -1e10;
    // Days since 30 December 1899, with the time as the fraction: 36526.5 is noon on 1 January
    // 2000, and 45000.25 is 6:00 on 15 March 2023.
    data.dates[0] = 36526.5;
    data.dates[1] = 45000.25;
    // A currency counts ten-thousandths, so these are 1234.5678 and -0.0005.
    data.currencies[0].int64 = 12345678;
    data.currencies[1].int64 = -5;
    data.decimal = DECIMAL{};
    data.decimal.scale = 2;
    data.decimal.sign = DECIMAL_NEG;
    data.decimal.Hi32 = 1;
    data.decimal.Lo64 = 0x1122334455667788ull;
    SetText(data.texts[0], u"Ab\r\nc\u00e9", unicode);
    SetText(data.texts[1], u"null", unicode);
    SetText(data.texts[2], u"line", unicode);
    SetText(data.texts[3], u"fixed", unicode);
    WriteVariant(data, VariantValues{{9, 8, 7, 6}, {u"xy", u"Z"}, 2.5, 40000.75});
}

// Each char becomes one UTF-16 unit with no decoding, which is right for ASCII only.
std::u16string Widen(const std::string &ascii) {
    return {ascii.begin(), ascii.end()};
}

// ftruncate sets the full length without writing data, and only the tail is written, at its end.
// `size` must be at least the length of `tail`, or the write would start before the file does.
bool MakeSparseFile(const std::string &path, std::int64_t size, const Bytes &tail) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    EXPECT_GE(fd, 0) << path;
    const off_t tailStart = static_cast<off_t>(size) - static_cast<off_t>(tail.size());
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), tailStart), static_cast<ssize_t>(tail.size()));
    struct stat info {};
    EXPECT_EQ(fstat(fd, &info), 0);
    close(fd);
    // st_blocks counts units of 512 bytes. A file of 2147482960 bytes counts as sparse while less
    // than 1073741480 bytes of it are allocated; a tail of one slot needs only a few kilobytes.
    const bool sparse = static_cast<std::int64_t>(info.st_blocks) * 512 < size / 2;
    if (!sparse) unlink(path.c_str());
    return sparse;
}

// Gives an empty result when the file cannot be opened, is shorter than `count` (the offset turns
// negative and pread fails) or is read only in part. Callers therefore see either all `count`
// bytes or none.
Bytes ReadTail(const std::string &path, std::size_t count) {
    Bytes tail(count);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    const bool read = fd >= 0 && fstat(fd, &info) == 0 &&
                      pread(fd, tail.data(), count, info.st_size - static_cast<off_t>(count)) ==
                          static_cast<ssize_t>(count);
    if (fd >= 0) close(fd);
    if (!read) tail.clear();
    return tail;
}

void DataSetFileTest::SetUp() {
    // The base class goes first, because OpenFile asks for the folder.
    FolderTest::SetUp();
    m_file = OpenFile();
}

// The file is prepared before the data set is created. A test that expects preparation to report
// something passes that code; creation must give 0 in either case and is tried even after an
// unexpected code.
std::unique_ptr<DataSetFile> DataSetFileTest::OpenFile(std::int32_t expectedPrepare) {
    auto file = std::make_unique<DataSetFile>(Widen(Folder()));
    EXPECT_EQ(file->PrepareDataSetFile(), expectedPrepare);
    EXPECT_EQ(file->CreateDataSet(), 0);
    return file;
}

}  // namespace intro::test

namespace intro::test {

namespace {

template <typename Value, std::size_t Count>
void DescribeValues(std::string &out, const char *name, const Value (&values)[Count]) {
    out += name;
    for (const Value &value : values) {
        char text[64];
        if constexpr (std::is_floating_point_v<Value>) {
            // %a writes the exact binary value, 1.5 as 0x1.8p+0 for example, so two numbers that
            // differ in the last bit never print alike. Widening a float to double loses nothing.
            std::snprintf(text, sizeof(text), " %a", static_cast<double>(value));
        } else {
            // The cast makes bytes print as numbers instead of characters: 0x12 gives 18. An
            // unsigned 64-bit value above the signed range prints as negative, but still
            // differently from every other value.
            std::snprintf(text, sizeof(text), " %lld", static_cast<long long>(value));
        }
        out += text;
    }
    out += '\n';
}

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t unit : text) {
        char escaped[16];
        if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(unit));
            out += escaped;
        }
    }
    return out;
}

}  // namespace

std::string Describe(const DataSet &data) {
    std::string out;
    DescribeValues(out, "bits", data.bits);
    DescribeValues(out, "bytes", data.bytes);
    DescribeValues(out, "shorts", data.shorts);
    DescribeValues(out, "longs", data.longs);
    DescribeValues(out, "singles", data.singles);
    DescribeValues(out, "doubles", data.doubles);
    DescribeValues(out, "dates", data.dates);
    // Collects the raw integers in an array, which is the form DescribeValues takes; the decimal's
    // four parts below are treated the same way.
    const std::int64_t currencies[] = {data.currencies[0].int64, data.currencies[1].int64};
    DescribeValues(out, "currencies", currencies);
    const std::uint64_t decimal[] = {data.decimal.scale, data.decimal.sign, data.decimal.Hi32,
                                     data.decimal.Lo64};
    DescribeValues(out, "decimal", decimal);
    for (const TextField &field : data.texts) {
        // The text is read up to its first null character, so whatever the field holds behind that
        // does not show.
        out += "text " + std::to_string(field.unicode) + " [" + Narrow(field.text) + "]\n";
    }
    const VariantValues variant = ReadVariant(data);
    DescribeValues(out, "variant bytes", variant.bytes);
    out += "variant texts [" + Narrow(variant.texts[0]) + "] [" + Narrow(variant.texts[1]) + "]\n";
    const double numbers[] = {variant.number, variant.date};
    DescribeValues(out, "variant number and date", numbers);
    return out;
}

}  // namespace intro::test
