// Loading a Standard MIDI File into the song event list.
#include "sound/midi_song.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/midi/midi_message.h"

namespace {

// One event of a track before merging.
struct TrackEvent {
    // Absolute tick from the start of the track, summed from the deltas. It is 64-bit so that many
    // large deltas cannot wrap.
    std::uint64_t tick;
    std::uint32_t track;
    // Breaks ties between events of one track at the same tick when the tracks are merged.
    std::uint32_t order;  // place in its track
    DWORD message;        // packed; 0xFF: tempo in `value`; 0xF0: block in `value`, `length`
    // The tempo for 0xFF, or the index into the Parsed block table for 0xF0.
    DWORD value;
    DWORD length;
};

// A bounds-checked cursor over a byte range. A read or skip that would pass the end returns false
// and leaves the position where it was, so m_pos never exceeds m_size.
class Reader {
public:
    Reader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t Left() const { return m_size - m_pos; }
    std::size_t Position() const { return m_pos; }
    bool Byte(BYTE& out) {
        if (m_pos >= m_size) return false;
        out = m_data[m_pos++];
        return true;
    }
    bool Peek(BYTE& out) const {
        if (m_pos >= m_size) return false;
        out = m_data[m_pos];
        return true;
    }
    bool Skip(std::size_t count) {
        if (count > Left()) return false;
        m_pos += count;
        return true;
    }
    const BYTE* Here() const { return m_data + m_pos; }
    // Reads `bytes` bytes big-endian; for example 00 00 00 06 gives 6. Callers pass 2 or 4, so the
    // value fits a DWORD.
    bool Big(std::size_t bytes, DWORD& out) {
        if (bytes > Left()) return false;
        out = 0;
        for (std::size_t i = 0; i < bytes; ++i) out = out << 8 | m_data[m_pos++];
        return true;
    }

private:
    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A variable-length quantity: at most four bytes of seven bits. MIDISONG_OK,
// MIDISONG_TRUNCATED, or MIDISONG_MALFORMED for a fifth byte.
int ReadQuantity(Reader& in, DWORD& value) {
    value = 0;
    // For example 81 00: the first byte gives 1 with its continuation bit set, and the second
    // gives 1 << 7 | 0 = 128 and ends.
    for (int i = 0; i < 4; ++i) {
        BYTE b;
        if (!in.Byte(b)) return MIDISONG_TRUNCATED;
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return MIDISONG_OK;
    }
    return MIDISONG_MALFORMED;
}

// The data bytes that follow a status byte of a channel or system message, or -1 for
// a status that cannot stand in a file (system exclusive and meta events are read
// before this is asked).
int DataBytes(BYTE status) {
    const std::size_t length = vorn::platform::ShortMessageLength(status);
    // A length of 0, or the status 0xFF, gives -1. Otherwise the result is the length minus one,
    // because the status byte itself is not a data byte.
    return length == 0 || status == 0xFF ? -1 : static_cast<int>(length) - 1;
}

struct Parsed {
    std::vector<TrackEvent> events;
    std::vector<BYTE> sysexBytes;
    std::vector<std::pair<DWORD, DWORD>> sysexBlocks;  // offset and length in sysexBytes
};

// Parses one track chunk and appends its events to `out`, with ticks counted from the track's
// start. It returns the first non-OK result; events appended before a failure stay in `out`, but
// Load then discards them.
int ParseTrack(const BYTE* data, std::size_t size, std::uint32_t track, Parsed& out) {
    Reader in(data, size);
    std::uint64_t tick = 0;
    std::uint32_t order = 0;
    // 0 means no running status. Only channel statuses set it, and system exclusive clears it.
    BYTE running = 0;
    while (in.Left() > 0) {
        DWORD delta;
        if (int r = ReadQuantity(in, delta)) return r;
        tick += delta;
        BYTE status;
        if (!in.Peek(status)) return MIDISONG_TRUNCATED;
        if (status & 0x80) {
            // A status byte is consumed only when its high bit is set. Under running status the
            // byte stays in place and the loop below reads it as the first data byte.
            in.Skip(1);
        } else if (running) {
            status = running;  // running status: this byte is the first data byte
        } else {
            return MIDISONG_MALFORMED;
        }
        // Created before the meta checks, so dropped meta events still advance `order`. Their
        // deltas are already in `tick`, so later events keep their times.
        TrackEvent event{tick, track, order++, 0, 0, 0};
        if (status == 0xFF) {
            BYTE type;
            DWORD length;
            if (!in.Byte(type)) return MIDISONG_TRUNCATED;
            if (int r = ReadQuantity(in, length)) return r;
            if (length > in.Left()) return MIDISONG_TRUNCATED;
            const BYTE* body = in.Here();
            in.Skip(length);
            // Anything after the end-of-track event is ignored, even bytes that remain in the
            // chunk.
            if (type == 0x2F) break;     // end of track: what follows is not played
            if (type != 0x51) continue;  // other meta events carry nothing to play
            if (length < 3) return MIDISONG_MALFORMED;
            // A 24-bit big-endian value; for example 07 A1 20 is 500000.
            DWORD tempo = DWORD{body[0]} << 16 | DWORD{body[1]} << 8 | body[2];
            if (tempo == 0) tempo = kDefaultMIDITempo;  // it divides
            event.message = 0xFF;
            event.value = tempo;
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            DWORD length;
            if (int r = ReadQuantity(in, length)) return r;
            if (length > in.Left()) return MIDISONG_TRUNCATED;
            // Checked before adding, so at most 0x10000 blocks exist, with indexes 0..0xFFFF. That
            // is what data1 + data2 * 256 can carry.
            if (out.sysexBlocks.size() > 0xFFFF) return MIDISONG_TOO_LARGE;
            // The block keeps its first byte: F0 for a message, F7 for raw bytes.
            out.sysexBlocks.emplace_back(static_cast<DWORD>(out.sysexBytes.size()), length + 1);
            out.sysexBytes.push_back(status);
            out.sysexBytes.insert(out.sysexBytes.end(), in.Here(), in.Here() + length);
            in.Skip(length);
            event.message = 0xF0;
            event.value = static_cast<DWORD>(out.sysexBlocks.size() - 1);
        } else {
            const int count = DataBytes(status);
            if (count < 0) return MIDISONG_MALFORMED;
            if (status < 0xF0) running = status;
            DWORD message = status;
            for (int i = 0; i < count; ++i) {
                BYTE b;
                if (!in.Byte(b)) return MIDISONG_TRUNCATED;
                // A byte with the high bit set where a data byte is needed makes the event
                // malformed.
                if (b & 0x80) return MIDISONG_MALFORMED;
                // Data byte i lands in byte i + 1 of the message; for example 90 3C 64 packs to
                // 0x643C90.
                message |= DWORD{b} << (8 * (i + 1));
            }
            event.message = message;
        }
        out.events.push_back(event);
    }
    return MIDISONG_OK;
}

}  // namespace

void CMIDISong::Clear() {
    m_wDivision = 0;
    m_pData.reset();
    m_dwEventCount = 0;
    m_pEvents.reset();
    m_pSysEx.reset();
    m_dwSysExCount = 0;
    m_dwPosition = 0;
    m_qwSongTick = 0;
}

// Clear runs first, and members are filled only after every check has passed, so any early return
// leaves the song empty.
int CMIDISong::Load(const BYTE* data, std::size_t size) {
    Clear();
    if (!data) return MIDISONG_NOT_SMF;
    Reader file(data, size);
    DWORD headerLength = 0;
    // With at least 8 bytes present, the Skip and Big calls below cannot fail. The `headerLength`
    // check then guarantees the three 2-byte reads.
    if (size < 8 || std::memcmp(data, "MThd", 4) != 0) return MIDISONG_NOT_SMF;
    file.Skip(4);
    file.Big(4, headerLength);
    if (headerLength < 6) return MIDISONG_NOT_SMF;
    if (headerLength > file.Left()) return MIDISONG_TRUNCATED;
    DWORD format, tracks, division;
    file.Big(2, format);
    file.Big(2, tracks);
    file.Big(2, division);
    file.Skip(headerLength - 6);
    if (format > 1 || tracks == 0) return MIDISONG_BAD_FORMAT;
    // A set high bit means time-code division, which this player does not accept.
    if (division == 0 || (division & 0x8000)) return MIDISONG_BAD_DIVISION;

    Parsed parsed;
    std::uint32_t found = 0;
    // Stops once the declared number of tracks has been found. Bytes after the last track are
    // never read.
    while (found < tracks && file.Left() > 0) {
        if (file.Left() < 8) return MIDISONG_TRUNCATED;
        const bool isTrack = std::memcmp(file.Here(), "MTrk", 4) == 0;
        file.Skip(4);
        DWORD length = 0;
        file.Big(4, length);
        if (length > file.Left()) return MIDISONG_TRUNCATED;
        if (isTrack) {
            // `found` numbers only MTrk chunks, and that number orders events of different tracks
            // that share a tick.
            if (int r = ParseTrack(file.Here(), length, found, parsed)) return r;
            ++found;
        }
        file.Skip(length);  // chunks of other kinds are passed over
    }
    if (found < tracks) return MIDISONG_TRUNCATED;

    auto& events = parsed.events;
    std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.track != b.track) return a.track < b.track;
        return a.order < b.order;
    });
    // Only a tempo event at tick 0 stops the default tempo pair from being prepended.
    const bool tempoAtStart = std::any_of(events.begin(), events.end(), [](const TrackEvent& e) {
        return e.tick == 0 && e.message == 0xFF;
    });
    // A tempo event takes two entries, and so does the default pair; every other event takes one.
    std::size_t entries = tempoAtStart ? 0 : 2;
    for (const auto& e : events) entries += e.message == 0xFF ? 2 : 1;
    if (entries > 0xFFFFFFFFu) return MIDISONG_TOO_LARGE;

    auto list = std::make_unique<MIDISongEntry[]>(entries);
    std::size_t n = 0;
    // The first entry carries the delta and the low 16 bits of the tempo. The second carries a
    // delta of 0 and the high bits. For 500000 (0x07A120) the entries are 0xA120FF and 0x0700.
    auto tempoPair = [&](DWORD delta, DWORD tempo) {
        list[n++] = {delta, 0xFF | (tempo & 0xFFFF) << 8};
        list[n++] = {0, (tempo >> 16 & 0xFFFF) << 8};
    };
    if (!tempoAtStart) tempoPair(0, kDefaultMIDITempo);
    std::uint64_t previous = 0;
    for (const auto& e : events) {
        // The events are sorted, so `gap` never goes negative. A gap that does not fit a 32-bit
        // delta fails the whole load.
        const std::uint64_t gap = e.tick - previous;
        if (gap > 0xFFFFFFFFu) return MIDISONG_MALFORMED;
        previous = e.tick;
        const auto delta = static_cast<DWORD>(gap);
        if (e.message == 0xFF)
            tempoPair(delta, e.value);
        else if (e.message == 0xF0)
            list[n++] = {delta, 0xF0 | (e.value & 0xFFFF) << 8};
        else
            list[n++] = {delta, e.message};
    }

    const std::size_t blocks = parsed.sysexBlocks.size();
    if (blocks > 0) {
        // All blocks share one buffer, and each header points into it at its own offset.
        m_pData = std::make_unique<BYTE[]>(parsed.sysexBytes.size());
        std::memcpy(m_pData.get(), parsed.sysexBytes.data(), parsed.sysexBytes.size());
        m_pSysEx = std::make_unique<MIDIHDR[]>(blocks);
        for (std::size_t i = 0; i < blocks; ++i) {
            MIDIHDR& header = m_pSysEx[i];
            // Every header field except the buffer pointer and length starts at zero.
            std::memset(&header, 0, sizeof header);
            header.lpData = reinterpret_cast<LPSTR>(m_pData.get() + parsed.sysexBlocks[i].first);
            header.dwBufferLength = parsed.sysexBlocks[i].second;
        }
    }
    m_dwSysExCount = static_cast<DWORD>(blocks);
    m_wDivision = static_cast<WORD>(division);
    m_pEvents = std::move(list);
    m_dwEventCount = static_cast<DWORD>(entries);
    return MIDISONG_OK;
}
