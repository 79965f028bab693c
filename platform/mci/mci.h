// The media control interface, for its one device here: CD audio ("cdaudio").
//
// A disc is a real drive's or an image's: MCI_OPEN with MCI_OPEN_ELEMENT names an
// image (a cue sheet with its files, or a .toc or .nrg image; a name relative to the
// current folder, letter case free) or a drive ("D:" or a device path); the host option
// --cd IMAGE names the image to use instead, and with neither the device takes the
// first drive that holds an audio disc. The disc's digital audio is played through
// the program's sound output while playing; the position advances with what was heard.
//
// Positions, in the time format set with MCI_SET (MSF after MCI_OPEN):
// - MCI_FORMAT_MSF: absolute minutes, seconds and frames (75 a second) of the disc,
//   from 00:00:00; the first track usually starts at 00:02:00. MCI_MAKE_MSF.
// - MCI_FORMAT_TMSF: a track and minutes, seconds, frames from that track's start.
//   MCI_MAKE_TMSF. Lengths (MCI_STATUS_LENGTH) in this format are given as MSF.
// - MCI_FORMAT_MILLISECONDS: absolute milliseconds of the disc.
#pragma once

#include "platform/base/types.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

// Commands.
#define MCI_OPEN 0x0803u
#define MCI_CLOSE 0x0804u
#define MCI_PLAY 0x0806u
#define MCI_STOP 0x0808u
#define MCI_SET 0x080Du
#define MCI_STATUS 0x0814u

// Flags of every command.
#define MCI_NOTIFY 0x00000001u  // post MM_MCINOTIFY to dwCallback when the command ends
#define MCI_WAIT 0x00000002u    // accepted; every command but a play completes at once
#define MCI_FROM 0x00000004u
#define MCI_TO 0x00000008u
#define MCI_TRACK 0x00000010u

// MCI_OPEN flags.
#define MCI_OPEN_SHAREABLE 0x00000100u
#define MCI_OPEN_ELEMENT 0x00000200u
#define MCI_OPEN_ALIAS 0x00000400u
#define MCI_OPEN_TYPE_ID 0x00001000u
#define MCI_OPEN_TYPE 0x00002000u
#define MCI_DEVTYPE_CD_AUDIO 516u

// MCI_SET flags and time formats.
#define MCI_SET_DOOR_OPEN 0x00000100u
#define MCI_SET_DOOR_CLOSED 0x00000200u
#define MCI_SET_TIME_FORMAT 0x00000400u
#define MCI_SET_AUDIO 0x00000800u
#define MCI_FORMAT_MILLISECONDS 0u
#define MCI_FORMAT_MSF 2u
#define MCI_FORMAT_TMSF 10u

// MCI_STATUS flags and items.
#define MCI_STATUS_ITEM 0x00000100u
#define MCI_STATUS_START 0x00000200u
#define MCI_STATUS_LENGTH 0x00000001u
#define MCI_STATUS_POSITION 0x00000002u
#define MCI_STATUS_NUMBER_OF_TRACKS 0x00000003u
#define MCI_STATUS_MODE 0x00000004u
#define MCI_STATUS_MEDIA_PRESENT 0x00000005u
#define MCI_STATUS_TIME_FORMAT 0x00000006u
#define MCI_STATUS_READY 0x00000007u
#define MCI_STATUS_CURRENT_TRACK 0x00000008u
#define MCI_CDA_STATUS_TYPE_TRACK 0x00004001u
#define MCI_CDA_TRACK_AUDIO 1088u
#define MCI_CDA_TRACK_OTHER 1089u

// Modes (MCI_STATUS_MODE).
#define MCI_MODE_NOT_READY 524u
#define MCI_MODE_STOP 525u
#define MCI_MODE_PLAY 526u
#define MCI_MODE_OPEN 530u

// The notification: MM_MCINOTIFY, wParam one of these, lParam the device id.
#define MM_MCINOTIFY 0x03B9u
#define MCI_NOTIFY_SUCCESSFUL 0x0001u  // the command ran to its end
#define MCI_NOTIFY_SUPERSEDED 0x0002u  // another command with MCI_NOTIFY took its place
#define MCI_NOTIFY_ABORTED 0x0004u     // a stop, another play or a close cut it short
#define MCI_NOTIFY_FAILURE 0x0008u

// Errors.
#define MCIERR_BASE 256u
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)

#define MCI_MAKE_MSF(m, s, f)                                              \
    (static_cast<DWORD>(static_cast<BYTE>(m) | static_cast<BYTE>(s) << 8 | \
                        static_cast<DWORD>(static_cast<BYTE>(f)) << 16))
