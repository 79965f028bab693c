// The mixer: per voice, a loop specialised for its sample layout and interpolation runs
// without bounds checks for as many output frames as stay inside the samples (four
// frames at a time in mix_kernels.h where it can, one at a time for the rest), and one
// checked frame at a time handles the ends (wrapping when looped, silence past the end
// otherwise).
#include "platform/dsound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/dsound/mix_kernels.h"

namespace vorn::platform {

// Converts hundredths of a decibel to a linear amplitude as 10^(h/2000), since dB/20 = h/2000. For
// example, -600 gives 10^-0.3 ≈ 0.501. Inputs at or below -10000 give exact silence, and inputs at
// or above 0 never amplify.
float GainOfAttenuation(long hundredthsOfDb) {
    if (hundredthsOfDb <= -10000) return 0.0f;
    if (hundredthsOfDb >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsOfDb) / 2000.0));
}

// A positive pan attenuates only the left side by `pan`, and a negative pan attenuates only the
// right side by |pan|; volume scales both. For example, volume 0 and pan 600 give left ≈ 0.501 and
// right 1.0.
void PanGains(long volume, long pan, float& left, float& right) {
    const float gain = GainOfAttenuation(volume);
    left = gain * GainOfAttenuation(pan > 0 ? -pan : 0);
    right = gain * GainOfAttenuation(pan < 0 ? pan : 0);
}

namespace {

template <int Bits>
inline float SampleAt(const std::uint8_t* p) {
    if constexpr (Bits == 8) {
        // 8-bit samples are unsigned with 128 as silence, so 0 maps to -1.0 and 255 maps to about
        // 0.992.
        return static_cast<float>(static_cast<int>(*p) - 128) * (1.0f / 128.0f);
    } else {
        std::int16_t value;
        // memcpy reads the 16-bit value from any byte offset, whatever its alignment, in host byte
        // order.
        std::memcpy(&value, p, sizeof value);
        return static_cast<float>(value) * (1.0f / 32768.0f);
    }
}

template <int Channels, int Bits>
inline void ReadFrame(const std::uint8_t* data, std::int64_t index, float& left, float& right) {
    // A frame is Channels*Bits/8 bytes, so frame 10 of stereo 16-bit data starts at byte 40.
    const std::uint8_t* p = data + index * (Channels * Bits / 8);
    left = SampleAt<Bits>(p);
    // For mono data the single sample feeds both sides.
    right = Channels == 2 ? SampleAt<Bits>(p + Bits / 8) : left;
}

template <Interpolation kind>
inline float Interpolate(const float* p, float t) {
    // p[1] is the frame at the position and p[2] the next one, with t in [0, 1) between them;
    // linear reads only these two.
    if constexpr (kind == Interpolation::kLinear) {
        return p[1] + (p[2] - p[1]) * t;
    } else {
        // Catmull-Rom through p[0..3], between p[1] and p[2].
        return p[1] + 0.5f * t *
                          (p[2] - p[0] +
                           t * (2.0f * p[0] - 5.0f * p[1] + 4.0f * p[2] - p[3] +
                                t * (3.0f * (p[1] - p[2]) + p[3] - p[0])));
    }
}

template <int Channels, int Bits, Interpolation kind>
struct VoiceLoop {
    // How many neighbour frames before and after the position one output frame reads: linear needs
    // pos and pos+1, cubic needs pos-1 through pos+2.
    static constexpr std::int64_t kBefore = kind == Interpolation::kCubic ? 1 : 0;
    static constexpr std::int64_t kAfter = kind == Interpolation::kCubic ? 2 : 1;

    // The frame at a position that may lie outside the samples.
    static void CheckedFrame(const Voice& voice, std::int64_t index, bool loop, float& left,
                             float& right) {
        const std::int64_t frames = voice.frames;
        if (index < 0 || index >= frames) {
            if (!loop) {
                left = right = 0.0f;
                return;
            }
            // C++ `%` keeps the dividend's sign, so with 100 frames index -1 gives -1 and then
            // becomes 99, the last frame, as a loop requires.
            index %= frames;
            if (index < 0) index += frames;
        }
        ReadFrame<Channels, Bits>(voice.data, index, left, right);
    }

