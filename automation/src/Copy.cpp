// Copy between this object's file and another object's: within one file by the engine, between
// two files through both objects' interfaces in byte chunks, with every switch, position and
// active buffer size that the copy changes restored afterwards.
#include <algorithm>

#include <winapi/Owners.h>

#include "Zavrix.h"

namespace {

// Copy picks source and destination from the direction flag and leaves a copy within one object to
// the engine. For two objects it runs InterfaceCopy, which turns both error switches off, checks
// ranges and access, saves positions and active buffer sizes, moves the data in chunks and then
// puts everything back. Copy64 instead obtains the other object's engine and passes it to its own.
// Failures on either side are recorded in this object, where the caller looks for them.
constexpr LONG kSmallestChunk = 65536;

}  // namespace

// One copy between two different objects, used for a single Run. Results travel on two channels:
// m_status keeps the first failed HRESULT of an interface call, while LONG results carry the
// engine's negative codes. The interface pointers are borrowed, so Copy must hold its reference to
// the other object until Run returns.
class Zavrix::InterfaceCopy {
public:
    InterfaceCopy(Zavrix &self, IZavrix *source, IZavrix *destination, IZavrix *other)
        : m_self(self), m_source(source), m_destination(destination), m_other(other) {}

    // Steps of the copy; the result code (negative on failure) and the call's HRESULT.
    HRESULT Run(LONG FilePosition, LONG BlockSize, LONG CopyPosition, bool Inbound, LONG &Result);

private:
    // A failure noted while restoring; the first one is recorded at the end.
    struct Failure {
        // The error number is kept beside the code because later calls may overwrite the one
        // recorded in the object.
        LONG code = 0;
        LONG error = 0;
    };

    bool Succeeded(HRESULT status) {
        // Only the first failure is stored, yet the return value tells about this call, so callers
        // can go on with clean-up without losing the original cause.
        if (FAILED(status) && SUCCEEDED(m_status)) m_status = status;
        return SUCCEEDED(status);
    }
    // The failure `code` of `side`, recorded here with the number that side reports.
    LONG FailureOf(IZavrix *side, LONG code) {
        LONG error = 0;
        side->GetError(&error);
        return m_self.MapError(code, error);
    }
    // A value that `side` reports; a failure as the code recorded here, or -1 for a failed call.
    LONG Ask(IZavrix *side, HRESULT (IZavrix::*method)(LONG *)) {
        LONG value = -1;
        if (!Succeeded((side->*method)(&value))) return -1;
        return value >= 0 ? value : FailureOf(side, value);
    }
    // Calls a setter of `side`; a failure as in Ask.
    LONG Set(IZavrix *side, HRESULT (IZavrix::*method)(LONG, LONG *), LONG value) {
        LONG result = -1;
        if (!Succeeded((side->*method)(value, &result))) return -1;
        return result >= 0 ? result : FailureOf(side, result);
    }
    // Keeps the first failure of the restoring steps, to be recorded at the end.
    void Note(LONG code) {
        // The error number is read at once, while it still belongs to this code. Later failures
        // are ignored, so the earliest cause is the one reported.
        if (code < 0 && m_noted.code >= 0) m_noted = {code, m_self.Tresk::GetError()};
    }

    HRESULT TurnSwitchesOff();
    void RestoreSwitches();
    LONG CheckAccess(bool Inbound);
    LONG PrepareBuffers();
    LONG MoveChunks(VARIANT &Transfer, LONG FilePosition, LONG CopyPosition, LONG BlockSize);
    void TransferAndRestore(LONG FilePosition, LONG CopyPosition, LONG BlockSize, LONG &Result);

    Zavrix &m_self;
    IZavrix *m_source;
    IZavrix *m_destination;
    IZavrix *m_other;
    HRESULT m_status = S_OK;
    // The callers' settings, read before anything is changed and written back at the end.
    VARIANT_BOOL m_ownSwitch = VARIANT_FALSE;
    VARIANT_BOOL m_otherSwitch = VARIANT_FALSE;
    LONG m_sourcePosition = 0;
    LONG m_destinationPosition = 0;
    LONG m_sourceActive = 0;
    LONG m_destinationActive = 0;
    // Bytes moved in one pass; PrepareBuffers raises it to the larger of the two buffers.
    LONG m_chunk = kSmallestChunk;
    Failure m_noted;
};

