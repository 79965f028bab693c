// CMIDIPlayer: plays a song event list on a 1 ms multimedia timer.
//
// Each timer call turns the time since the last clock restart into a target tick and
// processes the song tick by tick up to it, at most 10 ticks per call; while 50 ticks
// or more behind, note-ons are dropped so that the song catches up without a burst.
// The player keeps each channel's program, bank, pan, reverb, chorus and volume so it
// can send them again after a pause or a loop. Pauses nest.
//
// Threads: Start, Pause, Resume, the loading and the setters run on the main thread;
// OnTimer and what it calls run on the timer thread. The flags between the two are
// atomics: a call that finds "in callback" set is skipped; Pause sets "stopped", kills
// the timer and waits until no call runs; a timer call that still comes sees "stopped"
// and kills its own event. A Pause from the main thread always wins over a loop restart
// on the timer thread: the restart never clears "stopped", and after the wait Pause
// kills any timer the restart started.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/device.h"
#include "sound/midi_output.h"
#include "sound/midi_song.h"
#include "sound/multimedia_timer.h"

class CMIDIPlayer : public CDevice, public CMultimediaTimer {
public:
    // How long a delayed start waits after SetStartStamp.
    static constexpr DWORD kStartDelayMs = 50;
    // Processing this many ticks behind the clock drops note-ons.
    static constexpr DWORD kBehindTicks = 50;
    static constexpr int kTicksPerCall = 10;

    struct Channel {
        std::atomic<std::uint8_t> notes[16];  // sounding notes, bit n % 8 of byte n / 8
        std::uint8_t program = 0;
        std::uint8_t bank = 0;
        std::uint8_t pan = 64;
        std::uint8_t reverb = 40;
        std::uint8_t chorus = 0;
        std::uint8_t volume = 100;         // as the song gives it (control change 7)
        std::uint8_t appliedVolume = 100;  // as last sent
    };

    CMIDIPlayer();
    ~CMIDIPlayer() override;

    // The frame's device steps: nothing to do.
    int Initialize(HWND, HINSTANCE) override { return 0; }
    int Terminate() override { return 0; }

    // Plays from the current song position. 0 when the timer runs, 1 otherwise (no
    // song, or the timer did not start).
    int Start();
    // Stops playing; nests. A song that was not playing stays silent after the
    // matching Resume. 0.
    int Pause();
    // Undoes one Pause; the last one calls Start and returns its result. 1 when not
    // paused, else 0.
    int Resume();
    // Stops and frees the song.
    void ClearSong();

    void OnTimer() override;

    // --- The song ---

    // Loads a Standard MIDI File through the file reader (a plain file, a pack archive
    // record or a scrambled image). Playback stops first; the pause count is cleared.
    // 0 on success; 1 when the file cannot be read; otherwise the MIDISongResult that
    // refused it. On failure no song is loaded.
    int LoadFile(LPCSTR fileName);
    // The same from memory.
    int LoadSong(const void* data, DWORD size);
    // Plays the loaded song from its beginning with the default channel state. Returns
    // as Start.
    int Play();

    // --- Settings (any time) ---

    // At the end of the song start again (on by default) from `loopStart` (a song tick;
    // 0 = the beginning).
    void SetLoop(bool loop, std::uint64_t loopStart = 0);
    // The output device for the next start (MIDI_MAPPER, -1, by default).
    void SetDevice(int device);
    void SetTranspose(
        int semitones);  // added to note numbers; notes moved out of 0..127 are not sent
    void SetVelocityOffset(int offset);  // added to note-on velocities
    void SetVolumeOffset(int offset);    // added to volumes from control change 7
    void SetPanOffset(int offset);       // added to control change 10
    void SetReverbOffset(int offset);    // added to control change 91
    void SetChorusOffset(int offset);    // added to control change 93
    void SetTempoOffset(int bpm);        // beats per minute added to the song's tempo; 0 = none
    // Fades the volumes in from `startOffset` (a volume offset, -90 by default) to the
    // song's own over `length` timer calls (milliseconds).
    void FadeIn(int length, int startOffset = -90);
    // Fades the volumes out by 90 over `length` timer calls, then pauses the song.
    void FadeOut(int length);
    // Delays playback: timer calls within 50 ms from now do nothing, then the clock starts.
    void SetStartStamp();

