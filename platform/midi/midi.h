// MIDI output and input devices.
//
// Output device 0 and MIDI_MAPPER are the built-in General MIDI synthesizer, which
// sounds through the program's audio; output devices 1 and up are the host's MIDI
// output ports (the ALSA sequencer's, then those of a running JACK server). Input
// devices are the host's MIDI input ports in the same order. The numbering is taken
// afresh by each *GetNumDevs call: ports that come and go renumber the ones after them.
#pragma once

#include "platform/mm/mmsystem.h"

VORN_DECLARE_HANDLE(HMIDIOUT);
VORN_DECLARE_HANDLE(HMIDIIN);
using LPHMIDIOUT = HMIDIOUT*;
using LPHMIDIIN = HMIDIIN*;

#define MIDI_MAPPER (static_cast<UINT>(-1))

#ifndef MMSYSERR_BADDEVICEID
#define MMSYSERR_BADDEVICEID 2u
#endif
#ifndef MMSYSERR_ALLOCATED
#define MMSYSERR_ALLOCATED 4u
#endif
#ifndef MMSYSERR_INVALHANDLE
#define MMSYSERR_INVALHANDLE 5u
#endif
#ifndef MMSYSERR_NODRIVER
#define MMSYSERR_NODRIVER 6u
#endif
#ifndef MMSYSERR_NOMEM
#define MMSYSERR_NOMEM 7u
#endif
#ifndef MMSYSERR_INVALFLAG
#define MMSYSERR_INVALFLAG 10u
#endif
#define MIDIERR_UNPREPARED 64u
#define MIDIERR_STILLPLAYING 65u
#define MIDIERR_NOTREADY 67u
#define MIDIERR_NODEVICE 68u

#ifndef CALLBACK_NULL
#define CALLBACK_NULL 0x00000000u
#endif
#ifndef CALLBACK_FUNCTION
#define CALLBACK_FUNCTION 0x00030000u
#endif
#define CALLBACK_TYPEMASK 0x00070000u

// Messages of an input device's callback.
#define MIM_OPEN 0x3C1u
#define MIM_CLOSE 0x3C2u
#define MIM_DATA 0x3C3u

#define MAXPNAMELEN 32

// Technologies of an output device.
#define MOD_MIDIPORT 1u
#define MOD_SWSYNTH 7u

struct MIDIOUTCAPSA {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    CHAR szPname[MAXPNAMELEN];  // the device's name, cut to 31 bytes and terminated
    WORD wTechnology;           // MOD_SWSYNTH for the built-in synthesizer, else MOD_MIDIPORT
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};
using LPMIDIOUTCAPSA = MIDIOUTCAPSA*;

// A block of system-exclusive bytes for midiOutLongMsg. The record is 64 bytes.
struct MIDIHDR {
    LPSTR lpData;           // the bytes: F0 ... F7, or F7 followed by raw bytes to send as they are
    DWORD dwBufferLength;   // how many
    DWORD dwBytesRecorded;  // unused for output
    DWORD_PTR dwUser;       // the caller's
    DWORD dwFlags;          // MHDR_* below, kept by the device
    DWORD dwOffset;
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwReserved[4];
};
using LPMIDIHDR = MIDIHDR*;
static_assert(sizeof(MIDIHDR) == 64);

#define MHDR_DONE 0x00000001u
#define MHDR_PREPARED 0x00000002u
#define MHDR_INQUEUE 0x00000004u

// The callback of an input device opened with CALLBACK_FUNCTION: the device, the
// message (MIM_OPEN, MIM_DATA, MIM_CLOSE), the instance value given to midiInOpen, and
// for MIM_DATA the packed short message (status + data1 * 256 + data2 * 65536) and its
// time in ms since midiInStart.
using MIDIINPROC = void (*)(HMIDIIN device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR param2);

// --- Output ---

// How many output devices there are: 1 (the built-in synthesizer) plus the host's
// output ports.
UINT midiOutGetNumDevs();

// Fills the capabilities of device `id` (or MIDI_MAPPER). MMSYSERR_NOERROR,
// MMSYSERR_BADDEVICEID, or MMSYSERR_INVALPARAM for a null record or a size other than
// sizeof(MIDIOUTCAPSA).
MMRESULT midiOutGetDevCapsA(UINT_PTR id, LPMIDIOUTCAPSA caps, UINT size);

