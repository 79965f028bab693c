// MPEG audio layers I-III decoded by mpg123, fed the source block from memory.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/acm/codec.h"
#include "platform/acm/mpeg_frame.h"

namespace vorn::platform::acm {
namespace {

// The lowest bit rates that MPEG allows: 32 kbit/s at the MPEG-1 rates, 8 kbit/s at
// the lower ones.
constexpr int kLowestKbpsMpeg1 = 32;
constexpr int kLowestKbpsLower = 8;
constexpr DWORD kFeedBytes = 64 * 1024;
constexpr std::uint64_t kMostFrameSamples = 1152;

class MpegCodec : public Codec {
public:
    explicit MpegCodec(const FormatBytes& format) : m_format(AsFormat(format)) {}

    // Samples follow bytes at the rate over the bit rate: the record's (the first
    // frame's), or the lowest MPEG allows when it names none (free format). A stream
    // whose frames fall below the record's bit rate decodes to more than this; its
    // conversion stops at the destination's length.
    std::uint64_t MaxOutputBytes(DWORD sourceBytes) const override {
        return MaxFrames(sourceBytes) * m_format.nChannels * 2;
    }

    std::int64_t Decode(const BYTE* source, DWORD sourceBytes, BYTE* out, DWORD capacity) override {
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); });
        int error = MPG123_OK;
        mpg123_handle* decoder = mpg123_new(nullptr, &error);
        if (!decoder) return -1;
        // Output at any rate the stream has, with the record's channels (mixed down or
        // doubled when a frame differs); a stream whose rate is not the record's ends
        // there. Offering every rate keeps the decoder from failing (and complaining
        // on the standard error) when the frames disagree with the record.
        const bool mono = m_format.nChannels == 1;
        mpg123_param(decoder, MPG123_FLAGS,
                     MPG123_QUIET | MPG123_GAPLESS | (mono ? MPG123_MONO_MIX : MPG123_FORCE_STEREO),
                     0);
        mpg123_format_none(decoder);
        const long* rates = nullptr;
        std::size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (std::size_t i = 0; i < rateCount; ++i)
            mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(decoder) != MPG123_OK) {
            mpg123_delete(decoder);
            return -1;
        }
        std::int64_t written = 0;
        // A first frame without its header is given one, so that it is heard.
        if (!StartsWithWholeFrame(source, sourceBytes)) {
            const auto header = RebuildFirstHeader(FirstFrame(), source, sourceBytes);
            if (header) mpg123_feed(decoder, header->data(), header->size());
        }
        DWORD fed = 0;
        const DWORD frameBytes = m_format.nChannels * 2u;
        for (;;) {
            std::size_t done = 0;
            const int result = mpg123_read(decoder, out + written, capacity - written, &done);
            written += static_cast<std::int64_t>(done);
            if (result == MPG123_NEED_MORE) {
                if (fed == sourceBytes) break;
                const DWORD n = std::min(kFeedBytes, sourceBytes - fed);
                if (mpg123_feed(decoder, source + fed, n) != MPG123_OK) break;
                fed += n;
            } else if (result == MPG123_NEW_FORMAT && RecordsFormat(decoder)) {
                continue;
            } else if (result != MPG123_OK || capacity - written < frameBytes) {
                // The end, data the decoder gave up on, frames of another format than
                // the record's, or a full destination: keep what was decoded.
                break;
            }
        }
        mpg123_delete(decoder);
        return written - written % frameBytes;
    }

private:
    bool RecordsFormat(mpg123_handle* decoder) const {
        long rate = 0;
        int channels = 0, encoding = 0;
        return mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK &&
               rate == static_cast<long>(m_format.nSamplesPerSec) &&
               channels == m_format.nChannels && encoding == MPG123_ENC_SIGNED_16;
    }

    MpegFirstFrame FirstFrame() const {
        return {static_cast<int>(m_format.nSamplesPerSec), m_format.nChannels,
                static_cast<int>(m_format.nAvgBytesPerSec * 8 / 1000)};
    }

    std::uint64_t MaxFrames(DWORD sourceBytes) const {
        const std::uint64_t rate = m_format.nSamplesPerSec;
        std::uint64_t kbps = m_format.nAvgBytesPerSec * 8ull / 1000;
        if (kbps == 0) kbps = rate >= 32000 ? kLowestKbpsMpeg1 : kLowestKbpsLower;
        const std::uint64_t frames =
            (std::uint64_t{sourceBytes} * 8 * rate + kbps * 1000 - 1) / (kbps * 1000);
        // Frame lengths are rounded down (a little more per byte), and a rebuilt header
        // adds its frame.
        return frames + frames / 64 + 2 * kMostFrameSamples;
    }

    WAVEFORMATEX m_format;
};

}  // namespace

bool MpegCodecTakes(const WAVEFORMATEX& f) {
    return (f.wFormatTag == WAVE_FORMAT_MPEGLAYER3 || f.wFormatTag == WAVE_FORMAT_MPEG) &&
           f.nChannels <= 2;
}

std::unique_ptr<Codec> MakeMpegCodec(const FormatBytes& source) {
    return std::make_unique<MpegCodec>(source);
}

}  // namespace vorn::platform::acm
