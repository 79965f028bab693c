// CAcm: converts one block of compressed audio (a wave file's non-PCM data, or a whole
// MP3 file) to PCM in one pass, straight into memory the caller provides.
//
// Use: Open (either form), then GetDestFormat and GetDestSize to make a destination of
// that format and size, then Convert into it, then Close (or let the destructor). The
// source bytes and format are not copied: they must stay valid until Convert has run.
#pragma once

#include "platform/acm/msacm.h"

class CAcm {
public:
    CAcm() = default;
    ~CAcm();
    CAcm(const CAcm&) = delete;
    CAcm& operator=(const CAcm&) = delete;

    // Opens a conversion of data (size bytes in format) to PCM; a previous one is
    // closed first. Returns
    //   0 open;
    //   1 no codec decodes the format (also: zero channels, rate or block alignment);
    //   2 the conversion stream did not open;
    //   3 the size of the PCM could not be estimated;
    //   4 the estimate is 0 (no data).
    // A failed Open leaves the converter closed. Nothing is reported to the error log.
    int Open(LPWAVEFORMATEX format, LPBYTE data, DWORD size);

    // Opens a conversion of a whole MP3 file: an ID3v2 tag at the start and an ID3v1
    // tag at the end are left out, the first frame's header gives the format and the
    // frames after that header are the data. Returns 1 for a file of 128 bytes or
    // less, one that does not start (after its ID3v2 tag) with 0xFF, a reserved layer
    // (reported as "CAcm::Open MP3が無効なレイヤ") or a reserved sampling rate; else
    // as the first form.
    int Open(LPBYTE file, DWORD size);

    bool IsOpen() const { return m_bOpen; }
    // The PCM format while open, else null.
    LPWAVEFORMATEX GetDestFormat() { return m_bOpen ? &m_destFormat : nullptr; }
    // The PCM bytes the whole source converts to at most, while open; else 0.
    DWORD GetDestSize() const { return m_bOpen ? m_dwDestSize : 0; }

    // Converts the whole source into dest (GetDestSize bytes); what the source does
    // not fill is silence. Returns 0, 1 when not open, 2 when the conversion could not
    // be prepared, 3 when it failed.
    int Convert(LPBYTE dest);

    // Ends the conversion: the stream's close result, or 0 when not open.
    int Close();

    // The format record of the last MP3 opened (shared by every converter).
    static const MPEGLAYER3WAVEFORMAT& GetMp3Format() { return s_mp3Format; }

private:
    LPWAVEFORMATEX m_lpSrcFormat = nullptr;  // not owned
    LPBYTE m_lpSrcData = nullptr;            // not owned
    DWORD m_dwSrcSize = 0;
    WAVEFORMATEX m_destFormat{};
    HACMSTREAM m_hStream = nullptr;
    ACMSTREAMHEADER m_streamHeader{};
    DWORD m_dwDestSize = 0;
    bool m_bOpen = false;

    static MPEGLAYER3WAVEFORMAT s_mp3Format;
};
