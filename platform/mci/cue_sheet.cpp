// The cue sheet reader and the layout of its tracks on a disc.
#include "platform/mci/cue_sheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vorn::platform {
namespace {

// The last time address a disc can have: 99:59:74.
constexpr std::uint64_t kMaxSectors = (99 * 60 + 59) * 75 + 74 + 1 - kLeadInSectors;

// The reason is set only when the caller asked for one; the false result lets a check return in
// one line.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool SameWord(std::string_view a, std::string_view b) {
    // The lengths must match first; letters are then compared after toupper, through unsigned char
    // so that bytes above 127 are valid arguments.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Splits a line into words; a double-quoted word may hold spaces.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        // A quoted word runs to the next quote and leaves out both quotes; with no closing quote
        // it takes the rest of the line, and "" gives an empty word.
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            words.push_back(line.substr(i + 1, end - i - 1));
            // This steps past the closing quote; when there is none, i passes the end of the line
            // and the loop stops.
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

bool Number(std::string_view text, unsigned& value) {
    // At most six characters keeps values below a million; signs, spaces and trailing text are
    // refused because the whole text must convert.
    if (text.empty() || text.size() > 6) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "mm:ss:ff" as a count of sectors.
bool Time(std::string_view text, std::uint32_t& sectors) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    // Two colons are needed; a third colon falls into the frames part and fails there, as in
    // "1:2:3:4".
    if (second == std::string_view::npos) return false;
    unsigned m = 0, s = 0, f = 0;
    if (!Number(text.substr(0, first), m) ||
        !Number(text.substr(first + 1, second - first - 1), s) ||
        !Number(text.substr(second + 1), f))
        return false;
    if (m > 99 || s > 59 || f > 74) return false;
    // For example, 01:02:03 is 62 seconds of sectors plus 3, that is 62 × kSectorsPerSecond + 3.
    sectors = (m * 60 + s) * kSectorsPerSecond + f;
    return true;
}

struct Mode {
    const char* name;
    std::uint32_t sectorBytes;
    bool audio;
};
// Each mode gives the bytes one sector takes in the file and whether the track plays as audio;
// only AUDIO and CDG do.
constexpr Mode kModes[] = {
    {"AUDIO", 2352, true},       {"CDG", 2448, true},         {"MODE1/2048", 2048, false},
    {"MODE1/2352", 2352, false}, {"MODE2/2336", 2336, false}, {"MODE2/2352", 2352, false},
    {"CDI/2336", 2336, false},   {"CDI/2352", 2352, false},
};

}  // namespace

