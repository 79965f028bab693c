// The MIDI player: starting, pausing and the timer thread's song processing.
#include "sound/midi_player.h"

#include <algorithm>

#include "files/file_reader.h"
#include "frame/error_log.h"
#include "timing/time_source.h"

namespace {

constexpr std::uint8_t kControlChange = 0xB0;

// Confines a value to the MIDI data range. Example: Clamp(130) is 127 and Clamp(-5) is 0.
std::uint8_t Clamp(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 127)); }

// Lays out a short message with status in the low byte. Example: Pack(0xB3, 7, 100) gives
// 0x006407B3.
DWORD Pack(int status, int data1, int data2) {
    return static_cast<DWORD>(status) | static_cast<DWORD>(data1) << 8 |
           static_cast<DWORD>(data2) << 16;
}

// The player whose timer call this thread is running, so that a Pause from inside a
// call does not wait for the call to end.
thread_local const CMIDIPlayer* t_playerInCall = nullptr;

}  // namespace

CMIDIPlayer::CMIDIPlayer() = default;

CMIDIPlayer::~CMIDIPlayer() {
    // The order matters. Pause silences and halts the timer, then Halt waits for a running call,
    // the device closes, and only then is the song freed, once no call can read it.
    Pause();
    Halt();
    m_Output.Close();
    ClearSong();
}

// True only inside this player's own OnTimer on the current thread, as set by the InCall guard.
bool CMIDIPlayer::OnTimerThread() const { return t_playerInCall == this; }

void CMIDIPlayer::Send(DWORD message) { m_Output.ShortMsg(message); }

// --- Main-thread operations ---

void CMIDIPlayer::Halt() {
    // The first Kill prevents new calls. From the timer thread the method returns at once, because
    // waiting on m_bInCallBack there would wait on the calling thread itself.
    Kill();
    if (OnTimerThread()) return;
    while (m_bInCallBack.load()) Sleep(1);
    Kill();  // a loop restart that was running may have started a new event
}

int CMIDIPlayer::Start() {
    if (!m_Song.IsLoaded()) return 1;
    // When Start runs on the timer thread it skips Halt, because a halt there would not wait for
    // the timer call that is already running.
    if (!OnTimerThread()) Halt();  // a second Start replaces the running timer
    // Stopped is cleared first; otherwise RestartClock would return 0 and Start would report 1.
    m_bStopped = 0;
    return StartPlaying();
}

int CMIDIPlayer::StartPlaying() {
    if (!m_Song.IsLoaded()) return 1;
    m_fFadeOffset = 0.0f;
    m_dwClockStart = GetTime();
    OpenDevice();
    ResetChannels();
    // RestartClock returns Set's result, so a nonzero value means the timer is running and Start
    // returns 0.
    return RestartClock() != 0 ? 0 : 1;
}

int CMIDIPlayer::Pause() {
    const int count = m_nPauseCount.load();
    // A nonzero count moves one step further from zero. Example: a playing song gets Pause (count
    // 0 → set to 1, halted), Pause (2, returns at the next check), Resume (1), Resume (0 → Start).
    // A Pause with nothing playing and count 0 changes nothing, and Resume then returns 1.
    if (count != 0) m_nPauseCount = count > 0 ? count + 1 : count - 1;
    // A loop restart on the timer thread has no event for a moment but is still a
    // running song: its call is in progress.
    if (GetTimerID() == 0 && !m_bInCallBack.load()) return 0;
    m_nPauseCount = 1;
    m_bStopped = 1;
    Halt();
    // Each channel's volume controller is lowered by 128, which clamps to 0 for volumes of 0–127
    // with no positive fade.
    SetVolumes(-128);
    m_bFadingIn = 0;
    m_bFadingOut = 0;
    // Only the sounding-note bits are cleared. Program, bank, pan and the other records stay, so
    // ResetChannels can restore them on Resume.
    for (auto& channel : m_Channels)
        for (auto& byte : channel.notes) byte.store(0, std::memory_order_relaxed);
    return 0;
}