    // Run calls this only when every neighbour of all n output frames lies inside the samples, so
    // nothing here checks an index.
    static void Unchecked(const Voice& voice, Cursor& c, float gl, float gr, float* out, int n) {
        const std::uint8_t* data = voice.data;
        // Step 1 with no remainder and no fraction means each output frame is exactly one source
        // frame.
        if (c.step == 1 && c.remainder == 0 && c.fraction == 0) {
            // The voice runs at the output rate: no interpolation.
            const std::uint8_t* p = data + c.pos * (Channels * Bits / 8);
            // MixDirect returns how many frames it handled; the scalar loop below finishes the
            // rest.
            const int done = MixDirect<Channels, Bits>(p, gl, gr, out, n);
            p += done * (Channels * Bits / 8);
            for (int i = done; i < n; ++i, p += Channels * Bits / 8) {
                const float left = SampleAt<Bits>(p);
                const float right = Channels == 2 ? SampleAt<Bits>(p + Bits / 8) : left;
                out[2 * i] += left * gl;
                out[2 * i + 1] += right * gr;
            }
            c.pos += static_cast<std::uint64_t>(n);
            return;
        }
        int i = 0;
        // The scalar loop resumes at the count MixLinear returns; cubic has no vector kernel and
        // starts at 0.
        if constexpr (kind == Interpolation::kLinear)
            i = MixLinear<Channels, Bits>(data, voice.frames, c, gl, gr, out, n);
        for (; i < n; ++i) {
            float l[4], r[4];
            // With base = pos - 1, slot k holds frame base + k, so slot 1 is the frame at pos;
            // linear fills slots 1 and 2 and cubic fills 0 to 3.
            const std::int64_t base = static_cast<std::int64_t>(c.pos) - 1;
            for (std::int64_t k = 1 - kBefore; k <= 1 + kAfter; ++k)
                ReadFrame<Channels, Bits>(data, base + k, l[k], r[k]);
            const float t = c.Weight();
            out[2 * i] += Interpolate<kind>(l, t) * gl;
            out[2 * i + 1] +=
                (Channels == 2 ? Interpolate<kind>(r, t) : Interpolate<kind>(l, t)) * gr;
            c.Advance();
        }
    }

    // Mixes a single output frame, with each neighbour read through CheckedFrame so that one past
    // either end wraps when looping or reads silence otherwise.
    static void Checked(const Voice& voice, Cursor& c, bool loop, float gl, float gr, float* out) {
        float l[4], r[4];
        const std::int64_t base = static_cast<std::int64_t>(c.pos) - 1;
        for (std::int64_t k = 1 - kBefore; k <= 1 + kAfter; ++k)
            CheckedFrame(voice, base + k, loop, l[k], r[k]);
        const float t = c.Weight();
        out[0] += Interpolate<kind>(l, t) * gl;
        out[1] += Interpolate<kind>(r, t) * gr;
        c.Advance();
    }