// Opens device `id` (or MIDI_MAPPER, the same as 0) into *handle. Only CALLBACK_NULL
// is supported (the callback and instance are then ignored): MMSYSERR_INVALFLAG
// otherwise. MMSYSERR_NOERROR; MMSYSERR_INVALPARAM for a null handle pointer,
// MMSYSERR_BADDEVICEID for an unknown id, MIDIERR_NODEVICE when the built-in
// synthesizer has no soundfont or the port cannot open, MMSYSERR_ALLOCATED when all
// handles are taken. *handle is null on failure. The built-in synthesizer can be opened
// by several handles at once; they share its 16 channels.
MMRESULT midiOutOpen(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);

// Sends one short message packed as status + data1 * 256 + data2 * 65536 (bytes past
// the message's length are ignored). Safe to call from any thread and never blocks
// for long: the synthesizer takes it through a queue, stamped with the audio clock.
// MMSYSERR_NOERROR; MMSYSERR_INVALHANDLE; MMSYSERR_INVALPARAM for a status byte below
// 0x80 or a system-exclusive status (F0, F7).
MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message);

// Marks the header prepared (MHDR_PREPARED). MMSYSERR_INVALPARAM for a null header, a
// null lpData, a length of 0 or over 65536, or a size other than sizeof(MIDIHDR).
MMRESULT midiOutPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT size);

// Sends the header's bytes as system exclusive, synchronously: the header is MHDR_DONE
// when this returns. MIDIERR_UNPREPARED for a header not prepared; MMSYSERR_INVALPARAM
// for a size other than sizeof(MIDIHDR) or data that starts with neither F0 nor F7.
MMRESULT midiOutLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT size);

// Clears MHDR_PREPARED. MMSYSERR_INVALPARAM as for midiOutPrepareHeader.
MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT size);

// Silences every channel of the device: sustain off, all sound off and all notes off on
// channels 0 to 15. MMSYSERR_NOERROR or MMSYSERR_INVALHANDLE.
MMRESULT midiOutReset(HMIDIOUT handle);

// Closes the handle; it is invalid afterwards. MMSYSERR_NOERROR or MMSYSERR_INVALHANDLE.
MMRESULT midiOutClose(HMIDIOUT handle);

// --- Input ---

// How many input devices there are (the host's MIDI input ports).
UINT midiInGetNumDevs();

// Opens input device `id` into *handle, with CALLBACK_FUNCTION (callback is a
// MIDIINPROC) or CALLBACK_NULL. The callback gets MIM_OPEN before this returns, on the
// calling thread. Nothing is delivered before midiInStart. MMSYSERR_NOERROR;
// MMSYSERR_INVALPARAM for a null handle pointer or a function callback of null,
// MMSYSERR_INVALFLAG for other callback kinds, MMSYSERR_BADDEVICEID for an unknown id,
// MIDIERR_NODEVICE when the port cannot open. *handle is null on failure.
MMRESULT midiInOpen(LPHMIDIIN handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);

// Starts delivering: each short message that arrives goes to the callback as MIM_DATA,
// on a thread of the device (never the caller's). System exclusive and timing clock
// messages are not delivered. MMSYSERR_NOERROR or MMSYSERR_INVALHANDLE.
MMRESULT midiInStart(HMIDIIN handle);

// Stops delivering; when it returns, no MIM_DATA call is running or will come until the
// next midiInStart. MMSYSERR_NOERROR or MMSYSERR_INVALHANDLE.
MMRESULT midiInStop(HMIDIIN handle);

// As midiInStop (there are no input buffers to return).
MMRESULT midiInReset(HMIDIIN handle);

// Stops the device and closes the handle; the callback gets MIM_CLOSE on the calling
// thread and is never called again. MMSYSERR_NOERROR or MMSYSERR_INVALHANDLE.
MMRESULT midiInClose(HMIDIIN handle);

// --- The built-in synthesizer's soundfont ---

namespace vorn::platform {

// Names the SoundFont 2 file the built-in synthesizer plays with, in place of the
// default (the file of the --soundfont option, else the biggest installed General MIDI
// soundfont): a file name as the file operations take it (Shift-JIS, relative to the
// current folder), or null or "" for the default again. The file is loaded at once on
// the calling thread, so a bad one is refused here: MMSYSERR_NOERROR, or
// MMSYSERR_INVALPARAM when it cannot be read or is not a soundfont (the one named
// before stays). An open synthesizer switches before its next 64 frames: notes that
// sound stop and the channels start from their defaults, as after a system reset. Each
// later making of the synthesizer loads it again (falling back to the default if it has
// become unreadable since).
MMRESULT SetSynthSoundFont(LPCSTR fileName);

}  // namespace vorn::platform
