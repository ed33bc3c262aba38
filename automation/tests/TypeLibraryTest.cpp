// The type library as the module carries it: its types in order, every method with its
// dispatch identifier, help string and parameter names, the defaults and the constants.
#include <winapi/Owners.h>
#include <winapi/TypeLib.h>

#include "ZavrixFixture.h"

namespace {

// One expected method. The tests use a row's place in its table as the function index, so rows
// must stay in the library's order. The index can't be computed from the identifier: kMethods goes
// from 0x40 straight to 0x42, so CheckFile has index 64 but identifier 0x42 (66).
struct MethodRow {
    MEMBERID id;
    const char16_t *name;
    const char16_t *help;
    // An empty string stands for a method with no parameters at all, as in ClearReadTransfer.
    const char16_t *parameters;  // separated by commas, the retval last
};

// clang-format off
const MethodRow kMethods[] = {
    {0x01, u"Initialize", u"Initializes object, sets access mode and allocates buffer size.", u"Mode,BufferSize,RetCode"},
    {0x02, u"Open", u"Opens or creates file optionally truncating to zero size.", u"FileName,Create,Truncate,Timeout,RetCode"},
    {0x03, u"Close", u"Closes and detaches file from object.", u"RetCode"},
    {0x04, u"Attach", u"Attaches opened file to object.", u"FileHandle,FileName,RetCode"},
    {0x05, u"Detach", u"Detaches file closing if necessary.", u"RetCode"},
    {0x06, u"Flush", u"Flushes data buffer writing to file if necessary.", u"RetCode"},
    {0x07, u"GetBit", u"Reads individual bits.", u"BitBuffer,NumberOfBits,FilePosition,RetCount"},
    {0x08, u"GetByte", u"Reads byte sequence.", u"ByteBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x09, u"GetShort", u"Reads short integer (16 bit) sequence.", u"ShortBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x0a, u"GetLong", u"Reads long integer (32 bit) sequence.", u"LongBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x0b, u"GetFloat", u"Reads single precision number (32 bit) sequence.", u"FloatBuffer,NumberOfElementst,FilePosition,RetCount"},
    {0x0c, u"GetDouble", u"Reads double precision number (64 bit) sequence.", u"DoubleBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x0d, u"GetText", u"Reads text in specified format.", u"TextBuffer,NumberOfCharacters,FilePosition,Format,RetCount"},
    {0x0e, u"GetUnicodeText", u"Reads unicode text in specified format.", u"TextBuffer,NumberOfCharacters,FilePosition,Format,RetCount"},
    {0x0f, u"GetVariant", u"Reads variant of specified type.", u"VariantBuffer,NumberOfElements,FilePosition,DataType,RetCount"},
    {0x10, u"UnGet", u"Rollbacks last Get() call (or its part).", u"Size,RetSize"},
    {0x11, u"PutBit", u"Writes individual bits.", u"BitBuffer,NumberOfBits,FilePosition,RetCount"},
    {0x12, u"PutByte", u"Writes byte sequence.", u"ByteBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x13, u"PutShort", u"Writes short integer (16 bit) sequence.", u"ShortBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x14, u"PutLong", u"Writes long integer (32 bit) sequence.", u"LongBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x15, u"PutFloat", u"Writes single precision number (32 bit) sequence.", u"FloatBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x16, u"PutDouble", u"Writes double precision number (64 bit) sequence.", u"DoubleBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x17, u"PutText", u"Writes text in specified format.", u"TextBuffer,NumberOfCharacters,FilePosition,Format,RetCount"},
    {0x18, u"PutUnicodeText", u"Writes unicode text in specified format.", u"TextBuffer,NumberOfCharacters,FilePosition,Format,RetCount"},
    {0x19, u"PutVariant", u"Writes variant data.", u"VariantBuffer,NumberOfElements,FilePosition,RetCount"},
    {0x1a, u"FindByte", u"Searches for byte sequence.", u"ByteData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x1b, u"FindShort", u"Searches for short integer (16 bit) sequence.", u"ShortData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x1c, u"FindLong", u"Searches for long integer (32 bit) sequence.", u"LongData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x1d, u"FindFloat", u"Searches for single precision number (32 bit) sequence.", u"FloatData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x1e, u"FindDouble", u"Searches for double precision number (64 bit) sequence.", u"DoubleData,NumberOfElements,StartingPosition,Range,__MIDL_0015,FindPos"},
    {0x1f, u"FindText", u"Searches for text in specifed format.", u"TextData,NumberOfCharacters,StartingPosition,Range,Options,FindPos"},
    {0x20, u"FindUnicodeText", u"Searches for unicode text in specfied format.", u"TextData,NumberOfCharacters,StartingPosition,Range,Options,FindPos"},
    {0x21, u"FindVariant", u"Searches for variant data.", u"VariantData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x22, u"GetPosition", u"Returns current read/write position.", u"Position"},
    {0x23, u"SetPosition", u"Sets current read/write position.", u"FilePosition,RetCode"},
    {0x24, u"Skip", u"Moves current read/write position.", u"Offset,RetCode"},
    {0x25, u"GetSize", u"Returns file size.", u"Size"},
    {0x26, u"SetSize", u"Changes file size.", u"FileSize,RetCode"},
    {0x27, u"Expand", u"Inserts data block into file.", u"FilePosition,BlockSize,NewSize"},
    {0x28, u"Shrink", u"Deletes data block from file.", u"FilePosition,BlockSize,NewSize"},
    {0x29, u"Copy", u"Copies data to or from another file.", u"OtherZavrix,FilePosition,BlockSize,CopyPosition,Inbound,RetCount"},
    {0x2a, u"GetTransfer", u"Returns size of last data transfer.", u"Count"},
    {0x2b, u"GetReadTransfer", u"Returns total size of read transfers.", u"Count"},
    {0x2c, u"ClearReadTransfer", u"Resets total size of read transfers.", u""},
    {0x2d, u"GetWriteTransfer", u"Returns total size of write transfers.", u"Count"},
    {0x2e, u"ClearWriteTransfer", u"Resets total size of write transfers.", u""},
    {0x2f, u"GetActiveBufferSize", u"Returns size of active buffer.", u"Size"},
    {0x30, u"SetActiveBufferSize", u"Changes size of active buffer.", u"Size,RetCode"},
    {0x31, u"GetBufferSize", u"Returns size of buffer.", u"Size"},
    {0x32, u"GetBlockSize", u"Returns size of data in buffer.", u"Size"},
    {0x33, u"GetName", u"Returns file name.", u"FileName"},
    {0x34, u"GetFile", u"Returns file handle.", u"FileHandle"},
    {0x35, u"GetMode", u"Returns mode of operation.", u"Mode"},
    {0x36, u"GetTimeStamp", u"Returns file time stamp.", u"CreationDate,ModificationDate,LastAccessDate,RetCode"},
    {0x37, u"SetCodePage", u"Sets codepage for unicode conversion.", u"Codepage"},
    {0x38, u"GetCodePage", u"Returns codepage for unicode conversion.", u"Codepage"},
    {0x39, u"EnableUnicode", u"Enables unicode system calls.", u"Enable"},
    {0x3a, u"IsUnicodeEnabled", u"Checks if unicode system calls are enabled.", u"Enabled"},
    {0x3b, u"GetError", u"Returns error code of last operation.", u"ErrorCode"},
    {0x3c, u"GetFailure", u"Returns failure type of last operation.", u"FailureCode"},
    {0x3d, u"GetErrorDescription", u"Returns description of last error.", u"Description"},
    {0x3e, u"ClearError", u"Clears error and failure codes.", u""},
    {0x3f, u"EnableErrorHandling", u"Enables system error handling.", u"Enable"},
    {0x40, u"IsErrorHandlingEnabled", u"Checks if system error handling is enabled.", u"Enabled"},
    {0x42, u"CheckFile", u"Checks if specified file exists and optionally gets its attributes.", u"FileName,Attributes,RetCode"},
    {0x43, u"CopyFile", u"Copies specified file to new location.", u"SourceFileName,DestFileName,Overwrite,RetCode"},
    {0x44, u"MoveFile", u"Moves specified file to new location.", u"SourceFileName,DestFileName,Overwrite,RetCode"},
    {0x45, u"DeleteFile", u"Deletes specified file.", u"FileName,RetCode"},
    {0x46, u"GetFolder", u"Returns special folder.", u"Folder,FolderName"},
    {0x47, u"MakePath", u"Builds path from specified folder and file, optionally expanding to absolute path.", u"FolderName,FileName,Expand,Path"},
    {0x48, u"SplitPath", u"Splits path into folder and file, optionally expanding to absolute path.", u"Path,FolderName,FileName,Expand,RetCode"},
};
// clang-format on

class TypeLibraryTest : public ZavrixFixture {
protected:
    // The base SetUp registers the module and creates the object; the two steps here then read the
    // type library straight from the module file, without going through that object.
    void SetUp() override {
        ZavrixFixture::SetUp();
        // A path with no suffix gives the first library. The second is reached by adding "\2" to
        // the same path, as a later test does.
        ASSERT_EQ(LoadTypeLib(Wide(ZAVRIX_PATH).c_str(), library_.Out()), S_OK);
        ASSERT_EQ(library_->GetTypeInfoOfGuid(IID_IZavrix, interface_.Out()), S_OK);
    }
    // The type description and the library are dropped before the base TearDown, which releases
    // the object and then asks COM to free unused libraries.
    void TearDown() override {
        interface_.Reset();
        library_.Reset();
        ZavrixFixture::TearDown();
    }

    // Turns a BSTR from a type library call into a plain string, so that it can be compared with a
    // literal. A null BSTR becomes an empty string, so a missing name or help text shows up as a
    // failed comparison and not as a read through null. The text is copied up to its first null
    // character.
    static std::u16string Take(BSTR text) {
        const winapi::OwnedBstr owned(text);
        return owned ? owned.Get() : u"";
    }

    // The member's parameter names, separated by commas.
    std::u16string ParameterNames(MEMBERID id) {
        // GetNames puts the method's own name first and its parameters after it. The longest rows
        // in the tables have six parameters and so need seven slots, which leaves room in sixteen.
        BSTR names[16] = {};
        // Starting from zero means that a failed lookup joins nothing and gives an empty string.
        UINT count = 0;
        interface_->GetNames(id, names, 16, &count);
        std::u16string joined;
        // Index 0 is the method's own name: it goes through Take like the rest but is left out of
        // the result. The comma is added from index 2 on, so SetPosition, FilePosition, RetCode
        // gives "FilePosition,RetCode".
        for (UINT i = 0; i < count; ++i) {
            std::u16string name = Take(names[i]);
            if (i > 0) joined += (i > 1 ? u"," : u"") + name;
        }
        return joined;
    }

    // The first library and its description of IZavrix, loaded anew for each test by SetUp. Tests
    // of the second library load that one themselves.
    winapi::Owned<ITypeLib> library_;
    winapi::Owned<ITypeInfo> interface_;
};

// Checks the library's own attributes, then its types by index, then the flags and method count of
// IZavrix. The count matters to the next test, which walks only as far as the table goes and would
// not notice an extra method at the end.
TEST_F(TypeLibraryTest, TheLibraryHoldsTheClassTheInterfaceAndEightEnumerations) {
    BSTR name = nullptr, help = nullptr;
    // Index -1 asks for the documentation of the library itself and not of one of its types.
    ASSERT_EQ(library_->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), u"ZVXLIB");
    EXPECT_EQ(Take(help), u"Zavrix 2.1 Type Library");
    TLIBATTR *attributes = nullptr;
    ASSERT_EQ(library_->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, LIBID_ZVXLIB));
    // The library's version is 1.0 and is separate from the 2.1 in its help string. Clients and
    // the registry identify a type library by GUID and version together.
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    EXPECT_EQ(attributes->lcid, 0u);
    // Attribute and descriptor structures belong to the object that handed them out and go back
    // through its matching Release call, here and in the tests below.
    library_->ReleaseTLibAttr(attributes);

    struct TypeRow {
        const char16_t *name;
        TYPEKIND kind;
        const char16_t *help;
    };
    // The order is part of what is checked: a row's place is the type's index in the library. The
    // enumerations take indexes 2 to 9, and the test of enumeration values relies on those
    // numbers.
    const TypeRow types[] = {
        {u"Zavrix", TKIND_COCLASS, u"Zavrix Class"},
        {u"IZavrix", TKIND_INTERFACE, u"IZavrix Interface"},
        {u"ModeOfOperation", TKIND_ENUM, u"Modes of operation."},
        {u"TextFormat", TKIND_ENUM, u"Text format."},
        {u"VariantType", TKIND_ENUM, u"Variant types."},
        {u"SearchOptions", TKIND_ENUM, u"Search options."},
        {u"TextSearchOptions", TKIND_ENUM, u"Text search options."},
        {u"Codepage", TKIND_ENUM, u"Unicode conversion code pages."},
        {u"FailureType", TKIND_ENUM, u"Failure types."},
        {u"FolderType", TKIND_ENUM, u"Folder types."},
    };
    // This is an assertion that ends the test, because the loop below uses the same index for the
    // library and for the table.
    ASSERT_EQ(library_->GetTypeInfoCount(), std::size(types));
    for (UINT i = 0; i < std::size(types); ++i) {
        TYPEKIND kind{};
        library_->GetTypeInfoType(i, &kind);
        EXPECT_EQ(kind, types[i].kind) << i;
        ASSERT_EQ(library_->GetDocumentation(static_cast<INT>(i), &name, &help, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(Take(name), types[i].name);
        EXPECT_EQ(Take(help), types[i].help);
    }
    TYPEATTR *attribute = nullptr;
    ASSERT_EQ(interface_->GetTypeAttr(&attribute), S_OK);
    EXPECT_NE(attribute->wTypeFlags & TYPEFLAG_FDUAL, 0);
    // The count covers only the methods that IZavrix adds, 71 in the table. The seven inherited
    // from IUnknown and IDispatch are not among them.
    EXPECT_EQ(attribute->cFuncs, std::size(kMethods));
    interface_->ReleaseTypeAttr(attribute);
}

// Walks the functions by index and checks the identifier and the slot in the table of functions,
// then looks up the texts by identifier. Moving a method, renumbering it or renaming a parameter
// therefore fails here, as it would break compiled clients, late-bound clients or callers that
// name arguments.
TEST_F(TypeLibraryTest, EveryMethodHasItsIdHelpAndParameterNamesInTableOrder) {
    for (UINT i = 0; i < std::size(kMethods); ++i) {
        const MethodRow &row = kMethods[i];
        SCOPED_TRACE(i);
        FUNCDESC *function = nullptr;
        ASSERT_EQ(interface_->GetFuncDesc(i, &function), S_OK);
        EXPECT_EQ(function->memid, row.id);
        // IUnknown takes the first three slots and IDispatch the next four, so the first method
        // sits in slot 7. With 8-byte pointers Initialize is at offset 56 and SplitPath, at index
        // 70, is at (7 + 70) * 8 = 616.
        EXPECT_EQ(function->oVft, static_cast<SHORT>((7 + i) * sizeof(void *)));
        interface_->ReleaseFuncDesc(function);
        BSTR name = nullptr, help = nullptr;
        // The lookup uses the identifier from the row and not the index, which ties the name and
        // help to the number that IDispatch callers use.
        interface_->GetDocumentation(row.id, &name, &help, nullptr, nullptr);
        EXPECT_EQ(Take(name), row.name);
        EXPECT_EQ(Take(help), row.help);
        EXPECT_EQ(ParameterNames(row.id), row.parameters);
    }
}

TEST_F(TypeLibraryTest, OptionalParametersCarryTheirDefaults) {
    // A parameter is given by its zero-based place in the method: {0x02, 3, 5} says that the
    // fourth parameter of Open, Timeout, defaults to 5.
    struct Row {
        MEMBERID id;
        SHORT parameter;
        LONG value;  // VARIANT_FALSE for False
    };
    // This is a selection and not the full list of defaults. The 259 for Initialize's Mode is the
    // value that the enumeration test expects for ZVX_MODE_RDWR_CLOSE.
    const Row rows[] = {{0x01, 0, 259}, {0x01, 1, 16384}, {0x02, 1, 0},  {0x02, 3, 5},
                        {0x08, 1, -1},  {0x08, 2, -1},    {0x0f, 3, 12}, {0x10, 0, -1},
                        {0x1a, 2, 0},   {0x1a, 3, -1},    {0x1f, 4, 0},  {0x43, 2, 0},
                        {0x47, 2, 0},   {0x48, 3, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        FUNCDESC *function = nullptr;
        UINT index = 0;
        // GetFuncDesc takes an index, not an identifier, so the functions are scanned in order.
        // Descriptors passed over are released at once, while the matching one stays held for the
        // checks below.
        while (interface_->GetFuncDesc(index++, &function) == S_OK && function->memid != row.id)
            interface_->ReleaseFuncDesc(function);
        ASSERT_EQ(function->memid, row.id);
        // This refers to memory inside the function descriptor, so the descriptor may be released
        // only after the last use of param.
        const PARAMDESC &param = function->lprgelemdescParam[row.parameter].paramdesc;
        // The pointer to the default value has a meaning only when this flag is set, so the test
        // must stop here if it is not.
        ASSERT_NE(param.wParamFlags & PARAMFLAG_FHASDEFAULT, 0);
        Variant value;
        // Defaults are stored in the parameter's own type, a Boolean for some and a long for
        // others. Converting them to VT_I4 lets one column hold them all: VARIANT_FALSE becomes 0,
        // whereas VARIANT_TRUE would become -1.
        ASSERT_EQ(VariantChangeType(&value, &param.pparamdescex->varDefaultValue, 0, VT_I4), S_OK);
        EXPECT_EQ(value.lVal, row.value);
        interface_->ReleaseFuncDesc(function);
    }
}

// Checks how many constants each enumeration has, and for chosen constants the value, type and
// help string. A constant added to an enumeration must be counted here even if it gets no row.
TEST_F(TypeLibraryTest, EnumerationsHoldTheEngineValues) {
    struct Row {
        // Index of the enumeration in the library, from 2 for ModeOfOperation to 9 for FolderType.
        UINT type;
        const char16_t *name;
        LONG value;
        const char16_t *help;
    };
    const Row rows[] = {
        {2, u"ZVX_MODE_RDWR_CLOSE", 259,
         u"Read and write access to the object with automatic file closing."},
        {2, u"ZVX_MODE_BIGEND", 0x10000, u"Read and write data in big-endian byte order."},
        {3, u"ZVX_TEXT_STRING", 4, u"Fixed length text."},
        {4, u"ZVX_VARIANT_BYTE", 17, u"Byte (unsigned 8 bit)."},
        {4, u"ZVX_VARIANT_UINT", 23, u"Unsigned integer (32 bit)."},
        {5, u"ZVX_FIND_REVERSE", 1, u"Reverse search (from end of file)."},
        {6, u"ZVX_FIND_TEXT_STRING", 0x20000, u"Search for fixed length text."},
        {7, u"ZVX_CODEPAGE_UTF8", 65001, u"UTF-8 translation."},
        {8, u"ZVX_FAILURE_INTERNAL", -1,
         u"Non-file object error (memory allocation, invalid parameter)."},
        {8, u"ZVX_FAILURE_NOTFOUND", INT32_MIN, u"Data not found."},
        {9, u"ZVX_FOLDER_EXEC", 4, u"Application folder."},
    };
    // Number of constants in each enumeration, starting with the type at index 2, hence the
    // subtraction in the loop: FailureType is at index 8 and so has constants[6], which is 13.
    const UINT constants[] = {6, 4, 16, 1, 4, 7, 13, 5};
    for (UINT type = 2; type < 10; ++type) {
        winapi::Owned<ITypeInfo> info;
        ASSERT_EQ(library_->GetTypeInfo(type, info.Out()), S_OK);
        TYPEATTR *attribute = nullptr;
        info->GetTypeAttr(&attribute);
        EXPECT_EQ(attribute->cVars, constants[type - 2]) << type;
        for (const Row &row : rows) {
            if (row.type != type) continue;
            SCOPED_TRACE(reinterpret_cast<const char *>(row.name));
            // Without this flag a constant missing from the library would pass unnoticed, since
            // the comparisons below run only when the name matches.
            bool found = false;
            for (UINT i = 0; i < attribute->cVars; ++i) {
                VARDESC *var = nullptr;
                info->GetVarDesc(i, &var);
                BSTR name = nullptr;
                // The name is consumed on each pass, but the help string only on a match, so an
                // owner holds it for the passes that don't use it.
                winapi::OwnedBstr help;
                info->GetDocumentation(var->memid, &name, help.Out(), nullptr, nullptr);
                if (Take(name) == row.name) {
                    found = true;
                    EXPECT_EQ(var->varkind, VAR_CONST);
                    // The value is a VARIANT, and lVal is the right member to read only when its
                    // type is VT_I4.
                    EXPECT_EQ(var->lpvarValue->vt, VT_I4);
                    EXPECT_EQ(var->lpvarValue->lVal, row.value);
                    EXPECT_EQ(Take(help.Take()), row.help);
                }
                // The constant's value lies behind this descriptor, so the release comes after the
                // comparisons.
                info->ReleaseVarDesc(var);
            }
            EXPECT_TRUE(found);
        }
        info->ReleaseTypeAttr(attribute);
    }
}

// The first library is the one that clients have compiled against: its image, in the module and
// in zavrix.tlb, is the same to the byte as before the second library came.
TEST_F(TypeLibraryTest, TheFirstLibraryIsUnchangedToTheByte) {
    // Any change to the first library's contents, even to one help string, alters this hash. New
    // methods therefore go into the second library.
    const std::string image = ReadContents(ZAVRIX_TLB);
    std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
    // The bytes are read as unsigned so that values from 0x80 up enter the hash as 128 to 255 and
    // are not sign-extended over its upper bits. The multiplication wraps modulo 2 to the 64th, as
    // the hash requires.
    for (unsigned char byte : image)
        hash = (hash ^ byte) * 0x100000001B3u;
    EXPECT_EQ(image.size(), 26470u);
    EXPECT_EQ(hash, 0x009A5B0B1AC90104u);
    // The module must hold the same image in one unbroken run, so the separate file and the
    // embedded copy can't drift apart.
    EXPECT_NE(ReadContents(ZAVRIX_PATH).find(image), std::string::npos);
}

// clang-format off
const MethodRow kWideMethods[] = {
    {0x49, u"GetPosition64", u"Returns current read/write position (64 bit).", u"Position"},
    {0x4a, u"SetPosition64", u"Sets current read/write position (64 bit).", u"FilePosition,RetCode"},
    {0x4b, u"Skip64", u"Moves current read/write position (64 bit).", u"Offset,RetCode"},
    {0x4c, u"GetSize64", u"Returns file size (64 bit).", u"Size"},
    {0x4d, u"SetSize64", u"Changes file size (64 bit).", u"FileSize,RetCode"},
    {0x4e, u"FindByte64", u"Searches for byte sequence (64-bit positions).", u"ByteData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x4f, u"FindShort64", u"Searches for short integer (16 bit) sequence (64-bit positions).", u"ShortData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x50, u"FindLong64", u"Searches for long integer (32 bit) sequence (64-bit positions).", u"LongData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x51, u"FindFloat64", u"Searches for single precision number (32 bit) sequence (64-bit positions).", u"FloatData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x52, u"FindDouble64", u"Searches for double precision number (64 bit) sequence (64-bit positions).", u"DoubleData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x53, u"FindText64", u"Searches for text in specified format (64-bit positions).", u"TextData,NumberOfCharacters,StartingPosition,Range,Options,FindPos"},
    {0x54, u"FindUnicodeText64", u"Searches for unicode text in specified format (64-bit positions).", u"TextData,NumberOfCharacters,StartingPosition,Range,Options,FindPos"},
    {0x55, u"FindVariant64", u"Searches for variant data (64-bit positions).", u"VariantData,NumberOfElements,StartingPosition,Range,Options,FindPos"},
    {0x56, u"Expand64", u"Inserts data block into file (64 bit).", u"FilePosition,BlockSize,NewSize"},
    {0x57, u"Shrink64", u"Deletes data block from file (64 bit).", u"FilePosition,BlockSize,NewSize"},
    {0x58, u"Copy64", u"Copies data to or from another file (64 bit).", u"OtherZavrix,FilePosition,BlockSize,CopyPosition,Inbound,RetCount"},
    {0x59, u"OpenMemory", u"Opens a new file in memory holding a copy of the bytes.", u"Bytes,RetCode"},
};
// clang-format on

// The name of the type that a parameter or result refers to, pointers looked through.
std::u16string ReferredName(ITypeInfo *owner, const TYPEDESC &type) {
    // Follows pointers to the type at their end, so an enumeration passed by value and an
    // interface passed by pointer are both resolved to their names.
    const TYPEDESC *target = &type;
    while (target->vt == VT_PTR)
        target = target->lptdesc;
    winapi::Owned<ITypeInfo> referred;
    winapi::OwnedBstr name;
    // The order of these tests matters: hreftype shares a union with lptdesc and is valid only for
    // VT_USERDEFINED. The reference has a meaning only within the type description it came from,
    // hence the owner argument. A built-in type or a failed lookup gives an empty string.
    if (target->vt != VT_USERDEFINED ||
        FAILED(owner->GetRefTypeInfo(target->hreftype, referred.Out())) ||
        FAILED(referred->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr)))
        return u"";
    return name.Get();
}

// The second library: IZavrix2 after IZavrix in one table, the 64-bit values as hyper, and the
// enumerations of the first library by reference.
TEST_F(TypeLibraryTest, TheSecondLibraryExtendsIZavrixWithHyperValues) {
    winapi::Owned<ITypeLib> second;
    // The suffix "\2" picks the second type library resource in the module file.
    ASSERT_EQ(LoadTypeLib((Wide(ZAVRIX_PATH) + u"\\2").c_str(), second.Out()), S_OK);
    BSTR name = nullptr, help = nullptr;
    ASSERT_EQ(second->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), u"ZVXLIB2");
    EXPECT_EQ(Take(help), u"Zavrix 2.1 Type Library for files of any size");
    winapi::Owned<ITypeInfo> wide;
    ASSERT_EQ(second->GetTypeInfoOfGuid(IID_IZavrix2, wide.Out()), S_OK);
    TYPEATTR *attribute = nullptr;
    ASSERT_EQ(wide->GetTypeAttr(&attribute), S_OK);
    EXPECT_NE(attribute->wTypeFlags & TYPEFLAG_FDUAL, 0);
    EXPECT_NE(attribute->wTypeFlags & TYPEFLAG_FDISPATCHABLE, 0);
    // Only the methods that IZavrix2 adds are counted here, 17 of them, while the size of the
    // table below takes in the inherited ones as well.
    EXPECT_EQ(attribute->cFuncs, std::size(kWideMethods));
    // Seven inherited slots, 71 methods of IZavrix and 17 more make 95 slots, or 760 bytes with
    // 8-byte pointers.
    EXPECT_EQ(attribute->cbSizeVft,
              (7 + std::size(kMethods) + std::size(kWideMethods)) * sizeof(void *));
    wide->ReleaseTypeAttr(attribute);
    HREFTYPE base = 0;
    // For an interface, implemented type 0 is its base. The result is only a reference, so it is
    // wrapped in a TYPEDESC to let ReferredName resolve it.
    ASSERT_EQ(wide->GetRefTypeOfImplType(0, &base), S_OK);
    TYPEDESC baseType{};
    baseType.vt = VT_USERDEFINED;
    baseType.hreftype = base;
    EXPECT_EQ(ReferredName(wide.Get(), baseType), u"IZavrix");

    for (UINT i = 0; i < std::size(kWideMethods); ++i) {
        const MethodRow &row = kWideMethods[i];
        SCOPED_TRACE(i);
        FUNCDESC *function = nullptr;
        ASSERT_EQ(wide->GetFuncDesc(i, &function), S_OK);
        EXPECT_EQ(function->memid, row.id);
        // The new methods follow straight after those of IZavrix, so a client that knows only
        // IZavrix finds its slots unchanged. GetPosition64 is at (7 + 71) * 8 = 624 and
        // OpenMemory, the last, at 752.
        EXPECT_EQ(function->oVft,
                  static_cast<SHORT>((7 + std::size(kMethods) + i) * sizeof(void *)));
        wide->ReleaseFuncDesc(function);
        wide->GetDocumentation(row.id, &name, &help, nullptr, nullptr);
        EXPECT_EQ(Take(name), row.name);
        EXPECT_EQ(Take(help), row.help);
        // The names are joined in the same way as in ParameterNames, which can't be used here
        // because it reads the first library's interface.
        BSTR names[16] = {};
        UINT count = 0;
        wide->GetNames(row.id, names, 16, &count);
        std::u16string joined;
        for (UINT n = 0; n < count; ++n) {
            const std::u16string part = Take(names[n]);
            if (n > 0) joined += (n > 1 ? u"," : u"") + part;
        }
        EXPECT_EQ(joined, row.parameters);
    }

    // FindText64: a VARIANT *, a long count, two hyper positions, the first library's
    // TextSearchOptions and a hyper result.
    FUNCDESC *find = nullptr;
    // Functions are indexed from zero within IZavrix2, so FindText64, with identifier 0x53, is at
    // 0x53 - 0x49 = 10.
    ASSERT_EQ(wide->GetFuncDesc(10, &find), S_OK);
    // The loop below reads six parameter descriptions, so a different count must end the test
    // first.
    ASSERT_EQ(find->cParams, 6);
    const VARTYPE expected[] = {VT_PTR, VT_I4, VT_I8, VT_I8, VT_USERDEFINED, VT_PTR};
    for (SHORT p = 0; p < 6; ++p)
        EXPECT_EQ(find->lprgelemdescParam[p].tdesc.vt, expected[p]);
    // The result is returned through a pointer, so the check above sees only VT_PTR and the hyper
    // is found one step further on.
    EXPECT_EQ(find->lprgelemdescParam[5].tdesc.lptdesc->vt, VT_I8);
    // The enumeration belongs to the first library, so its name can be found only if the reference
    // from the second one resolves.
    EXPECT_EQ(ReferredName(wide.Get(), find->lprgelemdescParam[4].tdesc), u"TextSearchOptions");
    // The default of Range must be a hyper like the parameter itself, not a long that happens to
    // have the same value.
    EXPECT_EQ(find->lprgelemdescParam[3].paramdesc.pparamdescex->varDefaultValue.vt, VT_I8);
    wide->ReleaseFuncDesc(find);
}

// One IDispatch serves the names of both interfaces.
TEST_F(TypeLibraryTest, TheObjectsDispatchServesTheNamesOfBothInterfaces) {
    winapi::Owned<ITypeInfo> served;
    // The object was created through IID_IZavrix, yet the type information it serves is that of
    // IZavrix2, which also covers the inherited methods.
    ASSERT_EQ(zavrix_->GetTypeInfo(0, 0, served.Out()), S_OK);
    TYPEATTR *attribute = nullptr;
    ASSERT_EQ(served->GetTypeAttr(&attribute), S_OK);
    EXPECT_TRUE(IsEqualIID(attribute->guid, IID_IZavrix2));
    served->ReleaseTypeAttr(attribute);
    const struct {
        const char16_t *name;
        DISPID id;
    } names[] = {{u"Initialize", 0x01},
                 {u"splitpath", 0x48},
                 {u"GetPosition64", 0x49},
                 {u"OPENMEMORY", 0x59}};
    for (const auto &row : names) {
        LPOLESTR asked = const_cast<LPOLESTR>(row.name);
        DISPID id = 0;
        EXPECT_EQ(zavrix_->GetIDsOfNames(IID_NULL, &asked, 1, 0, &id), S_OK);
        EXPECT_EQ(id, row.id);
    }
    LPOLESTR unknown = const_cast<LPOLESTR>(u"QueryInterface");
    DISPID id = 0;
    EXPECT_EQ(zavrix_->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &id), DISP_E_UNKNOWNNAME)
        << "IDispatch's own functions are not reached by name";
    OpenNew(zavrix_.Get(), "data.bin");
    // PutLong returns the number of elements, 1, while the size checked below is in bytes, 4 for
    // one 32-bit value.
    EXPECT_EQ(Run(u"PutLong", {Variant(7)}), 1);
    Outcome size;
    Call(zavrix_.Get(), u"GetSize64", {}, {}, size);
    EXPECT_EQ(size.status, S_OK);
    // Hyper() gives a marker, -999999, unless the result is a VT_I8, so this also checks the type
    // of the result. GetSize goes through Run, which in the same way demands a VT_I4.
    EXPECT_EQ(size.Hyper(), 4);
    EXPECT_EQ(Run(u"GetSize"), 4);
}

// Clients that pass arguments by name use the library's names as they stand.
TEST_F(TypeLibraryTest, NamedArgumentsUseTheLibrarysParameterNames) {
    // The file is new and empty, so the searches below that do reach the object find nothing.
    OpenNew(zavrix_.Get(), "data.bin");
    Variant value = Variant::Of(VT_R8);
    value.dblVal = 2.5;
    Variant options(0);
    Outcome refused;
    // The name lookup in Call covers the method and its named arguments together, so one unknown
    // argument name fails the call before Invoke. FindDouble's fifth parameter is __MIDL_0015 in
    // the library, and that is the name to use.
    Call(zavrix_.Get(), u"FindDouble", {value}, {{u"Options", options}}, refused);
    EXPECT_EQ(refused.status, DISP_E_UNKNOWNNAME);
    // A search without a match is not a failed call: the status in last_ stays S_OK and the retval
    // carries ZVX_FAILURE_NOTFOUND. Both are checked, since Run gives its own marker when no long
    // came back.
    EXPECT_EQ(Run(u"FindDouble", {value}, {{u"__MIDL_0015", options}}), ZVX_FAILURE_NOTFOUND);
    EXPECT_EQ(last_, S_OK);
    // FindLong does call this parameter Options, and the lower-case spelling shows that argument
    // names ignore case too.
    EXPECT_EQ(Run(u"FindLong", {Variant(3)}, {{u"options", options}}), ZVX_FAILURE_NOTFOUND);
    EXPECT_EQ(last_, S_OK);
    Variant floats = Variant::Of(VT_R4);
    // Puts one 4-byte number at position 0, so that the GetFloat below has an element to read.
    EXPECT_EQ(Run(u"PutFloat", {floats, Variant(1), Variant(0)}), 1);
    Variant empty;
    // The buffer is passed by position and the other two arguments by name. The name
    // NumberOfElementst is the one that GetFloat has in the library; PutFloat and the other Get
    // methods have NumberOfElements.
    EXPECT_EQ(Run(u"GetFloat", {Variant::RefTo(empty)},
                  {{u"NumberOfElementst", Variant(1)}, {u"FilePosition", Variant(0)}}),
              1);
    Outcome misspelt;
    // The name that works for the neighbouring methods is unknown to GetFloat, so this call ends
    // at the name lookup and never reaches Invoke.
    Call(zavrix_.Get(), u"GetFloat", {Variant::RefTo(empty)}, {{u"NumberOfElements", Variant(1)}},
         misspelt);
    EXPECT_EQ(misspelt.status, DISP_E_UNKNOWNNAME);
}

}  // namespace
