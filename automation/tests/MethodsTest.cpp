// Every method once, through IDispatch by name with the defaults left out, and the engine's
// result handed over unchanged.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "ZavrixFixture.h"

namespace {

// Calls the component's methods by name and compares their results with what the engine is
// expected to give, mostly on a small data.bin in the temporary folder. Run returns a numeric
// result and leaves the HRESULT in last_, while Call fills an Outcome and is used where the result
// is a string or a boolean. Position, size and transfer counts carry over from call to call, so
// the lines of a test cannot be reordered freely. Several tests first switch error handling off,
// so that a failure arrives as a plain result and not as an exception. The last test goes through
// the table of functions instead.
class MethodsTest : public ZavrixFixture {
protected:
    // The folder belongs to the base class and so exists before this member is initialised.
    Variant path_{Wide(folder_.Path("data.bin")).c_str()};
};

TEST_F(MethodsTest, FileBindingAndStateThroughDispatch) {
    EXPECT_EQ(Run(u"Initialize"), 0);  // mode 259 and 16384 bytes by default
    EXPECT_EQ(Run(u"GetMode"), ZVX_MODE_RDWR_CLOSE);
    EXPECT_EQ(Run(u"GetBufferSize"), 16384);
    // The file does not exist yet and error handling is still on, so the call ends in an
    // exception; the failure is then asked for separately.
    Run(u"Open", {path_});  // Create defaults to False
    EXPECT_EQ(last_, DISP_E_EXCEPTION);
    EXPECT_EQ(Run(u"GetFailure"), ZVX_FAILURE_OPEN);
    // A VT_BOOL without a value is False, so this switches error handling off; the same form
    // passes False to other methods below.
    Run(u"EnableErrorHandling", {Variant::Of(VT_BOOL)});
    // The argument is named "create" here and "Create" further down: names are matched without
    // regard to case.
    EXPECT_EQ(Run(u"Open", {path_}, {{u"create", Variant::Of(VT_BOOL)}}), ZVX_FAILURE_OPEN);
    EXPECT_EQ(last_, S_OK);
    Variant yes = Variant::Of(VT_BOOL);
    yes.boolVal = VARIANT_TRUE;
    EXPECT_EQ(Run(u"Open", {path_}, {{u"Create", yes}}), 0);
    EXPECT_EQ(last_, S_OK);

    Outcome name;
    // GetName gives a string, which Run with its numeric result could not return.
    Call(zavrix_.Get(), u"GetName", {}, {}, name);
    EXPECT_EQ(name.result.Text(), Wide(folder_.Path("data.bin")));
    EXPECT_GE(Run(u"GetFile"), 0);
    EXPECT_EQ(Run(u"GetSize"), 0);
    EXPECT_EQ(Run(u"SetSize", {Variant(100)}), 0);
    EXPECT_EQ(Run(u"GetSize"), 100);
    // The numbers build on each other: position 10 and a skip of 5 give 15, size 100 and an
    // expansion by 20 give 120, and shrinking by 30 leaves 90.
    EXPECT_EQ(Run(u"SetPosition", {Variant(10)}), 0);
    EXPECT_EQ(Run(u"Skip", {Variant(5)}), 5);
    EXPECT_EQ(Run(u"GetPosition"), 15);
    EXPECT_EQ(Run(u"Expand", {Variant(0), Variant(20)}), 120);
    EXPECT_EQ(Run(u"Shrink", {Variant(0), Variant(30)}), 90);
    EXPECT_EQ(Run(u"SetActiveBufferSize", {Variant(4096)}), 0);
    EXPECT_EQ(Run(u"GetActiveBufferSize"), 4096);
    EXPECT_EQ(Run(u"Flush"), 0);
    EXPECT_EQ(Run(u"GetCodePage"), 0);
    Run(u"SetCodePage", {Variant(65001)});
    EXPECT_EQ(Run(u"GetCodePage"), 65001);
    Run(u"EnableUnicode", {Variant::Of(VT_BOOL)});
    Outcome unicode;
    Call(zavrix_.Get(), u"IsUnicodeEnabled", {}, {}, unicode);
    EXPECT_EQ(unicode.result.vt, VT_BOOL);
    EXPECT_EQ(unicode.result.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Run(u"Detach"), 0);
    // After Detach no file is bound: the descriptor reads as -1, and Close still gives 0.
    EXPECT_EQ(Run(u"GetFile"), -1);
    EXPECT_EQ(last_, S_OK);
    EXPECT_EQ(Run(u"Close"), 0);
}

TEST_F(MethodsTest, TypedTransfersAndCountersThroughDispatch) {
    OpenNew(zavrix_.Get(), "data.bin");
    Variant longs = Variant::Longs({1, -2, 3});
    // The count of -1 takes the whole array: 3 elements of 4 bytes, hence 12 in the transfer
    // counters.
    EXPECT_EQ(Run(u"PutLong", {longs, Variant(-1), Variant(0)}), 3);
    EXPECT_EQ(Run(u"GetTransfer"), 12);
    EXPECT_EQ(Run(u"GetWriteTransfer"), 12);
    // Comes before the read so that the write counter is seen to go back to 0 by itself; the read
    // counter is checked separately below.
    Run(u"ClearWriteTransfer");
    EXPECT_EQ(Run(u"GetWriteTransfer"), 0);

    Variant back = Variant::Longs({0, 0, 0});
    EXPECT_EQ(Run(u"GetLong", {Variant::RefTo(back), Variant(-1), Variant(0)}), 3);
    // The array was passed by reference and is filled in place, so its data can be looked at
    // directly.
    const LONG *values = static_cast<const LONG *>(back.parray->pvData);
    EXPECT_EQ(values[1], -2);
    EXPECT_EQ(Run(u"GetReadTransfer"), 12);
    Run(u"ClearReadTransfer");
    EXPECT_EQ(Run(u"GetReadTransfer"), 0);
    // The read ended at offset 12, so giving back its 12 bytes leads to position 0.
    EXPECT_EQ(Run(u"UnGet"), 12);  // Size defaults to -1: all of the last read
    EXPECT_EQ(Run(u"GetPosition"), 0);
    // The result is a byte offset, not an index: -2 is the second value and starts at byte 4.
    EXPECT_EQ(Run(u"FindLong", {Variant(-2)}), 4);

    struct Row {
        const char16_t *put, *get, *find;
        VARTYPE type;
        LONG width;
    };
    // The width is the number of bytes one value takes in the file. PutVariant has no type in its
    // name and follows the VARIANT, so a VT_R8 takes 8.
    const Row rows[] = {{u"PutByte", u"GetByte", u"FindByte", VT_UI1, 1},
                        {u"PutShort", u"GetShort", u"FindShort", VT_I2, 2},
                        {u"PutFloat", u"GetFloat", u"FindFloat", VT_R4, 4},
                        {u"PutDouble", u"GetDouble", u"FindDouble", VT_R8, 8},
                        {u"PutVariant", u"GetVariant", u"FindVariant", VT_R8, 8}};
    for (const Row &row : rows) {
        // Each row writes at the current end of the file, so the values of earlier rows stay in
        // place.
        const LONG position = Run(u"GetSize");
        SCOPED_TRACE(reinterpret_cast<const char *>(row.put));
        Variant value = Variant::Of(VT_I4);
        value.lVal = 77;
        Variant typed;
        // 77 has an exact form in all these types, so converting the value that was read back to
        // VT_I4 must give 77 again without rounding.
        ASSERT_EQ(VariantChangeType(&typed, &value, 0, row.type), S_OK);
        EXPECT_EQ(Run(row.put, {typed, Variant(-1), Variant(position)}), 1);
        EXPECT_EQ(Run(u"GetTransfer"), row.width);
        Variant read = Variant::Of(row.type);
        EXPECT_EQ(Run(row.get, {Variant::RefTo(read), Variant(1), Variant(position)}), 1);
        EXPECT_EQ(read.vt, row.type);
        Variant readAsLong;
        ASSERT_EQ(VariantChangeType(&readAsLong, &read, 0, VT_I4), S_OK);
        EXPECT_EQ(readAsLong.lVal, 77);
        // The search begins where the row wrote, so it has to answer with that same offset; equal
        // bytes further up in the file play no part.
        EXPECT_EQ(Run(row.find, {typed, Variant(-1), Variant(position)}), position);
    }
}

TEST_F(MethodsTest, TextsBitsAndFileServicesThroughDispatch) {
    OpenNew(zavrix_.Get(), "data.bin");
    // Some of the copies below are meant to fail, and with the switch off their failure codes come
    // back as results.
    Run(u"EnableErrorHandling", {Variant::Of(VT_BOOL)});
    Variant text(u"Hello");
    EXPECT_EQ(Run(u"PutText", {text, Variant(-1), Variant(0)}), 5);
    // The file holds only the first text at this point, so its size is the offset where the wide
    // text will start.
    const LONG wideAt = Run(u"GetSize");
    EXPECT_EQ(Run(u"PutUnicodeText", {text}, {{u"Format", Variant(ZVX_TEXT_NULLTERM)}}), 6);
    Variant read;
    // Reading gives 6 where writing gave 5, one more than the characters of "Hello". The wide text
    // with its terminator gives 6 both ways.
    EXPECT_EQ(Run(u"GetText", {Variant::RefTo(read), Variant(-1), Variant(0)}), 6);
    EXPECT_EQ(read.Text(), u"Hello");
    Variant wide;
    EXPECT_EQ(Run(u"GetUnicodeText",
                  {Variant::RefTo(wide), Variant(-1), Variant(wideAt), Variant(ZVX_TEXT_NULLTERM)}),
              6);
    EXPECT_EQ(wide.Text(), u"Hello");
    EXPECT_EQ(Run(u"FindText", {text}), 0);
    EXPECT_EQ(Run(u"FindUnicodeText",
                  {text, Variant(-1), Variant(1), Variant(-1), Variant(ZVX_FIND_TEXT_STRING)}),
              wideAt);

    const LONG bitsAt = Run(u"GetSize");
    Variant bits = Variant::Of(VT_UI1);
    bits.bVal = 0x5;
    // No position is given, so the bits go to the current one; the read at bitsAt below finds them
    // only if that was the end of the file.
    EXPECT_EQ(Run(u"PutBit", {bits, Variant(3)}), 3);
    // Three bits do not fill a byte, so the partly filled one has to be written out before it can
    // be read back.
    EXPECT_EQ(Run(u"Flush"), 0);
    Variant gotBits;
    EXPECT_EQ(Run(u"GetBit", {Variant::RefTo(gotBits), Variant(3), Variant(bitsAt)}), 3);
    EXPECT_EQ(gotBits.vt, VT_UI1);
    EXPECT_EQ(gotBits.bVal, 0x5);

    Variant modified;
    // The first date is marked as omitted and the third is left off altogether; only the
    // modification time is asked for.
    EXPECT_EQ(Run(u"GetTimeStamp", {Variant::Missing(), Variant::RefTo(modified)}), VT_DATE);
    EXPECT_EQ(modified.vt, VT_DATE);

    Variant source(Wide(folder_.Path("data.bin")).c_str());
    Variant copy(Wide(folder_.Path("copy.bin")).c_str());
    Variant moved(Wide(folder_.Path("moved.bin")).c_str());
    // The steps depend on each other: the copy must be absent before it is made and present for
    // the second attempt to fail, whether Overwrite is left out or given as False. It is then
    // moved and deleted, so the last check finds nothing.
    EXPECT_EQ(Run(u"CheckFile", {copy}), 0);
    EXPECT_EQ(Run(u"CopyFile", {source, copy}), 0);
    EXPECT_EQ(Run(u"CopyFile", {source, copy}), ZVX_FAILURE_FILE);  // Overwrite defaults False
    EXPECT_EQ(Run(u"CopyFile", {source, copy}, {{u"Overwrite", Variant::Of(VT_BOOL)}}),
              ZVX_FAILURE_FILE);
    Variant attributes;
    EXPECT_EQ(Run(u"CheckFile", {copy, Variant::RefTo(attributes)}), 1);
    EXPECT_EQ(attributes.vt, VT_I4);
    EXPECT_EQ(attributes.lVal & 0x10, 0);
    EXPECT_EQ(Run(u"MoveFile", {copy, moved}), 0);
    EXPECT_EQ(Run(u"DeleteFile", {moved}), 0);
    EXPECT_EQ(Run(u"CheckFile", {moved}), 0);

    Outcome folder;
    Call(zavrix_.Get(), u"GetFolder", {Variant(ZVX_FOLDER_WINDOWS)}, {}, folder);
    EXPECT_EQ(folder.result.Text(), u"/usr");
    Outcome path;
    Call(zavrix_.Get(), u"MakePath", {Variant(u"/a/b"), Variant(u"c.txt")}, {}, path);
    EXPECT_EQ(path.result.Text(), u"/a/b/c.txt");
    Variant folderPart, filePart;
    // The result 6 is the 5 characters of "c.txt" and a terminator; the folder part "/a/b" would
    // need only 5.
    EXPECT_EQ(Run(u"SplitPath",
                  {Variant(u"/a/b/c.txt"), Variant::RefTo(folderPart), Variant::RefTo(filePart)}),
              6);
    EXPECT_EQ(folderPart.Text(), u"/a/b");
    EXPECT_EQ(filePart.Text(), u"c.txt");
}

// A name whose string holds a zero character is refused (error 123) by every method that takes
// a name, rather than cut at the zero, so that "keep.bin" + zero + "junk" never reaches keep.bin.
TEST_F(MethodsTest, NamesWithAZeroInsideAreRefused) {
    const std::string keep = folder_.Path("keep.bin");
    WriteContents(keep, "kept");
    // The zero is added as a string of one character, because in a literal it would end the text
    // and "junk" would be lost.
    const std::u16string cut = Wide(keep) + std::u16string(1, u'\0') + u"junk";
    Variant zeroInside = Variant::Of(VT_BSTR);
    zeroInside.bstrVal = SysAllocStringLen(cut.data(), static_cast<UINT>(cut.size()));
    Variant leadingZero = Variant::Of(VT_BSTR);
    // Nothing stands before the zero here, so cutting it would leave an empty name; the explicit
    // length of 5 keeps the zero and the four letters.
    leadingZero.bstrVal = SysAllocStringLen(u"\0junk", 5);
    Variant other(Wide(folder_.Path("other.bin")).c_str());
    Variant folderPart, filePart;
    // The arguments are plain VARIANT copies that share their strings with the variables above, so
    // those variables have to stay alive as long as the table.
    const struct {
        const char *trace;
        const char16_t *method;
        std::vector<VARIANT> arguments;
    } calls[] = {
        {"Open", u"Open", {zeroInside}},
        {"CheckFile", u"CheckFile", {zeroInside}},
        {"CopyFile from", u"CopyFile", {zeroInside, other}},
        {"CopyFile to", u"CopyFile", {other, zeroInside}},
        {"MoveFile", u"MoveFile", {zeroInside, other, Variant::Of(VT_BOOL)}},
        {"DeleteFile", u"DeleteFile", {zeroInside}},
        {"SplitPath", u"SplitPath",
         {zeroInside, Variant::RefTo(folderPart), Variant::RefTo(filePart)}},
    };
    EXPECT_EQ(Run(u"Initialize", {Variant(ZVX_MODE_RDWR)}), 0);
    Run(u"EnableErrorHandling", {Variant::Of(VT_BOOL)});
    // The name must be refused before the files are looked at: copying from the absent other.bin
    // would otherwise give a missing file and not an invalid name. After each call keep.bin must
    // have its contents and other.bin must not have appeared.
    for (const auto &call : calls) {
        SCOPED_TRACE(call.trace);
        EXPECT_EQ(Run(call.method, call.arguments), ZVX_FAILURE_INTERNAL);
        EXPECT_EQ(Run(u"GetError"), ERROR_INVALID_NAME);
        EXPECT_EQ(ReadContents(keep), "kept");
        EXPECT_FALSE(std::filesystem::exists(folder_.Path("other.bin")));
    }
    // MakePath returns a string and no result code, so the refusal is read from the error number.
    // An empty part would simply be left out of the path, and a leading zero must not be taken for
    // one.
    for (const Variant *name : {&zeroInside, &leadingZero}) {
        Outcome path;
        Call(zavrix_.Get(), u"MakePath", {Variant(u"/a"), *name}, {}, path);
        EXPECT_EQ(Run(u"GetError"), ERROR_INVALID_NAME);
    }
    EXPECT_EQ(Run(u"GetFile"), -1) << "nothing opened";
}

// A script's move of a file onto itself, under the same name or another one, keeps the file.
TEST_F(MethodsTest, MovingAFileOntoItselfKeepsIt) {
    const std::string path = folder_.Path("kept.bin");
    WriteContents(path, "kept");
    Variant name(Wide(path).c_str());
    // Another spelling of the same file: the two names differ as text, so comparing the strings
    // would not reveal that source and target are one.
    Variant dotted(Wide(folder_.Path("./kept.bin")).c_str());
    Variant overwrite = Variant::Of(VT_BOOL);
    // Overwriting is the case that matters: removing the target to make room for the move would
    // remove the source with it.
    overwrite.boolVal = VARIANT_TRUE;
    Run(u"EnableErrorHandling", {Variant::Of(VT_BOOL)});
    EXPECT_EQ(Run(u"MoveFile", {name, name, overwrite}), 0);
    EXPECT_EQ(Run(u"MoveFile", {name, dotted, overwrite}), 0);
    EXPECT_EQ(ReadContents(path), "kept");
}

TEST_F(MethodsTest, AttachTakesAHandleWithOrWithoutAName) {
    const int descriptor = open(folder_.Path("attached.bin").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(descriptor, 0);
    // Without the closing mode the descriptor remains the test's own: it is attached twice and
    // closed by the test at the end.
    EXPECT_EQ(Run(u"Initialize", {Variant(ZVX_MODE_RDWR)}), 0);
    Run(u"EnableErrorHandling", {Variant::Of(VT_BOOL)});
    EXPECT_EQ(Run(u"Attach", {Variant(descriptor)}), 0);
    EXPECT_EQ(Run(u"GetFile"), descriptor);
    Outcome name;
    Call(zavrix_.Get(), u"GetName", {}, {}, name);
    EXPECT_EQ(name.result.Text(), u"");
    // Ends the binding but leaves the descriptor open, so it can be attached again with a name.
    EXPECT_EQ(Run(u"Detach"), 0);
    EXPECT_EQ(Run(u"Attach", {Variant(descriptor), Variant(u"named")}), 0);
    Call(zavrix_.Get(), u"GetName", {}, {}, name);
    EXPECT_EQ(name.result.Text(), u"named");
    // The name may be left out, but if given it has to be a string; a number is refused with error
    // 87.
    EXPECT_EQ(Run(u"Attach", {Variant(descriptor), Variant(5)}), -1);
    EXPECT_EQ(Run(u"GetError"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Run(u"Detach"), 0);
    close(descriptor);
}

// Through the table of functions, the same results as through IDispatch.
TEST_F(MethodsTest, TableOfFunctionsGivesTheEngineResults) {
    // With the high byte first, 0x0102 is stored as the bytes 01 02; the single byte 03 follows at
    // offset 2.
    OpenNew(zavrix_.Get(), "data.bin", ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND);
    Variant shorts = Variant::Of(VT_I2);
    shorts.iVal = 0x0102;
    LONG count = 0;
    EXPECT_EQ(zavrix_->PutShort(&shorts, -1, 0, &count), S_OK);
    EXPECT_EQ(count, 1);
    Variant byte = Variant::Of(VT_UI1);
    byte.bVal = 0x03;
    EXPECT_EQ(zavrix_->PutByte(&byte, -1, 2, &count), S_OK);
    // Closing writes out the buffer, which has to happen before the file is read from outside the
    // object.
    EXPECT_EQ(zavrix_->Close(&count), S_OK);
    EXPECT_EQ(ReadContents(folder_.Path("data.bin")), std::string("\x01\x02\x03", 3));

    LONG found = 0;
    // No file is bound after Close. Error handling has not been switched off yet, so Windows error
    // 6 comes back as the HRESULT 0x80070006.
    EXPECT_EQ(zavrix_->FindByte(&byte, -1, 0, -1, 0, &found), HRESULT_FROM_WIN32(6));
    EXPECT_EQ(found, -1);  // no file bound
    VARIANT_BOOL enabled = 0;
    EXPECT_EQ(zavrix_->IsErrorHandlingEnabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    EXPECT_EQ(zavrix_->EnableErrorHandling(VARIANT_FALSE), S_OK);
    EXPECT_EQ(zavrix_->IsErrorHandlingEnabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    LONG failure = 0;
    // The failure of the search above is still recorded, although several calls have succeeded
    // since; only ClearError sets it back to 0.
    EXPECT_EQ(zavrix_->GetFailure(&failure), S_OK);
    EXPECT_EQ(failure, ZVX_FAILURE_INTERNAL);
    EXPECT_EQ(zavrix_->ClearError(), S_OK);
    EXPECT_EQ(zavrix_->GetFailure(&failure), S_OK);
    EXPECT_EQ(failure, 0);
}

}  // namespace
