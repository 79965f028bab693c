// The mixer's linear interpolation eight frames at a time with AVX2, whose gathers load
// the eight frames' neighbours at once. Built for every x86-64 processor and chosen at
// run time on those that have AVX2 (`HasAvx2`); the same floats, bit for bit, as the
// four-frame and one-frame loops. Internal to the mixer.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "platform/dsound/mix_cursor.h"

#define VORN_AVX2 __attribute__((target("avx2")))

namespace vorn::platform::kernels {

// Whether this processor (and its operating system) runs AVX2; read once at start.
inline const bool g_hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
inline bool HasAvx2() { return g_hasAvx2; }

// The read positions of eight consecutive output frames, as `Lanes` holds four.
struct WideLanes {
    __m256i whole, part;
    __m256i wholeStride, partStride, rate, lastPart;

    VORN_AVX2 explicit WideLanes(const Cursor& c) {
        alignas(32) std::int32_t wholes[8], parts[8];
        c.Next(8, wholes, parts);
        whole = _mm256_load_si256(reinterpret_cast<const __m256i*>(wholes));
        part = _mm256_load_si256(reinterpret_cast<const __m256i*>(parts));
        const std::uint64_t stride = 8 * c.frequency;
        wholeStride = _mm256_set1_epi32(static_cast<std::int32_t>(stride / c.rate));
        partStride = _mm256_set1_epi32(static_cast<std::int32_t>(stride % c.rate));
        rate = _mm256_set1_epi32(static_cast<std::int32_t>(c.rate));
        lastPart = _mm256_set1_epi32(static_cast<std::int32_t>(c.rate) - 1);
    }
    VORN_AVX2 void Step() {
        part = _mm256_add_epi32(part, partStride);
        const __m256i carry = _mm256_cmpgt_epi32(part, lastPart);  // -1 where a frame is passed
        part = _mm256_sub_epi32(part, _mm256_and_si256(rate, carry));
        whole = _mm256_sub_epi32(_mm256_add_epi32(whole, wholeStride), carry);
    }
};

VORN_AVX2 inline __m256 WideLow16(__m256i x) {
    return _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16));
}
VORN_AVX2 inline __m256 WideHigh16(__m256i x) {
    return _mm256_cvtepi32_ps(_mm256_srai_epi32(x, 16));
}
template <int Byte>
VORN_AVX2 inline __m256 WideByte8(__m256i x) {  // bytes made signed by the caller
    return _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(x, 24 - 8 * Byte), 24));
}

// Mixes the first multiple of eight of `n` frames with linear interpolation and moves
// the cursor past them; returns how many it mixed. As `MixLinear`, with the gains in
// the samples' integer scale; `length` is the voice's length in frames (an 8-bit mono
// gather reads two bytes past a frame's neighbours, so such a run stops short of it).
template <int Channels, int Bits>
VORN_AVX2 int MixLinearAvx2(const std::uint8_t* data, std::uint64_t length, Cursor& c,
                            float gainLeft, float gainRight, float* out, int n) {
    constexpr int kFrameBytes = Channels * Bits / 8;
    if constexpr (kFrameBytes == 1) {
        // Only frames whose position p has p + 3 < length.
        const std::uint64_t ahead = length - c.pos;
        if (ahead < 4) return 0;
        const std::uint64_t limit = (ahead - 3) * c.rate - c.fraction;
        const std::uint64_t fit = (limit + c.frequency - 1) / c.frequency;
        if (fit < static_cast<std::uint64_t>(n)) n = static_cast<int>(fit);
    }
    const int count = n & ~7;
    const std::uint8_t* base = data + c.pos * kFrameBytes;
    const auto* words = reinterpret_cast<const int*>(base);
    const __m256 left = _mm256_set1_ps(gainLeft);
    const __m256 right = _mm256_set1_ps(gainRight);
    const __m256 perRate = _mm256_set1_ps(c.perRate);
    WideLanes lanes(c);
    for (int i = 0; i < count; i += 8, out += 16) {
        const __m256i at = lanes.whole;
        const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(lanes.part), perRate);
        lanes.Step();
        __m256 left0, left1, right0, right1;
        if constexpr (Channels == 2 && Bits == 16) {
            // 64 bits a frame (it and the next), frames 0, 1, 4, 5 and 2, 3, 6, 7, so that
            // the even and the odd words of both come in frame order.
            const __m256i order =
                _mm256_permutevar8x32_epi32(at, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
            const auto* pairs = reinterpret_cast<const long long*>(base);
            const __m256 a = _mm256_castsi256_ps(
                _mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(order), 4));
            const __m256 b = _mm256_castsi256_ps(
                _mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(order, 1), 4));
            const __m256i first =
                _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m256i second =
                _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            left0 = WideLow16(first);
            right0 = WideHigh16(first);
            left1 = WideLow16(second);
            right1 = WideHigh16(second);
        } else if constexpr (Bits == 16) {
            // A word a frame: its sample low, the next one high.
            const __m256i x = _mm256_i32gather_epi32(words, at, kFrameBytes);
            left0 = WideLow16(x);
            left1 = WideHigh16(x);
        } else {
            const __m256i x = _mm256_xor_si256(_mm256_i32gather_epi32(words, at, kFrameBytes),
                                               _mm256_set1_epi32(static_cast<int>(0x80808080u)));
            left0 = WideByte8<0>(x);
            if constexpr (Channels == 2) {
                right0 = WideByte8<1>(x);
                left1 = WideByte8<2>(x);
                right1 = WideByte8<3>(x);
            } else {
                left1 = WideByte8<1>(x);
            }
        }
        const __m256 l = _mm256_add_ps(left0, _mm256_mul_ps(_mm256_sub_ps(left1, left0), t));
        __m256 r = l;
        if constexpr (Channels == 2)
            r = _mm256_add_ps(right0, _mm256_mul_ps(_mm256_sub_ps(right1, right0), t));
        const __m256 lo = _mm256_unpacklo_ps(_mm256_mul_ps(l, left), _mm256_mul_ps(r, right));
        const __m256 hi = _mm256_unpackhi_ps(_mm256_mul_ps(l, left), _mm256_mul_ps(r, right));
        _mm256_storeu_ps(out,
                         _mm256_add_ps(_mm256_loadu_ps(out), _mm256_permute2f128_ps(lo, hi, 0x20)));
        _mm256_storeu_ps(
            out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8), _mm256_permute2f128_ps(lo, hi, 0x31)));
    }
    c.Skip(static_cast<std::uint64_t>(count));
    return count;
}

}  // namespace vorn::platform::kernels

#undef VORN_AVX2
