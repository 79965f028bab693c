// Memory files: a RIFF file's bytes, already in memory, read chunk by chunk.
//
// A memory file is opened over a block the caller owns and keeps alive until the file
// is closed; nothing is copied. The file has a position (an offset into the block).
// Chunk operations move it; no operation ever reads outside the block, whatever sizes
// the chunks claim: a chunk that claims more bytes than follow it ends at the block's
// end for the walk, and a chunk header that does not fit is not found.
//
// RIFF chunks are an 8-byte header (a four-character code and a little-endian size)
// followed by the size in data bytes and a pad byte when the size is odd. "RIFF" and
// "LIST" chunks begin their data with a four-character form type and hold sub-chunks.
//
// Each operation can be made to fail by a fault of its own name ("mmioDescend", ...):
// it then returns the fault's result, or the failure named in its contract below.
#pragma once

#include "platform/base/types.h"
#include "platform/mm/mm_results.h"

using FOURCC = DWORD;
VORN_DECLARE_HANDLE(HMMIO);

// The code of four characters, the first in the low byte (as they stand in a file).
constexpr FOURCC mmioFOURCC(char c0, char c1, char c2, char c3) {
    return static_cast<FOURCC>(static_cast<BYTE>(c0)) |
           (static_cast<FOURCC>(static_cast<BYTE>(c1)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c2)) << 16) |
           (static_cast<FOURCC>(static_cast<BYTE>(c3)) << 24);
}

#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

// Open flags: reading is the only access memory files give.
#define MMIO_READ 0x00000000u
#define MMIO_WRITE 0x00000001u
#define MMIO_READWRITE 0x00000002u

// Descend flags: what the chunk to find is.
#define MMIO_FINDCHUNK 0x0010u  // a chunk with ckid
#define MMIO_FINDRIFF 0x0020u   // a "RIFF" chunk with form type fccType
#define MMIO_FINDLIST 0x0040u   // a "LIST" chunk with form type fccType

// Results (MMRESULT) beside those of mm_results.h.
#define MMIOERR_FILENOTFOUND 257u
#define MMIOERR_OUTOFMEMORY 258u
#define MMIOERR_CANNOTOPEN 259u
#define MMIOERR_CANNOTSEEK 264u
#define MMIOERR_CHUNKNOTFOUND 265u

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

// How a memory file is opened. Zero every field, then set fccIOProc = FOURCC_MEM,
// pchBuffer = the block and cchBuffer = its byte count. On a failed open wErrorRet
// holds the reason.
struct MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;  // FOURCC_MEM: the file is the block at pchBuffer
    void* pIOProc;     // unused: only memory files exist
    UINT wErrorRet;    // out: why mmioOpen returned null
    LONG cchBuffer;    // bytes in the block (0 or more)
    char* pchBuffer;   // the block; may be null only when cchBuffer is 0
    DWORD adwInfo[3];
    HMMIO hmmio;  // out: the handle of the open file
};
using LPMMIOINFO = MMIOINFO*;

// One chunk found by mmioDescend.
struct MMCKINFO {
    FOURCC ckid;         // the chunk's code
    DWORD cksize;        // its size as the file states it; may exceed the bytes present
    FOURCC fccType;      // the form type of a "RIFF" or "LIST" chunk, else 0
    DWORD dwDataOffset;  // offset of its data (for "RIFF"/"LIST": of the form type)
    DWORD dwFlags;       // 0
};
using LPMMCKINFO = MMCKINFO*;
using LPCMMCKINFO = const MMCKINFO*;

// Opens a memory file at position 0. fileName must be null; info must have fccIOProc =
// FOURCC_MEM and a block (pchBuffer not null unless cchBuffer is 0, cchBuffer >= 0);
// flags must be MMIO_READ. Returns the handle (also in info->hmmio), or null with
// info->wErrorRet set: MMIOERR_CANNOTOPEN for a missing or bad block or a file name,
// MMSYSERR_INVALFLAG for write access, MMIOERR_OUTOFMEMORY when the file could not be
// made (also the injected failure).
HMMIO mmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD flags);

// Closes the file; the block is the caller's and stays. MMSYSERR_NOERROR, or
// MMSYSERR_INVALHANDLE for a handle that is not open. flags must be 0.
MMRESULT mmioClose(HMMIO file, UINT flags);

// Finds a chunk from the current position and enters it. Chunks are read one after
// the other, each skipped whole (with its pad byte) when it is not the one sought:
//   MMIO_FINDCHUNK  the first chunk whose code is chunk->ckid;
//   MMIO_FINDRIFF   the first "RIFF" chunk whose form type is chunk->fccType;
//   MMIO_FINDLIST   the first "LIST" chunk whose form type is chunk->fccType;
//   0               the chunk at the current position, whatever it is.
// With a parent (a chunk this file descended into) the search ends at the parent's
// end, else at the block's end. On MMSYSERR_NOERROR *chunk is filled and the position
// is at the chunk's data (after the form type of "RIFF"/"LIST"). MMIOERR_CHUNKNOTFOUND
// when no such chunk begins before the end (the position is then at the end searched
// to, or where a header did not fit); MMSYSERR_INVALHANDLE, MMSYSERR_INVALPARAM (no
// chunk) or MMSYSERR_INVALFLAG (several find flags) leave the position.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);

// Leaves a chunk that mmioDescend filled: the position moves past its data and pad
// byte, or to the block's end when the chunk claims more than the block holds.
// MMSYSERR_NOERROR, MMSYSERR_INVALHANDLE, or MMSYSERR_INVALPARAM for no chunk.
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);

// Moves the position to offset from the start (SEEK_SET), the position (SEEK_CUR) or
// the end (SEEK_END) and returns the new position; -1 for a bad handle or origin, or a
// position outside 0 to the block's size (the position then stays).
LONG mmioSeek(HMMIO file, LONG offset, int origin);

// Copies up to count bytes from the position on into buffer and moves past them.
// Returns the count copied (0 at the end), or -1 for a bad handle, a negative count or
// a null buffer with a count above 0.
LONG mmioRead(HMMIO file, char* buffer, LONG count);
