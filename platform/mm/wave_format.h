// The wave format record that describes a block of audio (PCM or compressed), as it
// stands in a wave file's "fmt " chunk and as sound buffers and converters take it.
#pragma once

#include "platform/base/types.h"

#define WAVE_FORMAT_PCM 0x0001u
#define WAVE_FORMAT_ADPCM 0x0002u
#define WAVE_FORMAT_IEEE_FLOAT 0x0003u
#define WAVE_FORMAT_ALAW 0x0006u
#define WAVE_FORMAT_MULAW 0x0007u
#define WAVE_FORMAT_IMA_ADPCM 0x0011u
#define WAVE_FORMAT_G721_ADPCM 0x0040u
#define WAVE_FORMAT_GSM610 0x0031u
#define WAVE_FORMAT_MPEG 0x0050u
#define WAVE_FORMAT_MPEGLAYER3 0x0055u
#define WAVE_FORMAT_EXTENSIBLE 0xFFFEu

// Packed as in the file: 18 bytes, readable in place at any offset of a file's bytes.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;       // WAVE_FORMAT_...
    WORD nChannels;        // interleaved channels
    DWORD nSamplesPerSec;  // frames per second
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;     // bytes of one frame (PCM) or one coded block
    WORD wBitsPerSample;  // bits of one PCM sample; 0 or nominal for compressed formats
    WORD cbSize;          // bytes of format-specific data that follow the record
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;
