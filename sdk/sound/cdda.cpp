// CD audio over the platform's CD audio device.
#include "sdk/sound/cdda.h"

#include "sdk/frame/error_log.h"

// Close stops a running play before the device is closed, so a destroyed player leaves no play
// running.
CCDDA::~CCDDA() { Close(); }

// The window is kept as the callback target of every MCI_PLAY; OnMessage only acts on
// notifications sent to this same window.
int CCDDA::Initialize(HWND window, HINSTANCE) {
    m_hWnd = window;
    AddHook(window);
    return 0;
}

int CCDDA::Terminate() {
    RemoveHook();
    return 0;
}

int CCDDA::Open(const char* image, DWORD timeFormat) {
    // Closing first drops the previous device and its track table, so a failed reopen never leaves
    // the old table in place.
    Close();
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = "cdaudio";
    open.lpstrElementName = image;
    // MCI_OPEN_ELEMENT is only added when an image is named; with null, only the device type is
    // passed to the open.
    const DWORD_PTR flags = MCI_OPEN_TYPE | (image ? MCI_OPEN_ELEMENT : 0);
    if (mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        CErrorLog::Report("CCDDA::OpenでMCI_OPENに失敗");
        return 1;
    }
    // From here on, every failure path calls Close, so the device opened here is released again.
    m_wDeviceID = open.wDeviceID;
    m_bOpen = true;

    // Queries one status item, for one track when extra is MCI_TRACK. It writes dwReturn to value
    // even when the query fails, and returns true only for a zero MCI result.
    auto status = [&](DWORD item, DWORD track, DWORD_PTR extra, DWORD* value) {
        MCI_STATUS_PARMS parms{};
        parms.dwItem = item;
        parms.dwTrack = track;
        const MCIERROR error = mciSendCommand(m_wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | extra,
                                              reinterpret_cast<DWORD_PTR>(&parms));
        *value = static_cast<DWORD>(parms.dwReturn);
        return error == 0;
    };
    DWORD present = FALSE;
    // A failed media query is treated the same as an empty drive, giving 2.
    if (!status(MCI_STATUS_MEDIA_PRESENT, 0, 0, &present) || !present) {
        CErrorLog::Report("CCDDA::Openで、CDが入っていません");
        Close();
        return 2;
    }
    // The time format is set before the table is read, so starts and lengths arrive in that
    // format.
    MCI_SET_PARMS set{};
    set.dwTimeFormat = timeFormat;
    if (mciSendCommand(m_wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT,
                       reinterpret_cast<DWORD_PTR>(&set)) != 0) {
        CErrorLog::Report("CCDDA::OpenでMCI_SET(MCI_SET_TIME_FORMAT)に失敗");
        Close();
        return 3;
    }
    DWORD count = 0;
    bool read = status(MCI_STATUS_NUMBER_OF_TRACKS, 0, 0, &count);
    // The loop stops at the first failed query. With a count of 0 the loop never runs and Open
    // succeeds with an empty table. Example: with 3 tracks, a failed length query on track 2 ends
    // the loop, and Close clears the partial table before 4 is returned.
    for (DWORD track = 1; read && track <= count; ++track) {
        Track entry{};
        read = status(MCI_STATUS_POSITION, track, MCI_TRACK, &entry.start) &&
               status(MCI_STATUS_LENGTH, track, MCI_TRACK, &entry.length);
        m_tracks.push_back(entry);
    }
    if (!read) {
        CErrorLog::Report("CCDDA::OpenでMCI_STATUSに失敗");
        Close();
        return 4;
    }
    return 0;
}

int CCDDA::Close() {
    // Close resets the state even when MCI_CLOSE fails, since its result is not checked; the
    // method always returns 0.
    if (m_bOpen) {
        if (m_bPlaying) Stop();
        mciSendCommand(m_wDeviceID, MCI_CLOSE, 0, 0);
    }
    m_bOpen = false;
    m_wDeviceID = 0;
    m_tracks.clear();
    return 0;
}

int CCDDA::PlayDW(DWORD from, DWORD to, bool resume) {
    if (!m_bOpen) {
        CErrorLog::Report("CCDDA::PlayDWが、Openされていないのに呼び出されました");
        return 1;
    }
    // An empty range returns 0 without sending a play, and m_bPlaying is left unchanged.
    if (from == to) return 0;
    // m_dwFrom is where a loop repeat starts. A resume keeps it, while the end m_dwTo is taken
    // from every play.
    if (!resume) m_dwFrom = from;
    m_dwTo = to;
    MCI_PLAY_PARMS play{};
    // With MCI_NOTIFY, the device posts MM_MCINOTIFY to this window when the play ends, and
    // OnMessage receives it.
    play.dwCallback = reinterpret_cast<DWORD_PTR>(m_hWnd);
    play.dwFrom = from;
    play.dwTo = to;
    const DWORD_PTR flags =
        to != END_OF_DISC ? (MCI_NOTIFY | MCI_FROM | MCI_TO) : (MCI_NOTIFY | MCI_FROM);
    if (mciSendCommand(m_wDeviceID, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play)) != 0) {
        CErrorLog::Report("CCDDA::PlayDWでMCI_PLAYに失敗");
        return 2;
    }
    m_bPlaying = true;
    return 0;
}

