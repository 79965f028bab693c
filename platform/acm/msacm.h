// The audio compression manager: converts a block of compressed (or unusual PCM) audio
// to 16-bit PCM in one pass.
//
// A conversion is set up in steps: acmFormatSuggest names the PCM format a source
// format decodes to, acmStreamOpen opens a stream between the two, acmStreamSize
// estimates the PCM bytes of a source block, and a stream header (ACMSTREAMHEADER)
// that describes the source block and a destination of that size is prepared,
// converted and unprepared. Each conversion decodes its header's source block whole
// and on its own.
//
// Codecs: wave formats in the style of a wave file (PCM of 8 to 32 bits, float, A-law,
// mu-law, IMA and Microsoft ADPCM, GSM 6.10, G.721, and the extensible record over
// PCM or float) and MPEG audio layers I to III (WAVE_FORMAT_MPEGLAYER3 or
// WAVE_FORMAT_MPEG). The destination is always 16-bit PCM with the source's rate and
// channels. A codec's size estimate is never smaller than what a conversion writes; a
// conversion never writes past the header's destination length and fills the bytes
// it did not produce with silence.
//
// MPEG data may start with a whole frame or right after the first frame's four header
// bytes (as when a caller parsed that header into the format record and handed over
// the bytes after it): the missing header is then rebuilt from the format record and
// the next frame, so that the first frame is decoded too.
//
// Each operation can be made to fail by a fault of its own name ("acmStreamOpen", ...):
// it then returns the fault's result, or the failure named in its contract below.
#pragma once

#include "platform/base/types.h"
#include "platform/mm/mm_results.h"
#include "platform/mm/wave_format.h"

VORN_DECLARE_HANDLE(HACMSTREAM);
VORN_DECLARE_HANDLE(HACMDRIVER);
using LPHACMSTREAM = HACMSTREAM*;

// Results (MMRESULT) beside those of mm_results.h.
#define ACMERR_NOTPOSSIBLE 512u  // no codec for the formats, or an estimate too large
#define ACMERR_BUSY 513u         // the header is already prepared
#define ACMERR_UNPREPARED 514u   // the header is not prepared

#define ACM_FORMATSUGGESTF_WFORMATTAG 0x00010000u
#define ACM_FORMATSUGGESTF_NCHANNELS 0x00020000u
#define ACM_FORMATSUGGESTF_NSAMPLESPERSEC 0x00040000u
#define ACM_FORMATSUGGESTF_WBITSPERSAMPLE 0x00080000u

#define ACM_STREAMOPENF_QUERY 0x00000001u
#define ACM_STREAMOPENF_NONREALTIME 0x00000004u

#define ACM_STREAMSIZEF_SOURCE 0x00000000u
#define ACM_STREAMSIZEF_DESTINATION 0x00000001u

#define ACMSTREAMHEADER_STATUSF_DONE 0x00010000u
#define ACMSTREAMHEADER_STATUSF_PREPARED 0x00020000u

// The format record of MPEG layer III (30 bytes, packed like the wave record it
// extends; cbSize is 12).
#define MPEGLAYER3_WFX_EXTRA_BYTES 12
#define MPEGLAYER3_ID_MPEG 1
#define MPEGLAYER3_FLAG_PADDING_ISO 0x00000000u
#define MPEGLAYER3_FLAG_PADDING_ON 0x00000001u
#define MPEGLAYER3_FLAG_PADDING_OFF 0x00000002u
#pragma pack(push, 1)
struct MPEGLAYER3WAVEFORMAT {
    WAVEFORMATEX wfx;  // nAvgBytesPerSec: the bit rate / 8
    WORD wID;
    DWORD fdwFlags;
    WORD nBlockSize;
    WORD nFramesPerBlock;
    WORD nCodecDelay;
};
#pragma pack(pop)
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);

