// The conversion streams of the audio compression manager.
#include <cstring>

#include "platform/acm/codec.h"
#include "platform/base/faults.h"
#include "platform/kernel/handles.h"

namespace vorn::platform::acm {

// Copies 16 bytes for PCM, otherwise 18 plus cbSize, so the caller's record must hold that many
// bytes. An MPEG layer III record with cbSize 12 copies 30 bytes. The buffer always holds a whole
// WAVEFORMATEX, so AsFormat can read cbSize.
FormatBytes CopyFormat(const WAVEFORMATEX& format) {
    // A PCM record may stand without its cbSize field (16 bytes in a file).
    const std::size_t size =
        format.wFormatTag == WAVE_FORMAT_PCM ? 16 : sizeof(WAVEFORMATEX) + format.cbSize;
    // The bytes beyond the copied size start as zero.
    FormatBytes bytes(std::max(size, sizeof(WAVEFORMATEX)), 0);
    std::memcpy(bytes.data(), &format, size);
    if (format.wFormatTag == WAVE_FORMAT_PCM)
        reinterpret_cast<WAVEFORMATEX*>(bytes.data())->cbSize = 0;
    return bytes;
}

// The limits here are checked before any codec is asked, so a codec never sees zero channels, a
// zero rate or a zero block alignment.
bool SuggestPcm(const FormatBytes& source, WAVEFORMATEX* pcm) {
    const WAVEFORMATEX& format = AsFormat(source);
    // Zero fields are refused here, so that no codec divides by them.
    if (format.nChannels == 0 || format.nChannels > 8 || format.nSamplesPerSec == 0 ||
        format.nSamplesPerSec > 768000 || format.nBlockAlign == 0)
        return false;
    if (!WaveCodecTakes(format) && !MpegCodecTakes(format)) return false;
    *pcm = WAVEFORMATEX{};
    pcm->wFormatTag = WAVE_FORMAT_PCM;
    pcm->nChannels = format.nChannels;
    pcm->nSamplesPerSec = format.nSamplesPerSec;
    pcm->wBitsPerSample = 16;
    // One frame is two bytes per channel: stereo at 44100 Hz gives nBlockAlign 4 and 176400 bytes
    // per second.
    pcm->nBlockAlign = static_cast<WORD>(pcm->nChannels * 2);
    pcm->nAvgBytesPerSec = pcm->nSamplesPerSec * pcm->nBlockAlign;
    return true;
}

// MPEG tags are tried first; a tag that neither family takes gives null, which acmStreamOpen
// reports as ACMERR_NOTPOSSIBLE.
std::unique_ptr<Codec> MakeCodec(const FormatBytes& source) {
    const WAVEFORMATEX& format = AsFormat(source);
    if (MpegCodecTakes(format)) return MakeMpegCodec(source);
    if (WaveCodecTakes(format)) return MakeWaveCodec(source);
    return nullptr;
}

namespace {

// Owns the copied source record, the suggested PCM format and the codec. It lives in the kernel
// handle table, and its handle value is the HACMSTREAM that callers hold.
class Stream : public KernelObject {
public:
    Stream(FormatBytes source, const WAVEFORMATEX& pcm, std::unique_ptr<Codec> codec)
        : m_source(std::move(source)), m_pcm(pcm), m_codec(std::move(codec)) {}
    Codec& codec() { return *m_codec; }
    const WAVEFORMATEX& pcm() const { return m_pcm; }

private:
    FormatBytes m_source;
    WAVEFORMATEX m_pcm;
    std::unique_ptr<Codec> m_codec;
};

// The reference keeps the stream alive for the call, even if another thread closes it.
std::shared_ptr<Stream> Find(HACMSTREAM stream) {
    // Callers treat a null result as an invalid handle.
    return FindHandleAs<Stream>(reinterpret_cast<HANDLE>(stream));
}

// Compares only the fields that fix the PCM layout; nAvgBytesPerSec and cbSize may differ.
bool SamePcm(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels &&
           a.nSamplesPerSec == b.nSamplesPerSec && a.wBitsPerSample == b.wBitsPerSample &&
           a.nBlockAlign == b.nBlockAlign;
}

// A null source or destination is accepted only when its length is zero, so Decode and memset
// never touch a null buffer that has bytes.
bool HeaderFits(const ACMSTREAMHEADER* header) {
    return header && header->cbStruct >= sizeof(ACMSTREAMHEADER) &&
           (header->pbSrc || header->cbSrcLength == 0) &&
           (header->pbDst || header->cbDstLength == 0);
}

}  // namespace
}  // namespace vorn::platform::acm

using namespace vorn::platform::acm;
using vorn::platform::ShouldFailWith;

