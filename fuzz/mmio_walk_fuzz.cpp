// Fuzzes the chunk walk of memory files: arbitrary bytes walked as a RIFF file, every
// chunk entered, partly read and left, as a wave loader and a generic RIFF reader do.
// No operation may read outside the block or leave the position past its end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/mmio/mmio.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

LONG Position(HMMIO file) { return mmioSeek(file, 0, SEEK_CUR); }

// Enters each chunk inside parent in turn, reading some of its data; goes into
// "RIFF" and "LIST" chunks as well, a few levels deep.
void WalkChunks(HMMIO file, const MMCKINFO* parent, LONG size, int depth) {
    for (int chunks = 0; chunks < 64; ++chunks) {
        MMCKINFO chunk{};
        if (mmioDescend(file, &chunk, parent, 0) != MMSYSERR_NOERROR) break;
        Check(chunk.dwDataOffset <= static_cast<DWORD>(size));
        Check(Position(file) <= size);
        char data[32];
        const LONG got = mmioRead(file, data, sizeof data);
        Check(got >= 0 && got <= static_cast<LONG>(sizeof data));
        if (depth < 4 && (chunk.ckid == FOURCC_RIFF || chunk.ckid == FOURCC_LIST))
            WalkChunks(file, &chunk, size, depth + 1);
        Check(mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR);
        Check(Position(file) <= size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 20) return 0;
    // A block of exactly the input's size, so that a read past it is caught.
    auto block = std::make_unique<char[]>(size ? size : 1);
    if (size) std::memcpy(block.get(), data, size);
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = block.get();
    info.cchBuffer = static_cast<LONG>(size);
    HMMIO file = mmioOpen(nullptr, &info, MMIO_READ);
    Check(file != nullptr);
    const LONG end = static_cast<LONG>(size);

    // The wave walk: "RIFF" of form "WAVE", "fmt " in it, "data" after "fmt ".
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR) {
        MMCKINFO fmt{};
        fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
        if (mmioDescend(file, &fmt, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
            Check(Position(file) == static_cast<LONG>(fmt.dwDataOffset));
            mmioAscend(file, &fmt, 0);
            MMCKINFO chunk{};
            chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
            if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR)
                Check(Position(file) == static_cast<LONG>(chunk.dwDataOffset));
        }
    }
    Check(Position(file) <= end);

    // Every chunk from the start, whatever its kind.
    Check(mmioSeek(file, 0, SEEK_SET) == 0);
    WalkChunks(file, nullptr, end, 0);
    Check(Position(file) <= end);
    Check(mmioClose(file, 0) == MMSYSERR_NOERROR);
    return 0;
}
