// Builds small Standard MIDI Files byte by byte for the MIDI tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vorn::test {

using Bytes = std::vector<std::uint8_t>;

// Writes `value` as a MIDI variable-length quantity: 7-bit groups, most significant first, with
// the top bit set on every byte but the last. The groups are collected low first and then emitted
// in reverse. For example, 200 gives groups 0x48 then 0x01, which come out as 0x81 0x48. Zero
// still gives one byte, 0x00, because of the do-while. Five groups hold the 35 bits that cover any
// 32-bit value.
inline void AppendQuantity(Bytes& out, std::uint32_t value) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n-- > 0) out.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

// Writes the low `bytes` bytes of `value`, most significant first. For example, (6, 4) gives 00 00
// 00 06.
inline void AppendBig(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One track's events: each event is a delta and its bytes as they stand in the file.
class Track {
public:
    Track& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        AppendQuantity(m_body, delta);
        m_body.insert(m_body.end(), bytes);
        return *this;
    }
    // Tempo meta event: 24-bit microseconds per quarter note, so bits above 24 are dropped. For
    // example, 500000 (0x07A120) is written as 07 A1 20.
    Track& Tempo(std::uint32_t delta, std::uint32_t tempo) {
        return Event(delta,
                     {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16),
                      static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo)});
    }
    // The end-of-track meta event. Event never adds it, so a track ends only where the caller
    // writes it.
    Track& End(std::uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
    const Bytes& Body() const { return m_body; }

private:
    Bytes m_body;
};

// The header length is always 6. The track count is tracks.size() cut to 16 bits. Each track's
// length is taken from its body as it stands, so every event must be added before the file is
// built.
inline Bytes SmfFile(std::uint16_t format, std::uint16_t division,
                     std::initializer_list<Track> tracks) {
    Bytes out = {'M', 'T', 'h', 'd'};
    AppendBig(out, 6, 4);
    AppendBig(out, format, 2);
    AppendBig(out, static_cast<std::uint32_t>(tracks.size()), 2);
    AppendBig(out, division, 2);
    for (const Track& track : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        AppendBig(out, static_cast<std::uint32_t>(track.Body().size()), 4);
        out.insert(out.end(), track.Body().begin(), track.Body().end());
    }
    return out;
}

}  // namespace vorn::test
