// Disc images described by a cue sheet, read straight from their files.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel/host_path.h"
#include "platform/mci/cue_disc.h"
#include "platform/mci/cue_sheet.h"

namespace vorn::platform {
namespace {

// The sheet is read whole into memory, so larger files are refused before any reading; 1 << 20 is
// 1048576 bytes.
constexpr std::uint64_t kMaxSheetBytes = 1 << 20;

// unique_ptr calls this only for a non-null pointer, so a failed fopen needs no check here.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t Read32(const unsigned char* p) {
    // The bytes are little-endian, as WAVE fields are; p[3] is widened to 32 bits before the shift
    // of 24 so that its top bit does not land in the sign of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t Read16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The position is left at the end of the file, so callers seek before they read; a failing seek or
// tell reports 0 bytes.
std::uint64_t FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(file);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

// The data chunk of a WAVE file of CD audio (PCM, 2 channels, 16 bits, 44100 Hz).
bool WaveExtent(std::FILE* file, CueFileExtent& extent, std::string* error) {
    const std::uint64_t size = FileSize(file);
    unsigned char header[12];
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(header, 1, 12, file) != 12 ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
        if (error) *error = "not a WAVE file";
        return false;
    }
    std::uint64_t at = 12;
    bool formatOk = false;
    // Chunks follow the 12-byte header, each with an 8-byte head of tag and little-endian length;
    // the walk ends when fewer than 8 bytes remain or a read fails.
    while (at + 8 <= size) {
        unsigned char chunk[8];
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(chunk, 1, 8, file) != 8)
            break;
        const std::uint64_t length = Read32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            unsigned char format[16];
            if (std::fread(format, 1, 16, file) != 16) break;
            // The checked fields are the format tag (1), the channels (2), the sample rate (44100)
            // and the bits per sample at offset 14 (16); any other fmt chunk clears formatOk.
            formatOk = Read16(format) == 1 && Read16(format + 2) == 2 &&
                       Read32(format + 4) == 44100 && Read16(format + 14) == 16;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk that comes before an acceptable fmt chunk ends the search as a failure.
            if (!formatOk) break;
            extent.offset = at + 8;
            // A declared length larger than the file is cut to the bytes actually present after
            // the chunk head.
            extent.bytes = std::min(length, size - extent.offset);
            return true;
        }
        // Chunks are padded to an even size: a chunk of 17 bytes at 12 puts the next one at 12 + 8
        // + 17 + 1 = 38.
        at += 8 + length + (length & 1);
    }
    if (error) *error = "not a WAVE file of CD audio (PCM, stereo, 16 bits, 44100 Hz)";
    return false;
}

class CueDisc : public Disc {
public:
    bool Open(const std::string& sheetPath, std::string* error);
    bool ReadAudio(std::uint32_t lba, std::uint32_t count, std::int16_t* samples) override;

private:
    // The handles are kept in the order of the sheet's files, so a segment's file index selects
    // its handle here.
    std::vector<File> m_files;
};

bool CueDisc::Open(const std::string& sheetPath, std::string* error) {
    File sheetFile(std::fopen(sheetPath.c_str(), "rb"));
    if (!sheetFile) {
        if (error) *error = "cannot open " + sheetPath;
        return false;
    }
    const std::uint64_t sheetBytes = FileSize(sheetFile.get());
    if (sheetBytes > kMaxSheetBytes) {
        if (error) *error = "not a cue sheet (too long)";
        return false;
    }
    std::string text(sheetBytes, '\0');
    std::fseek(sheetFile.get(), 0, SEEK_SET);
    // The buffer shrinks to what fread returned, so a short read parses only the text that
    // arrived.
    text.resize(std::fread(text.data(), 1, text.size(), sheetFile.get()));
    const auto sheet = ParseCueSheet(text, error);
    if (!sheet) return false;

    // File names are relative to the sheet's folder, matched without regard to case.
    const std::size_t slash = sheetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : sheetPath.substr(0, slash);
    std::vector<CueFileExtent> extents;
    for (const CueFile& entry : sheet->files) {
        const bool absolute =
            !entry.name.empty() && (entry.name[0] == '/' || entry.name[0] == '\\');
        // A name that starts with a slash or a backslash is used as written; any other name is
        // joined to the folder's system form with a backslash and then turned back into a host
        // path.
        const std::string system =
            absolute ? entry.name : SystemPathOfHost(folder) + "\\" + entry.name;
        const std::string path = HostPath(system.c_str());
        File file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            if (error) *error = "cannot open " + path;
            return false;
        }
        // A file that is not WAVE is taken whole, from byte 0; for a WAVE file, WaveExtent
        // replaces the extent with its data chunk.
        CueFileExtent extent{0, FileSize(file.get())};
        if (entry.kind == CueFile::Kind::Wave && !WaveExtent(file.get(), extent, error))
            return false;
        extents.push_back(extent);
        // extents and m_files grow together; if a later file fails, the handles opened so far
        // close when the failed disc is destroyed.
        m_files.push_back(std::move(file));
    }
    auto layout = LayOutCueSheet(*sheet, extents, error);
    if (!layout) return false;
    m_layout = std::move(*layout);
    return true;
}

bool CueDisc::ReadAudio(std::uint32_t lba, std::uint32_t count, std::int16_t* samples) {
    // Sectors skipped below keep this silence: those before any segment, in gaps, of data tracks
    // or past the lead-out.
    std::memset(samples, 0, std::size_t(count) * kAudioSectorBytes);
    const auto& segments = m_layout.segments;
    bool ok = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t sector = lba + i;
        if (sector >= m_layout.leadout) break;
        // upper_bound finds the first segment that starts after the sector, so the segment before
        // it is the only one that can hold the sector; this relies on the segments being ordered
        // by start, as LayOutCueSheet appends them.
        auto it =
            std::upper_bound(segments.begin(), segments.end(), sector,
                             [](std::uint32_t s, const DiscSegment& seg) { return s < seg.start; });
        if (it == segments.begin()) continue;
        const DiscSegment& segment = *--it;
        if (segment.file < 0 || !segment.audio || sector >= segment.start + segment.length)
            continue;
        std::FILE* file = m_files[segment.file].get();
        // For a segment at block 150 whose bytes start at 44, with 2352-byte sectors, block 152 is
        // read from 44 + 2 × 2352 = 4748.
        const std::uint64_t at =
            segment.offset + std::uint64_t(sector - segment.start) * segment.sectorBytes;
        unsigned char* out =
            reinterpret_cast<unsigned char*>(samples + std::size_t(i) * kSamplesPerSector * 2);
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(out, 1, kAudioSectorBytes, file) != kAudioSectorBytes) {
            std::memset(out, 0, kAudioSectorBytes);
            // A sector that fails is zeroed and counted in the result, and the following sectors
            // are still read.
            ok = false;
            continue;
        }
        if (segment.bigEndian)
            for (std::uint32_t b = 0; b < kAudioSectorBytes; b += 2) std::swap(out[b], out[b + 1]);
    }
    return ok;
}

}  // namespace

std::unique_ptr<Disc> OpenCueDisc(const std::string& sheetPath, std::string* error) {
    auto disc = std::make_unique<CueDisc>();
    if (!disc->Open(sheetPath, error)) return nullptr;
    return disc;
}

}  // namespace vorn::platform