    // --- Reading ---

    bool IsLoaded() const { return m_Song.IsLoaded(); }
    bool IsPlaying() const { return GetTimerID() != 0 && !m_bStopped.load(); }
    int GetPauseCount() const { return m_nPauseCount.load(); }
    // Whether the note (after transpose) sounds on the channel (0..15).
    bool IsNoteOn(int channel, int note) const;
    // The 16 bytes of a channel's sounding notes.
    void GetSoundingNotes(int channel, std::uint8_t notes[16]) const;
    std::uint64_t GetSongTick() const { return m_Song.m_qwSongTick.load(); }
    DWORD GetPosition() const { return m_Song.m_dwPosition.load(); }
    DWORD GetEventCount() const { return m_Song.m_dwEventCount; }
    DWORD GetTargetTick() const { return m_dwTargetTick.load(); }
    DWORD GetTempo() const { return m_dwTempo.load(); }
    float GetFadeOffset() const { return m_fFadeOffset.load(); }
    const CMIDISong& GetSong() const { return m_Song; }

private:
    int StartPlaying();  // Start without clearing "stopped" (the loop restart)
    void Halt();         // kills the timer and waits until no call runs
    DWORD RestartClock();
    void ProcessCall();
    void ProcessTick();
    void SetVolumes(int delta);
    void ResetChannels();
    void ResetChannelRecords();
    void AllSoundOff();
    int OpenDevice();
    void Send(DWORD message);
    bool OnTimerThread() const;
    bool SeekReached() const;  // the next entry lies at or after the loop start

    std::atomic<int> m_bInCallBack{0};
    std::atomic<int> m_bStopped{0};
    DWORD m_dwTimerPeriod = 1;
    DWORD m_dwScaledDivision = 0;
    DWORD m_dwElapsed = 0;
    DWORD m_dwClockStart = 0;
    std::atomic<DWORD> m_dwTargetTick{0};
    DWORD m_dwTicksDone = 0;
    std::atomic<DWORD> m_dwStartStamp{0};
    std::atomic<DWORD> m_dwTempo{kDefaultMIDITempo};
    std::atomic<int> m_nFadeInStart{0};
    std::atomic<float> m_fFadeOffset{0.0f};
    int m_nAppliedFade = 0;
    std::atomic<int> m_nVolumeOffset{0};
    std::atomic<int> m_nTempoOffset{0};
    std::atomic<int> m_nPanOffset{0};
    std::atomic<int> m_nVelocityOffset{0};
    std::atomic<int> m_nReverbOffset{0};
    std::atomic<int> m_nChorusOffset{0};
    std::atomic<int> m_nTranspose{0};
    DWORD m_dwWait = 0;
    DWORD m_dwBeatsPerMinute = 120;
    Channel m_Channels[16];
    std::atomic<int> m_nFadeLength{0};
    std::atomic<int> m_nFadeStep{0};
    std::atomic<int> m_bFadingIn{0};
    std::atomic<int> m_bFadingOut{0};
    int m_bSeeking = 0;
    std::uint64_t m_qwSeekTo = 0;  // the loop start while seeking
    int m_bBehind = 0;
    std::atomic<int> m_bLoop{1};
    std::atomic<std::uint64_t> m_qwLoopStart{0};
    std::atomic<int> m_nDevice{-1};
    CMIDISong m_Song;
    CMIDIOutput m_Output;
    std::atomic<int> m_nPauseCount{0};
};

// The frame's MIDI player; defined with the frame.
CMIDIPlayer* GetMIDIPlayer();