int CMIDIPlayer::Resume() {
    if (m_nPauseCount.load() == 0) return 1;
    // The last Resume calls Start, which continues from the current song position, since only Play
    // rewinds.
    if (--m_nPauseCount == 0) return Start();
    return 0;
}

void CMIDIPlayer::ClearSong() {
    // On the timer thread the song is cleared without halting, since a halt there would wait on
    // its own call.
    if (!OnTimerThread()) {
        m_bStopped = 1;
        Halt();
    }
    m_Song.Clear();
}

int CMIDIPlayer::LoadFile(LPCSTR fileName) {
    CFileReader reader;
    // A null name or a failed read clears the current song before the 1 is returned.
    if (!fileName || reader.Read(fileName) != 0) {
        ClearSong();
        CErrorLog::Report("CMIDIPlayer::LoadFileのReadに失敗");
        return 1;
    }
    return LoadSong(reader.GetMemory(), reader.GetSize());
}

int CMIDIPlayer::LoadSong(const void* data, DWORD size) {
    // Loading clears any owed pauses and resets tempo and channel records. The loader's result is
    // returned unchanged.
    ClearSong();
    m_nPauseCount = 0;
    const int result = m_Song.Load(static_cast<const BYTE*>(data), size);
    m_dwTempo = kDefaultMIDITempo;
    m_dwWait = 0;
    ResetChannelRecords();
    if (result != MIDISONG_OK) CErrorLog::Report("CMIDIPlayer::LoadSongのSMF読み込みに失敗");
    return result;
}

int CMIDIPlayer::Play() {
    if (!m_Song.IsLoaded()) return 1;
    m_bStopped = 1;
    Halt();
    m_nPauseCount = 0;
    // Play always starts from tick 0 at the default tempo with fresh records, discarding pauses.
    m_Song.m_dwPosition = 0;
    m_Song.m_qwSongTick = 0;
    m_dwWait = 0;
    m_dwTempo = kDefaultMIDITempo;
    ResetChannelRecords();
    return Start();
}

void CMIDIPlayer::ResetChannelRecords() {
    for (auto& channel : m_Channels) {
        for (auto& byte : channel.notes) byte.store(0, std::memory_order_relaxed);
        channel.program = 0;
        channel.bank = 0;
        // These are the values ResetChannels sends at the start of a song: pan 64, reverb 40,
        // chorus 0, volume 100.
        channel.pan = 64;
        channel.reverb = 40;
        channel.chorus = 0;
        channel.volume = 100;
        channel.appliedVolume = 100;
    }
}

void CMIDIPlayer::SetLoop(bool loop, std::uint64_t loopStart) {
    // loopStart is a song tick, and 0 restarts the song from its very start.
    m_qwLoopStart = loopStart;
    m_bLoop = loop ? 1 : 0;
}
void CMIDIPlayer::SetDevice(int device) { m_nDevice = device; }
void CMIDIPlayer::SetTranspose(int semitones) {
    // The value is narrowed to 8 bits, so a shift outside -128..127 does not keep its value.
    m_nTranspose = static_cast<std::int8_t>(semitones);
}
void CMIDIPlayer::SetVelocityOffset(int offset) { m_nVelocityOffset = offset; }
void CMIDIPlayer::SetVolumeOffset(int offset) { m_nVolumeOffset = offset; }
void CMIDIPlayer::SetPanOffset(int offset) { m_nPanOffset = offset; }
void CMIDIPlayer::SetReverbOffset(int offset) { m_nReverbOffset = offset; }
void CMIDIPlayer::SetChorusOffset(int offset) { m_nChorusOffset = offset; }
void CMIDIPlayer::SetTempoOffset(int bpm) { m_nTempoOffset = bpm; }

