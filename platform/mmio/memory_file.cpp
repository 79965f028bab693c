// Memory files over a caller's block, and the RIFF chunk walk on them.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/base/faults.h"
#include "platform/kernel/handles.h"
#include "platform/mmio/mmio.h"

namespace {

using vorn::platform::ShouldFailWith;

// A handle-table object over a borrowed block: it stores only the pointer, the size and a
// position, and the position stays within 0 to size because MoveTo clamps and Copy advances by at
// most the bytes left.
class MemoryFile : public vorn::platform::KernelObject {
public:
    MemoryFile(const BYTE* block, DWORD size) : m_block(block), m_size(size) {}

    DWORD Size() const { return m_size; }
    DWORD Position() const { return m_position; }
    void MoveTo(std::uint64_t position) {
        // The argument is 64-bit so that chunk ends past 4 GiB clamp instead of wrapping; with
        // size 100, MoveTo(130) leaves the position at 100.
        m_position = static_cast<DWORD>(std::min<std::uint64_t>(position, m_size));
    }

    // The little-endian value of four bytes at offset, when they lie before end.
    bool ReadDword(std::uint64_t offset, std::uint64_t end, DWORD* value) const {
        // Callers pass an end no greater than Size(), so a passing check keeps all four bytes
        // inside the block; with end 12, offset 8 reads bytes 8 to 11 and offset 9 fails.
        if (offset + 4 > end) return false;
        const BYTE* p = m_block + offset;
        *value = static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                 (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
        return true;
    }

    DWORD Copy(char* buffer, DWORD count) {
        // The subtraction cannot underflow because the position never exceeds the size; at the end
        // n is 0 and nothing is copied.
        const DWORD n = std::min(count, m_size - m_position);
        if (n) std::memcpy(buffer, m_block + m_position, n);
        m_position += n;
        return n;
    }

private:
    const BYTE* m_block;
    DWORD m_size;
    DWORD m_position = 0;
};

// The reference keeps the file alive for the call, even if another thread closes it.
std::shared_ptr<MemoryFile> Find(HMMIO file) {
    return vorn::platform::FindHandleAs<MemoryFile>(reinterpret_cast<HANDLE>(file));
}

// Where a chunk's data and pad byte end; 64 bits so that no size wraps around.
std::uint64_t ChunkEnd(const MMCKINFO& chunk) {
    // The pad byte is counted for odd sizes: data at 12 with cksize 5 ends at 12 + 5 + 1 = 18.
    return std::uint64_t{chunk.dwDataOffset} + chunk.cksize + (chunk.cksize & 1u);
}

}  // namespace

HMMIO mmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD flags) {
    if (!info) return nullptr;
    // Cleared first so that every failing path below leaves hmmio null.
    info->hmmio = nullptr;
    UINT error = MMIOERR_OUTOFMEMORY;
    if (ShouldFailWith("mmioOpen", nullptr, &error)) {
        info->wErrorRet = error;
        return nullptr;
    }
    // Only memory files open: any file name or other I/O procedure is refused, and a null block
    // only passes with a size of 0.
    if (fileName || info->fccIOProc != FOURCC_MEM || info->cchBuffer < 0 ||
        (!info->pchBuffer && info->cchBuffer != 0)) {
        info->wErrorRet = MMIOERR_CANNOTOPEN;
        return nullptr;
    }
    if (flags != MMIO_READ) {
        info->wErrorRet = MMSYSERR_INVALFLAG;
        return nullptr;
    }
    // The file starts at position 0, and AddHandle takes ownership of the object.
    auto file = std::make_unique<MemoryFile>(reinterpret_cast<const BYTE*>(info->pchBuffer),
                                             static_cast<DWORD>(info->cchBuffer));
    info->wErrorRet = MMSYSERR_NOERROR;
    info->hmmio = reinterpret_cast<HMMIO>(vorn::platform::AddHandle(std::move(file)));
    return info->hmmio;
}

MMRESULT mmioClose(HMMIO file, UINT flags) {
    MMRESULT result = MMSYSERR_INVALHANDLE;
    // The fault is consulted before the lookup, but its result only replaces success; an unknown
    // handle still gives MMSYSERR_INVALHANDLE.
    const bool injected = ShouldFailWith("mmioClose", file, &result);
    if (!Find(file)) return MMSYSERR_INVALHANDLE;
    // A failing close still ends the file, so that nothing leaks.
    vorn::platform::RemoveHandle(reinterpret_cast<HANDLE>(file));
    return injected ? result : MMSYSERR_NOERROR;
}

MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags) {
    MMRESULT result = MMIOERR_CHUNKNOTFOUND;
    if (ShouldFailWith("mmioDescend", file, &result)) return result;
    const auto memory = Find(file);
    if (!memory) return MMSYSERR_INVALHANDLE;
    if (!chunk) return MMSYSERR_INVALPARAM;
    const UINT find = flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST);
    // Clearing the lowest bit leaves a nonzero value only when two or more find flags are set:
    // 0x30 & 0x2F = 0x20 gives MMSYSERR_INVALFLAG.
    if (find & (find - 1)) return MMSYSERR_INVALFLAG;

    // The parent's end is clipped to the block, so a parent that claims too much cannot widen the
    // reads.
    const std::uint64_t end =
        parent ? std::min<std::uint64_t>(ChunkEnd(*parent), memory->Size()) : memory->Size();
    const FOURCC wantedId = find == MMIO_FINDRIFF   ? FOURCC_RIFF
                            : find == MMIO_FINDLIST ? FOURCC_LIST
                                                    : chunk->ckid;
    // The walk starts at the current position, so repeated descends under one parent move through
    // successive siblings.
    std::uint64_t at = memory->Position();
    for (;;) {
        MMCKINFO found{};
        if (!memory->ReadDword(at, end, &found.ckid) ||
            !memory->ReadDword(at + 4, end, &found.cksize)) {
            memory->MoveTo(at);
            return MMIOERR_CHUNKNOTFOUND;
        }
        // Both header reads passed, so at + 8 is at most end, which is at most the DWORD size, and
        // the cast loses nothing.
        found.dwDataOffset = static_cast<DWORD>(at + 8);
        std::uint64_t dataAt = at + 8;
        const bool hasForm = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (hasForm) {
            // A form chunk whose type does not fit is no chunk at all.
            if (!memory->ReadDword(dataAt, end, &found.fccType)) {
                memory->MoveTo(at);
                return MMIOERR_CHUNKNOTFOUND;
            }
            dataAt += 4;
        }
        // With MMIO_FINDRIFF and fccType "WAVE", only a "RIFF" chunk of that form matches;
        // MMIO_FINDCHUNK ignores the form type.
        const bool match =
            find == 0 ||
            (found.ckid == wantedId && (find == MMIO_FINDCHUNK || found.fccType == chunk->fccType));
        if (match) {
            *chunk = found;
            // The position skips the form type, while dwDataOffset still points at it, so ChunkEnd
            // covers the form type too.
            memory->MoveTo(dataAt);
            return MMSYSERR_NOERROR;
        }
        // ChunkEnd is at least at + 8, so the walk always advances and ends: at 12 with cksize 3,
        // the next header is at 24.
        at = ChunkEnd(found);
        if (at >= end) {
            memory->MoveTo(end);
            return MMIOERR_CHUNKNOTFOUND;
        }
    }
}

MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags) {
    MMRESULT result = MMIOERR_CANNOTSEEK;
    if (ShouldFailWith("mmioAscend", file, &result)) return result;
    const auto memory = Find(file);
    if (!memory) return MMSYSERR_INVALHANDLE;
    if (!chunk) return MMSYSERR_INVALPARAM;
    // MoveTo clamps, so a chunk that claims more than the block holds leaves the position at the
    // block's end.
    memory->MoveTo(ChunkEnd(*chunk));
    return MMSYSERR_NOERROR;
}

LONG mmioSeek(HMMIO file, LONG offset, int origin) {
    LONG result = -1;
    if (ShouldFailWith("mmioSeek", file, &result)) return result;
    const auto memory = Find(file);
    if (!memory) return -1;
    std::int64_t base = 0;
    switch (origin) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = memory->Position();
            break;
        case SEEK_END:
            base = memory->Size();
            break;
        default:
            return -1;
    }
    // The sum is 64-bit so that no offset overflows: with size 100, SEEK_END and -30 gives 70,
    // while +1 gives 101 and returns -1 with the position unchanged.
    const std::int64_t position = base + offset;
    if (position < 0 || position > static_cast<std::int64_t>(memory->Size())) return -1;
    memory->MoveTo(static_cast<std::uint64_t>(position));
    return static_cast<LONG>(position);
}

LONG mmioRead(HMMIO file, char* buffer, LONG count) {
    LONG result = -1;
    if (ShouldFailWith("mmioRead", file, &result)) return result;
    const auto memory = Find(file);
    // A negative count is rejected before the cast, so it never becomes a huge DWORD.
    if (!memory || count < 0 || (!buffer && count > 0)) return -1;
    return static_cast<LONG>(memory->Copy(buffer, static_cast<DWORD>(count)));
}
