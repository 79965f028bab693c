// Memory files: the RIFF chunk walk over well-formed and hostile chunk layouts, the
// position operations, and the failures of each operation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/mmio/mmio.h"
#include "platform/testing/faults.h"

namespace {

// Little-endian, as RIFF stores sizes: 0x12345678 becomes the bytes 78 56 34 12.
std::string Dword(DWORD v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
// The size field is written as given and need not match the data. The hostile cases rely on this.
std::string Chunk(const char* id, DWORD size, const std::string& data) {
    return std::string(id, 4) + Dword(size) + data;
}
// The form type "WAVE" counts toward the RIFF size. The second overload sets the size to body + 4,
// so it matches the bytes.
std::string Riff(DWORD size, const std::string& body) { return Chunk("RIFF", size, "WAVE" + body); }
std::string Riff(const std::string& body) {
    return Riff(static_cast<DWORD>(body.size() + 4), body);
}

// The bytes in a block of exactly their size, so that any read past them is caught by
// the address sanitizer.
class MemoryFile {
public:
    // Copies the bytes into a block of exactly their size and opens it read-only as a memory file.
    // Empty input passes a null buffer of size 0, and m_file may stay null.
    explicit MemoryFile(const std::string& bytes) : m_size(bytes.size()) {
        m_block = std::make_unique<char[]>(bytes.size());
        if (!bytes.empty()) std::memcpy(m_block.get(), bytes.data(), bytes.size());
        MMIOINFO info{};
        info.fccIOProc = FOURCC_MEM;
        info.pchBuffer = bytes.empty() ? nullptr : m_block.get();
        info.cchBuffer = static_cast<LONG>(bytes.size());
        m_file = mmioOpen(nullptr, &info, MMIO_READ);
    }
    ~MemoryFile() {
        if (m_file) mmioClose(m_file, 0);
    }
    HMMIO get() const { return m_file; }
    // Seeking 0 from the current position returns the position without moving it.
    LONG Position() const { return mmioSeek(m_file, 0, SEEK_CUR); }
    // Asks for the whole file but gets only what remains after the position. A failed read
    // (negative) gives an empty string.
    std::string ReadAll() {
        std::string out(m_size, '\0');
        const LONG n = mmioRead(m_file, out.data(), static_cast<LONG>(out.size()));
        out.resize(n < 0 ? 0 : n);
        return out;
    }

private:
    std::unique_ptr<char[]> m_block;
    std::size_t m_size;
    HMMIO m_file = nullptr;
};

// The wave walk: RIFF "WAVE", then "fmt " inside it, then "data" after "fmt ".
struct Walk {
    // Each result starts at 1, which is kSkipped, so a step that never ran shows as skipped.
    // position stays -1 until the walk ends.
    MMRESULT riff = 1, fmt = 1, data = 1;
    DWORD dataOffset = 0, dataSize = 0;
    LONG position = -1;  // after the last step
};
// Each step runs only if the one before it succeeded. The walk ascends out of "fmt " before it
// looks for "data", so the search starts after fmt and stays within the RIFF chunk. The position
// is read wherever the walk stopped.
Walk WalkWave(MemoryFile& file) {
    Walk walk;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    walk.riff = mmioDescend(file.get(), &riff, nullptr, MMIO_FINDRIFF);
    if (walk.riff == MMSYSERR_NOERROR) {
        MMCKINFO fmt{};
        fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
        walk.fmt = mmioDescend(file.get(), &fmt, &riff, MMIO_FINDCHUNK);
        if (walk.fmt == MMSYSERR_NOERROR) {
            EXPECT_EQ(mmioAscend(file.get(), &fmt, 0), MMSYSERR_NOERROR);
            MMCKINFO data{};
            data.ckid = mmioFOURCC('d', 'a', 't', 'a');
            walk.data = mmioDescend(file.get(), &data, &riff, MMIO_FINDCHUNK);
            // These are copied even when the data search failed; the test compares them only on
            // success.
            walk.dataOffset = data.dwDataOffset;
            walk.dataSize = data.cksize;
        }
    }
    walk.position = file.Position();
    return walk;
}

constexpr MMRESULT kOk = MMSYSERR_NOERROR;
constexpr MMRESULT kNotFound = MMIOERR_CHUNKNOTFOUND;
constexpr MMRESULT kSkipped = 1;  // the step did not run

TEST(MemoryFile, WalksHostileChunkLayoutsWithinTheBlock) {
    const std::string fmt16 = Chunk("fmt ", 16, std::string(16, 'f'));
    struct Case {
        const char* what;
        std::string bytes;
        MMRESULT riff, fmt, data;
        DWORD dataOffset, dataSize;
        LONG position;
    };
    // Positions worked out: the RIFF header and "WAVE" take 12 bytes. fmt16 takes 24, which gives
    // 36, and the data header takes 8 more, which gives 44. With 500 empty junk chunks it is 36 +
    // 4000 + 8 = 4044. In "not riff", the header and 24 all-zero headers are skipped 8 bytes at a
    // time up to 200; the 4 bytes left are too few for a header. An fmt size past the block is
    // held to the block's end at 30. A size that would wrap 32 bits is held to the riff's end at
    // 28.
    const std::vector<Case> cases = {
        {"well formed", Riff(fmt16 + Chunk("data", 4, "abcd")), kOk, kOk, kOk, 44, 4, 44},
        {"odd chunk padded", Riff(Chunk("fmt ", 3, "xyz") + '\0' + Chunk("data", 2, "ab")), kOk,
         kOk, kOk, 32, 2, 32},
        {"unknown chunks skipped",
         Riff(Chunk("LIST", 8, "INFOabcd") + fmt16 + Chunk("fact", 4, "nnnn") +
              Chunk("data", 1, "z")),
         kOk, kOk, kOk, 72, 1, 72},
        {"riff size beyond the block", Riff(0xFFFFFFFFu, fmt16 + Chunk("data", 2, "ab")), kOk, kOk,
         kOk, 44, 2, 44},
        {"data size beyond the block", Riff(fmt16 + Chunk("data", 0x7FFFFFF0u, "ab")), kOk, kOk,
         kOk, 44, 0x7FFFFFF0u, 44},
        {"fmt size beyond the block", Riff(Chunk("fmt ", 0xFFFFFFF0u, "ff") + Chunk("data", 0, "")),
         kOk, kOk, kNotFound, 0, 0, 30},
        {"fmt size wraps 32 bits", Riff(Chunk("fmt ", 0xFFFFFFFFu, "") + Chunk("data", 0, "")), kOk,
         kOk, kNotFound, 0, 0, 28},  // the end of the riff
        {"data before fmt", Riff(Chunk("data", 2, "ab") + fmt16), kOk, kOk, kNotFound, 0, 0, 46},
        {"data header cut", Riff(fmt16 + "dat"), kOk, kOk, kNotFound, 0, 0, 36},
        {"data size cut", Riff(fmt16 + "data\x02"), kOk, kOk, kNotFound, 0, 0, 36},
        {"data outside the riff", Chunk("RIFF", 28, "WAVE" + fmt16) + Chunk("data", 2, "ab"), kOk,
         kOk, kNotFound, 0, 0, 36},
        {"many empty chunks",
         Riff(fmt16 +
              [] {
                  std::string s;
                  for (int i = 0; i < 500; ++i) s += Chunk("junk", 0, "");
                  return s + Chunk("data", 1, "d");
              }()),
         kOk, kOk, kOk, 4044, 1, 4044},
        {"no fmt", Riff(Chunk("data", 2, "ab")), kOk, kNotFound, kSkipped, 0, 0, 22},
        {"form type cut", std::string("RIFF\x04\0\0\0WA", 10), kNotFound, kSkipped, kSkipped, 0, 0,
         0},
        {"another form", Chunk("RIFF", 4, "AVI "), kNotFound, kSkipped, kSkipped, 0, 0, 12},
        {"not riff", std::string("\xFF\xFB\x90\x64") + std::string(200, '\0'), kNotFound, kSkipped,
         kSkipped, 0, 0, 200},  // a frame header read as a chunk of size 0
        {"seven bytes", "RIFF\x10\0\0", kNotFound, kSkipped, kSkipped, 0, 0, 0},
        {"empty", "", kNotFound, kSkipped, kSkipped, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile file(c.bytes);
        ASSERT_NE(file.get(), nullptr);
        const Walk walk = WalkWave(file);
        EXPECT_EQ(walk.riff, c.riff);
        EXPECT_EQ(walk.fmt, c.fmt);
        EXPECT_EQ(walk.data, c.data);
        if (c.data == kOk) {
            EXPECT_EQ(walk.dataOffset, c.dataOffset);
            EXPECT_EQ(walk.dataSize, c.dataSize);
        }
        EXPECT_EQ(walk.position, c.position);
        // Reading on from wherever the walk stopped never passes the block's end.
        EXPECT_EQ(file.ReadAll().size(), c.bytes.size() - static_cast<std::size_t>(walk.position));
    }
}

// With no flags, Descend takes the next chunk whatever its id. The RIFF data starts at 8, after
// its header, and the position is 12, after the form type.
TEST(MemoryFile, DescendsIntoAnyChunkAndAscendsNoFurtherThanTheEnd) {
    MemoryFile file(Riff(Chunk("fmt ", 2, "ab") + Chunk("data", 1000, "xyz")));
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(file.get(), &riff, nullptr, 0), kOk);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(file.Position(), 12);
    MMCKINFO sub{};
    ASSERT_EQ(mmioDescend(file.get(), &sub, &riff, 0), kOk);
    EXPECT_EQ(sub.ckid, mmioFOURCC('f', 'm', 't', ' '));
    // Only RIFF and LIST chunks carry a form type; an ordinary chunk reports 0.
    EXPECT_EQ(sub.fccType, 0u);
    ASSERT_EQ(mmioAscend(file.get(), &sub, 0), kOk);
    ASSERT_EQ(mmioDescend(file.get(), &sub, &riff, 0), kOk);
    EXPECT_EQ(sub.ckid, mmioFOURCC('d', 'a', 't', 'a'));
    EXPECT_EQ(file.ReadAll(), "xyz");
    // The data chunk claims 1000 bytes but only 3 are present. Ascending stops at the block's end:
    // 12 + 10 for fmt + 8 + 3 = 33.
    ASSERT_EQ(mmioAscend(file.get(), &sub, 0), kOk);  // claims 1000 bytes
    EXPECT_EQ(file.Position(), 33);
    EXPECT_EQ(mmioDescend(file.get(), &sub, &riff, 0), kNotFound);
}

TEST(MemoryFile, SeeksOnlyWithinTheBlock) {
    MemoryFile file("0123456789");
    EXPECT_EQ(mmioSeek(file.get(), 4, SEEK_SET), 4);
    EXPECT_EQ(mmioSeek(file.get(), 3, SEEK_CUR), 7);
    EXPECT_EQ(mmioSeek(file.get(), -2, SEEK_END), 8);
    char two[2];
    // Only 2 bytes remain after position 8, so a 5-byte read into the 2-byte buffer returns 2. The
    // next read returns 0 at the end.
    EXPECT_EQ(mmioRead(file.get(), two, 5), 2);
    EXPECT_EQ(mmioRead(file.get(), two, 5), 0);
    // Seeks past the end, before the start, or with an unknown origin return -1 and leave the
    // position at 10.
    EXPECT_EQ(mmioSeek(file.get(), 1, SEEK_CUR), -1);
    EXPECT_EQ(mmioSeek(file.get(), -11, SEEK_END), -1);
    EXPECT_EQ(mmioSeek(file.get(), 0, 7), -1);
    EXPECT_EQ(file.Position(), 10);
}

TEST(MemoryFile, RefusesBadOpensAndStaleHandles) {
    char block[4] = {};
    struct Case {
        const char* what;
        const char* name;
        FOURCC proc;
        char* buffer;
        LONG size;
        DWORD flags;
        UINT error;
    };
    char name[] = "a.wav";
    // Each refused open returns null and sets wErrorRet. A name, a missing memory proc or buffer,
    // or a negative size cannot open, and write access is a bad flag.
    const std::vector<Case> cases = {
        {"file name", name, FOURCC_MEM, block, 4, MMIO_READ, MMIOERR_CANNOTOPEN},
        {"no memory proc", nullptr, 0, block, 4, MMIO_READ, MMIOERR_CANNOTOPEN},
        {"no block", nullptr, FOURCC_MEM, nullptr, 4, MMIO_READ, MMIOERR_CANNOTOPEN},
        {"negative size", nullptr, FOURCC_MEM, block, -1, MMIO_READ, MMIOERR_CANNOTOPEN},
        {"write access", nullptr, FOURCC_MEM, block, 4, MMIO_READWRITE, MMSYSERR_INVALFLAG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MMIOINFO info{};
        info.fccIOProc = c.proc;
        info.pchBuffer = c.buffer;
        info.cchBuffer = c.size;
        EXPECT_EQ(mmioOpen(const_cast<char*>(c.name), &info, c.flags), nullptr);
        EXPECT_EQ(info.wErrorRet, c.error);
    }
    EXPECT_EQ(mmioOpen(nullptr, nullptr, MMIO_READ), nullptr);

    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = block;
    info.cchBuffer = 4;
    HMMIO file = mmioOpen(nullptr, &info, MMIO_READ);
    ASSERT_NE(file, nullptr);
    // A successful open also writes the handle back into info.
    EXPECT_EQ(info.hmmio, file);
    EXPECT_EQ(mmioClose(file, 0), kOk);
    MMCKINFO chunk{};
    // After close, every operation refuses the handle: the MMRESULT calls with
    // MMSYSERR_INVALHANDLE, seek and read with -1.
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mmioDescend(file, &chunk, nullptr, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mmioAscend(file, &chunk, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), -1);
    EXPECT_EQ(mmioRead(file, block, 1), -1);
}

// Each round arms a failure for one named operation, so that operation fails and every other one
// succeeds. A failed open reports out of memory.
TEST(MemoryFile, EachOperationFailsByInjection) {
    const std::string wave = Riff(Chunk("data", 2, "ab"));
    for (const char* operation :
         {"mmioOpen", "mmioDescend", "mmioAscend", "mmioSeek", "mmioRead", "mmioClose"}) {
        SCOPED_TRACE(operation);
        vorn::testing::FailNext(operation);
        std::vector<char> block(wave.begin(), wave.end());
        MMIOINFO info{};
        info.fccIOProc = FOURCC_MEM;
        info.pchBuffer = block.data();
        info.cchBuffer = static_cast<LONG>(block.size());
        HMMIO file = mmioOpen(nullptr, &info, MMIO_READ);
        if (std::string(operation) == "mmioOpen") {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(info.wErrorRet, MMIOERR_OUTOFMEMORY);
            continue;
        }
        ASSERT_NE(file, nullptr);
        MMCKINFO chunk{};
        chunk.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        const MMRESULT descend = mmioDescend(file, &chunk, nullptr, MMIO_FINDRIFF);
        EXPECT_EQ(descend == kOk, std::string(operation) != "mmioDescend");
        char byte;
        EXPECT_EQ(mmioRead(file, &byte, 1) == 1, std::string(operation) != "mmioRead");
        EXPECT_EQ(mmioAscend(file, &chunk, 0) == kOk, std::string(operation) != "mmioAscend");
        EXPECT_EQ(mmioSeek(file, 0, SEEK_SET) == 0, std::string(operation) != "mmioSeek");
        EXPECT_EQ(mmioClose(file, 0) == kOk, std::string(operation) != "mmioClose");
        // The second close is refused even in the round where the first close was made to fail, so
        // the handle is released either way.
        EXPECT_EQ(mmioClose(file, 0), MMSYSERR_INVALHANDLE);  // closed even when it failed
        vorn::testing::ClearFaults();
    }
}

}  // namespace
