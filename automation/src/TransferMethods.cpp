// The methods of typed transfers, bits, the position, the size and the counters. Numeric and
// variant buffers go to the engine as the client's VARIANT itself.
#include <cstdint>

#include "Zavrix.h"

namespace {

// The bit buffer types that GetBit accepts (VT_BYREF ignored).
bool IsBitBufferType(VARTYPE type) {
    // VT_EMPTY is accepted because LongToVariant gives an empty VARIANT a type when the bits are
    // stored.
    switch (type & 0xFF) {
        case VT_EMPTY:
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            // The mask above hides VT_ARRAY, so an array of bytes would pass as a byte without
            // this test.
            return (type & VT_ARRAY) == 0;
        default:
            return false;
    }
}

// The VARIANT type and member, and the typed transfers, of each value type.
template <typename Value>
struct OneValue;
template <>
struct OneValue<unsigned char> {
    static constexpr VARTYPE kType = VT_UI1;
    static constexpr auto kGet = &Tresk::GetByte;
    static constexpr auto kPut = &Tresk::PutByte;
    static unsigned char &In(VARIANT &variant) { return variant.bVal; }
};
template <>
struct OneValue<std::int16_t> {
    static constexpr VARTYPE kType = VT_I2;
    static constexpr auto kGet = &Tresk::GetShort;
    static constexpr auto kPut = &Tresk::PutShort;
    static std::int16_t &In(VARIANT &variant) { return variant.iVal; }
};
template <>
struct OneValue<std::int32_t> {
    static constexpr VARTYPE kType = VT_I4;
    static constexpr auto kGet = &Tresk::GetLong;
    static constexpr auto kPut = &Tresk::PutLong;
    static std::int32_t &In(VARIANT &variant) { return variant.lVal; }
};
template <>
struct OneValue<float> {
    static constexpr VARTYPE kType = VT_R4;
    static constexpr auto kGet = &Tresk::GetFloat;
    static constexpr auto kPut = &Tresk::PutFloat;
    static float &In(VARIANT &variant) { return variant.fltVal; }
};
template <>
struct OneValue<double> {
    static constexpr VARTYPE kType = VT_R8;
    static constexpr auto kGet = &Tresk::GetDouble;
    static constexpr auto kPut = &Tresk::PutDouble;
    static double &In(VARIANT &variant) { return variant.dblVal; }
};

// A count of one value: 1, or omitted (-1).
bool CountsOneValue(LONG NumberOfElements) {
    return NumberOfElements == 1 || NumberOfElements == -1;
}

}  // namespace

// The variant read takes the value's bytes with the same element engine; at the end of the file,
// where it meets fewer, it gives them back and sets nothing, as the typed read does.
template <typename Value>
bool Zavrix::GotOneValue(VARIANT *Buffer, LONG NumberOfElements, LONG FilePosition, LONG *Result) {
    using One = OneValue<Value>;
    if (Buffer == nullptr || (Buffer->vt != VT_EMPTY && Buffer->vt != One::kType) ||
        !CountsOneValue(NumberOfElements)) {
        return false;
    }
    Value value;
    *Result = (this->*One::kGet)(&value, 1, FilePosition);
    if (*Result == 1) {
        Buffer->vt = One::kType;
        One::In(*Buffer) = value;
    }
    return true;
}

template <typename Value>
bool Zavrix::PutOneValue(const VARIANT *Buffer, LONG NumberOfElements, LONG FilePosition,
                         LONG *Result) {
    using One = OneValue<Value>;
    if (Buffer == nullptr || Buffer->vt != One::kType || !CountsOneValue(NumberOfElements)) {
        return false;
    }
    const Value value = One::In(const_cast<VARIANT &>(*Buffer));
    const std::int32_t put = (this->*One::kPut)(&value, 1, FilePosition);
    *Result = put < 0 ? put : 1;
    return true;
}

