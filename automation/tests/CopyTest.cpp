// Copy between two objects through their interfaces, and within one object's file.
#include "ZavrixFixture.h"

namespace {

// Pairs the fixture's zavrix_ with a second object of the same class, other_; the files of both
// lie in folder_.
class CopyTest : public ZavrixFixture {
protected:
    void SetUp() override {
        ZavrixFixture::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_Zavrix, nullptr, CLSCTX_INPROC_SERVER, IID_IZavrix,
                                   other_.OutVoid()),
                  S_OK);
    }
    // Gives up the second object before the base fixture takes down its own state.
    void TearDown() override {
        other_.Reset();
        ZavrixFixture::TearDown();
    }

    // Writes `bytes` into a new file bound to `object`.
    void Fill(IZavrix *object, const std::string &name, const std::string &bytes,
              LONG bufferSize = 16384, LONG mode = ZVX_MODE_RDWR_CLOSE) {
        // The contents are written before Open, which is told neither to create nor to truncate. A
        // failed ASSERT here leaves only this helper, not the calling test.
        WriteContents(folder_.Path(name), bytes);
        LONG result = 0;
        ASSERT_EQ(object->Initialize(mode, bufferSize, &result), S_OK);
        Variant path(Wide(folder_.Path(name)).c_str());
        ASSERT_EQ(object->Open(&path, VARIANT_FALSE, VARIANT_FALSE, 5, &result), S_OK);
        ASSERT_EQ(result, 0);
    }

    // Returns the out-argument; the HRESULT goes to `status` when asked for. `other` is a shallow
    // copy that adds no reference, so the caller's Variant must last through the call, as a
    // temporary in the argument does.
    LONG Copy(VARIANT other, LONG position, LONG size, LONG at, VARIANT_BOOL inbound,
              HRESULT *status = nullptr) {
        LONG result = 0;
        const HRESULT called = zavrix_->Copy(&other, position, size, at, inbound, &result);
        if (status != nullptr) *status = called;
        return result;
    }

    // Flushes first, because the file is read back by its path and would lack bytes still held in
    // the object's buffer.
    std::string Contents(IZavrix *object, const std::string &name) {
        LONG result = 0;
        object->Flush(&result);
        return ReadContents(folder_.Path(name));
    }

    // Calls a getter with a single LONG out-argument and drops its HRESULT; 0 comes back if the
    // getter stores nothing.
    static LONG Value(IZavrix *object, HRESULT (IZavrix::*method)(LONG *)) {
        LONG value = 0;
        (object->*method)(&value);
        return value;
    }

    // A VT_DISPATCH VARIANT owns a reference by convention, so one is added for it beside the
    // caller's own.
    static Variant Dispatch(IZavrix *object) {
        Variant variant = Variant::Of(VT_DISPATCH);
        variant.pdispVal = object;
        object->AddRef();
        return variant;
    }

    winapi::Owned<IZavrix> other_;
};

TEST_F(CopyTest, TheOtherObjectMustBeAnObjectOrNull) {
    Fill(zavrix_.Get(), "own.bin", "0123456789");
    // With the switch off a refusal shows only in the result and in GetError, so the HRESULT stays
    // S_OK.
    zavrix_->EnableErrorHandling(VARIANT_FALSE);
    // Carries the VT_DISPATCH type under an array flag, so a check of the base type alone would
    // let it through.
    Variant array = Variant::Of(VT_ARRAY | VT_DISPATCH);
    const VARIANT refused[] = {Variant(), Variant(u"text"), Variant(3), array};
    for (const VARIANT &other : refused) {
        SCOPED_TRACE(other.vt);
        // Starts as a failure, so that S_OK below must come from the call.
        HRESULT status = E_FAIL;
        EXPECT_EQ(Copy(other, 0, 2, 0, VARIANT_FALSE, &status), -1);
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(Value(zavrix_.Get(), &IZavrix::GetError), ERROR_INVALID_PARAMETER);
    }
}

// No other object, a null one, or this very object: the engine copies within the file.
TEST_F(CopyTest, WithoutAnotherObjectTheCopyStaysInTheFile) {
    Variant nullObject = Variant::Of(VT_DISPATCH);
    IDispatch *none = nullptr;
    Variant nullByReference = Variant::Of(VT_BYREF | VT_DISPATCH);
    nullByReference.ppdispVal = &none;
    Variant self = Dispatch(zavrix_.Get());
    const VARIANT others[] = {Variant::Of(VT_NULL), nullObject, nullByReference, self};
    for (const VARIANT &other : others) {
        SCOPED_TRACE(other.vt);
        // Each pass needs fresh contents, since the copy before it changed the file.
        Fill(zavrix_.Get(), "own.bin", "0123456789");
        // Three bytes from offset 0 land on offsets 7 to 9: "012" replaces "789" and the file
        // stays 10 bytes long.
        EXPECT_EQ(Copy(other, 0, 3, 7, VARIANT_FALSE), 3);
        EXPECT_EQ(Contents(zavrix_.Get(), "own.bin"), "0123456012");
    }
}

