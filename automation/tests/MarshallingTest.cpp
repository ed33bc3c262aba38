// How arguments are accepted, read and stored back: the refusals record -1 with error 87 and
// leave the client's VARIANT as it was.
#include <functional>

#include "ZavrixFixture.h"

namespace {

// Passes VARIANTs of right and wrong types to the component and checks what is accepted, what is
// stored back and what is left alone. SetUp binds a new data.bin and switches error handling off,
// so a refusal returns S_OK and shows itself in the result and in the number read by Error. Most
// tests run a table of rows through one method, and the small helpers build VARIANT shapes that
// the Variant constructors used here do not give. File position and contents carry over from row
// to row, so the order of calls within a test matters.
class MarshallingTest : public ZavrixFixture {
protected:
    void SetUp() override {
        ZavrixFixture::SetUp();
        OpenNew(zavrix_.Get(), "data.bin");
        // With the switch on, a refused argument would come back as a failing HRESULT, and the
        // checks for S_OK throughout these tests would not hold.
        zavrix_->EnableErrorHandling(VARIANT_FALSE);
    }

    // Has to be called right after the call under test, before another one can record a different
    // error.
    LONG Error() {
        LONG error = 0;
        zavrix_->GetError(&error);
        return error;
    }
};

Variant Null() {
    return Variant::Of(VT_NULL);
}

// COM passes an omitted argument as VT_ERROR with DISP_E_PARAMNOTFOUND; this gives the same type
// with a code of the caller's choice, to show that other codes are no valid name either.
Variant ErrorCode(SCODE code) {
    Variant variant = Variant::Of(VT_ERROR);
    variant.scode = code;
    return variant;
}

// In COM a null BSTR counts as a string of length zero, so this is a present but empty string,
// unlike VT_NULL or VT_EMPTY.
Variant NullString() {
    return Variant::Of(VT_BSTR);
}

// Only the address of the target is kept, so the target must outlive the returned VARIANT.
Variant ByRefEmpty(VARIANT &target) {
    Variant variant = Variant::Of(VT_BYREF | VT_EMPTY);
    variant.byref = &target;
    return variant;
}

// A name argument: omitted, empty, not a string, or a string that the engine receives.
TEST_F(MarshallingTest, NameArgumentsAreStringsThatArePresent) {
    struct Row {
        const char *what;
        Variant name;
        LONG result;
        LONG error;
    };
    VARIANT target;
    VariantInit(&target);
    // The rows with -1 and 87 are refused for the type of the argument. The last two get as far as
    // opening, which shows in the open failure with a file system error: 3 for the empty name, 2
    // for a file that is not there.
    const Row rows[] = {
        {"omitted", Variant::Missing(), -1, 87},
        {"empty", Variant(), -1, 87},
        {"null", Null(), -1, 87},
        {"another error code", ErrorCode(E_FAIL), -1, 87},
        {"a number", Variant(5), -1, 87},
        {"by reference to empty", ByRefEmpty(target), -1, 87},
        {"a null string: the empty name", NullString(), ZVX_FAILURE_OPEN, 3},
        {"a missing file", Variant(Wide(folder_.Path("none")).c_str()), ZVX_FAILURE_OPEN, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Variant name(row.name);
        LONG result = 0;
        EXPECT_EQ(zavrix_->Open(&name, VARIANT_FALSE, VARIANT_FALSE, 0, &result), S_OK);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(Error(), row.error);
    }
}

// A text reaches the engine cut at its first zero; a name with a zero inside is refused (-1 / 123)
// rather than cut; a name by reference reaches the engine as it is.
TEST_F(MarshallingTest, TextsAreCutAtTheirFirstZeroAndSuchNamesRefused) {
    const std::u16string name = Wide(folder_.Path("cut.bin"));
    Variant embedded = Variant::Of(VT_BSTR);
    std::u16string withZero = name + u'\0' + u"rest";
    // SysAllocStringLen takes the length as given and keeps the inner zero; SysAllocString would
    // stop at it, and the test would pass an ordinary name.
    embedded.bstrVal = SysAllocStringLen(withZero.data(), static_cast<UINT>(withZero.size()));
    LONG result = 0;
    // The same bad name serves as source and target, so neither argument can reach the engine as a
    // usable path.
    EXPECT_EQ(zavrix_->CopyFile(&embedded, &embedded, VARIANT_FALSE, &result), S_OK);
    EXPECT_EQ(result, ZVX_FAILURE_INTERNAL);
    EXPECT_EQ(Error(), ERROR_INVALID_NAME);

    // The test owns this string: a VARIANT with VT_BYREF holds only the address of the variable,
    // so the string is freed by hand below.
    BSTR byReference = SysAllocString(name.c_str());
    Variant reference = Variant::Of(VT_BYREF | VT_BSTR);
    reference.pbstrVal = &byReference;
    EXPECT_EQ(zavrix_->CopyFile(&reference, &reference, VARIANT_FALSE, &result), S_OK);
    EXPECT_EQ(result, ZVX_FAILURE_FILE);
    EXPECT_EQ(Error(), 2);  // cut.bin, which does not exist
    SysFreeString(byReference);

    // The BSTR holds name.size() + 5 characters, the zero and "rest" included, but the count is
    // name.size(): for a text, unlike a name, the part before the zero is written.
    EXPECT_EQ(zavrix_->PutText(&embedded, -1, 0, ZVX_TEXT_PREFIXED, &result), S_OK);
    EXPECT_EQ(result, static_cast<LONG>(name.size()));
}

// GetText stores into an empty or string VARIANT, directly or by reference; anything else is
// refused, and an exact VT_EMPTY is wanted after the read, which is then rolled back.
TEST_F(MarshallingTest, TextResultsGoIntoEmptyOrStringVariants) {
    Variant hello(u"Hello");
    LONG result = 0;
    // Written once at offset 0; the reads below name offset 0 again, so they all meet the same
    // text.
    ASSERT_EQ(zavrix_->PutText(&hello, -1, 0, ZVX_TEXT_PREFIXED, &result), S_OK);
    BSTR referenced = SysAllocString(u"old");
    Variant byReference = Variant::Of(VT_BYREF | VT_BSTR);
    byReference.pbstrVal = &referenced;
    Variant empty, string(u"previous"), number(7), array = Variant::Longs({1});
    VARIANT target;
    VariantInit(&target);
    Variant refEmpty = ByRefEmpty(target);
    struct Row {
        const char *what;
        VARIANT *buffer;
        LONG result;
        std::u16string text;
    };
    // Accepted rows give 6, one more than the 5 characters of "Hello".
    const Row rows[] = {
        {"empty", &empty, 6, u"Hello"},
        {"string", &string, 6, u"Hello"},
        {"by reference", &byReference, 6, u"Hello"},
        {"number", &number, -1, u""},
        {"array", &array, -1, u""},
        {"by reference to empty", &refEmpty, -1, u""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(zavrix_->GetText(row.buffer, -1, 0, ZVX_TEXT_PREFIXED, &result), S_OK);
        EXPECT_EQ(result, row.result);
        if (row.result > 0) {
            // The cast down from VARIANT is valid because each buffer in the table is the address
            // of a Variant. Text is also used here on the VARIANT that holds its string by
            // reference.
            EXPECT_EQ(static_cast<Variant *>(row.buffer)->Text(), row.text);
        } else {
            EXPECT_EQ(Error(), 87);
        }
    }
    EXPECT_EQ(number.lVal, 7);
    zavrix_->GetPosition(&result);
    EXPECT_EQ(result, 0);  // the refused store rolled the read back
    // A null buffer is refused as a wrong type is, through the result and without a failing
    // HRESULT.
    EXPECT_EQ(zavrix_->GetText(nullptr, -1, 0, ZVX_TEXT_PREFIXED, &result), S_OK);
    EXPECT_EQ(result, -1);
    // Freed through the variable, because storing by reference may have put another string in
    // place of "old".
    SysFreeString(referenced);
}

// GetBit stores the byte into the integer the client gave, or a VT_UI1 for an empty one;
// PutBit reads any integer type and writes its low 8 bits.
TEST_F(MarshallingTest, BitsAreIntegersOfEveryWidth) {
    struct Row {
        VARTYPE type;
        LONG value;
        bool accepted;
    };
    // The accepted values all end in eight set bits, for example 0x1FF & 0xFF = 0xFF and 0x7FF &
    // 0xFF = 0xFF, so one expectation serves all widths. VT_BOOL is refused although its -1 has
    // those bits too: the type decides, not the value.
    const Row rows[] = {{VT_I1, -1, true},    {VT_UI1, 255, true},   {VT_I2, 0x1FF, true},
                        {VT_UI2, 0xFF, true}, {VT_I4, 0x7FF, true},  {VT_UI4, 0xFF, true},
                        {VT_INT, 0xFF, true}, {VT_UINT, 0xFF, true}, {VT_BOOL, -1, false},
                        {VT_R8, 1, false},    {VT_BSTR, 0, false}};
    LONG position = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        Variant bits = Variant::Of(row.type);
        // The members of the VARIANT share their storage, so on a little-endian machine the low
        // bytes of lVal are also the value of the narrower integers. The string row needs 0, since
        // another number would be read as a string pointer.
        bits.lVal = row.value;
        LONG result = 0;
        EXPECT_EQ(zavrix_->PutBit(&bits, 8, position, &result), S_OK);
        EXPECT_EQ(result, row.accepted ? 8 : -1);
        if (!row.accepted) continue;
        // Writes the bits out before the same byte is read back.
        zavrix_->Flush(&result);
        Variant read = Variant::Of(row.type);
        EXPECT_EQ(zavrix_->GetBit(&read, 8, position, &result), S_OK);
        EXPECT_EQ(result, 8);
        EXPECT_EQ(read.vt, row.type);
        // Only the low byte is compared, as the wider types have more bits than the 8 that were
        // read.
        EXPECT_EQ(read.ulVal & 0xFFu, 0xFFu);
        // Moves on only after an accepted row, so the eight accepted types fill bytes 0 to 7 one
        // after another and refused rows leave no gap.
        ++position;
    }
    Variant empty;
    LONG result = 0;
    // Byte 0 is 0xFF from the first row, so its first 3 bits give 0x7 and 8 - 3 = 5 bits stay
    // pending for the call with a count of 0 below.
    EXPECT_EQ(zavrix_->GetBit(&empty, 3, 0, &result), S_OK);
    EXPECT_EQ(empty.vt, VT_UI1);
    EXPECT_EQ(empty.bVal, 0x7);
    Variant untouched = Variant::Of(VT_I2);
    untouched.iVal = 1234;
    EXPECT_EQ(zavrix_->GetBit(&untouched, 0, -1, &result), S_OK);
    EXPECT_EQ(result, 5);  // the bits pending after the read of 3; no byte was read
    EXPECT_EQ(untouched.iVal, 1234);
}

// The attribute word goes into an empty, VT_I4 or VT_UI4 VARIANT, only when the engine found a
// file; anything else is refused before the file is examined.
TEST_F(MarshallingTest, CheckFileStoresAttributesOnlyOfAFile) {
    Variant file(Wide(folder_.Path("data.bin")).c_str());
    Variant folder(Wide(folder_.Path("")).c_str());
    Variant missing(Wide(folder_.Path("missing")).c_str());
    struct Row {
        const char *what;
        Variant *name;
        VARTYPE type;
        LONG result;
        VARTYPE after;
    };
    // The last column is the type afterwards: an empty VARIANT turns into VT_I4 only for a file,
    // an accepted type is kept, and a refused one stays as it came.
    const Row rows[] = {
        {"file into empty", &file, VT_EMPTY, 1, VT_I4},
        {"file into VT_UI4", &file, VT_UI4, 1, VT_UI4},
        {"folder: nothing stored", &folder, VT_EMPTY, 0, VT_EMPTY},
        {"missing: nothing stored", &missing, VT_EMPTY, 0, VT_EMPTY},
        {"string refused", &file, VT_BSTR, -1, VT_BSTR},
        {"short refused", &file, VT_I2, -1, VT_I2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Variant attributes = Variant::Of(row.type);
        LONG result = 0;
        EXPECT_EQ(zavrix_->CheckFile(row.name, &attributes, &result), S_OK);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(attributes.vt, row.after);
        if (row.result == 1) {
            EXPECT_EQ(attributes.lVal & 0x20, 0x20);
        }
    }
    LONG result = 0;
    // Without a place for the attributes, the call still answers whether the file exists.
    EXPECT_EQ(zavrix_->CheckFile(&file, nullptr, &result), S_OK);
    EXPECT_EQ(result, 1);
}

TEST_F(MarshallingTest, TimeStampsGoIntoTheWantedDates) {
    // The empty VARIANT asks for a date and the omitted ones do not, so only the modification time
    // may be filled in.
    Variant creation = Variant::Missing(), modification, access = Variant::Missing();
    LONG result = 0;
    EXPECT_EQ(zavrix_->GetTimeStamp(&creation, &modification, &access, &result), S_OK);
    // On success the result is the type code VT_DATE, not a count or 0.
    EXPECT_EQ(result, VT_DATE);
    EXPECT_EQ(modification.vt, VT_DATE);
    // A DATE counts days from 30 December 1899, so 40000 falls in July 2009; the new file's time
    // must lie after that, while a date left at 0 would fail.
    EXPECT_GT(modification.date, 40000.0);
    EXPECT_EQ(creation.vt, VT_ERROR);
    DATE referenced = 0;
    Variant byReference = Variant::Of(VT_BYREF | VT_DATE);
    byReference.pdate = &referenced;
    EXPECT_EQ(zavrix_->GetTimeStamp(nullptr, nullptr, &byReference, &result), S_OK);
    EXPECT_EQ(result, VT_DATE);
    EXPECT_GT(referenced, 40000.0);

    Variant number(3);
    // Two refusals with one set of checks: no date wanted at all, and a number where a date should
    // go. The number must still be 3 afterwards.
    for (auto call : std::initializer_list<std::function<HRESULT(LONG *)>>{
             [&](LONG *out) { return zavrix_->GetTimeStamp(nullptr, nullptr, nullptr, out); },
             [&](LONG *out) { return zavrix_->GetTimeStamp(&creation, &number, nullptr, out); }}) {
        EXPECT_EQ(call(&result), S_OK);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Error(), 87);
    }
    EXPECT_EQ(number.lVal, 3);
}

// MakePath: an empty string is left out; at least one part must be given.
TEST_F(MarshallingTest, MakePathTakesOptionalParts) {
    Variant empty(u""), folder(u"/x"), file(u"y.txt"), number(1);
    struct Row {
        const char *what;
        VARIANT *folder, *file;
        const char16_t *path;  // null: refused
    };
    const Row rows[] = {
        {"both", &folder, &file, u"/x/y.txt"},
        {"folder only", &folder, nullptr, u"/x"},
        {"file only", nullptr, &file, u"y.txt"},
        {"empty folder, no file: the engine refuses", &empty, nullptr, nullptr},
        {"neither", nullptr, nullptr, nullptr},
        {"a number", &number, &file, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The out-string starts with a value of its own so that a refusal can be seen to set it to
        // null. The first pointer is kept because the call may replace it without freeing it; the
        // end of the loop frees it only if it was replaced, to avoid freeing it twice.
        BSTR path = SysAllocString(u"garbage");
        BSTR before = path;
        EXPECT_EQ(zavrix_->MakePath(row.folder, row.file, VARIANT_FALSE, &path), S_OK);
        if (row.path == nullptr) {
            EXPECT_EQ(path, nullptr);
            EXPECT_EQ(Error(), 87);
        } else {
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(std::u16string(path), row.path);
        }
        SysFreeString(path);
        if (path != before) SysFreeString(before);
    }
}

TEST_F(MarshallingTest, SplitPathFillsTheWantedParts) {
    Variant path(u"/a/b.txt"), empty(u""), null = NullString();
    Variant folder(u"old"), number(4);
    LONG result = 0;
    EXPECT_EQ(zavrix_->SplitPath(&path, &folder, nullptr, VARIANT_FALSE, &result), S_OK);
    EXPECT_EQ(result, 3);  // "/a" with its terminator
    EXPECT_EQ(folder.Text(), u"/a");
    struct Row {
        const char *what;
        VARIANT *path, *folder, *file;
    };
    // At least one part has to be wanted and the path must have characters; an empty and a null
    // string are refused alike. The number shows that an unsuitable target is refused and keeps
    // its value.
    const Row refused[] = {{"no part wanted", &path, nullptr, nullptr},
                           {"empty path", &empty, &folder, nullptr},
                           {"null path", &null, &folder, nullptr},
                           {"a number as the folder", &path, &number, nullptr}};
    for (const Row &row : refused) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(zavrix_->SplitPath(row.path, row.folder, row.file, VARIANT_FALSE, &result), S_OK);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Error(), 87);
    }
    EXPECT_EQ(number.lVal, 4);
}

}  // namespace