    // Mixes up to `frames` frames; false when a voice that does not loop ran out.
    static bool Run(const Voice& voice, Cursor& c, bool loop, float gl, float gr, float* out,
                    int frames) {
        const std::uint64_t length = voice.frames;
        int done = 0;
        while (done < frames) {
            // A non-looping voice past its end reports that it is finished; a looping one wraps
            // its position into range.
            if (c.pos >= length) {
                if (!loop) return false;
                c.pos %= length;
            }
            // Output frames whose neighbours all lie inside the samples: position p with
            // p >= kBefore and p + kAfter < length, i.e. p - pos <= span.
            std::uint64_t safe = 0;
            // The safe count is the number of output frames j with fraction + j*frequency <
            // (span+1)*rate, rounded up by the division. For example, length 100, linear, pos 90,
            // fraction 0, rate 44100, frequency 22050 give span 8, limit 396900 and safe 18.
            // Because MixVoice keeps fraction below rate, limit stays positive.
            if (static_cast<std::int64_t>(c.pos) >= kBefore && c.pos + kAfter < length) {
                const std::uint64_t span = length - 1 - kAfter - c.pos;
                const std::uint64_t limit = (span + 1) * c.rate - c.fraction;
                safe = (limit + c.frequency - 1) / c.frequency;
            }
            if (safe > 0) {
                // The count is capped at the frames still owed in this call.
                const int n = static_cast<int>(std::min<std::uint64_t>(safe, frames - done));
                Unchecked(voice, c, gl, gr, out + 2 * done, n);
                done += n;
            } else {
                // Near either end, frames go one at a time so that a wrap or the end is handled
                // exactly.
                Checked(voice, c, loop, gl, gr, out + 2 * done);
                ++done;
            }
        }
        // The final advance may leave pos at or past the end; the same rule normalises it so the
        // stored position stays in range and an end reached on the last frame is reported now.
        if (c.pos >= length) {
            if (!loop) return false;
            c.pos %= length;
        }
        return true;
    }
};

template <Interpolation kind>
bool RunVoice(const Voice& voice, Cursor& c, bool loop, float gl, float gr, float* out, int n) {
    // Any channel count other than 2 is mixed as mono and any bit depth other than 16 as 8-bit.
    if (voice.channels == 2) {
        if (voice.bits == 16) return VoiceLoop<2, 16, kind>::Run(voice, c, loop, gl, gr, out, n);
        return VoiceLoop<2, 8, kind>::Run(voice, c, loop, gl, gr, out, n);
    }
    if (voice.bits == 16) return VoiceLoop<1, 16, kind>::Run(voice, c, loop, gl, gr, out, n);
    return VoiceLoop<1, 8, kind>::Run(voice, c, loop, gl, gr, out, n);
}

inline int Rounded(float value) {
    // The cast truncates toward zero, so adding or subtracting 0.5 rounds half away from zero;
    // -1.5 becomes -2.
    return static_cast<int>(value >= 0.0f ? value + 0.5f : value - 0.5f);
}

template <int Channels, int Bits>
void WriteOutput(const float* mixed, int frames, std::uint8_t* out) {
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < Channels; ++ch) {
            const float value =
                Channels == 2 ? mixed[2 * i + ch] : (mixed[2 * i] + mixed[2 * i + 1]) * 0.5f;
            if constexpr (Bits == 16) {
                const std::int16_t sample = static_cast<std::int16_t>(
                    Rounded(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
                std::memcpy(out, &sample, sizeof sample);
                out += 2;
            } else {
                *out++ = static_cast<std::uint8_t>(
                    Rounded(std::clamp(value * 128.0f, -128.0f, 127.0f)) + 128);
            }
        }
    }
}

}  // namespace

Mixer::Mixer() {
    for (auto& slot : m_slots) slot.store(nullptr, std::memory_order_relaxed);
}

// Reuses the first empty slot below the in-use count before growing it. The slot is stored before
// the count is raised, so a Render that sees the new count also sees the voice.
bool Mixer::Add(Voice* voice) {
    const int inUse = m_slotsInUse.load();
    for (int i = 0; i < inUse; ++i) {
        if (!m_slots[i].load()) {
            m_slots[i].store(voice);
            return true;
        }
    }
    // With the table full, the voice is not added and is never mixed.
    if (inUse == kMaxVoices) return false;
    m_slots[inUse].store(voice);
    m_slotsInUse.store(inUse + 1);
    return true;
}

// Clears the voice's slot but never lowers the in-use count; a voice not in the table changes
// nothing.
void Mixer::Remove(Voice* voice, bool threaded) {
    const int inUse = m_slotsInUse.load();
    for (int i = 0; i < inUse; ++i) {
        if (m_slots[i].load() == voice) {
            m_slots[i].store(nullptr);
            break;
        }
    }
    if (!threaded) return;
    // A Render that started before the slot was cleared may still read the voice.
    const std::uint32_t renders = m_renders.load();
    // An odd counter means a Render is running and may have loaded the slot before it was cleared.
    // The counter changing means that Render finished, and any later Render cannot see the voice.
    if (renders & 1u) {
        while (m_renders.load() == renders) std::this_thread::yield();
    }
}

void Mixer::SetSource(MixSource* source) {
    m_source.store(source);
    const std::uint32_t renders = m_renders.load();
    // Waits in the same way, so a replaced source is no longer being mixed once this returns.
    if (renders & 1u) {
        while (m_renders.load() == renders) std::this_thread::yield();
    }
}

