// CD audio: plays ranges of an audio disc (a drive's, or an image's) through the
// platform's CD audio device, repeats them when asked, and pauses with nesting. The end
// of a play arrives as the device's notification message, which CCDDA receives as a
// hook of the game window.
//
// Positions are the device's own values in the time format chosen at Open (TMSF unless
// the game asks for MSF or milliseconds); CCDDA passes them on without reading them.
#pragma once

#include <vector>

#include "platform/mci/mci.h"
#include "platform/windows.h"
#include "sdk/frame/device.h"
#include "sdk/frame/window_hook.h"

class CCDDA : public CWindowHook, public CDevice {
public:
    // The end position that means "to the end of the disc".
    static constexpr DWORD END_OF_DISC = 0xFFFFFFFF;

    CCDDA() = default;
    ~CCDDA() override;  // Close

    // Remembers the window that receives the device's notifications and hooks it. 0.
    int Initialize(HWND window, HINSTANCE instance) override;
    // Unhooks; the device stays open. 0.
    int Terminate() override;

    // Opens the CD audio device on a disc, sets its time format and reads the track
    // table. `image` names a disc image (a .cue or .toc file, relative to the current
    // folder) or a drive ("D:"); null takes the first drive that holds an audio disc
    // (the host option --cd IMAGE overrides either). A device already open is closed
    // first. 0 on success; 1 the device cannot be opened (no such image, not a disc
    // image), 2 no disc, 3 the time format cannot be set, 4 the track table cannot be
    // read. Each failure is reported and leaves the device closed.
    int Open(const char* image = nullptr, DWORD timeFormat = MCI_FORMAT_TMSF);

    // Stops a play and closes the device. 0.
    int Close();

    // Plays from `from` to `to` (END_OF_DISC: to the end of the disc). `resume` keeps the
    // remembered start, so that a repeat after a resume starts where the range did.
    // 0; 1 not open; 2 the device refused the play (both reported).
    int PlayDW(DWORD from, DWORD to, bool resume = false);

    // Plays one track, tracks first..last, or from a track to the end of the disc. 0;
    // 1 not open; 2 the device refused the play; 3 no such track (reported).
    int Play(int track);
    int Play(int first, int last);
    int PlayToEnd(int track);

    // Stops the play. 0; 1 not open (reported); 2 nothing plays.
    int Stop();

    // Nested pause: the first pause of a play takes its position and stops it; every
    // further one only counts. 0; 1 not open; 2 nothing plays (a further pause still
    // counts); 3 the position cannot be read (reported; the disc plays on).
    int Pause();

    // Undoes one pause; the last one plays on from the paused position to the end of
    // the range. 0; 1 not open.
    int Resume();

    // The current position in the device's time format. 0; 1 not open (0 written);
    // 2 the device cannot say (reported, 0 written).
    int GetCurrentPos(DWORD* position);

    bool IsPlay() const { return m_bPlaying; }
    bool IsOpen() const { return m_bOpen; }

    // Repeat the range when it has been played through.
    void SetLoop(bool loop) { m_bLoop = loop; }
    bool GetLoop() const { return m_bLoop; }

    // The track table read by Open: track numbers from 1 to the count; positions and
    // lengths in the device's time format; false for a track that does not exist.
    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }
    bool GetTrackStart(int track, DWORD* start) const;
    bool GetTrackLength(int track, DWORD* length) const;
    int GetPauseCount() const { return m_nPauseCount; }
    MCIDEVICEID GetDeviceID() const { return m_wDeviceID; }

    // The end of a play: a successful one repeats the range with the loop flag set, and
    // otherwise stops. Consumes only its own device's notifications of a completed play.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Track {
        DWORD start;
        DWORD length;
    };
    int PlayTracks(int first, int last, bool toEnd);

    std::vector<Track> m_tracks;
    HWND m_hWnd = nullptr;
    MCIDEVICEID m_wDeviceID = 0;
    bool m_bOpen = false;
    bool m_bLoop = false;
    DWORD m_dwFrom = 0;
    DWORD m_dwTo = 0;
    DWORD m_dwPausedPos = 0;
    int m_nPauseCount = 0;
    bool m_bPlaying = false;
};

// The frame's CD audio; defined with the frame.
CCDDA* GetCDDA();