TEST_F(CopyTest, BlocksMoveBothWaysAndPositionsStay) {
    Fill(zavrix_.Get(), "own.bin", "abcdefgh");
    Fill(other_.Get(), "other.bin", "0123456789");
    LONG result = 0;
    // Positions 5 and 2 differ from the offsets where the copies below end (8 and 6, then 10 and
    // 10), so a position left moved would show.
    zavrix_->SetPosition(5, &result);
    other_->SetPosition(2, &result);
    // Size -1 means up to the source's end: 8 - 3 = 5 bytes, written over offsets 1 to 5.
    EXPECT_EQ(Copy(Dispatch(other_.Get()), 3, -1, 1, VARIANT_FALSE), 5);  // out: defgh into other
    EXPECT_EQ(Contents(other_.Get(), "other.bin"), "0defgh6789");
    // The size of 100 is cut to the 2 bytes after offset 8, and a destination of -1 means the end
    // of the file.
    EXPECT_EQ(Copy(Dispatch(other_.Get()), 8, 100, -1, VARIANT_TRUE), 2);  // in: "89" appended
    EXPECT_EQ(Contents(zavrix_.Get(), "own.bin"), "abcdefgh89");
    EXPECT_EQ(Value(zavrix_.Get(), &IZavrix::GetPosition), 5);
    EXPECT_EQ(Value(other_.Get(), &IZavrix::GetPosition), 2);
}

// Buffers of 4096 and 16384 bytes move 200000 bytes in chunks of 65536, four passes, each at
// its own offset of both files.
TEST_F(CopyTest, LargeBlocksMoveInChunks) {
    std::string bytes(200000, '\0');
    // The i / 251 term keeps chunks distinct. i * 7 alone repeats every 256 bytes, making all
    // 65536-byte chunks alike; with it, bytes one chunk apart differ by 261 or 262, which is 5 or
    // 6 modulo 256.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    Fill(other_.Get(), "source.bin", bytes, 4096);
    Fill(zavrix_.Get(), "destination.bin", "", 16384);
    LONG result = 0;
    // Active sizes unlike either buffer size, and unlike each other, show whether the copy puts
    // back each object's own value.
    zavrix_->SetActiveBufferSize(1000, &result);
    other_->SetActiveBufferSize(2000, &result);
    // Zeroes the counter so that it holds this copy's reads alone; 200000 afterwards means no byte
    // was counted twice.
    other_->ClearReadTransfer();
    EXPECT_EQ(Copy(Dispatch(other_.Get()), 0, -1, 0, VARIANT_TRUE), 200000);
    EXPECT_EQ(Contents(zavrix_.Get(), "destination.bin"), bytes);
    EXPECT_EQ(Value(other_.Get(), &IZavrix::GetReadTransfer), 200000);
    EXPECT_EQ(Value(zavrix_.Get(), &IZavrix::GetActiveBufferSize), 1000);
    EXPECT_EQ(Value(other_.Get(), &IZavrix::GetActiveBufferSize), 2000);
}

// Each row sets the other object's error switch, while this object's stays on throughout. A
// refusal must therefore return a failing HRESULT and leave an error object even when the other's
// switch is off, and must change neither switch.
TEST_F(CopyTest, RefusalsLeaveBothObjectsAsTheyWere) {
    Fill(zavrix_.Get(), "own.bin", "abc", 16384, ZVX_MODE_READ);
    Fill(other_.Get(), "other.bin", "0123456789");
    struct Row {
        const char *what;
        LONG position;
        VARIANT_BOOL inbound;
        VARIANT_BOOL otherSwitch;
        LONG error;
        HRESULT status;
    };
    // The source holds 10 bytes, so position 10 leaves nothing to copy. A position of -1 is
    // refused for the source, though as a destination it means the end. E_INVALIDARG is the
    // HRESULT form of error 87.
    const Row rows[] = {
        {"into a read-only object", 0, VARIANT_TRUE, VARIANT_TRUE, 12, HRESULT_FROM_WIN32(12)},
        {"from the source's end", 10, VARIANT_TRUE, VARIANT_FALSE, 87, E_INVALIDARG},
        {"from before the start", -1, VARIANT_TRUE, VARIANT_TRUE, 87, E_INVALIDARG},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        other_->EnableErrorHandling(row.otherSwitch);
        HRESULT status = S_OK;
        EXPECT_EQ(Copy(Dispatch(other_.Get()), row.position, 2, 0, row.inbound, &status), -1);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(Value(zavrix_.Get(), &IZavrix::GetError), row.error);
        VARIANT_BOOL otherSwitch = 0, ownSwitch = 0;
        other_->IsErrorHandlingEnabled(&otherSwitch);
        zavrix_->IsErrorHandlingEnabled(&ownSwitch);
        EXPECT_EQ(otherSwitch, row.otherSwitch);
        EXPECT_EQ(ownSwitch, VARIANT_TRUE);
        EXPECT_TRUE(ErrorObject::Take().present);
    }
    EXPECT_EQ(Contents(zavrix_.Get(), "own.bin"), "abc");
}

// A failure inside the copy is recorded in this object with the other object's error number.
TEST_F(CopyTest, TheOtherObjectsFailureIsRecordedHere) {
    // This object keeps its file, so error 6 can only come from the other one.
    Fill(zavrix_.Get(), "own.bin", "abcdef");
    Fill(other_.Get(), "other.bin", "0123");
    LONG result = 0;
    other_->Detach(&result);  // no file: its size fails with error 6
    HRESULT status = S_OK;
    // Only the sign is checked, as any negative result counts as a failure.
    EXPECT_LT(Copy(Dispatch(other_.Get()), 0, 2, 0, VARIANT_TRUE, &status), 0);
    EXPECT_EQ(status, HRESULT_FROM_WIN32(6));
    EXPECT_EQ(Value(zavrix_.Get(), &IZavrix::GetError), 6);
}

}  // namespace