void Mixer::MixVoice(Voice& voice, float* accumulator, int frames) {
    // The cheap relaxed load skips the exchange in the usual case. The exchange takes a pending
    // seek exactly once and resets it to -1.
    if (voice.seek.load(std::memory_order_relaxed) >= 0) {
        const std::int64_t seek = voice.seek.exchange(-1);
        if (seek >= 0) {
            voice.position.store(static_cast<std::uint32_t>(seek), std::memory_order_relaxed);
            voice.fraction = 0;
        }
    }
    // A voice with no frames is skipped here because Run divides by the length.
    if (!voice.playing.load(std::memory_order_acquire) || voice.frames == 0) return;

    Cursor c;
    c.pos = voice.position.load(std::memory_order_relaxed);
    c.rate = static_cast<std::uint64_t>(m_format.rate);
    // A fraction not below the output rate, which can follow a format change, is dropped so the
    // safe-span arithmetic in Run stays valid.
    c.fraction = voice.fraction < c.rate ? voice.fraction : 0;
    // The frequency is kept at least 1 because Run divides by it.
    c.frequency = std::max<std::uint32_t>(voice.frequency.load(std::memory_order_relaxed), 1);
    // The cursor advances by step whole frames plus remainder/rate per output frame; for example,
    // 22050 at rate 44100 gives step 0 and remainder 22050, half a frame each.
    c.step = c.frequency / c.rate;
    c.remainder = c.frequency % c.rate;
    c.perRate = 1.0f / static_cast<float>(c.rate);
    const bool loop = voice.looping.load(std::memory_order_relaxed);
    const float gl = voice.gainLeft.load(std::memory_order_relaxed);
    const float gr = voice.gainRight.load(std::memory_order_relaxed);

    const bool goesOn =
        m_interpolation == Interpolation::kLinear
            ? RunVoice<Interpolation::kLinear>(voice, c, loop, gl, gr, accumulator, frames)
            : RunVoice<Interpolation::kCubic>(voice, c, loop, gl, gr, accumulator, frames);
    // The cursor is saved only while the voice goes on; the release store of playing publishes the
    // reset position with it.
    if (goesOn) {
        voice.position.store(static_cast<std::uint32_t>(c.pos), std::memory_order_relaxed);
        voice.fraction = c.fraction;
    } else {
        // Played to its end: stopped, back at the start.
        voice.position.store(0, std::memory_order_relaxed);
        voice.fraction = 0;
        voice.playing.store(false, std::memory_order_release);
    }
}

void Mixer::Render(std::uint8_t* out, int frames) {
    // The counter is odd from here until the final increment; Remove and SetSource wait on this.
    m_renders.fetch_add(1);
    const int frameBytes = m_format.FrameBytes();
    while (frames > 0) {
        // The output goes in chunks no longer than the accumulator, which holds kChunkFrames
        // stereo frames.
        const int n = std::min(frames, kChunkFrames);
        std::fill_n(m_accumulator, 2 * n, 0.0f);
        // The count is reread each chunk, so a voice added during a long Render can join at the
        // next chunk.
        const int inUse = m_slotsInUse.load();
        for (int i = 0; i < inUse; ++i) {
            if (Voice* voice = m_slots[i].load()) MixVoice(*voice, m_accumulator, n);
        }
        // The source, if any, adds into the same accumulator after the voices and before
        // conversion.
        if (MixSource* source = m_source.load()) source->MixInto(m_accumulator, n, m_format.rate);
        if (m_format.channels == 2) {
            if (m_format.bits == 16)
                WriteOutput<2, 16>(m_accumulator, n, out);
            else
                WriteOutput<2, 8>(m_accumulator, n, out);
        } else {
            if (m_format.bits == 16)
                WriteOutput<1, 16>(m_accumulator, n, out);
            else
                WriteOutput<1, 8>(m_accumulator, n, out);
        }
        out += static_cast<std::ptrdiff_t>(n) * frameBytes;
        frames -= n;
    }
    m_renders.fetch_add(1);
}

}  // namespace vorn::platform