HRESULT Zavrix::GetBit(VARIANT *BitBuffer, LONG NumberOfBits, LONG FilePosition, LONG *RetCount) {
    Tresk::ClearError();
    if (BitBuffer == nullptr || !IsBitBufferType(BitBuffer->vt))
        return LongResult(RetCount, MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    unsigned char bits = 0;
    LONG result = Tresk::GetBit(&bits, NumberOfBits, FilePosition);
    // Asked for no bits, the engine reports the bits pending but writes no byte.
    if (result > 0 && NumberOfBits > 0) {
        const LONG stored = LongToVariant(BitBuffer, bits, VT_UI1);
        if (stored < 0) result = stored;
    }
    return LongResult(RetCount, result);
}

HRESULT Zavrix::PutBit(VARIANT *BitBuffer, LONG NumberOfBits, LONG FilePosition, LONG *RetCount) {
    StartNamed(true);
    LONG value = 0;
    LONG result = RequirePresent(BitBuffer);
    if (result >= 0) result = VariantToLong(BitBuffer, &value);
    if (result >= 0)
        result =
            Tresk::PutBit(static_cast<unsigned char>(value & 0xFF), NumberOfBits, FilePosition);
    return LongResult(RetCount, result);
}

HRESULT Zavrix::GetByte(VARIANT *ByteBuffer, LONG NumberOfElements, LONG FilePosition,
                        LONG *RetCount) {
    if (LONG one = 0;
        GotOneValue<unsigned char>(ByteBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      Tresk::GetVariant(ByteBuffer, NumberOfElements, FilePosition, VT_UI1));
}

HRESULT Zavrix::GetShort(VARIANT *ShortBuffer, LONG NumberOfElements, LONG FilePosition,
                         LONG *RetCount) {
    if (LONG one = 0;
        GotOneValue<std::int16_t>(ShortBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      Tresk::GetVariant(ShortBuffer, NumberOfElements, FilePosition, VT_I2));
}

HRESULT Zavrix::GetLong(VARIANT *LongBuffer, LONG NumberOfElements, LONG FilePosition,
                        LONG *RetCount) {
    if (LONG one = 0; GotOneValue<std::int32_t>(LongBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      Tresk::GetVariant(LongBuffer, NumberOfElements, FilePosition, VT_I4));
}

HRESULT Zavrix::GetFloat(VARIANT *FloatBuffer, LONG NumberOfElementst, LONG FilePosition,
                         LONG *RetCount) {
    if (LONG one = 0; GotOneValue<float>(FloatBuffer, NumberOfElementst, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      Tresk::GetVariant(FloatBuffer, NumberOfElementst, FilePosition, VT_R4));
}

HRESULT Zavrix::GetDouble(VARIANT *DoubleBuffer, LONG NumberOfElements, LONG FilePosition,
                          LONG *RetCount) {
    if (LONG one = 0; GotOneValue<double>(DoubleBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      Tresk::GetVariant(DoubleBuffer, NumberOfElements, FilePosition, VT_R8));
}

HRESULT Zavrix::GetVariant(VARIANT *VariantBuffer, LONG NumberOfElements, LONG FilePosition,
                           VariantType DataType, LONG *RetCount) {
    return LongResult(RetCount,
                      Tresk::GetVariant(VariantBuffer, NumberOfElements, FilePosition, DataType));
}

HRESULT Zavrix::UnGet(LONG Size, LONG *RetSize) {
    return LongResult(RetSize, Tresk::UnGet(Size));
}

HRESULT Zavrix::PutByte(VARIANT *ByteBuffer, LONG NumberOfElements, LONG FilePosition,
                        LONG *RetCount) {
    if (LONG one = 0;
        PutOneValue<unsigned char>(ByteBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount, PutVar(FilePosition, ByteBuffer, NumberOfElements, VT_UI1, 0));
}

HRESULT Zavrix::PutShort(VARIANT *ShortBuffer, LONG NumberOfElements, LONG FilePosition,
                         LONG *RetCount) {
    if (LONG one = 0;
        PutOneValue<std::int16_t>(ShortBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      PutVar(FilePosition, ShortBuffer, NumberOfElements, VT_I2, BigEndianBit()));
}

HRESULT Zavrix::PutLong(VARIANT *LongBuffer, LONG NumberOfElements, LONG FilePosition,
                        LONG *RetCount) {
    if (LONG one = 0; PutOneValue<std::int32_t>(LongBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      PutVar(FilePosition, LongBuffer, NumberOfElements, VT_I4, BigEndianBit()));
}

HRESULT Zavrix::PutFloat(VARIANT *FloatBuffer, LONG NumberOfElements, LONG FilePosition,
                         LONG *RetCount) {
    if (LONG one = 0; PutOneValue<float>(FloatBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      PutVar(FilePosition, FloatBuffer, NumberOfElements, VT_R4, BigEndianBit()));
}

HRESULT Zavrix::PutDouble(VARIANT *DoubleBuffer, LONG NumberOfElements, LONG FilePosition,
                          LONG *RetCount) {
    if (LONG one = 0; PutOneValue<double>(DoubleBuffer, NumberOfElements, FilePosition, &one)) {
        return LongResult(RetCount, one);
    }
    return LongResult(RetCount,
                      PutVar(FilePosition, DoubleBuffer, NumberOfElements, VT_R8, BigEndianBit()));
}

HRESULT Zavrix::PutVariant(VARIANT *VariantBuffer, LONG NumberOfElements, LONG FilePosition,
                           LONG *RetCount) {
    return LongResult(RetCount, PutVar(FilePosition, VariantBuffer, NumberOfElements, VT_VARIANT,
                                       BigEndianBit()));
}

HRESULT Zavrix::GetPosition(LONG *Position) {
    return LongResult(Position, Tresk::GetPosition());
}

HRESULT Zavrix::SetPosition(LONG FilePosition, LONG *RetCode) {
    return LongResult(RetCode, Tresk::SetPosition(FilePosition));
}

HRESULT Zavrix::Skip(LONG Offset, LONG *RetCode) {
    return LongResult(RetCode, Tresk::Skip(Offset));
}

HRESULT Zavrix::GetSize(LONG *Size) {
    return LongResult(Size, Tresk::GetSize());
}

HRESULT Zavrix::SetSize(LONG FileSize, LONG *RetCode) {
    return LongResult(RetCode, Tresk::SetSize(FileSize));
}

HRESULT Zavrix::Expand(LONG FilePosition, LONG BlockSize, LONG *NewSize) {
    return LongResult(NewSize, Tresk::Expand(FilePosition, BlockSize));
}

HRESULT Zavrix::Shrink(LONG FilePosition, LONG BlockSize, LONG *NewSize) {
    return LongResult(NewSize, Tresk::Shrink(FilePosition, BlockSize));
}

HRESULT Zavrix::GetTransfer(LONG *Count) {
    return LongResult(Count, Tresk::GetTransfer());
}

HRESULT Zavrix::GetReadTransfer(LONG *Count) {
    return LongResult(Count, Tresk::GetReadTransfer());
}

HRESULT Zavrix::ClearReadTransfer() {
    // There is no result parameter, and the method reports S_OK without looking at the engine's
    // error state.
    Tresk::ClearReadTransfer();
    return S_OK;
}

HRESULT Zavrix::GetWriteTransfer(LONG *Count) {
    return LongResult(Count, Tresk::GetWriteTransfer());
}

HRESULT Zavrix::ClearWriteTransfer() {
    Tresk::ClearWriteTransfer();
    return S_OK;
}

HRESULT Zavrix::GetActiveBufferSize(LONG *Size) {
    return LongResult(Size, Tresk::GetActiveBufferSize());
}

HRESULT Zavrix::SetActiveBufferSize(LONG Size, LONG *RetCode) {
    return LongResult(RetCode, Tresk::SetActiveBufferSize(Size));
}

HRESULT Zavrix::GetBufferSize(LONG *Size) {
    return LongResult(Size, Tresk::GetBufferSize());
}

HRESULT Zavrix::GetBlockSize(LONG *Size) {
    return LongResult(Size, Tresk::GetBlockSize());
}
