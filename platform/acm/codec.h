// The codecs behind the audio compression manager. Internal to the platform layer.
#pragma once

#include <memory>
#include <vector>

#include "platform/acm/msacm.h"

namespace vorn::platform::acm {

class Codec {
public:
    virtual ~Codec() = default;
    // The most PCM bytes a source block of sourceBytes can decode to (see the codec).
    virtual std::uint64_t MaxOutputBytes(DWORD sourceBytes) const = 0;
    // Decodes the block into out, at most capacity bytes of whole frames; returns the
    // bytes written, or -1 when the decoder could not start.
    virtual std::int64_t Decode(const BYTE* source, DWORD sourceBytes, BYTE* out,
                                DWORD capacity) = 0;
};

// The source record with its extra bytes, as the stream keeps it.
using FormatBytes = std::vector<BYTE>;
FormatBytes CopyFormat(const WAVEFORMATEX& format);
inline const WAVEFORMATEX& AsFormat(const FormatBytes& bytes) {
    return *reinterpret_cast<const WAVEFORMATEX*>(bytes.data());
}

// The PCM format the source decodes to, or false when no codec takes it.
bool SuggestPcm(const FormatBytes& source, WAVEFORMATEX* pcm);

// A codec for the source format (one that SuggestPcm accepted), or null.
std::unique_ptr<Codec> MakeCodec(const FormatBytes& source);

// The two families; each accepts the formats it can decode.
bool WaveCodecTakes(const WAVEFORMATEX& format);
std::unique_ptr<Codec> MakeWaveCodec(const FormatBytes& source);
bool MpegCodecTakes(const WAVEFORMATEX& format);
std::unique_ptr<Codec> MakeMpegCodec(const FormatBytes& source);

}  // namespace vorn::platform::acm
