// The mixer's read position of a voice. Internal to the mixer.
#pragma once

#include <cstdint>

namespace vorn::platform {

// The read position: whole frames and the fraction of a frame, in 1/rate steps, so that
// a frequency of f at an output rate r advances exactly f/r frames per output frame.
struct Cursor {
    std::uint64_t pos;
    std::uint64_t fraction;
    std::uint64_t frequency;
    std::uint64_t rate;
    std::uint64_t step;       // frequency / rate
    std::uint64_t remainder;  // frequency % rate
    float perRate;            // 1 / rate

    void Advance() {
        pos += step;
        fraction += remainder;
        if (fraction >= rate) {
            fraction -= rate;
            ++pos;
        }
    }
    // Moves `frames` output frames on at once.
    void Skip(std::uint64_t frames) {
        const std::uint64_t total = fraction + frames * frequency;
        pos += total / rate;
        fraction = total % rate;
    }
    float Weight() const { return static_cast<float>(fraction) * perRate; }

    // The positions of the next `count` output frames, for loops that step several at
    // once: whole frames past `pos`, and fractions.
    void Next(int count, std::int32_t* wholes, std::int32_t* fractions) const {
        Cursor lane = *this;
        lane.pos = 0;
        for (int i = 0; i < count; ++i, lane.Advance()) {
            wholes[i] = static_cast<std::int32_t>(lane.pos);
            fractions[i] = static_cast<std::int32_t>(lane.fraction);
        }
    }
};

}  // namespace vorn::platform
