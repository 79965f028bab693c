// The tone tracks and the sheets that lay them out.
#include "discgen/disc_image.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace vorn::discgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Track t uses the t-th pitch of each table; each right pitch is an octave below its left one.
constexpr double kLeftHz[3] = {440.0, 554.37, 659.25};  // a major chord
constexpr double kRightHz[3] = {220.0, 277.18, 329.63};

// Minutes, seconds and frames at 75 sectors a second and 4500 a minute; e.g. 263 sectors give
// 00:03:38.
std::string Msf(std::uint32_t sectors) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", sectors / 4500, sectors / 75 % 60,
                  sectors % 75);
    return text;
}

// Each sample becomes two bytes, high byte first when bigEndian, else low first; e.g. -2 (0xFFFE)
// is written FE FF little-endian. Throws when the stream fails.
void WriteBytes(const std::string& path, const std::vector<std::int16_t>& samples, bool bigEndian) {
    std::ofstream out(path, std::ios::binary);
    for (std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        const char bytes[2] = {static_cast<char>(bigEndian ? u >> 8 : u & 0xFF),
                               static_cast<char>(bigEndian ? u & 0xFF : u >> 8)};
        out.write(bytes, 2);
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void Append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

std::vector<std::int16_t> Silence(std::uint32_t sectors) {
    // 588 frames a sector, two samples a frame.
    return std::vector<std::int16_t>(std::size_t(sectors) * kSectorFrames * 2, 0);
}

}  // namespace

// track must be 1 to 3, since it indexes the tables. At 44.1 kHz track 3 is 75 × 588 = 44100
// frames, one second; amplitudes of 8000 and 6000 stay far inside 16-bit range.
std::vector<std::int16_t> TrackTone(int track) {
    const std::uint32_t frames = kTrackSectors[track - 1] * kSectorFrames;
    std::vector<std::int16_t> samples(std::size_t(frames) * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        samples[i * 2] = static_cast<std::int16_t>(
            std::lround(8000 * std::sin(2 * kPi * kLeftHz[track - 1] * t)));
        samples[i * 2 + 1] = static_cast<std::int16_t>(
            std::lround(6000 * std::sin(2 * kPi * kRightHz[track - 1] * t)));
    }
    return samples;
}

std::string WriteDiscImage(const std::string& folder, const std::string& name, Layout layout,
                           ExpectedDisc* expected) {
    ExpectedDisc disc;
    std::string sheet;
    const std::string base = folder + "/" + name;
    // Adds gapBefore sectors of silence to the expected audio, records where the track starts in
    // sectors (samples / 2 / 588), then adds the tone.
    auto place = [&](int track, std::uint32_t gapBefore) {
        Append(disc.samples, Silence(gapBefore));
        disc.starts.push_back(static_cast<std::uint32_t>(disc.samples.size() / 2 / kSectorFrames));
        Append(disc.samples, TrackTone(track));
    };
    switch (layout) {
        case Layout::OneBin:
        case Layout::LowerCase:
        case Layout::Toc: {
            // Back to back, the starts are 0, 150 and 263.
            for (int t = 1; t <= 3; ++t) place(t, 0);
            const bool toc = layout == Layout::Toc;
            WriteBytes(base + ".bin", disc.samples, toc);
            if (toc) {
                sheet = "CD_DA\n";
                for (int t = 1; t <= 3; ++t)
                    sheet += "\nTRACK AUDIO\nFILE \"" + name + ".bin\" " + Msf(disc.starts[t - 1]) +
                             " " + Msf(kTrackSectors[t - 1]) + "\n";
                WriteText(base + ".toc", sheet);
                break;
            }
            const bool lower = layout == Layout::LowerCase;
            if (lower) {
                // Upper-cased so the sheet's name differs in case from the file on disk whenever
                // the name holds lower-case letters.
                std::string upper = name;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                sheet = "rem made by the disc tool\nfile " + upper + ".BIN binary\n";
            } else {
                sheet = "REM made by the disc tool\nFILE \"" + name + ".bin\" BINARY\n";
            }
            for (int t = 1; t <= 3; ++t) {
                char head[32];
                std::snprintf(head, sizeof head,
                              lower ? "  track %02d audio\n" : "  TRACK %02d AUDIO\n", t);
                sheet += head;
                sheet += std::string(lower ? "    index 01 " : "    INDEX 01 ") +
                         Msf(disc.starts[t - 1]) + "\n";
            }
            break;
        }
        case Layout::BinPerTrack:
        case Layout::Pregaps: {
            const bool gaps = layout == Layout::Pregaps;
            for (int t = 1; t <= 3; ++t) {
                const std::string file = name + " (Track 0" + std::to_string(t) + ").bin";
                std::vector<std::int16_t> content;
                sheet += "FILE \"" + file + "\" BINARY\n  TRACK 0" + std::to_string(t) + " AUDIO\n";
                // Track 2's file and the expected audio both get 75 sectors of silence before
                // place, so the recorded start falls after the pregap, where INDEX 01 at 00:01:00
                // points.
                if (gaps && t == 2) {
                    // A second of the track's pregap, held at the head of its own file.
                    sheet += "    INDEX 00 00:00:00\n    INDEX 01 00:01:00\n";
                    content = Silence(75);
                    Append(disc.samples, Silence(75));
                    place(t, 0);
                } else if (gaps && t == 3) {
                    sheet += "    PREGAP 00:02:00\n    INDEX 01 00:00:00\n";
                    // The 150 sectors go only into the expected audio; the file holds just the
                    // tone. With both gaps the starts are 0, 225 and 488, and the leadout is 563.
                    place(t, 150);
                } else {
                    sheet += "    INDEX 01 00:00:00\n";
                    place(t, 0);
                }
                Append(content, TrackTone(t));
                WriteBytes(folder + "/" + file, content, false);
            }
            break;
        }
    }
    // The .toc sheet was already written in its own branch.
    if (layout != Layout::Toc) WriteText(base + ".cue", sheet);
    disc.leadout = static_cast<std::uint32_t>(disc.samples.size() / 2 / kSectorFrames);
    // Each length runs to the next start or to the leadout, so a following pregap counts into the
    // track before it; the Pregaps layout gives 225, 263 and 75.
    for (std::size_t t = 0; t < disc.starts.size(); ++t)
        disc.lengths.push_back((t + 1 < disc.starts.size() ? disc.starts[t + 1] : disc.leadout) -
                               disc.starts[t]);
    if (expected) *expected = std::move(disc);
    return base + (layout == Layout::Toc ? ".toc" : ".cue");
}

}  // namespace vorn::discgen
