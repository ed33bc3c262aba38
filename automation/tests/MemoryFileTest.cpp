// IZavrix2: files in memory, and Copy64 between two objects.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "Zavrix2Fixture.h"

namespace {

// A byte array VARIANT of the given bytes.
Variant Bytes(std::initializer_list<BYTE> bytes) {
    // The lower bound is 0 and the length is that of the list. The VARIANT holds the array, and
    // the tests reach into its data directly.
    Variant array = Variant::Of(VT_ARRAY | VT_UI1);
    array.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), static_cast<BYTE *>(array.parray->pvData));
    return array;
}

// What a descriptor's file holds from offset 0, read past the object's buffer.
std::string DescriptorContents(int fd) {
    // At most 64 bytes are returned, enough for the short files here. pread leaves the
    // descriptor's own offset where it was, so looking at the file does not disturb the object,
    // and the explicit length keeps zero bytes in the string.
    char bytes[64] = {};
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, 0);
    return got < 0 ? "(unreadable)" : std::string(bytes, static_cast<std::size_t>(got));
}

class MemoryFileTest : public Zavrix2Fixture {
protected:
    // The base comes first because it provides wide_. The result starts at 1 so that a success
    // value of 0 must have been written by the call.
    void SetUp() override {
        Zavrix2Fixture::SetUp();
        LONG result = 1;
        ASSERT_EQ(wide_->Initialize(ZVX_MODE_RDWR_CLOSE, 16384, &result), S_OK);
        ASSERT_EQ(result, 0);
    }

    // Asks through zavrix_ while the tests work through wide_; the checks rely on both being the
    // same object. The start value -1 is also the answer when no file is bound.
    LONG Descriptor() {
        LONG fd = -1;
        zavrix_->GetFile(&fd);
        return fd;
    }
};

// The bytes go into a new file in memory: read back, written, flushed into the descriptor that
// GetFile hands out, and the file ends with Close.
TEST_F(MemoryFileTest, BytesInAreReadBackAndCloseFreesTheFile) {
    Variant bytes = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    LONG result = 1;
    ASSERT_EQ(wide_->OpenMemory(&bytes, &result), S_OK);
    EXPECT_EQ(result, 0);
    static_cast<BYTE *>(bytes.parray->pvData)[0] = 99;  // the file holds a copy
    LONGLONG size = 0, position = 1;
    ASSERT_EQ(wide_->GetSize64(&size), S_OK);
    EXPECT_EQ(size, 8);
    ASSERT_EQ(wide_->GetPosition64(&position), S_OK);
    EXPECT_EQ(position, 0);
    Variant read = Bytes({0, 0, 0, 0, 0, 0, 0, 0});
    // The count of -1 leaves the number to the array: eight elements, so eight bytes. Their first
    // is 1 and not 99, which shows that the later change to the client's array did not reach the
    // file.
    ASSERT_EQ(wide_->GetByte(&read, -1, -1, &result), S_OK);
    EXPECT_EQ(result, 8);
    EXPECT_EQ(std::string(static_cast<char *>(read.parray->pvData), 8),
              std::string("\1\2\3\4\5\6\7\10"));
    winapi::OwnedBstr name;
    ASSERT_EQ(wide_->GetName(name.Out()), S_OK);
    EXPECT_EQ(std::u16string(name.Get()), u"");

    Variant more = Bytes({9});
    // Replaces the byte at offset 0 and adds none: 1 becomes 9, written "\11" in octal, and the
    // other seven stay.
    ASSERT_EQ(wide_->PutByte(&more, -1, 0, &result), S_OK);
    // DescriptorContents reads the file itself, so the byte must leave the object's buffer first.
    ASSERT_EQ(wide_->Flush(&result), S_OK);
    const LONG fd = Descriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(DescriptorContents(fd), std::string("\11\2\3\4\5\6\7\10"));
    ASSERT_EQ(wide_->Close(&result), S_OK);
    EXPECT_EQ(result, 0);
    // Asked directly after Close, before another open could be given the same descriptor number.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "Close frees the file";
}