void CMIDIPlayer::FadeIn(int length, int startOffset) {
    m_bFadingIn = 0;  // the timer thread reads a complete fade once the flag is set
    m_bFadingOut = 0;
    // The fade-in starts the offset at startOffset and brings it back to 0 over `length` timer
    // calls.
    m_nFadeLength = length;
    m_nFadeStep = 0;
    m_nFadeInStart = startOffset;
    m_fFadeOffset = static_cast<float>(startOffset);
    m_bFadingIn = 1;
}

void CMIDIPlayer::FadeOut(int length) {
    m_bFadingIn = 0;
    m_bFadingOut = 0;
    m_nFadeLength = length;
    m_nFadeStep = 0;
    // The flag is set last, after the length and step are in place.
    m_bFadingOut = 1;
}

void CMIDIPlayer::SetStartStamp() {
    const DWORD now = timeGetTime();
    m_dwStartStamp = now != 0 ? now : 1;  // 0 means no stamp
}

bool CMIDIPlayer::IsNoteOn(int channel, int note) const {
    if (channel < 0 || channel > 15 || note < 0 || note > 127) return false;
    // Each channel keeps 16 bytes of note bits. Example: note 60 is bit 4 of byte 7.
    return (m_Channels[channel].notes[note / 8].load(std::memory_order_relaxed) >> (note % 8)) & 1;
}

void CMIDIPlayer::GetSoundingNotes(int channel, std::uint8_t notes[16]) const {
    // A channel outside 0..15 yields 16 zero bytes.
    for (int i = 0; i < 16; ++i)
        notes[i] = channel < 0 || channel > 15
                       ? 0
                       : m_Channels[channel].notes[i].load(std::memory_order_relaxed);
}

// --- Steps shared by both threads ---

void CMIDIPlayer::SetVolumes(int delta) {
    // SetVolumes sends nothing during a loop-start seek. It uses the raw recorded volume plus fade
    // and delta, not the volume offset. Example: fade -45 with volume 100 sends 55.
    if (m_bSeeking) return;
    const int fade = static_cast<int>(m_fFadeOffset.load());
    for (int c = 0; c < 16; ++c)
        Send(Pack(kControlChange | c, 7, Clamp(fade + m_Channels[c].volume + delta)));
}

void CMIDIPlayer::AllSoundOff() {
    if (m_bSeeking) return;
    // Controller 120 (All Sound Off) is sent on each of the 16 channels.
    for (int c = 0; c < 16; ++c) Send(Pack(kControlChange | c, 120, 0));
}

int CMIDIPlayer::OpenDevice() {
    // Reopening the same device keeps its handle (Open returns 1), and every channel is then
    // silenced.
    const int opened = m_Output.Open(static_cast<UINT>(m_nDevice.load()));
    AllSoundOff();
    return opened;
}

void CMIDIPlayer::ResetChannels() {
    m_fFadeOffset = 0.0f;
    // A program change has a single data byte, so the second one is 0. Pan, reverb and chorus
    // records already include their offsets from ProcessTick.
    for (int c = 0; c < 16; ++c) Send(Pack(0xC0 | c, m_Channels[c].program, 0));
    for (int c = 0; c < 16; ++c) Send(Pack(kControlChange | c, 0, m_Channels[c].bank));
    for (int c = 0; c < 16; ++c) Send(Pack(kControlChange | c, 10, m_Channels[c].pan));
    for (int c = 0; c < 16; ++c) Send(Pack(kControlChange | c, 91, m_Channels[c].reverb));
    for (int c = 0; c < 16; ++c) Send(Pack(kControlChange | c, 93, m_Channels[c].chorus));
    SetVolumes(0);
}

