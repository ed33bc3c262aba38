// The methods of typed transfers, bits, the position, the size and the counters. Numeric and
// variant buffers go to the engine as the client's VARIANT itself.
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

}  // namespace

HRESULT Zavrix::GetBit(VARIANT *BitBuffer, LONG NumberOfBits, LONG FilePosition, LONG *RetCount) {
    Tresk::ClearError();
    // Checked before the engine call, so a buffer that cannot hold the bits is refused without
    // reading any.
    if (BitBuffer == nullptr || !IsBitBufferType(BitBuffer->vt))
        return Plain(RetCount, MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    unsigned char bits = 0;
    LONG result = Tresk::GetBit(&bits, NumberOfBits, FilePosition);
    // Asked for no bits, the engine reports the bits pending but writes no byte.
    if (result > 0 && NumberOfBits > 0) {
        // `bits` is at most 255, which fits even the narrowest integer type, so the range checks
        // in LongToVariant cannot refuse it. VT_UI1 is used only when the client's VARIANT is
        // empty; a VT_I4 buffer stays VT_I4.
        const LONG stored = LongToVariant(BitBuffer, bits, VT_UI1);
        // A failure to store replaces the engine's count, so the client is not told of bits it did
        // not receive.
        if (stored < 0) result = stored;
    }
    return Plain(RetCount, result);
}

HRESULT Zavrix::PutBit(VARIANT *BitBuffer, LONG NumberOfBits, LONG FilePosition, LONG *RetCount) {
    // Besides clearing the last error, this resets m_transfer and m_getDone before the argument is
    // examined, so they are reset even when the call then fails.
    StartNamed(true);
    LONG value = 0;
    // Each step runs only if the one before succeeded, which keeps the first error. RequirePresent
    // turns away omitted and empty arguments; VariantToLong then refuses arrays and types that are
    // not integers.
    LONG result = RequirePresent(BitBuffer);
    if (result >= 0) result = VariantToLong(BitBuffer, &value);
    // Only the low eight bits reach the engine: 0x1FF and -1 both become 0xFF.
    if (result >= 0)
        result =
            Tresk::PutBit(static_cast<unsigned char>(value & 0xFF), NumberOfBits, FilePosition);
    return Plain(RetCount, result);
}

HRESULT Zavrix::GetByte(VARIANT *ByteBuffer, LONG NumberOfElements, LONG FilePosition,
                        LONG *RetCount) {
    // The typed reads call the engine directly and pass no byte order, whereas the typed writes go
    // through PutVar with one. The VARTYPE is what distinguishes this read from its siblings.
    return Plain(RetCount, Tresk::GetVariant(ByteBuffer, NumberOfElements, FilePosition, VT_UI1));
}

HRESULT Zavrix::GetShort(VARIANT *ShortBuffer, LONG NumberOfElements, LONG FilePosition,
                         LONG *RetCount) {
    // VT_I2 asks for 16-bit elements; NumberOfElements is passed on as a count of elements, not
    // converted to bytes.
    return Plain(RetCount, Tresk::GetVariant(ShortBuffer, NumberOfElements, FilePosition, VT_I2));
}

HRESULT Zavrix::GetLong(VARIANT *LongBuffer, LONG NumberOfElements, LONG FilePosition,
                        LONG *RetCount) {
    return Plain(RetCount, Tresk::GetVariant(LongBuffer, NumberOfElements, FilePosition, VT_I4));
}

HRESULT Zavrix::GetFloat(VARIANT *FloatBuffer, LONG NumberOfElementst, LONG FilePosition,
                         LONG *RetCount) {
    // VT_R4 is single precision; GetDouble asks for VT_R8 through the same engine call.
    return Plain(RetCount, Tresk::GetVariant(FloatBuffer, NumberOfElementst, FilePosition, VT_R4));
}

HRESULT Zavrix::GetDouble(VARIANT *DoubleBuffer, LONG NumberOfElements, LONG FilePosition,
                          LONG *RetCount) {
    return Plain(RetCount, Tresk::GetVariant(DoubleBuffer, NumberOfElements, FilePosition, VT_R8));
}

// Here the client chooses the element type through DataType, which is passed on unchecked, so the
// engine has to judge an unsuitable value.
HRESULT Zavrix::GetVariant(VARIANT *VariantBuffer, LONG NumberOfElements, LONG FilePosition,
                           VariantType DataType, LONG *RetCount) {
    return Plain(RetCount,
                 Tresk::GetVariant(VariantBuffer, NumberOfElements, FilePosition, DataType));
}

HRESULT Zavrix::UnGet(LONG Size, LONG *RetSize) {
    // Size is handed on unchanged, negative values included; ReadTextInto itself calls the
    // engine's UnGet with -1.
    return Plain(RetSize, Tresk::UnGet(Size));
}

HRESULT Zavrix::PutByte(VARIANT *ByteBuffer, LONG NumberOfElements, LONG FilePosition,
                        LONG *RetCount) {
    // The byte order argument is 0, since single bytes have none. PutVar takes the position before
    // the buffer, the reverse of the engine's GetVariant; two of its arguments are plain numbers,
    // so take care when copying a call.
    return Plain(RetCount, PutVar(FilePosition, ByteBuffer, NumberOfElements, VT_UI1, 0));
}

HRESULT Zavrix::PutShort(VARIANT *ShortBuffer, LONG NumberOfElements, LONG FilePosition,
                         LONG *RetCount) {
    // The byte order is read from the engine's mode on each call, so a mode changed between two
    // writes applies to the second one.
    return Plain(RetCount,
                 PutVar(FilePosition, ShortBuffer, NumberOfElements, VT_I2, BigEndianBit()));
}

HRESULT Zavrix::PutLong(VARIANT *LongBuffer, LONG NumberOfElements, LONG FilePosition,
                        LONG *RetCount) {
    return Plain(RetCount,
                 PutVar(FilePosition, LongBuffer, NumberOfElements, VT_I4, BigEndianBit()));
}

HRESULT Zavrix::PutFloat(VARIANT *FloatBuffer, LONG NumberOfElements, LONG FilePosition,
                         LONG *RetCount) {
    // Floating-point elements are subject to the mode's byte order just like the integers.
    return Plain(RetCount,
                 PutVar(FilePosition, FloatBuffer, NumberOfElements, VT_R4, BigEndianBit()));
}

HRESULT Zavrix::PutDouble(VARIANT *DoubleBuffer, LONG NumberOfElements, LONG FilePosition,
                          LONG *RetCount) {
    return Plain(RetCount,
                 PutVar(FilePosition, DoubleBuffer, NumberOfElements, VT_R8, BigEndianBit()));
}

HRESULT Zavrix::PutVariant(VARIANT *VariantBuffer, LONG NumberOfElements, LONG FilePosition,
                           LONG *RetCount) {
    // VT_VARIANT stands in place of a fixed numeric type, and unlike GetVariant this method has no
    // parameter for the client to name one.
    return Plain(RetCount,
                 PutVar(FilePosition, VariantBuffer, NumberOfElements, VT_VARIANT, BigEndianBit()));
}

HRESULT Zavrix::GetPosition(LONG *Position) {
    // The engine's answer serves both as the value and as the sign of failure, so Plain receives
    // it unaltered. The same holds for the other queries below.
    return Plain(Position, Tresk::GetPosition());
}

HRESULT Zavrix::SetPosition(LONG FilePosition, LONG *RetCode) {
    return Plain(RetCode, Tresk::SetPosition(FilePosition));
}

HRESULT Zavrix::Skip(LONG Offset, LONG *RetCode) {
    // Offset is passed on as it is, with its sign; no bounds are checked here.
    return Plain(RetCode, Tresk::Skip(Offset));
}

HRESULT Zavrix::GetSize(LONG *Size) {
    return Plain(Size, Tresk::GetSize());
}

HRESULT Zavrix::SetSize(LONG FileSize, LONG *RetCode) {
    return Plain(RetCode, Tresk::SetSize(FileSize));
}

HRESULT Zavrix::Expand(LONG FilePosition, LONG BlockSize, LONG *NewSize) {
    // The engine's return value is what NewSize receives, so no separate GetSize call is made.
    return Plain(NewSize, Tresk::Expand(FilePosition, BlockSize));
}

HRESULT Zavrix::Shrink(LONG FilePosition, LONG BlockSize, LONG *NewSize) {
    return Plain(NewSize, Tresk::Shrink(FilePosition, BlockSize));
}

HRESULT Zavrix::GetTransfer(LONG *Count) {
    // Asks the engine for its count and does not consult m_transfer, the object's own member.
    return Plain(Count, Tresk::GetTransfer());
}

HRESULT Zavrix::GetReadTransfer(LONG *Count) {
    return Plain(Count, Tresk::GetReadTransfer());
}

HRESULT Zavrix::ClearReadTransfer() {
    // There is no result parameter, and the method reports S_OK without looking at the engine's
    // error state.
    Tresk::ClearReadTransfer();
    return S_OK;
}

HRESULT Zavrix::GetWriteTransfer(LONG *Count) {
    return Plain(Count, Tresk::GetWriteTransfer());
}

HRESULT Zavrix::ClearWriteTransfer() {
    Tresk::ClearWriteTransfer();
    return S_OK;
}

HRESULT Zavrix::GetActiveBufferSize(LONG *Size) {
    // This and GetBufferSize are separate engine queries, so do not substitute one for the other.
    return Plain(Size, Tresk::GetActiveBufferSize());
}

HRESULT Zavrix::SetActiveBufferSize(LONG Size, LONG *RetCode) {
    return Plain(RetCode, Tresk::SetActiveBufferSize(Size));
}

HRESULT Zavrix::GetBufferSize(LONG *Size) {
    return Plain(Size, Tresk::GetBufferSize());
}

HRESULT Zavrix::GetBlockSize(LONG *Size) {
    return Plain(Size, Tresk::GetBlockSize());
}