// One block to convert. cbStruct is sizeof(ACMSTREAMHEADER); the caller fills the
// source and destination; the conversion fills the two ...Used counts.
struct ACMSTREAMHEADER {
    DWORD cbStruct;
    DWORD fdwStatus;  // ACMSTREAMHEADER_STATUSF_...
    DWORD_PTR dwUser;
    LPBYTE pbSrc;
    DWORD cbSrcLength;
    DWORD cbSrcLengthUsed;
    DWORD_PTR dwSrcUser;
    LPBYTE pbDst;
    DWORD cbDstLength;
    DWORD cbDstLengthUsed;
    DWORD_PTR dwDstUser;
    DWORD dwReservedDriver[10];
};
using LPACMSTREAMHEADER = ACMSTREAMHEADER*;

// Fills *dst (size bytes, 16 or more) with the PCM format the source decodes to:
// WAVE_FORMAT_PCM, the source's channels and rate, 16 bits, cbSize 0 when size allows.
// driver must be null; flags must include ACM_FORMATSUGGESTF_WFORMATTAG with
// dst->wFormatTag = WAVE_FORMAT_PCM (other restrictions in flags are checked against
// that format). MMSYSERR_NOERROR; MMSYSERR_INVALPARAM for a null record or a size
// below 16; ACMERR_NOTPOSSIBLE when no codec decodes the source format, or its
// channels, rate or block alignment is 0 or out of the codec's range.
MMRESULT acmFormatSuggest(HACMDRIVER driver, LPWAVEFORMATEX src, LPWAVEFORMATEX dst, DWORD size,
                          DWORD flags);

// Opens a stream from src to dst (the format acmFormatSuggest gives for src). The
// source record is read with its cbSize extra bytes (16 bytes for WAVE_FORMAT_PCM) and
// copied. driver, filter and callback must be null. With ACM_STREAMOPENF_QUERY only
// checks (stream may be null). MMSYSERR_NOERROR and *stream; ACMERR_NOTPOSSIBLE for
// formats no codec converts between; MMSYSERR_INVALPARAM for a null record or stream.
MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPWAVEFORMATEX src,
                       LPWAVEFORMATEX dst, void* filter, DWORD_PTR callback, DWORD_PTR instance,
                       DWORD flags);

// With ACM_STREAMSIZEF_SOURCE: *outputBytes = the destination bytes that a source
// block of inputBytes can produce at most. MMSYSERR_NOERROR (the estimate is 0 only
// for 0 input bytes); ACMERR_NOTPOSSIBLE when it exceeds 32 bits; MMSYSERR_NOTSUPPORTED
// for ACM_STREAMSIZEF_DESTINATION; MMSYSERR_INVALHANDLE, MMSYSERR_INVALPARAM.
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD inputBytes, LPDWORD outputBytes, DWORD flags);

// Prepares a header for conversions on the stream: cbStruct of at least
// sizeof(ACMSTREAMHEADER), a source and a destination (each may be null only with
// length 0). MMSYSERR_NOERROR; ACMERR_BUSY when already prepared; MMSYSERR_INVALPARAM;
// MMSYSERR_INVALHANDLE.
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);

// Decodes the header's whole source block into its destination: cbDstLengthUsed bytes
// of PCM (at most cbDstLength, whole frames), the rest of the destination silence,
// cbSrcLengthUsed = cbSrcLength and ACMSTREAMHEADER_STATUSF_DONE set. Data a codec
// cannot decode yields silence, not an error. MMSYSERR_NOERROR; ACMERR_UNPREPARED;
// MMSYSERR_NOMEM when the codec could not start; MMSYSERR_INVALHANDLE,
// MMSYSERR_INVALPARAM.
MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);

// Ends the preparation. MMSYSERR_NOERROR; ACMERR_UNPREPARED; MMSYSERR_INVALHANDLE,
// MMSYSERR_INVALPARAM.
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);

// Closes the stream. MMSYSERR_NOERROR, or MMSYSERR_INVALHANDLE for a stream not open.
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