DWORD CMIDIPlayer::RestartClock() {
    if (m_bStopped.load()) return 0;
    const DWORD tempo = m_dwTempo.load();
    // Tempo is microseconds per quarter note. Example: 500000 gives 60000000 / 500000 = 120 BPM.
    m_dwBeatsPerMinute = 60000000u / (tempo != 0 ? tempo : kDefaultMIDITempo);
    m_dwTimerPeriod = 1;
    // Elapsed time is in ms and tempo in µs, so ticks = ms × division × 1000 / tempo. Example:
    // 1000 ms at division 480 and tempo 500000 gives 960 ticks.
    m_dwScaledDivision = DWORD{m_Song.m_wDivision} * 1000u;
    m_dwClockStart = GetTime();
    // Ticks are counted from the new clock start; the song's place is kept in the position and the
    // wait.
    m_dwTicksDone = 0;
    // During a seek, only the tempo figures are updated and the timer is left alone.
    if (m_bSeeking) return 1;
    Kill();
    return Set(m_dwTimerPeriod);
}

// --- The timer thread ---

void CMIDIPlayer::OnTimer() {
    // This guard marks the thread as inside this player's call for the whole call, on every return
    // path.
    struct InCall {
        explicit InCall(const CMIDIPlayer* player) { t_playerInCall = player; }
        ~InCall() { t_playerInCall = nullptr; }
    } inCall(this);
    if (m_bStopped.load()) {
        Kill();
        return;
    }
    // After SetStartStamp, playing waits kStartDelayMs, then the clock restarts so the delay does
    // not count as song time.
    if (const DWORD stamp = m_dwStartStamp.load()) {
        if (timeGetTime() - stamp < kStartDelayMs) return;
        m_dwStartStamp = 0;
        m_dwClockStart = GetTime();
    }
    m_dwElapsed = GetTime() - m_dwClockStart;
    // A call that overlaps a running one returns without processing. Clearing the flag after
    // ProcessCall is what lets a waiting Halt go on.
    if (m_bInCallBack.exchange(1)) return;
    ProcessCall();
    m_bInCallBack = 0;
}

