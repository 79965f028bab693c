// The mixer's inner loops for runs of output frames whose read positions all lie inside
// the samples: four frames at a time in SSE2 registers (every x86-64 processor has
// them), eight at a time with AVX2 where the processor has it. They give the same
// floats, bit for bit, as the mixer's frame-at-a-time loops, which do the rest: the
// samples are converted as integers and their scale (a power of two) is folded into
// the gains, which changes no rounding. Internal to the mixer.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/dsound/mix_cursor.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "platform/dsound/mix_kernels_avx2.h"
#endif

namespace vorn::platform {

#if defined(__SSE2__)
namespace kernels {

template <int Bits>
constexpr float kScale = Bits == 16 ? 1.0f / 32768.0f : 1.0f / 128.0f;

inline __m128i Load32(const std::uint8_t* p) {
    std::int32_t value;
    std::memcpy(&value, p, sizeof value);
    return _mm_cvtsi32_si128(value);
}

inline __m128i Load16(const std::uint8_t* p) {
    std::uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return _mm_cvtsi32_si128(value);
}

// Four 32-bit lanes from four loads.
inline __m128i Gather(__m128i a, __m128i b, __m128i c, __m128i d) {
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
}

// The signed 16-bit (low, high) halves and the 8-bit fields of 32-bit lanes, as floats.
inline __m128 Low16(__m128i x) {
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(x, 16), 16));
}
inline __m128 High16(__m128i x) { return _mm_cvtepi32_ps(_mm_srai_epi32(x, 16)); }
template <int Byte>
inline __m128 Byte8(__m128i x) {  // x holds offset-binary bytes made signed by the caller
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(x, 24 - 8 * Byte), 24));
}

// Adds four frames of left and right to an interleaved stereo accumulator.
inline void AddFrames(float* out, __m128 left, __m128 right) {
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_unpacklo_ps(left, right)));
    _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_unpackhi_ps(left, right)));
}

// The two neighbours of four output frames (at byte offsets past `base`), left and right.
struct Neighbours {
    __m128 left0, left1, right0, right1;
};

template <int Channels, int Bits>
inline Neighbours LoadNeighbours(const std::uint8_t* base, const std::int32_t* at) {
    constexpr std::ptrdiff_t kFrameBytes = Channels * Bits / 8;
    const std::uint8_t* a = base + at[0] * kFrameBytes;
    const std::uint8_t* b = base + at[1] * kFrameBytes;
    const std::uint8_t* c = base + at[2] * kFrameBytes;
    const std::uint8_t* d = base + at[3] * kFrameBytes;
    Neighbours n;
    if constexpr (Channels == 1 && Bits == 16) {
        // Each lane: the frame's sample in its low half, the next one in its high half.
        const __m128i x = Gather(Load32(a), Load32(b), Load32(c), Load32(d));
        n.left0 = Low16(x);
        n.left1 = High16(x);
    } else if constexpr (Channels == 1) {
        const __m128i x = _mm_xor_si128(Gather(Load16(a), Load16(b), Load16(c), Load16(d)),
                                        _mm_set1_epi32(0x8080));
        n.left0 = Byte8<0>(x);
        n.left1 = Byte8<1>(x);
    } else if constexpr (Bits == 16) {
        // Each 64 bits: the frame (left, right) and the next frame.
        const __m128 ab = _mm_castsi128_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b))));
        const __m128 cd = _mm_castsi128_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d))));
        const __m128i first = _mm_castps_si128(_mm_shuffle_ps(ab, cd, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i second = _mm_castps_si128(_mm_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 1, 3, 1)));
        n.left0 = Low16(first);
        n.right0 = High16(first);
        n.left1 = Low16(second);
        n.right1 = High16(second);
    } else {
        const __m128i x = _mm_xor_si128(Gather(Load32(a), Load32(b), Load32(c), Load32(d)),
                                        _mm_set1_epi32(static_cast<int>(0x80808080u)));
        n.left0 = Byte8<0>(x);
        n.right0 = Byte8<1>(x);
        n.left1 = Byte8<2>(x);
        n.right1 = Byte8<3>(x);
    }
    return n;
}

// The read positions of four consecutive output frames, one per lane: whole frames past
// the run's first position and the fraction in 1/rate steps. A step moves every lane
// four frames on, as four `Cursor::Advance` calls would.
struct Lanes {
    __m128i whole, part;
    __m128i wholeStride, partStride, rate, lastPart;

    explicit Lanes(const Cursor& c) {
        alignas(16) std::int32_t wholes[4], parts[4];
        c.Next(4, wholes, parts);
        whole = _mm_load_si128(reinterpret_cast<const __m128i*>(wholes));
        part = _mm_load_si128(reinterpret_cast<const __m128i*>(parts));
        const std::uint64_t stride = 4 * c.frequency;
        wholeStride = _mm_set1_epi32(static_cast<std::int32_t>(stride / c.rate));
        partStride = _mm_set1_epi32(static_cast<std::int32_t>(stride % c.rate));
        rate = _mm_set1_epi32(static_cast<std::int32_t>(c.rate));
        lastPart = _mm_set1_epi32(static_cast<std::int32_t>(c.rate) - 1);
    }
    void Step() {
        part = _mm_add_epi32(part, partStride);
        const __m128i carry = _mm_cmpgt_epi32(part, lastPart);  // -1 where a frame is passed
        part = _mm_sub_epi32(part, _mm_and_si128(rate, carry));
        whole = _mm_sub_epi32(_mm_add_epi32(whole, wholeStride), carry);
    }
};

}  // namespace kernels