#define MCI_MSF_MINUTE(msf) (static_cast<BYTE>(msf))
#define MCI_MSF_SECOND(msf) (static_cast<BYTE>((msf) >> 8))
#define MCI_MSF_FRAME(msf) (static_cast<BYTE>((msf) >> 16))
#define MCI_MAKE_TMSF(t, m, s, f)                                          \
    (static_cast<DWORD>(static_cast<BYTE>(t) | static_cast<BYTE>(m) << 8 | \
                        static_cast<DWORD>(static_cast<BYTE>(s)) << 16 |   \
                        static_cast<DWORD>(static_cast<BYTE>(f)) << 24))
#define MCI_TMSF_TRACK(tmsf) (static_cast<BYTE>(tmsf))
#define MCI_TMSF_MINUTE(tmsf) (static_cast<BYTE>((tmsf) >> 8))
#define MCI_TMSF_SECOND(tmsf) (static_cast<BYTE>((tmsf) >> 16))
#define MCI_TMSF_FRAME(tmsf) (static_cast<BYTE>((tmsf) >> 24))

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;  // the window notified with MCI_NOTIFY
};

struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;    // out: the new device's id
    LPCSTR lpstrDeviceType;   // "cdaudio" (any letter case), or the type id with MCI_OPEN_TYPE_ID
    LPCSTR lpstrElementName;  // with MCI_OPEN_ELEMENT: the image or drive
    LPCSTR lpstrAlias;        // ignored
};

struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;  // with MCI_SET_TIME_FORMAT
    DWORD dwAudio;
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;  // with MCI_FROM; else the current position
    DWORD dwTo;    // with MCI_TO; else the end of the disc
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;  // out: the item's value
    DWORD dwItem;        // MCI_STATUS_... or MCI_CDA_STATUS_TYPE_TRACK
    DWORD dwTrack;       // with MCI_TRACK: the track asked about
};

// Sends a command to a device (MCI_OPEN: to no device, id 0) with the command's
// parameter record. Returns 0 or an MCIERR_ value:
// - MCI_OPEN (MCI_OPEN_PARMSA): needs MCI_OPEN_TYPE "cdaudio" or MCI_OPEN_TYPE_ID
//   MCI_DEVTYPE_CD_AUDIO (else MCIERR_INVALID_DEVICE_NAME). Opens the disc (see above):
//   MCIERR_FILE_NOT_FOUND for a named image that does not exist, MCIERR_INVALID_FILE
//   for one that is not a disc image with tracks. With no disc at all the device opens
//   empty (MCI_STATUS_MEDIA_PRESENT FALSE, plays fail with MCIERR_DEVICE_NOT_READY).
//   One CD audio device is open at a time: MCIERR_DEVICE_OPEN for a second.
// - MCI_SET (MCI_SET_PARMS): MCI_SET_TIME_FORMAT of the three formats above, else
//   MCIERR_BAD_TIME_FORMAT; the door and audio channels are not controlled
//   (MCIERR_UNSUPPORTED_FUNCTION).
// - MCI_PLAY (MCI_PLAY_PARMS): plays from dwFrom to dwTo (both optional) and returns at
//   once; MCIERR_OUTOFRANGE for a position off the disc, a track that does not exist or
//   from after to; MCIERR_UNSUPPORTED_FUNCTION with MCI_WAIT. With MCI_NOTIFY the window
//   in dwCallback gets MM_MCINOTIFY: MCI_NOTIFY_SUCCESSFUL when the range has been
//   heard, MCI_NOTIFY_SUPERSEDED when another play with MCI_NOTIFY follows first,
//   MCI_NOTIFY_ABORTED when a stop, a play without MCI_NOTIFY or a close does. A play
//   with from equal to to completes at once.
// - MCI_STOP (params may be null): stops; the position stays where the sound stopped.
// - MCI_STATUS (MCI_STATUS_PARMS, flag MCI_STATUS_ITEM): dwReturn is the position (with
//   MCI_TRACK, that track's start; with MCI_STATUS_START, the disc's start), the length
//   (of the disc, or with MCI_TRACK of the track), the number of tracks, the current
//   track, the mode (MCI_MODE_PLAY, MCI_MODE_STOP, MCI_MODE_NOT_READY without a disc),
//   media present, ready, the time format, or with MCI_CDA_STATUS_TYPE_TRACK and
//   MCI_TRACK the track's kind. MCIERR_MISSING_PARAMETER without the item flag,
//   MCIERR_OUTOFRANGE for a track that does not exist, MCIERR_UNSUPPORTED_FUNCTION for
//   other items.
// - MCI_CLOSE (params may be null): stops and closes the device.
// MCIERR_INVALID_DEVICE_ID for a device that is not open; MCIERR_NULL_PARAMETER_BLOCK
// for a missing record; MCIERR_UNRECOGNIZED_COMMAND for other commands.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params);