void CMIDIPlayer::ProcessCall() {
    // The call's Pause (end of song, end of a fade-out) runs with "in callback" still
    // set: Pause from the timer thread does not wait for it, and a Pause from the main
    // thread at the same moment waits until this call is over.
    if (m_bFadingOut.load()) {
        const int length = m_nFadeLength.load();
        const int step = m_nFadeStep.load();
        // After `length` steps the fade-out has reached -90, and the song is paused with the
        // offset reset to 0.
        if (step >= length) {
            m_fFadeOffset = 0.0f;
            m_bFadingOut = 0;
            Pause();
            return;
        }
        m_fFadeOffset = m_fFadeOffset.load() - 90.0f / static_cast<float>(length);
        const int fade = static_cast<int>(m_fFadeOffset.load());
        // Volumes are resent only when the whole-number part of the fade changes.
        if (fade != m_nAppliedFade) SetVolumes(0);
        m_nAppliedFade = fade;
        m_nFadeStep = step + 1;
    }
    if (m_bFadingIn.load()) {
        const int length = m_nFadeLength.load();
        const int step = m_nFadeStep.load();
        if (step >= length) {
            m_fFadeOffset = 0.0f;
            m_bFadingIn = 0;
            SetVolumes(0);
        } else {
            m_nFadeStep = step + 1;
            const int start = m_nFadeInStart.load();
            // Example: with a start of -60 and a length of 4, the offsets are -45, -30, -15 and 0.
            // The next call clears the flag.
            const int offset = start - start * (step + 1) / length;  // whole steps
            m_fFadeOffset = static_cast<float>(offset);
            const int fade = static_cast<int>(m_fFadeOffset.load());
            if (fade != m_nAppliedFade) SetVolumes(0);
            m_nAppliedFade = fade;
        }
    }

    if (m_Song.m_dwPosition.load() < m_Song.m_dwEventCount) {
        DWORD target;
        const int tempoOffset = m_nTempoOffset.load();
        if (tempoOffset == 0) {
            // Example: elapsed 1000 ms, scaled division 480000 and tempo 500000 give target tick
            // 960.
            target = static_cast<DWORD>(std::uint64_t{m_dwElapsed} * m_dwScaledDivision /
                                        std::max<DWORD>(m_dwTempo.load(), 1));
        } else {
            // A negative offset slows the song down to one beat per minute at the least.
            const auto bpm = static_cast<std::uint64_t>(
                std::max<std::int64_t>(std::int64_t{m_dwBeatsPerMinute} + tempoOffset, 1));
            // Example: 120 BPM with an offset of +30 is 150 BPM, and 150 × 1000 × 480 / 60000
            // gives target tick 1200.
            target = static_cast<DWORD>(bpm * m_dwElapsed * m_Song.m_wDivision / 60000u);
        }
        m_dwTargetTick = target;
        // At most kTicksPerCall ticks run per call, up to and including the target tick. While
        // kBehindTicks or more remain, the player counts as behind.
        for (int i = 0; i < kTicksPerCall; ++i) {
            if (m_dwTicksDone > m_dwTargetTick.load()) break;
            m_bBehind = m_dwTicksDone + kBehindTicks <= m_dwTargetTick.load();
            ProcessTick();
            ++m_dwTicksDone;
        }
        return;
    }

    if (!m_bLoop.load()) {
        // Without a loop, the end of the events pauses the song.
        Pause();
        return;
    }
    Kill();
    m_Song.m_qwSongTick = 0;
    m_Song.m_dwPosition = 0;
    m_dwWait = 0;
    const std::uint64_t loopStart = m_qwLoopStart.load();
    if (loopStart != 0) {
        // The silent run stops before the first entry at or after the loop start, so
        // that entry sounds at the first tick of the restart instead of being passed
        // over while seeking.
        m_bSeeking = 1;
        // Seeking runs the song silently. Sends, volume changes and the timer restart are
        // suppressed, while program, bank, volume, pan and tempo are still recorded, so the
        // StartPlaying below restores the loop start's state.
        m_qwSeekTo = loopStart;
        while (m_Song.m_dwPosition.load() < m_Song.m_dwEventCount &&
               m_Song.m_qwSongTick.load() < loopStart && !SeekReached()) {
            // Clearing the wait makes each ProcessTick handle the next entry group at once instead
            // of counting down delta ticks.
            m_dwWait = 0;
            ProcessTick();
        }
        m_bSeeking = 0;
        m_dwWait = 0;
    }
    // m_bStopped is still 0 here, so StartPlaying resets the channels and sets the timer again.
    StartPlaying();
}

bool CMIDIPlayer::SeekReached() const {
    const DWORD position = m_Song.m_dwPosition.load();
    // Example: song tick 900 with a next delta of 120 and a seek target of 1000 gives 1020 ≥ 1000,
    // so the seek stops before that entry.
    return position < m_Song.m_dwEventCount &&
           m_Song.m_qwSongTick.load() + m_Song.m_pEvents[position].dwDelta >= m_qwSeekTo;
}