// The 64-bit methods report failures as their namesakes do: the result, the error object and
// the HRESULT of the error number.
TEST_F(MemoryFileTest, FailuresOfThe64BitMethodsAreReported) {
    Variant bytes = Bytes({1, 2, 3});
    LONG result = 1;
    ASSERT_EQ(wide_->OpenMemory(&bytes, &result), S_OK);
    // Drops what earlier calls may have left on the thread, so the object taken below comes from
    // SetPosition64.
    SetErrorInfo(0, nullptr);
    // The low 32 bits of 1 << 32 are all zero, so a position cut to 32 bits would be 0 and would
    // succeed; the file has only 3 bytes.
    EXPECT_EQ(wide_->SetPosition64(LONGLONG{1} << 32, &result), E_INVALIDARG)
        << "beyond the end, not a position that wraps to 0";
    EXPECT_EQ(result, ZVX_FAILURE_INTERNAL);
    const ErrorObject error = ErrorObject::Take();
    EXPECT_TRUE(error.present);
    EXPECT_EQ(error.source, u"Zavrix COM object");
    LONGLONG position = 1;
    // A refused move leaves the position where it was.
    ASSERT_EQ(wide_->GetPosition64(&position), S_OK);
    EXPECT_EQ(position, 0);
    Variant absent = Bytes({9, 9});
    LONGLONG found = 0;
    EXPECT_EQ(wide_->FindByte64(&absent, 2, 0, -1, 0, &found), S_OK);
    EXPECT_EQ(found, ZVX_FAILURE_NOTFOUND) << "nothing found is no failure";
    EXPECT_FALSE(ErrorObject::Take().present);
}

