// Wave formats decoded by libsndfile: the source block is presented to it as a wave
// file (a header made here, then the caller's bytes, never copied) through its
// virtual I/O.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/acm/codec.h"

namespace vorn::platform::acm {
namespace {

// The wave file that libsndfile reads: our header, then the source block.
class VirtualWave {
public:
    VirtualWave(const FormatBytes& format, const BYTE* data, DWORD dataBytes)
        : m_data(data), m_dataBytes(dataBytes) {
        const DWORD fmtBytes = static_cast<DWORD>(format.size());
        const DWORD fmtPadded = fmtBytes + (fmtBytes & 1u);
        // The header is the RIFF chunk head, the "fmt " chunk holding the caller's record padded
        // to an even length, and the head of the "data" chunk. A record of 19 bytes is padded to
        // 20, giving 12 + 8 + 20 + 8 = 48 header bytes, with the source bytes following at offset
        // 48.
        m_header.assign(12 + 8 + fmtPadded + 8, 0);
        Put(0, "RIFF");
        // The RIFF size counts everything after its own field. It is capped at the largest 32-bit
        // value because the field holds only four bytes.
        PutDword(4, static_cast<DWORD>(std::min<std::uint64_t>(
                        4 + 8 + fmtPadded + 8 + std::uint64_t{dataBytes}, 0xFFFFFFFFu)));
        Put(8, "WAVE");
        Put(12, "fmt ");
        PutDword(16, fmtBytes);
        std::memcpy(m_header.data() + 20, format.data(), fmtBytes);
        Put(20 + fmtPadded, "data");
        PutDword(24 + fmtPadded, dataBytes);
    }

    // The callback table is shared by every instance; the instance is passed to libsndfile as its
    // user data. This object must therefore outlive the returned SNDFILE, and Decode and
    // DecoderOpens close it before their VirtualWave leaves scope.
    SNDFILE* Open(SF_INFO* info) {
        static SF_VIRTUAL_IO io = {&Length, &Seek, &Read, &Write, &Tell};
        *info = SF_INFO{};
        return sf_open_virtual(&io, SFM_READ, info, this);
    }

private:
    void Put(std::size_t at, const char* code) { std::memcpy(m_header.data() + at, code, 4); }
    // Writes little-endian, as RIFF fields are; 0x12345678 becomes the bytes 78 56 34 12.
    void PutDword(std::size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i) m_header[at + i] = static_cast<BYTE>(v >> (8 * i));
    }
    sf_count_t Size() const { return static_cast<sf_count_t>(m_header.size()) + m_dataBytes; }

    static VirtualWave& Of(void* self) { return *static_cast<VirtualWave*>(self); }
    static sf_count_t Length(void* self) { return Of(self).Size(); }
    static sf_count_t Tell(void* self) { return Of(self).m_position; }
    // The file is opened for reading only, so writes are refused by reporting nothing written.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    // Any seek other than SEEK_CUR or SEEK_END is taken from the start. The end itself is a valid
    // position, but anything before the start or past the end returns -1 and leaves the position
    // unchanged.
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        VirtualWave& file = Of(self);
        const sf_count_t base = whence == SEEK_CUR   ? file.m_position
                                : whence == SEEK_END ? file.Size()
                                                     : 0;
        const sf_count_t position = base + offset;
        if (position < 0 || position > file.Size()) return -1;
        return file.m_position = position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* self) {
        VirtualWave& file = Of(self);
        BYTE* to = static_cast<BYTE*>(out);
        sf_count_t done = 0;
        const sf_count_t headerBytes = static_cast<sf_count_t>(file.m_header.size());
        // One read may span the header and the data. With a 46-byte header, position 40 and count
        // 10, the first pass copies 6 header bytes and the second copies 4 source bytes. The loop
        // stops early at the end of the file, so it can return fewer bytes than asked.
        while (done < count && file.m_position < file.Size()) {
            const bool inHeader = file.m_position < headerBytes;
            const BYTE* from = inHeader ? file.m_header.data() + file.m_position
                                        : file.m_data + (file.m_position - headerBytes);
            const sf_count_t left =
                inHeader ? headerBytes - file.m_position : file.Size() - file.m_position;
            const sf_count_t n = std::min(count - done, left);
            std::memcpy(to + done, from, static_cast<std::size_t>(n));
            done += n;
            file.m_position += n;
        }
        return done;
    }

    std::vector<BYTE> m_header;
    const BYTE* m_data;
    DWORD m_dataBytes;
    sf_count_t m_position = 0;
};

constexpr sf_count_t kBounceFrames = 4096;

