// Writes the jukebox's song. Each track is a list of timed short messages, sorted and
// written with delta times; a note-off sorts before a note-on at the same tick, so a
// chord that follows another is never cut by the last one's release.
#include "songgen/song_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vorn::songgen {
namespace {

struct Event {
    int tick;
    std::vector<std::uint8_t> bytes;  // a short message, or FF type length data
};

class Track {
public:
    void Add(int tick, std::vector<std::uint8_t> bytes) {
        m_events.push_back({tick, std::move(bytes)});
    }
    void Program(int channel, int program) {
        Add(0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
    }
    void Control(int channel, int control, int value) {
        Add(0, {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(control),
                static_cast<std::uint8_t>(value)});
    }
    void Note(int channel, int tick, int length, int note, int velocity) {
        const auto status = static_cast<std::uint8_t>(channel);
        Add(tick, {static_cast<std::uint8_t>(0x90 | status), static_cast<std::uint8_t>(note),
                   static_cast<std::uint8_t>(velocity)});
        Add(tick + length,
            {static_cast<std::uint8_t>(0x80 | status), static_cast<std::uint8_t>(note), 0});
    }
    void Meta(int tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> bytes{0xFF, type, static_cast<std::uint8_t>(data.size())};
        bytes.insert(bytes.end(), data.begin(), data.end());
        Add(tick, std::move(bytes));
    }
    void Name(const std::string& name) {
        Meta(0, 0x03, std::vector<std::uint8_t>(name.begin(), name.end()));
    }

    // The track chunk: events in time order (releases first within a tick), then the
    // end of the track at the end of the song.
    void AppendChunk(std::vector<std::uint8_t>& out) const {
        std::vector<Event> events = m_events;
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            return IsRelease(a) && !IsRelease(b);
        });
        std::vector<std::uint8_t> body;
        int last = 0;
        for (const Event& event : events) {
            AppendQuantity(body, static_cast<std::uint32_t>(event.tick - last));
            body.insert(body.end(), event.bytes.begin(), event.bytes.end());
            last = event.tick;
        }
        AppendQuantity(body, static_cast<std::uint32_t>(std::max(0, kBars * kBarTicks - last)));
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        AppendBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }

    static void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    }

private:
    static bool IsRelease(const Event& e) { return (e.bytes[0] & 0xF0) == 0x80; }

    static void AppendQuantity(std::vector<std::uint8_t>& out, std::uint32_t value) {
        std::uint8_t groups[5];
        int count = 0;
        do {
            groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (count > 1) out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
        out.push_back(groups[0]);
    }

    std::vector<Event> m_events;
};

constexpr int kQuarter = kDivision;
constexpr int kEighth = kDivision / 2;

// The phrase's chords, one a bar: C major, A minor, F major, G major (root position,
// around middle C), and the roots of the bass two octaves down.
constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};

Track TempoTrack() {
    Track track;
    track.Name("jukebox song");
    track.Meta(0, 0x58, {4, 2, 24, 8});  // 4/4
    track.Meta(0, 0x51,
               {static_cast<std::uint8_t>(kTempo >> 16), static_cast<std::uint8_t>(kTempo >> 8),
                static_cast<std::uint8_t>(kTempo)});
    return track;
}

Track MelodyTrack() {
    // Eighths over each bar's chord, climbing and falling.
    static constexpr int kSteps[8] = {0, 1, 2, 1, 2, 1, 0, 2};
    Track track;
    track.Name("melody");
    track.Program(kMelodyChannel, 11);  // vibraphone
    track.Control(kMelodyChannel, 10, 80);
    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 8; ++step) {
            const int tick = kBarTicks * (bar + 1) + kEighth * step;
            const int note = kChords[bar][kSteps[step]] + 12;
            track.Note(kMelodyChannel, tick, kEighth - 20, note, step % 2 ? 80 : 100);
        }
    return track;
}

Track BassTrack() {
    Track track;
    track.Name("bass");
    track.Program(kBassChannel, 33);  // finger bass
    for (int bar = 0; bar < 4; ++bar)
        for (int beat = 0; beat < 4; ++beat) {
            const int root = kChords[bar][0] - 24;
            track.Note(kBassChannel, kBarTicks * (bar + 1) + kQuarter * beat, kQuarter - 30,
                       beat == 2 ? root + 7 : root, 100);
        }
    return track;
}

Track ChordTrack() {
    // Held chords, the intro's too (the phrase's first chord), so the music never falls
    // silent between bars.
    Track track;
    track.Name("chords");
    track.Program(kChordChannel, 89);  // warm pad
    track.Control(kChordChannel, 7, 90);
    for (int bar = 0; bar < kBars; ++bar)
        for (int note : kChords[bar == 0 ? 0 : bar - 1])
            track.Note(kChordChannel, kBarTicks * bar, kBarTicks, note, 70);
    return track;
}

Track DrumTrack() {
    constexpr int kKick = 36, kSnare = 38, kHat = 42;
    Track track;
    track.Name("drums");
    for (int bar = 1; bar < kBars; ++bar)
        for (int eighth = 0; eighth < 8; ++eighth) {
            const int tick = kBarTicks * bar + kEighth * eighth;
            track.Note(kDrumChannel, tick, kEighth / 2, kHat, 60);
            if (eighth % 4 == 0) track.Note(kDrumChannel, tick, kEighth / 2, kKick, 110);
            if (eighth % 4 == 2) track.Note(kDrumChannel, tick, kEighth / 2, kSnare, 100);
        }
    return track;
}

}  // namespace

std::vector<std::uint8_t> WriteSong() {
    const Track tracks[] = {TempoTrack(), MelodyTrack(), BassTrack(), ChordTrack(), DrumTrack()};
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
    Track::AppendBigEndian(out, 6, 4);
    Track::AppendBigEndian(out, 1, 2);  // format 1: tracks played together
    Track::AppendBigEndian(out, std::size(tracks), 2);
    Track::AppendBigEndian(out, kDivision, 2);
    for (const Track& track : tracks) track.AppendChunk(out);
    return out;
}

bool WriteSongFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = WriteSong();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
           std::fflush(file.get()) == 0;
}

}  // namespace vorn::songgen
