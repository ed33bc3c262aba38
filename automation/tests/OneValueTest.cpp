// The typed reads and writes of one value against the variant methods that they shorten: the same
// random sequence runs on two objects over two copies of a file, one calling GetLong, PutShort and
// the like with one value, the other GetVariant and PutVariant with the same VARIANT. Results,
// VARIANTs, counters, failures, positions and the files must stay the same.
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "ZavrixFixture.h"

namespace {

std::string FileBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

constexpr VARTYPE kTypes[] = {VT_UI1, VT_I2, VT_I4, VT_R4, VT_R8};

struct Observed {
    HRESULT status = E_FAIL;
    LONG result = 0;
    VARTYPE type = VT_EMPTY;
    LONGLONG value = 0;
    LONG transfer = 0, readTransfer = 0, writeTransfer = 0, error = 0, position = 0;
    FailureType failure{};

    bool operator==(const Observed &) const = default;
};

std::string Describe(const Observed &seen) {
    std::ostringstream text;
    text << "status " << seen.status << ", result " << seen.result << ", vt " << seen.type
         << ", value " << seen.value << ", transfer " << seen.transfer << ", read "
         << seen.readTransfer << ", written " << seen.writeTransfer << ", failure " << seen.failure
         << "/" << seen.error << ", position " << seen.position;
    return text.str();
}

struct Step {
    int kind;  // 0 get, 1 put, 2 roll back, 3 put bits, 4 get bits, 5 move
    VARTYPE type;
    LONG count;
    LONG position;
    bool startsEmpty;
    LONGLONG bits;
};

HRESULT TypedGet(IZavrix *object, VARTYPE type, VARIANT *value, LONG count, LONG at, LONG *got) {
    switch (type) {
        case VT_UI1:
            return object->GetByte(value, count, at, got);
        case VT_I2:
            return object->GetShort(value, count, at, got);
        case VT_I4:
            return object->GetLong(value, count, at, got);
        case VT_R4:
            return object->GetFloat(value, count, at, got);
        default:
            return object->GetDouble(value, count, at, got);
    }
}

HRESULT TypedPut(IZavrix *object, VARTYPE type, VARIANT *value, LONG count, LONG at, LONG *put) {
    switch (type) {
        case VT_UI1:
            return object->PutByte(value, count, at, put);
        case VT_I2:
            return object->PutShort(value, count, at, put);
        case VT_I4:
            return object->PutLong(value, count, at, put);
        case VT_R4:
            return object->PutFloat(value, count, at, put);
        default:
            return object->PutDouble(value, count, at, put);
    }
}

// The bytes of a value of the type: those beyond it are no part of the VARIANT's value.
std::size_t WidthOf(VARTYPE type) {
    switch (type) {
        case VT_UI1:
            return 1;
        case VT_I2:
            return 2;
        case VT_I4:
        case VT_R4:
            return 4;
        case VT_R8:
            return 8;
        default:
            return 0;
    }
}

Observed RunStep(IZavrix *object, const Step &step, bool typed) {
    Observed seen;
    Variant value;
    if (step.kind == 3 || step.kind == 4) {
        value.vt = VT_UI1;
        value.bVal = static_cast<BYTE>(step.bits);
    } else if (!step.startsEmpty || step.kind == 1) {
        value.vt = step.type;
        value.llVal = step.bits;
    }
    switch (step.kind) {
        case 0:
            seen.status =
                typed ? TypedGet(object, step.type, &value, step.count, step.position, &seen.result)
                      : object->GetVariant(&value, step.count, step.position,
                                           static_cast<VariantType>(step.type), &seen.result);
            break;
        case 1:
            seen.status =
                typed ? TypedPut(object, step.type, &value, step.count, step.position, &seen.result)
                      : object->PutVariant(&value, step.count, step.position, &seen.result);
            break;
        case 2:
            seen.status = object->UnGet(-1, &seen.result);
            break;
        case 3:
            seen.status = object->PutBit(&value, 3, -1, &seen.result);
            break;
        case 4:
            seen.status = object->GetBit(&value, 3, -1, &seen.result);
            break;
        default:
            seen.status = object->SetPosition(step.position, &seen.result);
    }
    seen.type = value.vt;
    std::memcpy(&seen.value, &value.llVal, WidthOf(value.vt));
    object->GetTransfer(&seen.transfer);
    object->GetReadTransfer(&seen.readTransfer);
    object->GetWriteTransfer(&seen.writeTransfer);
    object->GetFailure(&seen.failure);
    object->GetError(&seen.error);
    object->GetPosition(&seen.position);
    return seen;
}

Step RandomStep(std::mt19937 &random, LONG fileSize) {
    std::uniform_int_distribution<int> percent(0, 99);
    Step step{};
    const int roll = percent(random);
    step.kind = roll < 45 ? 0 : roll < 75 ? 1 : roll < 85 ? 2 : roll < 89 ? 3 : roll < 93 ? 4 : 5;
    step.type = kTypes[std::uniform_int_distribution<int>(0, 4)(random)];
    step.count = percent(random) < 50 ? 1 : -1;
    step.position =
        percent(random) < 50 ? -1 : std::uniform_int_distribution<LONG>(0, fileSize + 2)(random);
    step.startsEmpty = percent(random) < 50;
    step.bits = static_cast<LONGLONG>(random()) << 32 | random();
    return step;
}

class OneValueTest : public ZavrixFixture, public ::testing::WithParamInterface<LONG> {
protected:
    void TearDown() override {
        if (variants_ != nullptr) variants_->Release();
        ZavrixFixture::TearDown();
    }
    IZavrix *variants_ = nullptr;
};

TEST_P(OneValueTest, LeavesEverythingAsTheVariantMethodsDo) {
    ASSERT_EQ(CoCreateInstance(CLSID_Zavrix, nullptr, CLSCTX_INPROC_SERVER, IID_IZavrix,
                               reinterpret_cast<void **>(&variants_)),
              S_OK);
    OpenNew(zavrix_.Get(), "typed.bin", GetParam(), 16);
    OpenNew(variants_, "variants.bin", GetParam(), 16);
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    int typedInWindow = 0;
    for (int i = 0; i < 3000; ++i) {
        LONG size = 0;
        variants_->GetSize(&size);
        const Step step = RandomStep(random, size);
        const Observed expected = RunStep(variants_, step, false);
        const Observed actual = RunStep(zavrix_.Get(), step, true);
        typedInWindow += step.kind == 0 && actual.result == 1;
        ASSERT_EQ(actual, expected)
            << "step " << i << " kind " << step.kind << " type " << step.type << " count "
            << step.count << " at " << step.position << "\n  typed:    " << Describe(actual)
            << "\n  variants: " << Describe(expected);
    }
    EXPECT_GT(typedInWindow, 500);
    LONG flushed = 0;
    ASSERT_EQ(zavrix_->Flush(&flushed), S_OK);
    ASSERT_EQ(variants_->Flush(&flushed), S_OK);
    EXPECT_EQ(FileBytes(folder_.Path("typed.bin")), FileBytes(folder_.Path("variants.bin")));
}

INSTANTIATE_TEST_SUITE_P(Modes, OneValueTest,
                         ::testing::Values(ZVX_MODE_RDWR_CLOSE,
                                           ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND));

}  // namespace