MMRESULT acmFormatSuggest(HACMDRIVER driver, LPWAVEFORMATEX src, LPWAVEFORMATEX dst, DWORD size,
                          DWORD flags) {
    MMRESULT result = ACMERR_NOTPOSSIBLE;
    // result is preset to the contract's failure, which an injected fault returns unless it
    // carries its own result.
    if (ShouldFailWith("acmFormatSuggest", nullptr, &result)) return result;
    if (!src || !dst || size < 16 || driver) return MMSYSERR_INVALPARAM;
    if (!(flags & ACM_FORMATSUGGESTF_WFORMATTAG) || dst->wFormatTag != WAVE_FORMAT_PCM)
        return ACMERR_NOTPOSSIBLE;
    WAVEFORMATEX pcm;
    // The record is copied first, so a 16-byte PCM record is never read beyond its end.
    if (!SuggestPcm(CopyFormat(*src), &pcm)) return ACMERR_NOTPOSSIBLE;
    if (((flags & ACM_FORMATSUGGESTF_NCHANNELS) && dst->nChannels != pcm.nChannels) ||
        ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) &&
         dst->nSamplesPerSec != pcm.nSamplesPerSec) ||
        ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && dst->wBitsPerSample != pcm.wBitsPerSample))
        return ACMERR_NOTPOSSIBLE;
    // A destination of exactly 16 bytes receives no cbSize field.
    std::memcpy(dst, &pcm, std::min<std::size_t>(size, sizeof pcm));
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPWAVEFORMATEX src,
                       LPWAVEFORMATEX dst, void* filter, DWORD_PTR callback, DWORD_PTR instance,
                       DWORD flags) {
    MMRESULT result = MMSYSERR_NOMEM;
    if (ShouldFailWith("acmStreamOpen", nullptr, &result)) return result;
    const bool query = flags & ACM_STREAMOPENF_QUERY;
    // A null stream pointer is accepted only for a query, which writes nothing back.
    if (!src || !dst || (!stream && !query) || driver || filter || callback)
        return MMSYSERR_INVALPARAM;
    FormatBytes source = CopyFormat(*src);
    WAVEFORMATEX pcm;
    // dst must equal the suggested format exactly, so only the PCM that acmFormatSuggest gives can
    // be opened.
    if (!SuggestPcm(source, &pcm) || !SamePcm(pcm, *dst)) return ACMERR_NOTPOSSIBLE;
    if (query) return MMSYSERR_NOERROR;
    std::unique_ptr<Codec> codec = MakeCodec(source);
    if (!codec) return ACMERR_NOTPOSSIBLE;
    *stream = reinterpret_cast<HACMSTREAM>(vorn::platform::AddHandle(
        std::make_unique<Stream>(std::move(source), pcm, std::move(codec))));
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM stream, DWORD inputBytes, LPDWORD outputBytes, DWORD flags) {
    MMRESULT result = ACMERR_NOTPOSSIBLE;
    if (ShouldFailWith("acmStreamSize", stream, &result)) return result;
    const auto open = Find(stream);
    if (!open) return MMSYSERR_INVALHANDLE;
    if (!outputBytes) return MMSYSERR_INVALPARAM;
    if (flags != ACM_STREAMSIZEF_SOURCE) return MMSYSERR_NOTSUPPORTED;
    // Zero input gives 0 without asking the codec; the codec contract keeps any other estimate
    // above 0.
    const std::uint64_t bytes = inputBytes ? open->codec().MaxOutputBytes(inputBytes) : 0;
    // An estimate beyond 32 bits is refused, because truncating it would give a destination too
    // small.
    if (bytes > 0xFFFFFFFFu) return ACMERR_NOTPOSSIBLE;
    *outputBytes = static_cast<DWORD>(bytes);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
    MMRESULT result = MMSYSERR_NOMEM;
    if (ShouldFailWith("acmStreamPrepareHeader", stream, &result)) return result;
    if (!Find(stream)) return MMSYSERR_INVALHANDLE;
    if (!HeaderFits(header)) return MMSYSERR_INVALPARAM;
    if (header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) return ACMERR_BUSY;
    // The status is overwritten rather than OR-ed, which also clears a DONE bit left over from an
    // earlier use of the header.
    header->fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
    MMRESULT result = ACMERR_NOTPOSSIBLE;
    if (ShouldFailWith("acmStreamConvert", stream, &result)) return result;
    const auto open = Find(stream);
    if (!open) return MMSYSERR_INVALHANDLE;
    if (!HeaderFits(header)) return MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
    // Whole frames only, so that a short destination never ends inside a frame.
    const DWORD frame = open->pcm().nBlockAlign;
    // A stereo destination of 1001 bytes gives a capacity of 1000; the last byte is filled with
    // silence below.
    const DWORD capacity = header->cbDstLength - header->cbDstLength % frame;
    // An empty source skips the codec, so the whole destination becomes silence.
    const std::int64_t written =
        header->cbSrcLength
            ? open->codec().Decode(header->pbSrc, header->cbSrcLength, header->pbDst, capacity)
            : 0;
    // -1 is the codec's sign that its decoder could not start.
    if (written < 0) return MMSYSERR_NOMEM;
    // written never exceeds capacity, so the silence fill starts inside the destination and ends
    // at its last byte.
    if (header->cbDstLength > written)
        std::memset(header->pbDst + written, 0, header->cbDstLength - written);
    header->cbDstLengthUsed = static_cast<DWORD>(written);
    header->cbSrcLengthUsed = header->cbSrcLength;
    // DONE is added and PREPARED is kept, so the header can still be unprepared.
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
    MMRESULT result = MMSYSERR_INVALPARAM;
    if (ShouldFailWith("acmStreamUnprepareHeader", stream, &result)) return result;
    if (!Find(stream)) return MMSYSERR_INVALHANDLE;
    if (!header) return MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
    // Only PREPARED is cleared; DONE stays set from the last conversion.
    header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags) {
    MMRESULT result = MMSYSERR_INVALHANDLE;
    // The fault is checked first but does not stop the close; its result is only returned
    // afterwards.
    const bool injected = ShouldFailWith("acmStreamClose", stream, &result);
    if (!Find(stream)) return MMSYSERR_INVALHANDLE;
    // A failing close still ends the stream, so that nothing leaks.
    vorn::platform::RemoveHandle(reinterpret_cast<HANDLE>(stream));
    return injected ? result : MMSYSERR_NOERROR;
}
