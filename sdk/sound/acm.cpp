// CAcm: one block of compressed audio converted to PCM through the audio compression
// manager.
#include "sound/acm.h"

#include <cstring>

#include "frame/error_log.h"
#include "sound/mpeg_header.h"

MPEGLAYER3WAVEFORMAT CAcm::s_mp3Format{};

namespace {

constexpr DWORD kId3v1Bytes = 128;
constexpr DWORD kId3v2HeaderBytes = 10;

// Where the audio starts: after the ID3v2 tags at the start of the file (each gives
// its size, without its 10-byte header and footer, in four 7-bit bytes).
DWORD SkipId3v2Tags(const BYTE* file, DWORD size) {
    DWORD at = 0;
    while (size - at >= kId3v2HeaderBytes && std::memcmp(file + at, "ID3", 3) == 0) {
        const BYTE* h = file + at;
        const DWORD body = (DWORD{h[6] & 0x7Fu} << 21) | (DWORD{h[7] & 0x7Fu} << 14) |
                           (DWORD{h[8] & 0x7Fu} << 7) | DWORD{h[9] & 0x7Fu};
        const DWORD footer = (h[5] & 0x10) ? kId3v2HeaderBytes : 0;
        const std::uint64_t end = std::uint64_t{at} + kId3v2HeaderBytes + body + footer;
        if (end >= size) return size;
        at = static_cast<DWORD>(end);
    }
    return at;
}

}  // namespace

CAcm::~CAcm() { Close(); }

int CAcm::Open(LPWAVEFORMATEX format, LPBYTE data, DWORD size) {
    Close();
    m_lpSrcFormat = format;
    m_lpSrcData = data;
    m_dwSrcSize = size;
    m_destFormat = WAVEFORMATEX{};
    m_destFormat.wFormatTag = WAVE_FORMAT_PCM;
    m_streamHeader = ACMSTREAMHEADER{};
    m_dwDestSize = 0;
    m_hStream = nullptr;

    if (acmFormatSuggest(nullptr, format, &m_destFormat, sizeof m_destFormat,
                         ACM_FORMATSUGGESTF_WFORMATTAG) != MMSYSERR_NOERROR)
        return 1;
    if (acmStreamOpen(&m_hStream, nullptr, format, &m_destFormat, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
        m_hStream = nullptr;
        return 2;
    }
    int result = 0;
    if (acmStreamSize(m_hStream, size, &m_dwDestSize, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR)
        result = 3;
    else if (m_dwDestSize == 0)
        result = 4;
    if (result != 0) {
        // The stream is not kept by a converter that did not open.
        acmStreamClose(m_hStream, 0);
        m_hStream = nullptr;
        m_dwDestSize = 0;
        return result;
    }
    m_bOpen = true;
    return 0;
}

int CAcm::Open(LPBYTE file, DWORD size) {
    Close();
    if (!file || size <= kId3v1Bytes) return 1;
    const DWORD start = SkipId3v2Tags(file, size);
    if (size - start < 4 || file[start] != 0xFF) return 1;
    const BYTE* header = file + start;
    const MpegFrameHeader frame = ReadMpegFrameHeader(header);
    if (frame.layer == 0) {
        CErrorLog::Report("CAcm::Open MP3が無効なレイヤ");
        return 1;
    }
    if (frame.rate == 0) return 1;

    MPEGLAYER3WAVEFORMAT& record = s_mp3Format;
    record = MPEGLAYER3WAVEFORMAT{};
    record.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    record.wfx.nChannels = static_cast<WORD>(frame.channels);
    record.wfx.nSamplesPerSec = static_cast<DWORD>(frame.rate);
    record.wfx.nAvgBytesPerSec = static_cast<DWORD>(frame.bitrateKbps) * 1000 / 8;
    record.wfx.nBlockAlign = 1;
    record.wfx.wBitsPerSample = 0;
    record.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    record.wID = MPEGLAYER3_ID_MPEG;
    record.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    record.nBlockSize = static_cast<WORD>(144000u * frame.bitrateKbps / frame.rate);
    record.nFramesPerBlock = 1;
    record.nCodecDelay = 1393;

    DWORD end = size;
    if (std::memcmp(file + size - kId3v1Bytes, "TAG", 3) == 0 && size - kId3v1Bytes >= start + 4)
        end = size - kId3v1Bytes;
    const int result =
        Open(reinterpret_cast<LPWAVEFORMATEX>(&record), file + start + 4, end - start - 4);
    if (result != 0) return result;

    // The estimate assumes every frame has the first frame's bit rate. A stream of
    // variable rate is sized by its frames instead, so that it is neither cut short nor
    // followed by a long silence; when something other than frames follows them, the
    // larger size is kept.
    const MpegFrameWalk walk = WalkMpegFrames(header, end - start);
    const std::uint64_t counted = std::uint64_t{walk.samples} * m_destFormat.nBlockAlign;
    if (counted > 0 && counted <= 0xFFFFFFFFu &&
        (walk.bytes == end - start || counted > m_dwDestSize))
        m_dwDestSize = static_cast<DWORD>(counted);
    return 0;
}

int CAcm::Convert(LPBYTE dest) {
    if (!m_bOpen) return 1;
    m_streamHeader = ACMSTREAMHEADER{};
    m_streamHeader.cbStruct = sizeof(ACMSTREAMHEADER);
    m_streamHeader.pbSrc = m_lpSrcData;
    m_streamHeader.cbSrcLength = m_dwSrcSize;
    m_streamHeader.pbDst = dest;
    m_streamHeader.cbDstLength = m_dwDestSize;
    if (acmStreamPrepareHeader(m_hStream, &m_streamHeader, 0) != MMSYSERR_NOERROR) return 2;
    if (acmStreamConvert(m_hStream, &m_streamHeader, 0) != MMSYSERR_NOERROR) return 3;
    return 0;
}

int CAcm::Close() {
    if (!m_bOpen) return 0;
    m_bOpen = false;
    acmStreamUnprepareHeader(m_hStream, &m_streamHeader, 0);
    const MMRESULT result = acmStreamClose(m_hStream, 0);
    m_hStream = nullptr;
    return static_cast<int>(result);
}