// With a switch on, FailureExit turns a failure into a failed HRESULT; with it off the call
// returns S_OK and the negative code can be read by Ask and Set. Both settings are read before
// either is changed, so a failure in the first three steps leaves nothing to undo.
HRESULT Zavrix::InterfaceCopy::TurnSwitchesOff() {
    IZavrix *own = &m_self;
    HRESULT status = own->IsErrorHandlingEnabled(&m_ownSwitch);
    if (SUCCEEDED(status)) status = m_other->IsErrorHandlingEnabled(&m_otherSwitch);
    if (SUCCEEDED(status)) status = own->EnableErrorHandling(VARIANT_FALSE);
    if (SUCCEEDED(status)) {
        status = m_other->EnableErrorHandling(VARIANT_FALSE);
        // Only this object's switch has been changed at this point, so it alone is set back.
        if (FAILED(status)) own->EnableErrorHandling(m_ownSwitch);
    }
    return status;
}

void Zavrix::InterfaceCopy::RestoreSwitches() {
    IZavrix *own = &m_self;
    // Both switches are attempted even if the first call fails; Succeeded is used here just to
    // keep the failure in m_status.
    Succeeded(own->EnableErrorHandling(m_ownSwitch));
    Succeeded(m_other->EnableErrorHandling(m_otherSwitch));
}

// This object must write when the copy comes in and read when it goes out; the other the
// reverse.
LONG Zavrix::InterfaceCopy::CheckAccess(bool Inbound) {
    const LONG ownNeeds = Inbound ? ZVX_MODE_WRITE : ZVX_MODE_READ;
    const LONG otherNeeds = Inbound ? ZVX_MODE_READ : ZVX_MODE_WRITE;
    LONG otherMode = 0;
    if (!Succeeded(m_other->GetMode(&otherMode))) return -1;
    // The modes are tested as bit masks, so a file open for reading and writing passes in either
    // direction.
    if ((m_self.Tresk::GetMode() & ownNeeds) == 0 || (otherMode & otherNeeds) == 0)
        return m_self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    return 0;
}

// Saves both positions and active buffer sizes, takes the chunk size and makes both buffers
// fully active; a failure sets back what was changed.
LONG Zavrix::InterfaceCopy::PrepareBuffers() {
    // All queries come before the first setter, so every early return up to there leaves both
    // objects unchanged.
    if ((m_sourcePosition = Ask(m_source, &IZavrix::GetPosition)) < 0) return m_sourcePosition;
    if ((m_destinationPosition = Ask(m_destination, &IZavrix::GetPosition)) < 0)
        return m_destinationPosition;
    const LONG sourceBuffer = Ask(m_source, &IZavrix::GetBufferSize);
    if (sourceBuffer < 0) return sourceBuffer;
    const LONG destinationBuffer = Ask(m_destination, &IZavrix::GetBufferSize);
    if (destinationBuffer < 0) return destinationBuffer;
    // Buffers of 4096 and 131072 bytes give chunks of 131072; two buffers of 4096 give the minimum
    // of 65536.
    m_chunk = std::max({sourceBuffer, destinationBuffer, kSmallestChunk});
    if ((m_sourceActive = Ask(m_source, &IZavrix::GetActiveBufferSize)) < 0) return m_sourceActive;
    if ((m_destinationActive = Ask(m_destination, &IZavrix::GetActiveBufferSize)) < 0)
        return m_destinationActive;
    const LONG sourceSet = Set(m_source, &IZavrix::SetActiveBufferSize, -1);
    if (sourceSet < 0) return sourceSet;
    const LONG destinationSet = Set(m_destination, &IZavrix::SetActiveBufferSize, -1);
    // The source is already changed when the destination refuses, and TransferAndRestore will not
    // run after this failure, so the source is put back here.
    if (destinationSet < 0) Set(m_source, &IZavrix::SetActiveBufferSize, m_sourceActive);
    return destinationSet;
}