void CMIDIPlayer::ProcessTick() {
    if (m_dwWait != 0) {
        // Each tick spent waiting on a delta consumes one call and processes nothing.
        --m_dwWait;
        return;
    }
    const MIDISongEntry* events = m_Song.m_pEvents.get();
    const DWORD count = m_Song.m_dwEventCount;
    DWORD position = m_Song.m_dwPosition.load();
    while (position < count) {
        if (m_bSeeking && SeekReached()) return;
        const DWORD message = events[position].dwMessage;
        const int status = static_cast<int>(message & 0xFF);
        if (status == 0xF0) {
            const DWORD index = message >> 8 & 0xFFFF;
            // The index in bits 8–23 selects a stored system-exclusive block; an index out of
            // range is skipped.
            if (index < m_Song.m_dwSysExCount) m_Output.LongMsg(&m_Song.m_pSysEx[index]);
        } else if (status == 0xFF) {
            // A tempo spans two entries: this entry holds the low 16 bits and the next holds the
            // high ones. Example: 500000 = 0x07A120 is stored as 0xA120, then 0x0007.
            DWORD tempo = message >> 8 & 0xFFFF;
            m_Song.m_qwSongTick = m_Song.m_qwSongTick.load() + events[position].dwDelta;
            m_Song.m_dwPosition = ++position;
            if (position < count) tempo |= (events[position].dwMessage >> 8 & 0xFFFF) << 16;
            // A tempo of 0 becomes the default.
            m_dwTempo = tempo != 0 ? tempo : kDefaultMIDITempo;
            RestartClock();
            // A tempo entry that is the last entry has no second half, and processing stops.
            if (position >= count) break;
        } else if (status >= 0x80) {
            const int type = status & 0xF0;
            const int channel = status & 0x0F;
            int data1 = static_cast<int>(message >> 8 & 0xFF);
            int data2 = static_cast<int>(message >> 16 & 0xFF);
            bool send = true;
            Channel& record = m_Channels[channel];
            if (type == 0x90 || type == 0x80) {
                // A note moved out of 0..127 is neither sent nor recorded.
                const int note = data1 + m_nTranspose.load();
                send = note >= 0 && note <= 127;
                if (send) {
                    auto& byte = record.notes[note / 8];
                    const auto bit = static_cast<std::uint8_t>(1u << (note % 8));
                    // A note-on of velocity 0 clears the note bit like a note-off. Only real
                    // note-ons get the velocity offset. Example: 100 with an offset of +40 is sent
                    // as 127.
                    if (type == 0x90 && data2 != 0) {
                        byte.fetch_or(bit, std::memory_order_relaxed);
                        data2 = Clamp(data2 + m_nVelocityOffset.load());
                    } else {
                        byte.fetch_and(static_cast<std::uint8_t>(~bit), std::memory_order_relaxed);
                    }
                    data1 = note;
                }
            } else if (type == 0xC0) {
                record.program = static_cast<std::uint8_t>(data1);
            } else if (type == 0xB0) {
                switch (data1) {
                    case 0:
                        record.bank = static_cast<std::uint8_t>(data2);
                        break;
                    case 7:
                        // The record keeps the song's raw volume for SetVolumes. The sent value
                        // adds fade and volume offset, and appliedVolume keeps what was sent.
                        record.volume = static_cast<std::uint8_t>(data2);
                        data2 = Clamp(static_cast<int>(m_fFadeOffset.load()) +
                                      m_nVolumeOffset.load() + data2);
                        record.appliedVolume = static_cast<std::uint8_t>(data2);
                        break;
                    case 10:
                        // The pan, reverb and chorus records hold the offset values, which are
                        // what ResetChannels sends later.
                        data2 = record.pan = Clamp(data2 + m_nPanOffset.load());
                        break;
                    case 91:
                        data2 = record.reverb = Clamp(data2 + m_nReverbOffset.load());
                        break;
                    case 93:
                        data2 = record.chorus = Clamp(data2 + m_nChorusOffset.load());
                        break;
                    default:
                        break;
                }
            }
            // Note-ons are dropped while catching up, also those of velocity 0.
            if (send && !m_bSeeking && !(m_bBehind && type == 0x90))
                Send(Pack(status, data1, data2));
        }
        m_Song.m_qwSongTick = m_Song.m_qwSongTick.load() + events[position].dwDelta;
        m_Song.m_dwPosition = ++position;
        // The wait becomes the next entry's delta. If it is 0, the next entry plays in this same
        // tick. Otherwise this tick counts as one: for a delta of 3, the next entry plays on the
        // third call after this one.
        m_dwWait = position < count ? events[position].dwDelta : 0;
        if (m_dwWait != 0) {
            --m_dwWait;
            return;
        }
    }
}
