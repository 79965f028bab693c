// Sound output: the sound device object and its buffers, mixed in software.
//
// The device object (made through CoCreateInstance with CLSID_DirectSound) opens the
// host's audio output in Initialize. Secondary buffers hold PCM samples (8-bit unsigned
// or 16-bit signed, 1 or 2 channels, 100 to 200000 Hz); every playing buffer is mixed,
// resampled to the output rate, with its volume, pan and frequency, into the output.
// The primary buffer stands for the output itself: its format (set at the priority
// cooperative level) is the rate, bit count and channel count the host output is opened
// with. Without a primary format the output runs at 44100 Hz, 16 bits, stereo.
//
// Buffers are byte arrays addressed by byte offsets; positions are reported in bytes
// and move at the buffer's frequency while it plays. A duplicate shares its original's
// samples (a Lock on one is heard from both). Buffers can be lost (through the testing
// controls, or when the host's output device goes away): a lost buffer stops, refuses
// Play and Lock with DSERR_BUFFERLOST, and reports DSBSTATUS_BUFFERLOST until Restore.
//
// Every operation runs on the main thread; the mixing runs on the host's audio thread
// (or, for the null and capture outputs, on the main thread as time passes).
#pragma once

#include "platform/base/types.h"
#include "platform/mm/wave_format.h"
#include "platform/ole/com.h"

struct IDirectSound;
struct IDirectSoundBuffer;
using LPDIRECTSOUND = IDirectSound*;
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;
using LPCGUID = const GUID*;

extern const CLSID CLSID_DirectSound;  // {47D4D946-62E8-11CF-93BC-444553540000}
extern const IID IID_IDirectSound;     // {279AFA83-4981-11CE-A521-0020AF0BE560}

// ---- results ------------------------------------------------------------------------
#define DS_OK S_OK
#define DSERR_GENERIC E_FAIL
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DSERR_ALLOCATED (static_cast<HRESULT>(0x8878000A))
#define DSERR_CONTROLUNAVAIL (static_cast<HRESULT>(0x8878001E))
#define DSERR_INVALIDCALL (static_cast<HRESULT>(0x88780032))
#define DSERR_PRIOLEVELNEEDED (static_cast<HRESULT>(0x88780046))
#define DSERR_BADFORMAT (static_cast<HRESULT>(0x88780064))
#define DSERR_NODRIVER (static_cast<HRESULT>(0x88780078))
#define DSERR_ALREADYINITIALIZED (static_cast<HRESULT>(0x88780082))
#define DSERR_BUFFERLOST (static_cast<HRESULT>(0x88780096))
#define DSERR_UNINITIALIZED (static_cast<HRESULT>(0x887800AA))

// ---- cooperative levels -------------------------------------------------------------
#define DSSCL_NORMAL 0x00000001u
#define DSSCL_PRIORITY 0x00000002u
#define DSSCL_EXCLUSIVE 0x00000003u
#define DSSCL_WRITEPRIMARY 0x00000004u

// ---- buffers ------------------------------------------------------------------------
#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_STATIC 0x00000002u
#define DSBCAPS_LOCSOFTWARE 0x00000008u
#define DSBCAPS_CTRLFREQUENCY 0x00000020u
#define DSBCAPS_CTRLPAN 0x00000040u
#define DSBCAPS_CTRLVOLUME 0x00000080u
#define DSBCAPS_GLOBALFOCUS 0x00008000u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u

#define DSBPLAY_LOOPING 0x00000001u

#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_BUFFERLOST 0x00000002u
#define DSBSTATUS_LOOPING 0x00000004u

#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u

#define DSBSIZE_MIN 4u
#define DSBSIZE_MAX 0x0FFFFFFFu

// Volume in hundredths of a decibel of attenuation: 0 is the samples as written,
// DSBVOLUME_MIN (-100 dB) is silence.
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
// Pan in hundredths of a decibel: a negative pan attenuates the right channel by its
// size, a positive one the left; DSBPAN_LEFT and DSBPAN_RIGHT silence the other side.
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
// Frequency in Hz; DSBFREQUENCY_ORIGINAL is the buffer format's own rate.
#define DSBFREQUENCY_ORIGINAL 0u
#define DSBFREQUENCY_MIN 100u
#define DSBFREQUENCY_MAX 200000u