// The passes: each reads a chunk from the source and writes it to the destination.
LONG Zavrix::InterfaceCopy::MoveChunks(VARIANT &Transfer, LONG FilePosition, LONG CopyPosition,
                                       LONG BlockSize) {
    // With chunks of 65536, a block of 150000 bytes takes three passes of 65536, 65536 and 18928
    // bytes.
    for (LONG moved = 0; moved < BlockSize;) {
        const LONG wanted = std::min(m_chunk, BlockSize - moved);
        LONG read = 0;
        if (!Succeeded(m_source->GetByte(&Transfer, wanted, FilePosition + moved, &read)))
            return -1;
        // A negative count is a failure whose error number the source holds. A short count has no
        // such number, so it is recorded as invalid data; either way the chunk is not written.
        if (read != wanted)
            return read < 0 ? FailureOf(m_source, ZVX_FAILURE_READ)
                            : m_self.MapError(ZVX_FAILURE_READ, ERROR_INVALID_DATA);
        LONG written = 0;
        // The count is passed explicitly because on the last pass the array can be larger than the
        // chunk it holds.
        if (!Succeeded(m_destination->PutByte(&Transfer, read, CopyPosition + moved, &written)))
            return -1;
        if (written != read)
            return written < 0 ? FailureOf(m_destination, ZVX_FAILURE_WRITE)
                               : m_self.MapError(ZVX_FAILURE_WRITE, ERROR_INVALID_DATA);
        moved += read;
    }
    return 0;
}

// Called only after PrepareBuffers succeeded, because it writes back the values saved there. It
// goes through every restoring step whether or not the transfer worked, and may turn a good Result
// into a failure when flushing or restoring fails.
void Zavrix::InterfaceCopy::TransferAndRestore(LONG FilePosition, LONG CopyPosition, LONG BlockSize,
                                               LONG &Result) {
    VARIANT transfer;
    VariantInit(&transfer);
    // The variant stays VT_EMPTY until the array exists, so the VariantClear below is valid on
    // both branches.
    transfer.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(m_chunk));
    if (transfer.parray != nullptr) {
        transfer.vt = VT_ARRAY | VT_UI1;
        Result = MoveChunks(transfer, FilePosition, CopyPosition, BlockSize);
    } else {
        Result = m_self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    }
    // The transfer's own failure is noted first and so takes precedence over those of the
    // restoring steps.
    Note(Result);
    // Flushing before the restore lets a delayed write failure count as a failure of the copy;
    // after a failed transfer it is skipped.
    if (SUCCEEDED(m_status) && Result >= 0) Note(Ask(m_destination, &IZavrix::Flush));
    Note(Set(m_source, &IZavrix::SetPosition, m_sourcePosition));
    Note(Set(m_destination, &IZavrix::SetPosition, m_destinationPosition));
    Note(Set(m_source, &IZavrix::SetActiveBufferSize, m_sourceActive));
    Note(Set(m_destination, &IZavrix::SetActiveBufferSize, m_destinationActive));
    Succeeded(VariantClear(&transfer));
    // The first failure is recorded again because the steps after it may have replaced the error
    // number. When an interface call failed, m_status is what the caller gets instead.
    if (SUCCEEDED(m_status) && m_noted.code < 0)
        Result = m_self.MapError(m_noted.code, m_noted.error);
}

HRESULT Zavrix::InterfaceCopy::Run(LONG FilePosition, LONG BlockSize, LONG CopyPosition,
                                   bool Inbound, LONG &Result) {
    Result = 0;
    const HRESULT switched = TurnSwitchesOff();
    // TurnSwitchesOff has already undone its own change, so RestoreSwitches is not needed on this
    // path.
    if (FAILED(switched)) return switched;
    const LONG size = Ask(m_source, &IZavrix::GetSize);
    Result = size;
    // A negative target position means the end of the destination: with 1000 bytes there, the copy
    // is appended at 1000.
    if (Result >= 0 && CopyPosition < 0)
        Result = CopyPosition = Ask(m_destination, &IZavrix::GetSize);
    // The start must lie inside the source, so an empty source is refused whatever the position.
    if (Result >= 0 && (FilePosition < 0 || FilePosition >= size || BlockSize == 0))
        Result = m_self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (Result >= 0) Result = CheckAccess(Inbound);
    const LONG remaining = size - FilePosition;
    // A negative or too large block is cut to the rest of the file: from position 400 of 1000
    // bytes, both -1 and 800 become 600. Comparing with the remainder avoids the sum of position
    // and block size, which could overflow.
    if (BlockSize < 0 || BlockSize >= remaining) BlockSize = remaining;
    if (Result >= 0) Result = PrepareBuffers();
    if (Result >= 0) TransferAndRestore(FilePosition, CopyPosition, BlockSize, Result);
    RestoreSwitches();
    // The steps above leave a status rather than a count, so the number of bytes is filled in
    // here.
    if (Result >= 0) Result = BlockSize;
    return m_status;
}