int CCDDA::PlayTracks(int first, int last, bool toEnd) {
    // Calling PlayDW(0, 0) here reaches its open check first, so the call reports the error and
    // returns 1.
    if (!m_bOpen) return PlayDW(0, 0);  // reports the missing Open
    const int count = GetTrackCount();
    if (first < 1 || last < first || last > count) {
        CErrorLog::Report("CCDDA::Playで、ない曲番号が指定されました");
        return 3;
    }
    // m_tracks is indexed from 0, so m_tracks[last] is the track after `last`. Example: tracks
    // 2..3 of 5 play from m_tracks[1].start up to m_tracks[3].start, which is the start of track
    // 4. The last track has no successor, so END_OF_DISC is used.
    const DWORD to = toEnd || last == count ? END_OF_DISC : m_tracks[last].start;
    return PlayDW(m_tracks[first - 1].start, to);
}

int CCDDA::Play(int track) { return PlayTracks(track, track, false); }
int CCDDA::Play(int first, int last) { return PlayTracks(first, last, false); }
int CCDDA::PlayToEnd(int track) { return PlayTracks(track, track, true); }

int CCDDA::Stop() {
    if (!m_bOpen) {
        CErrorLog::Report("CCDDA::Stopが、Openされていないのに呼び出されました");
        return 1;
    }
    if (!m_bPlaying) return 2;
    // The flag is cleared before MCI_STOP, and the stop's result is not checked.
    m_bPlaying = false;
    mciSendCommand(m_wDeviceID, MCI_STOP, 0, 0);
    return 0;
}

int CCDDA::Pause() {
    // Once a pause is owed, each further Pause counts before any other check. Example: a playing
    // disc gets Pause (count 1), Pause (count 2, returns 2 because Stop cleared m_bPlaying),
    // Resume (1), Resume (0, plays from the paused position).
    if (m_nPauseCount != 0) ++m_nPauseCount;
    if (!m_bOpen) return 1;
    if (!m_bPlaying) return 2;
    DWORD position = 0;
    if (GetCurrentPos(&position) != 0) {
        // Without its position the play could not go on where it was: it goes on now,
        // and no resume is owed for this pause.
        CErrorLog::Report("CCDDA::PauseでGetCurrentPosに失敗");
        return 3;
    }
    m_nPauseCount = 1;
    m_dwPausedPos = position;
    // OnMessage handles only MCI_NOTIFY_SUCCESSFUL, so the end of the stopped play does not
    // restart anything.
    Stop();
    return 0;
}

int CCDDA::Resume() {
    if (!m_bOpen) return 1;
    // A Resume with no pause owed does nothing and returns 0.
    if (m_nPauseCount == 0) return 0;
    // resume=true keeps m_dwFrom, so a loop repeat after this play restarts at the range start,
    // not at the paused position. PlayDW's result is not passed on.
    if (--m_nPauseCount == 0) PlayDW(m_dwPausedPos, m_dwTo, true);
    return 0;
}

int CCDDA::GetCurrentPos(DWORD* position) {
    DWORD value = 0;
    int result = 0;
    if (!m_bOpen) {
        result = 1;
    } else {
        MCI_STATUS_PARMS parms{};
        parms.dwItem = MCI_STATUS_POSITION;
        // No MCI_TRACK flag is given, so the position is the disc position in the time format
        // chosen at Open.
        if (mciSendCommand(m_wDeviceID, MCI_STATUS, MCI_STATUS_ITEM,
                           reinterpret_cast<DWORD_PTR>(&parms)) != 0) {
            CErrorLog::Report("CCDDA::GetCurrentPosでMCI_STATUS(MCI_STATUS_POSITION)に失敗");
            result = 2;
        } else {
            value = static_cast<DWORD>(parms.dwReturn);
        }
    }
    if (position) *position = value;
    return result;
}

bool CCDDA::GetTrackStart(int track, DWORD* start) const {
    // Track numbers start at 1, and the stored entry is at track - 1.
    if (track < 1 || track > GetTrackCount() || !start) return false;
    *start = m_tracks[track - 1].start;
    return true;
}

bool CCDDA::GetTrackLength(int track, DWORD* length) const {
    if (track < 1 || track > GetTrackCount() || !length) return false;
    *length = m_tracks[track - 1].length;
    return true;
}

LRESULT CCDDA::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // MM_MCINOTIFY carries the device id in lParam and the notify code in wParam. Returning 0
    // leaves a message that does not match to the other hooks.
    if (window != m_hWnd || message != MM_MCINOTIFY || !m_bOpen ||
        static_cast<MCIDEVICEID>(lParam) != m_wDeviceID || wParam != MCI_NOTIFY_SUCCESSFUL)
        return 0;
    // A loop calls PlayDW with resume false, which sets m_dwFrom to itself, so every repeat covers
    // the same range. Returning 1 consumes the message.
    if (m_bLoop)
        PlayDW(m_dwFrom, m_dwTo, false);
    else
        Stop();
    return 1;
}