std::optional<CueSheet> ParseCueSheet(std::string_view text, std::string* error) {
    CueSheet sheet;
    // This points at the last track added; it is set again after each push_back, since a push_back
    // can move the vector's elements.
    CueTrack* track = nullptr;
    // The flag refers only to the current track: earlier tracks were checked when the next TRACK
    // or FILE line arrived, and the last one is checked after the loop.
    bool sawIndex1 = false;
    int lineNumber = 0;
    auto refuse = [&](const std::string& why) {
        Fail(error, "line " + std::to_string(lineNumber) + ": " + why);
        return std::nullopt;
    };
    // A UTF-8 byte order mark is not part of the first keyword.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        ++lineNumber;
        // A carriage return and a line feed each end a line; the empty line between a CR LF pair
        // has no words and is skipped.
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto words = Words(line);
        if (words.empty()) continue;
        const std::string_view keyword = words[0];
        if (SameWord(keyword, "FILE")) {
            if (words.size() < 2) return refuse("FILE without a name");
            if (track && !sawIndex1) return refuse("track without INDEX 01");
            CueFile file{std::string(words[1]), CueFile::Kind::Binary};
            // Any other third word, BINARY included, leaves the file as little-endian binary.
            if (words.size() >= 3 && SameWord(words[2], "MOTOROLA"))
                file.kind = CueFile::Kind::Motorola;
            if (words.size() >= 3 && SameWord(words[2], "WAVE")) file.kind = CueFile::Kind::Wave;
            sheet.files.push_back(std::move(file));
        } else if (SameWord(keyword, "TRACK")) {
            if (sheet.files.empty()) return refuse("TRACK before any FILE");
            if (track && !sawIndex1) return refuse("track without INDEX 01");
            unsigned number = 0;
            if (words.size() < 3 || !Number(words[1], number) || number < 1 || number > 99)
                return refuse("bad TRACK number");
            // Numbers must rise strictly but need not rise by one: tracks 1 and 3 are accepted,
            // while a 3 after a 3 is not.
            if (!sheet.tracks.empty() && static_cast<int>(number) <= sheet.tracks.back().number)
                return refuse("track numbers must rise");
            const Mode* mode =
                std::find_if(std::begin(kModes), std::end(kModes),
                             [&](const Mode& m) { return SameWord(words[2], m.name); });
            if (mode == std::end(kModes)) return refuse("unknown track mode");
            CueTrack added;
            added.number = static_cast<int>(number);
            added.file = static_cast<int>(sheet.files.size()) - 1;
            added.audio = mode->audio;
            added.sectorBytes = mode->sectorBytes;
            sheet.tracks.push_back(added);
            track = &sheet.tracks.back();
            sawIndex1 = false;
        } else if (SameWord(keyword, "INDEX")) {
            unsigned number = 0;
            std::uint32_t at = 0;
            if (!track) return refuse("INDEX outside a track");
            if (words.size() < 3 || !Number(words[1], number) || number > 99 || !Time(words[2], at))
                return refuse("bad INDEX");
            if (number == 0) {
                if (sawIndex1) return refuse("INDEX 00 after INDEX 01");
                track->index0 = at;
            } else if (number == 1) {
                // INDEX 01 may equal INDEX 00, which gives a track with no pregap in its file.
                if (track->index0 && at < *track->index0) return refuse("INDEX 01 before INDEX 00");
                track->index1 = at;
                sawIndex1 = true;
            } else if (!sawIndex1) {
                return refuse("INDEX before INDEX 01");
            }
        } else if (SameWord(keyword, "PREGAP") || SameWord(keyword, "POSTGAP")) {
            // A repeated PREGAP or POSTGAP replaces the earlier length.
            std::uint32_t length = 0;
            if (!track) return refuse("gap outside a track");
            if (words.size() < 2 || !Time(words[1], length)) return refuse("bad gap");
            (SameWord(keyword, "PREGAP") ? track->pregap : track->postgap) = length;
        }
        // Everything else describes the disc without placing anything.
    }
    if (sheet.tracks.empty()) {
        Fail(error, "no tracks");
        return std::nullopt;
    }
    if (!sawIndex1) {
        Fail(error, "track without INDEX 01");
        return std::nullopt;
    }
    return sheet;
}

