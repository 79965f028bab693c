// A minimal SoundFont 2 file for tests: one preset (bank 0, program 0) whose one
// instrument loops a sine sample over every key, so that a note's pitch in the output
// says which soundfont played it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace vorn::test {

class Riff {
public:
    void U8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Tag(const char* tag) { bytes.append(tag, 4); }
    void Name(const char* name, std::size_t width) {
        std::string padded(name);
        padded.resize(width, '\0');
        bytes += padded;
    }
    // A chunk (or with `form`, a RIFF or LIST) holding what `body` writes.
    template <typename Body>
    void Chunk(const char* tag, const char* form, Body body) {
        Tag(tag);
        const std::size_t sizeAt = bytes.size();
        U32(0);
        if (form) Tag(form);
        body();
        if (bytes.size() % 2) U8(0);
        const auto size = static_cast<std::uint32_t>(bytes.size() - sizeAt - 4);
        std::memcpy(bytes.data() + sizeAt, &size, 4);
    }
    std::string bytes;
};

// A sine of `hz` sampled at 44100 Hz, looped, sounding at its own pitch on key `rootKey`.
inline std::string SineSoundFont(double hz, int rootKey) {
    constexpr std::uint32_t kRate = 44100;
    // A whole number of periods, so the loop joins without a click.
    const auto periods = static_cast<std::uint32_t>(std::lround(hz * 0.1));
    const auto frames = static_cast<std::uint32_t>(std::lround(periods * kRate / hz));
    Riff r;
    r.Chunk("RIFF", "sfbk", [&] {
        r.Chunk("LIST", "INFO", [&] {
            r.Chunk("ifil", nullptr, [&] { r.U16(2), r.U16(1); });
            r.Chunk("isng", nullptr, [&] { r.Name("EMU8000", 8); });
            r.Chunk("INAM", nullptr, [&] { r.Name("sine test", 10); });
        });
        r.Chunk("LIST", "sdta", [&] {
            r.Chunk("smpl", nullptr, [&] {
                for (std::uint32_t i = 0; i < frames; ++i)
                    r.U16(static_cast<std::uint16_t>(
                        static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * hz * i / kRate))));
                for (int i = 0; i < 46; ++i) r.U16(0);  // the silence every sample ends with
            });
        });
        r.Chunk("LIST", "pdta", [&] {
            r.Chunk("phdr", nullptr, [&] {
                for (std::uint16_t bag : {0, 1}) {
                    r.Name(bag == 0 ? "sine" : "EOP", 20);
                    r.U16(0), r.U16(0), r.U16(bag), r.U32(0), r.U32(0), r.U32(0);
                }
            });
            r.Chunk("pbag", nullptr, [&] { r.U16(0), r.U16(0), r.U16(1), r.U16(0); });
            r.Chunk("pmod", nullptr, [&] {
                for (int i = 0; i < 5; ++i) r.U16(0);
            });
            r.Chunk("pgen", nullptr, [&] { r.U16(41), r.U16(0), r.U16(0), r.U16(0); });
            r.Chunk("inst", nullptr, [&] {
                r.Name("sine", 20), r.U16(0);
                r.Name("EOI", 20), r.U16(1);
            });
            r.Chunk("ibag", nullptr, [&] { r.U16(0), r.U16(0), r.U16(2), r.U16(0); });
            r.Chunk("imod", nullptr, [&] {
                for (int i = 0; i < 5; ++i) r.U16(0);
            });
            // Loop continuously, then the sample (which must come last).
            r.Chunk("igen", nullptr,
                    [&] { r.U16(54), r.U16(1), r.U16(53), r.U16(0), r.U16(0), r.U16(0); });
            r.Chunk("shdr", nullptr, [&] {
                r.Name("sine", 20);
                r.U32(0), r.U32(frames), r.U32(0), r.U32(frames), r.U32(kRate);
                r.U8(static_cast<std::uint8_t>(rootKey)), r.U8(0), r.U16(0), r.U16(1);
                r.Name("EOS", 20);
                for (int i = 0; i < 5; ++i) r.U32(0);
                r.U8(0), r.U8(0), r.U16(0), r.U16(0);
            });
        });
    });
    return r.bytes;
}

}  // namespace vorn::test