// Without automatic closing, Detach hands the descriptor over: it stays open, holding what was
// written.
TEST_F(MemoryFileTest, OmittedBytesGiveEmptyMemoryAndDetachHandsTheFileOver) {
    LONG result = 1;
    // Replaces the mode from SetUp by one without automatic closing, so the descriptor can outlive
    // its binding to the object.
    ASSERT_EQ(wide_->Initialize(ZVX_MODE_RDWR, 16384, &result), S_OK);
    ASSERT_EQ(wide_->OpenMemory(nullptr, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(RunHyper(u"GetSize64"), 0);
    EXPECT_EQ(Run(u"OpenMemory"), 0) << "again, through IDispatch, omitted";
    // Stored with the low byte first, 0x64636261 becomes the bytes 61 62 63 64, which read "abcd".
    EXPECT_EQ(Run(u"PutLong", {Variant(0x64636261)}), 1);
    // Taken before Detach, since afterwards the object no longer knows the descriptor.
    const LONG fd = Descriptor();
    ASSERT_EQ(wide_->Detach(&result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Descriptor(), -1);
    // No Flush came before this, so the four bytes are here only because Detach wrote the buffer
    // out.
    EXPECT_EQ(DescriptorContents(fd), "abcd");
    // After Detach the descriptor belongs to the test; a successful close also shows that it was
    // still open.
    EXPECT_EQ(::close(fd), 0);
}

TEST_F(MemoryFileTest, OnlyAByteArrayOfOneDimensionIsTaken) {
    Variant bytes = Bytes({7, 8, 9});
    // An array passed by reference is taken like one passed by value, and an empty VARIANT counts
    // as no bytes at all.
    EXPECT_EQ(Run(u"OpenMemory", {Variant::RefTo(bytes)}), 0);
    EXPECT_EQ(RunHyper(u"GetSize64"), 3);
    Variant empty;
    EXPECT_EQ(Run(u"OpenMemory", {empty}), 0);
    EXPECT_EQ(RunHyper(u"GetSize64"), 0);

    // With the switch off, the refusals below return S_OK and are told by the result and the error
    // number.
    ASSERT_EQ(wide_->EnableErrorHandling(VARIANT_FALSE), S_OK);
    // Each bound is a number of elements followed by the lowest index, so this is an array of 2 by
    // 2 bytes: the right element type but one dimension too many.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    Variant square = Variant::Of(VT_ARRAY | VT_UI1);
    square.parray = SafeArrayCreate(VT_UI1, 2, bounds);
    Variant longs = Variant::Longs({1, 2});
    Variant number(5);
    Variant nowhere = Variant::Of(VT_BYREF | VT_ARRAY | VT_UI1);  // a null reference
    for (VARIANT *refused : {static_cast<VARIANT *>(&square), static_cast<VARIANT *>(&longs),
                             static_cast<VARIANT *>(&number), static_cast<VARIANT *>(&nowhere)}) {
        LONG result = 0;
        ASSERT_EQ(wide_->OpenMemory(refused, &result), S_OK);
        EXPECT_EQ(result, ZVX_FAILURE_INTERNAL);
        LONG error = 0;
        wide_->GetError(&error);
        EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
    }
}

// Copy64 between two objects goes by their engines; within one object too.
TEST_F(MemoryFileTest, Copy64MovesBytesBetweenTwoObjectsAndWithinOne) {
    winapi::Owned<IZavrix2> other;
    ASSERT_EQ(CoCreateInstance(CLSID_Zavrix, nullptr, CLSCTX_INPROC_SERVER, IID_IZavrix2,
                               other.OutVoid()),
              S_OK);
    LONG result = 1;
    ASSERT_EQ(other->Initialize(ZVX_MODE_RDWR_CLOSE, 16384, &result), S_OK);
    Variant source = Bytes({'a', 'b', 'c', 'd', 'e', 'f'});
    ASSERT_EQ(other->OpenMemory(&source, &result), S_OK);
    ASSERT_EQ(wide_->OpenMemory(nullptr, &result), S_OK);

    Variant peer = Variant::Of(VT_DISPATCH);
    // The VARIANT needs a reference of its own next to the one held by the owner, because both
    // give theirs up at the end.
    peer.pdispVal = other.Get();
    other->AddRef();
    LONGLONG copied = 0;
    // VARIANT_TRUE copies from the peer into this object: 3 bytes from offset 1 of "abcdef" put
    // "bcd" at offset 0.
    ASSERT_EQ(wide_->Copy64(&peer, 1, 3, 0, VARIANT_TRUE, &copied), S_OK);
    EXPECT_EQ(copied, 3);
    ASSERT_EQ(wide_->Copy64(&peer, 0, -1, -1, VARIANT_FALSE, &copied), S_OK);
    EXPECT_EQ(copied, 3) << "outbound: this object's 3 bytes appended to the other's";
    Variant none = Variant::Of(VT_NULL);
    // VT_NULL names no peer, so the copy stays within this object: the byte at offset 0 goes to
    // offset 3 and "bcd" becomes "bcdb".
    ASSERT_EQ(wide_->Copy64(&none, 0, 1, 3, VARIANT_FALSE, &copied), S_OK);
    EXPECT_EQ(copied, 1);
    // Both objects hold written bytes in buffers of their own, so both are flushed before the
    // descriptors are read.
    ASSERT_EQ(wide_->Flush(&result), S_OK);
    ASSERT_EQ(other->Flush(&result), S_OK);
    EXPECT_EQ(DescriptorContents(Descriptor()), "bcdb");
    LONG otherFd = -1;
    other->GetFile(&otherFd);
    EXPECT_EQ(DescriptorContents(otherFd), "abcdefbcd");

    // Declared before the VARIANT that refers to it, so it is destroyed after that VARIANT; the
    // AddRef gives the VARIANT the reference it will release.
    ForeignObject foreign;
    Variant stranger = Variant::Of(VT_DISPATCH);
    stranger.pdispVal = &foreign;
    foreign.AddRef();
    EXPECT_EQ(wide_->Copy64(&stranger, 0, 1, 0, VARIANT_TRUE, &copied), E_NOINTERFACE);
    EXPECT_EQ(copied, ZVX_FAILURE_INTERNAL);
}

}  // namespace