std::optional<DiscLayout> LayOutCueSheet(const CueSheet& sheet,
                                         const std::vector<CueFileExtent>& files,
                                         std::string* error) {
    DiscLayout disc;
    // This is the next free block on the disc; it is 64 bits wide so that sums can be checked
    // against kMaxSectors before they are narrowed.
    std::uint64_t lba = 0;
    auto refuse = [&](const CueTrack& t, const char* why) {
        Fail(error, "track " + std::to_string(t.number) + ": " + why);
        return std::nullopt;
    };
    // Appends a gap with file -1, which ReadAudio plays as silence, and moves lba past it.
    auto silence = [&](std::uint32_t length) {
        if (length == 0) return;
        disc.segments.push_back(
            {static_cast<std::uint32_t>(lba), length, -1, 0, kAudioSectorBytes});
        lba += length;
    };
    std::size_t i = 0;
    // Each pass lays out one file: the run of consecutive tracks that name the same file index.
    while (i < sheet.tracks.size()) {
        const int fileIndex = sheet.tracks[i].file;
        if (fileIndex < 0 || static_cast<std::size_t>(fileIndex) >= files.size()) {
            Fail(error, "a file without its extent");
            return std::nullopt;
        }
        const CueFileExtent extent = files[fileIndex];
        const bool bigEndian = sheet.files[fileIndex].kind == CueFile::Kind::Motorola;
        std::uint64_t byte = extent.offset;
        const std::uint64_t fileEnd = extent.offset + extent.bytes;
        std::uint32_t position = 0;  // sectors into the file
        const CueTrack* previous = nullptr;
        // Sectors [position, until) of the file, in the format of the track they belong to.
        auto stretch = [&](const CueTrack& owner, std::uint32_t until) -> bool {
            // until never lies behind position, since callers check that first; the lambda returns
            // false when the file lacks the bytes, and then position and byte stay as they were.
            const std::uint64_t count = until - position;
            if (count == 0) return true;
            if (byte + count * owner.sectorBytes > fileEnd) return false;
            disc.segments.push_back({static_cast<std::uint32_t>(lba),
                                     static_cast<std::uint32_t>(count), fileIndex, byte,
                                     owner.sectorBytes, owner.audio, bigEndian});
            lba += count;
            byte += count * owner.sectorBytes;
            position = until;
            return true;
        };
        for (; i < sheet.tracks.size() && sheet.tracks[i].file == fileIndex; ++i) {
            const CueTrack& track = sheet.tracks[i];
            // A track's data in its file begins at INDEX 00 when it has one, and otherwise at
            // INDEX 01.
            const std::uint32_t first = track.index0.value_or(track.index1);
            if (first < position || (previous && first < previous->index1))
                return refuse(track, "an index lies behind the one before it");
            // Sectors before this track's first index belong to the previous track; for the first
            // track of a file they are this track's own leading sectors, laid out in its format.
            if (!stretch(previous ? *previous : track, first))
                return refuse(track, "an index lies past the end of its file");
            if (previous) silence(previous->postgap);
            // On the disc, the previous track's POSTGAP comes first, then this track's PREGAP,
            // then the sectors from first onward.
            silence(track.pregap);
            if (lba + (track.index1 - first) > kMaxSectors)
                return refuse(track, "the disc is too long");
            // The start skips the INDEX 00 stretch, which is not laid out yet: with index0 at
            // 10000, index1 at 10150, no gaps and lba at 10000 after the stretch, the track starts
            // at 10150.
            disc.tracks.push_back({track.number,
                                   static_cast<std::uint32_t>(lba + track.index1 - first), 0,
                                   track.audio});
            previous = &track;
        }
        if (!previous) {  // the loop takes at least the track that named this file
            Fail(error, "a file without tracks");
            return std::nullopt;
        }
        // The rest of the file belongs to its last track.
        const std::uint64_t rest = fileEnd > byte ? (fileEnd - byte) / previous->sectorBytes : 0;
        // rest counts the whole sectors left in the file, dropping a partial sector at the end,
        // and it must reach the last track's INDEX 01 counted from position.
        if (rest < previous->index1 - position)
            return refuse(*previous, "an index lies past the end of its file");
        // Only this file's sectors are checked here, before position + rest is narrowed to 32
        // bits; the total for the disc is checked after the gaps.
        if (position + rest > kMaxSectors) return refuse(*previous, "the disc is too long");
        // This cannot fail, because rest was measured from the bytes that are left.
        stretch(*previous, static_cast<std::uint32_t>(position + rest));
        silence(previous->postgap);
        if (lba > kMaxSectors) return refuse(*previous, "the disc is too long");
    }
    // The lead-out is the first block after the last file's sectors and its last track's POSTGAP.
    disc.leadout = static_cast<std::uint32_t>(lba);
    for (std::size_t t = 0; t < disc.tracks.size(); ++t) {
        const std::uint32_t next =
            t + 1 < disc.tracks.size() ? disc.tracks[t + 1].start : disc.leadout;
        // Starts rise with lba, so each length is the distance to the next start, and the last
        // track runs to the lead-out.
        disc.tracks[t].length = next - disc.tracks[t].start;
        // This happens, for example, when two tracks share an INDEX 01 with no gap between them.
        if (disc.tracks[t].length == 0) {
            Fail(error, "track " + std::to_string(disc.tracks[t].number) + " is empty");
            return std::nullopt;
        }
    }
    return disc;
}

}  // namespace vorn::platform