LONG Zavrix::OtherInterface(const VARIANT *OtherZavrix, IZavrix **Other) {
    *Other = nullptr;
    // The low byte alone would let an array of objects through, since 0x2009 also ends in
    // VT_DISPATCH, hence the separate VT_ARRAY test. A VT_NULL is accepted only by value.
    if (OtherZavrix == nullptr || (OtherZavrix->vt & VT_ARRAY) != 0 ||
        (OtherZavrix->vt != VT_NULL && (OtherZavrix->vt & 0xFF) != VT_DISPATCH) ||
        ((OtherZavrix->vt & VT_BYREF) != 0 && OtherZavrix->ppdispVal == nullptr))
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // VT_NULL and a null object pointer both succeed with no interface, which the callers take as
    // a copy within this object's own file.
    if (OtherZavrix->vt == VT_NULL) return 0;
    IDispatch *other =
        (OtherZavrix->vt & VT_BYREF) != 0 ? *OtherZavrix->ppdispVal : OtherZavrix->pdispVal;
    if (other == nullptr) return 0;
    // QueryInterface adds a reference that the caller owns and must release.
    const HRESULT status = other->QueryInterface(IID_IZavrix, reinterpret_cast<void **>(Other));
    return SUCCEEDED(status) ? 0 : MapError(ZVX_FAILURE_INTERNAL, status);
}

HRESULT Zavrix::Copy(VARIANT *OtherZavrix, LONG FilePosition, LONG BlockSize, LONG CopyPosition,
                     VARIANT_BOOL Inbound, LONG *RetCount) {
    if (RetCount == nullptr) return E_POINTER;
    *RetCount = 0;
    StartNamed(true);
    winapi::Owned<IZavrix> other;
    const LONG found = OtherInterface(OtherZavrix, other.Out());
    if (found < 0) return LongResult(RetCount, found);
    IZavrix *own = this;
    // Inbound reads from the other object and writes here, outbound the reverse. Without another
    // object both pointers are this one.
    IZavrix *source = Inbound != 0 && other ? other.Get() : own;
    IZavrix *destination = Inbound == 0 && other ? other.Get() : own;
    if (source == destination) {
        const LONG result = Tresk::Copy(nullptr, FilePosition, BlockSize, CopyPosition, Inbound);
        return LongResult(RetCount, result);
    }
    LONG result = 0;
    const HRESULT status = InterfaceCopy(*this, source, destination, other.Get())
                               .Run(FilePosition, BlockSize, CopyPosition, Inbound != 0, result);
    *RetCount = result;
    // Run has put the switches back by now, so a negative result is reported according to the
    // caller's own setting.
    return FAILED(status) ? status : LongResult(RetCount, result);
}

LONG Zavrix::OtherEngine(const VARIANT *OtherZavrix, winapi::Owned<IZavrix2> &Holder,
                         Tresk **Engine) {
    *Engine = nullptr;
    winapi::Owned<IZavrix> other;
    const LONG found = OtherInterface(OtherZavrix, other.Out());
    if (found < 0 || !other) return found;
    // The cast below is valid only if this identifier is answered by a Zavrix object in the same
    // address space, with its IZavrix2 pointer. Holder keeps the reference, so the engine pointer
    // must not outlive it.
    const HRESULT status = other->QueryInterface(IID_ZavrixObject, Holder.OutVoid());
    if (FAILED(status)) return MapError(ZVX_FAILURE_INTERNAL, status);
    Zavrix *object = static_cast<Zavrix *>(Holder.Get());
    // An object passed to itself leaves the engine null, the same as no other object.
    if (object != this) *Engine = object;
    return 0;
}

// Both objects live in this apartment, so the engine copies between their files itself.
HRESULT Zavrix::Copy64(VARIANT *OtherZavrix, LONGLONG FilePosition, LONGLONG BlockSize,
                       LONGLONG CopyPosition, VARIANT_BOOL Inbound, LONGLONG *RetCount) {
    if (RetCount == nullptr) return E_POINTER;
    *RetCount = 0;
    StartNamed(true);
    winapi::Owned<IZavrix2> holder;
    Tresk *other = nullptr;
    const LONG found = OtherEngine(OtherZavrix, holder, &other);
    // The code is widened to match the 64-bit out parameter.
    if (found < 0) return LongResult(RetCount, LONGLONG{found});
    return LongResult(RetCount,
                      Tresk::Copy64(other, FilePosition, BlockSize, CopyPosition, Inbound));
}
