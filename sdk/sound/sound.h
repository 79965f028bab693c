// CSound: one sound effect, a sound buffer filled from a wave file (PCM, or any format
// a codec here decodes to PCM) or an MP3 file, read whole through CFileReader (so from
// the folder or a pack archive). Sounds that load a file another live sound holds
// share its samples. Every sound stands in the process-wide sound registry, through
// which the sound device releases and restores them and the frame pauses and resumes
// them. Without a current sound device every operation does nothing and returns 0.
#pragma once

#include <string>
#include <vector>

#include "platform/dsound/dsound.h"

class CAcm;

class CSound {
public:
    CSound();
    ~CSound();  // releases the buffer and leaves the registry
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Loads the file (any previous sound is released first). Returns
    //   0 loaded; also with no current sound device or an empty name (nothing loaded);
    //   1 the file could not be read (reported), or sharing another sound's samples
    //     failed (not reported);
    //   2 the memory file did not open;
    //   3 neither a RIFF wave nor an MP3 file;
    //   4 no usable "fmt " chunk (missing, or shorter than a PCM format record);
    //   6 no "data" chunk after "fmt ", or a format no codec here turns into PCM
    //     (zero channels, rate or block alignment among them);
    //   7 the buffer could not be made; 8 not locked; 9 not converted; 10 not unlocked.
    // Each failure is reported to the error log once (but for the sharing one) and
    // leaves no file name. A "data" chunk that claims more bytes than the file holds is
    // cut to the whole frames present.
    int LoadWaveFile(const std::string& strFileName);

    // Stops and releases the buffer and forgets the file. Always 0.
    int Release();

    // Reloads the file when the buffer was lost. 0 when not lost or reloaded (else the
    // load's result); 1 with a file name but no buffer.
    int Restore();

    // Plays from the start, once or looped; a paused sound's pauses are forgotten.
    // 0, or 1 when the buffer refused (reported).
    int Play();
    int PlayLoop();

    // Stops a playing sound and rewinds it; a sound that does not play (a paused one
    // too) keeps its position. Always 0.
    int Stop();
    bool IsPlay();

    // Pauses nest: Pause stops a playing sound where it is; a sound paused n times
    // plays on after the n-th Resume, looped if it was started looped. A sound that was
    // not playing stays silent. Always 0.
    int Pause();
    int Resume();

    // Volume in hundredths of a decibel, DSBVOLUME_MIN (silence) to 0 (as recorded);
    // pan in hundredths of a decibel taken off the other side, DSBPAN_LEFT to
    // DSBPAN_RIGHT. Values outside are clamped. 0, or 1 when refused (reported).
    int SetVolume(LONG lVolume);
    int SetPan(LONG lPan);
    // Plays at dRate times the base frequency (1.0: as recorded; 2.0: an octave up),
    // kept within 100 Hz to 200 kHz. 0, or 1 without a base frequency or when the
    // buffer refused (reported).
    int SetFrequency(double dRate);

    LPDIRECTSOUNDBUFFER GetBuffer() const { return m_lpBuffer; }
    const std::string& GetFileName() const { return m_strFileName; }
    DWORD GetBaseFrequency() const { return m_dwBaseFrequency; }
    int GetPauseCount() const { return m_nPauseCount; }
    bool IsLoop() const { return m_bLoop; }

    // Over every live sound, results ignored.
    static void ReleaseAll();
    static void RestoreAll();
    static void PauseAll();
    static void ResumeAll();

    // Every live sound, in order of construction.
    static const std::vector<CSound*>& AllSounds();

private:
    int Start(DWORD dwFlags);
    int LoadWave(const WAVEFORMATEX& format, const BYTE* lpData, DWORD dwSize, CAcm& acm);

    LPDIRECTSOUNDBUFFER m_lpBuffer = nullptr;
    std::string m_strFileName;
    int m_nPauseCount = 0;
    bool m_bLoop = false;
    DWORD m_dwBaseFrequency = 0;
};
