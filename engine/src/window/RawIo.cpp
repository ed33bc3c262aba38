// Direct reads and moves on the file handle, bypassing the window: for search and restructuring.
#include <algorithm>

#include "TreskCores.h"

using winapi::GetLastError;

// Reads up to Length bytes at Offset; *Got receives the bytes read.
std::int32_t TreskCores::ReadRaw(Tresk &self, std::int64_t Offset, void *Buffer,
                                 std::int32_t Length, std::int32_t *Got) {
    *Got = 0;
    if (!SeekHandle(self, Offset)) return self.MapError(ZVX_FAILURE_SETPOS, GetLastError());
    DWORD read = 0;
    if (!ReadHandle(self, Buffer, Length, &read)) {
        return self.MapError(ZVX_FAILURE_READ, GetLastError());
    }
    *Got = static_cast<std::int32_t>(read);
    return 0;
}

// Moves Length bytes from offset From to offset To through Chunk; every byte must arrive.
std::int32_t TreskCores::MoveChunk(Tresk &self, std::int64_t From, std::int64_t To,
                                   unsigned char *Chunk, std::int32_t Length) {
    std::int32_t got = 0;
    if (const std::int32_t read = ReadRaw(self, From, Chunk, Length, &got); read < 0) return read;
    if (got < Length) return self.MapError(ZVX_FAILURE_READ, ERROR_INVALID_DATA);
    if (!SeekHandle(self, To)) return self.MapError(ZVX_FAILURE_SETPOS, GetLastError());
    DWORD written = 0;
    if (!WriteHandle(self, Chunk, Length, &written)) {
        return self.MapError(ZVX_FAILURE_WRITE, GetLastError());
    }
    if (written < static_cast<DWORD>(Length))
        return self.MapError(ZVX_FAILURE_WRITE, ERROR_INVALID_DATA);
    return 0;
}

// Moves Length bytes from From to To through Chunk: the last chunk first when Backwards (the
// destination lies after the source), else the first chunk first, so that overlapping ranges
// move safely. The first failure stops the move.
std::int32_t TreskCores::MoveRange(Tresk &self, std::int64_t From, std::int64_t To,
                                   std::int64_t Length, unsigned char *Chunk,
                                   std::int32_t ChunkSize, bool Backwards) {
    for (std::int64_t moved = 0; moved < Length;) {
        const auto length =
            static_cast<std::int32_t>(std::min<std::int64_t>(ChunkSize, Length - moved));
        const std::int64_t offset = Backwards ? Length - moved - length : moved;
        if (const std::int32_t result = MoveChunk(self, From + offset, To + offset, Chunk, length);
            result < 0) {
            return result;
        }
        moved += length;
    }
    return 0;
}