struct DSBUFFERDESC {
    DWORD dwSize;         // sizeof(DSBUFFERDESC)
    DWORD dwFlags;        // DSBCAPS_*
    DWORD dwBufferBytes;  // 0 for the primary buffer; else DSBSIZE_MIN to DSBSIZE_MAX
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;  // null for the primary buffer
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

// ---- interfaces ---------------------------------------------------------------------
struct IDirectSound : IUnknown {
    // Opens the host's audio output; the device argument must be null (the default
    // device). DS_OK; DSERR_ALREADYINITIALIZED the second time; DSERR_NODRIVER when the
    // host has no output to open; DSERR_ALLOCATED while another device object holds it.
    virtual HRESULT Initialize(LPCGUID device) = 0;
    // DSSCL_NORMAL or DSSCL_PRIORITY (DSSCL_EXCLUSIVE counts as priority); the window
    // may be any. DSERR_INVALIDPARAM for other levels, DSERR_UNINITIALIZED before
    // Initialize.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    // The primary buffer (DSBCAPS_PRIMARYBUFFER, no bytes, no format; needs a
    // cooperative level, DSERR_INVALIDCALL otherwise) or a secondary buffer of the
    // description's PCM format and size, zeroed, stopped at position 0, volume 0, pan
    // centre, the format's frequency. DSERR_BADFORMAT for formats other than 8/16-bit
    // PCM with 1 or 2 channels, 100 to 200000 Hz and a matching block alignment;
    // DSERR_INVALIDPARAM for a bad size or description; DSERR_NOAGGREGATION with an
    // outer object.
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                      LPUNKNOWN outer) = 0;
    // A new secondary buffer sharing the original's samples, with the original's
    // volume, pan and frequency, stopped at position 0. DSERR_INVALIDCALL for the
    // primary buffer or a buffer of another device object.
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                         LPDIRECTSOUNDBUFFER* duplicate) = 0;
};

struct IDirectSoundBuffer : IUnknown {
    // The play and write positions in bytes (either pointer may be null). The write
    // position is where it is safe to write ahead of the mixing.
    virtual HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) = 0;
    // Copies up to `size` bytes of the format record (18 bytes); `written` (may be null)
    // gets the bytes copied. With a null format only `written` is set, to 18.
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) = 0;
    virtual HRESULT GetVolume(LPLONG volume) = 0;
    virtual HRESULT GetPan(LPLONG pan) = 0;
    virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
    // DSBSTATUS_PLAYING (with DSBSTATUS_LOOPING when playing looped) and
    // DSBSTATUS_BUFFERLOST.
    virtual HRESULT GetStatus(LPDWORD status) = 0;
    // Lends the bytes from `offset` on, `bytes` long, wrapping round the end into the
    // second region (DSBLOCK_ENTIREBUFFER: the whole buffer; DSBLOCK_FROMWRITECURSOR:
    // from the write position). The pointers are the buffer's own samples: what is
    // written is heard, by duplicates too. DSERR_INVALIDPARAM for an offset or size
    // beyond the buffer; DSERR_BUFFERLOST when lost; DSERR_INVALIDCALL on the primary.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes,
                         LPVOID* second, LPDWORD secondBytes, DWORD flags) = 0;
    // Starts (or keeps) playing from the current position, to the end once or round and
    // round with DSBPLAY_LOOPING. A sound that plays to its end stops and goes back to
    // position 0. DSERR_BUFFERLOST when lost. On the primary buffer: DS_OK, no effect.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    // Moves the play position (rounded down to a whole frame). DSERR_INVALIDPARAM
    // beyond the buffer.
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // Primary buffer only, at the priority level (DSERR_PRIOLEVELNEEDED): the output
    // format, 8/16-bit PCM, 1 or 2 channels, 8000 to 48000 Hz (DSERR_BADFORMAT); the
    // host output is opened again in it. DSERR_INVALIDCALL on a secondary buffer.
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    // Needs DSBCAPS_CTRLVOLUME (DSERR_CONTROLUNAVAIL); DSBVOLUME_MIN to DSBVOLUME_MAX
    // (DSERR_INVALIDPARAM).
    virtual HRESULT SetVolume(LONG volume) = 0;
    // Needs DSBCAPS_CTRLPAN; DSBPAN_LEFT to DSBPAN_RIGHT.
    virtual HRESULT SetPan(LONG pan) = 0;
    // Needs DSBCAPS_CTRLFREQUENCY; DSBFREQUENCY_MIN to DSBFREQUENCY_MAX, or
    // DSBFREQUENCY_ORIGINAL. Pitch and speed change together.
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    // Stops playing; the position stays.
    virtual HRESULT Stop() = 0;
    // Ends a Lock; the pointers must be those Lock gave (DSERR_INVALIDPARAM).
    virtual HRESULT Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) = 0;
    // Makes a lost buffer usable again (its samples must be written anew). DS_OK also
    // when it was not lost.
    virtual HRESULT Restore() = 0;
};