short ToShort(short sample) { return sample; }
// Full scale is 1.0; what lies beyond clips.
short ToShort(float sample) {
    // For example, 0.5 gives 16384, 1.0 gives 32768 and clips to 32767, and -1.0 gives -32768.
    // lrint rounds values in between to the nearest integer.
    float scaled = sample * 32768.0f;
    // NaN is the only value not equal to itself; it becomes silence instead of reaching the
    // conversion.
    if (!(scaled == scaled)) scaled = 0;  // not a number
    return static_cast<short>(std::lrint(std::clamp(scaled, -32768.0f, 32767.0f)));
}

// Reads samples through a bounce buffer into out (any alignment), as 16-bit samples.
template <class Sample>
std::int64_t ReadBounced(SNDFILE* sound, sf_count_t (*read)(SNDFILE*, Sample*, sf_count_t),
                         int channels, BYTE* out, DWORD capacity) {
    const DWORD frameBytes = static_cast<DWORD>(channels) * 2;
    std::vector<Sample> bounce(kBounceFrames * channels);
    std::int64_t written = 0;
    for (;;) {
        // Only whole frames that still fit are asked for. With a capacity of 10 and stereo output
        // (4 bytes per frame), that is 2 frames. Once room reaches 0 the read returns nothing and
        // the loop ends.
        const sf_count_t room = (capacity - written) / frameBytes;
        const sf_count_t got = read(sound, bounce.data(), std::min(room, kBounceFrames));
        if (got <= 0) return written;
        for (sf_count_t i = 0; i < got * channels; ++i) {
            const short sample = ToShort(bounce[i]);
            // Copied byte by byte because out may be unaligned for short.
            std::memcpy(out + written + i * 2, &sample, 2);
        }
        written += got * frameBytes;
    }
}

// Samples per block of the block codecs, from the record's extra bytes when present.
DWORD ExtraWord(const FormatBytes& format, std::size_t at) {
    const std::size_t offset = sizeof(WAVEFORMATEX) + at;
    // Returns 0 when cbSize does not cover the word or the record's bytes end before it, so a
    // missing value and a stated 0 look the same to callers.
    if (AsFormat(format).cbSize < at + 2 || format.size() < offset + 2) return 0;
    // Little-endian 16-bit word.
    return format[offset] | (format[offset + 1] << 8);
}

// Frames that a block of source bytes holds at most, per format.
class WaveCodec : public Codec {
public:
    explicit WaveCodec(const FormatBytes& format) : m_format(format) {}

    std::uint64_t MaxOutputBytes(DWORD sourceBytes) const override {
        const WAVEFORMATEX& f = AsFormat(m_format);
        std::uint64_t frames = 0;
        const std::uint64_t blocks =
            (std::uint64_t{sourceBytes} + f.nBlockAlign - 1) / f.nBlockAlign;
        switch (f.wFormatTag) {
            case WAVE_FORMAT_IMA_ADPCM:
            case WAVE_FORMAT_ADPCM:
            case WAVE_FORMAT_GSM610:
                // For mono IMA ADPCM with 256-byte blocks and 1000 source bytes: 4 blocks × 505
                // samples = 2020 frames, which is 4040 output bytes.
                frames = blocks * SamplesPerBlock(m_format);
                break;
            case WAVE_FORMAT_G721_ADPCM:
                // Two samples per source byte, split across channels and rounded up. For example,
                // 100 bytes of stereo give 100 frames.
                frames = (std::uint64_t{sourceBytes} * 2 + f.nChannels - 1) / f.nChannels;
                break;
            default:
                frames = blocks;
                break;  // one frame per block: PCM, float, A-law, mu-law
        }
        // The output is 16-bit samples, so each frame takes 2 bytes per channel.
        return frames * f.nChannels * 2;
    }

    std::int64_t Decode(const BYTE* source, DWORD sourceBytes, BYTE* out, DWORD capacity) override {
        VirtualWave file(m_format, source, sourceBytes);
        SF_INFO info;
        SNDFILE* sound = file.Open(&info);
        // On this path, and when libsndfile reports a different channel count than the record,
        // nothing is written and 0 is returned.
        if (!sound) return 0;  // not decodable: silence
        // The frame size comes from libsndfile's channel count. The branch below only uses it when
        // that count equals the record's.
        const DWORD frameBytes = static_cast<DWORD>(info.channels) * 2;
        std::int64_t written = 0;
        if (info.channels == AsFormat(m_format).nChannels) {
            const int subtype = info.format & SF_FORMAT_SUBMASK;
            const bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
            // Straight into the destination when it is aligned for samples; float
            // samples (which libsndfile would not scale) and unaligned destinations go
            // through a bounce buffer.
            if (!floating && reinterpret_cast<std::uintptr_t>(out) % alignof(short) == 0)
                written =
                    sf_readf_short(sound, reinterpret_cast<short*>(out), capacity / frameBytes) *
                    frameBytes;
            else
                written = floating
                              ? ReadBounced(sound, &sf_readf_float, info.channels, out, capacity)
                              : ReadBounced(sound, &sf_readf_short, info.channels, out, capacity);
        }
        sf_close(sound);
        // A negative count from libsndfile is reported as 0 bytes.
        return std::max<std::int64_t>(written, 0);
    }