// Mixes the first multiple of four of `n` frames with linear interpolation and moves
// the cursor past them; returns how many it mixed. Every frame's two neighbours must
// lie inside the `length` frames at `data`, and the run must be short enough for its
// frame offsets and fractions to fit 31 bits.
template <int Channels, int Bits>
int MixLinear(const std::uint8_t* data, std::uint64_t length, Cursor& c, float gl, float gr,
              float* out, int n) {
    using namespace kernels;
    int wide = 0;
    if (HasAvx2()) {
        wide = MixLinearAvx2<Channels, Bits>(data, length, c, gl * kScale<Bits>, gr * kScale<Bits>,
                                             out, n);
        out += 2 * wide;
        n -= wide;
    }
    const int count = n & ~3;
    const std::uint8_t* base = data + c.pos * (Channels * Bits / 8);
    const __m128 gainLeft = _mm_set1_ps(gl * kScale<Bits>);
    const __m128 gainRight = _mm_set1_ps(gr * kScale<Bits>);
    const __m128 perRate = _mm_set1_ps(c.perRate);
    Lanes lanes(c);
    for (int i = 0; i < count; i += 4, out += 8) {
        alignas(16) std::int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), lanes.whole);
        const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(lanes.part), perRate);
        lanes.Step();
        const Neighbours v = LoadNeighbours<Channels, Bits>(base, at);
        const __m128 left = _mm_add_ps(v.left0, _mm_mul_ps(_mm_sub_ps(v.left1, v.left0), t));
        const __m128 right =
            Channels == 2 ? _mm_add_ps(v.right0, _mm_mul_ps(_mm_sub_ps(v.right1, v.right0), t))
                          : left;
        AddFrames(out, _mm_mul_ps(left, gainLeft), _mm_mul_ps(right, gainRight));
    }
    c.Skip(static_cast<std::uint64_t>(count));
    return wide + count;
}

// Mixes the first multiple of four of `n` frames of a voice that plays at the output
// rate (no interpolation), from `p` on; returns how many it mixed.
template <int Channels, int Bits>
int MixDirect(const std::uint8_t* p, float gl, float gr, float* out, int n) {
    using namespace kernels;
    const int count = n & ~3;
    // Each sample sign-extended into a 32-bit lane.
    const auto widenLow = [](__m128i x) {
        if constexpr (Bits == 16) return _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
        const __m128i bytes = _mm_unpacklo_epi8(x, x);
        return _mm_srai_epi32(_mm_unpacklo_epi16(bytes, bytes), 24);
    };
    const auto widenHigh = [](__m128i x) {
        if constexpr (Bits == 16) return _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
        const __m128i bytes = _mm_unpacklo_epi8(x, x);
        return _mm_srai_epi32(_mm_unpackhi_epi16(bytes, bytes), 24);
    };
    const __m128i sign = _mm_set1_epi8(Bits == 8 ? static_cast<char>(0x80) : 0);
    if constexpr (Channels == 2) {
        const __m128 gains =
            _mm_setr_ps(gl * kScale<Bits>, gr * kScale<Bits>, gl * kScale<Bits>, gr * kScale<Bits>);
        for (int i = 0; i < count; i += 4, p += 4 * 2 * Bits / 8, out += 8) {
            const __m128i x =
                _mm_xor_si128(Bits == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
                                         : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              sign);
            _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out),
                                          _mm_mul_ps(_mm_cvtepi32_ps(widenLow(x)), gains)));
            _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4),
                                              _mm_mul_ps(_mm_cvtepi32_ps(widenHigh(x)), gains)));
        }
    } else {
        const __m128 gainLeft = _mm_set1_ps(gl * kScale<Bits>);
        const __m128 gainRight = _mm_set1_ps(gr * kScale<Bits>);
        for (int i = 0; i < count; i += 4, p += 4 * Bits / 8, out += 8) {
            const __m128i x = _mm_xor_si128(
                Bits == 16 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)) : Load32(p),
                sign);
            const __m128 s = _mm_cvtepi32_ps(widenLow(x));
            AddFrames(out, _mm_mul_ps(s, gainLeft), _mm_mul_ps(s, gainRight));
        }
    }
    return count;
}

#else

template <int Channels, int Bits>
int MixLinear(const std::uint8_t*, std::uint64_t, Cursor&, float, float, float*, int) {
    return 0;
}
template <int Channels, int Bits>
int MixDirect(const std::uint8_t*, float, float, float*, int) {
    return 0;
}

#endif

}  // namespace vorn::platform