    static DWORD SamplesPerBlock(const FormatBytes& format) {
        const WAVEFORMATEX& f = AsFormat(format);
        const DWORD ch = f.nChannels;
        switch (f.wFormatTag) {
            case WAVE_FORMAT_IMA_ADPCM: {
                if (f.nBlockAlign <= 4 * ch) return 0;
                // Each channel's block header takes 4 bytes and carries one sample; every further
                // byte carries two. Mono with 256-byte blocks gives (256 − 4) × 2 + 1 = 505.
                const DWORD most = (f.nBlockAlign - 4 * ch) * 2 / ch + 1;
                const DWORD stated = ExtraWord(format, 0);
                // A stated count no larger than the computed one yields the computed count, a
                // larger stated count rejects the format with 0, and an absent or zero count
                // yields the computed one.
                return stated && stated <= most ? most : stated ? 0 : most;
            }
            case WAVE_FORMAT_ADPCM: {
                if (f.nBlockAlign <= 7 * ch) return 0;
                // Each channel's header takes 7 bytes and carries two samples. Mono with 256-byte
                // blocks gives 249 × 2 + 2 = 500.
                const DWORD most = (f.nBlockAlign - 7 * ch) * 2 / ch + 2;
                const DWORD stated = ExtraWord(format, 0);
                return stated && stated <= most ? most : stated ? 0 : most;
            }
            case WAVE_FORMAT_GSM610:
                return 320;
            default:
                return 0;
        }
    }

private:
    FormatBytes m_format;
};

bool PlainSampleFormat(const WAVEFORMATEX& f) {
    switch (f.wFormatTag) {
        case WAVE_FORMAT_PCM:
            // Bytes per sample are rounded up; 24-bit stereo must have a block alignment of 2 × 3
            // = 6.
            return f.wBitsPerSample >= 8 && f.wBitsPerSample <= 32 &&
                   f.nBlockAlign == f.nChannels * ((f.wBitsPerSample + 7) / 8);
        case WAVE_FORMAT_IEEE_FLOAT:
            return (f.wBitsPerSample == 32 || f.wBitsPerSample == 64) &&
                   f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
        case WAVE_FORMAT_ALAW:
        case WAVE_FORMAT_MULAW:
            // A-law and mu-law store one byte per sample.
            return f.nBlockAlign == f.nChannels;
        case WAVE_FORMAT_EXTENSIBLE:
            // An extensible record needs at least 22 extra bytes before libsndfile is asked about
            // its sub-format.
            return f.cbSize >= 22 && f.wBitsPerSample >= 8 && f.wBitsPerSample <= 64 &&
                   f.nBlockAlign == f.nChannels * ((f.wBitsPerSample + 7) / 8);
        default:
            return false;
    }
}

// Whether libsndfile takes the record (its checks of the fields, and of an extensible
// record's sub-format): it opens a file of one silent block in that format.
bool DecoderOpens(const FormatBytes& format) {
    // One zeroed block in the record's own block size; a block alignment of 0 gives an empty data
    // chunk.
    const std::vector<BYTE> block(AsFormat(format).nBlockAlign, 0);
    VirtualWave file(format, block.data(), static_cast<DWORD>(block.size()));
    SF_INFO info;
    SNDFILE* sound = file.Open(&info);
    if (!sound) return false;
    // A record that libsndfile opens with a different channel count is refused, matching the check
    // Decode makes.
    const bool same = info.channels == AsFormat(format).nChannels;
    sf_close(sound);
    return same;
}

}  // namespace

bool WaveCodecTakes(const WAVEFORMATEX& f) {
    bool known = false;
    switch (f.wFormatTag) {
        case WAVE_FORMAT_IMA_ADPCM:
        case WAVE_FORMAT_ADPCM:
            // Accepted only when SamplesPerBlock finds a usable block size and any stated sample
            // count fits in it.
            known = WaveCodec::SamplesPerBlock(CopyFormat(f)) != 0;
            break;
        case WAVE_FORMAT_GSM610:
            known = f.nChannels == 1 && f.nBlockAlign == 65;
            break;
        case WAVE_FORMAT_G721_ADPCM:
            known = true;
            break;
        default:
            known = PlainSampleFormat(f);
            break;
    }
    // The tag-specific check runs first. libsndfile is only asked to open a test file when that
    // check passes.
    return known && DecoderOpens(CopyFormat(f));
}

std::unique_ptr<Codec> MakeWaveCodec(const FormatBytes& source) {
    // The codec keeps its own FormatBytes member. The format is not checked here; WaveCodecTakes
    // is where acceptance is decided.
    return std::make_unique<WaveCodec>(source);
}

}  // namespace vorn::platform::acm
