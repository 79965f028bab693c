// Secondary sound buffers (a voice over shared samples) and the primary buffer.
#include <algorithm>
#include <cstring>

#include "platform/dsound/sound_objects.h"

namespace vorn::platform {
namespace {

// The write position runs this far ahead of the play position.
constexpr DWORD kWriteLeadMs = 15;

// With no destination, only the needed size is reported through `written`, and if that is null too
// the call is invalid. Otherwise the copy holds at most the smaller of `size` and a WAVEFORMATEX,
// and `written` gets that count.
HRESULT CopyFormat(const WAVEFORMATEX& source, LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
    if (!format) {
        if (!written) return DSERR_INVALIDPARAM;
        *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    const DWORD count = std::min<DWORD>(size, sizeof(WAVEFORMATEX));
    std::memcpy(format, &source, count);
    if (written) *written = count;
    return DS_OK;
}

}  // namespace

SoundBuffer::SoundBuffer(DirectSound* device, const WAVEFORMATEX& format, DWORD flags,
                         SampleStore* store)
    : m_device(device),
      m_format(format),
      m_flags(flags),
      m_store(store),
      m_frequency(format.nSamplesPerSec) {
    // The stored format keeps no extra bytes, so GetFormat copies a plain WAVEFORMATEX.
    m_format.cbSize = 0;
    // The device reference taken here is released last in the destructor.
    m_device->AddRef();
    m_voice.data = m_store->bytes.data();
    // Trailing bytes short of a whole block are never played; 88200 bytes with 4-byte blocks give
    // 22050 frames.
    m_voice.frames = Size() / m_format.nBlockAlign;
    m_voice.channels = m_format.nChannels;
    m_voice.bits = m_format.wBitsPerSample;
    m_voice.frequency.store(m_frequency);
    // When the mixer table is full, the buffer still exists but is silent, and the destructor
    // skips Remove.
    m_mixed = m_device->GetMixer().Add(&m_voice);
    m_device->Attach(this);
}

SoundBuffer::~SoundBuffer() {
    m_device->CatchUp();
    // The voice leaves the table, waiting out a running Render in threaded mode, before the sample
    // store can be freed below.
    if (m_mixed) m_device->GetMixer().Remove(&m_voice, m_device->Threaded());
    m_device->Detach(this);
    // The store is shared by duplicates, and only the last owner frees it.
    if (--m_store->owners == 0) delete m_store;
    m_device->Release();
}

void SoundBuffer::UpdateGains() {
    float left, right;
    // Gains are recomputed from both stored settings; volume -600 with pan 0 gives about 0.501 on
    // each side.
    PanGains(m_volume, m_pan, left, right);
    m_voice.gainLeft.store(left, std::memory_order_relaxed);
    m_voice.gainRight.store(right, std::memory_order_relaxed);
}

void SoundBuffer::Lose() {
    // A lost buffer stops playing, and Lock and Play fail with DSERR_BUFFERLOST until Restore.
    m_lost = true;
    m_voice.playing.store(false);
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::GetCurrentPosition", this, DSERR_GENERIC, failure))
        return failure;
    m_device->CatchUp();
    const std::int64_t seek = m_voice.seek.load();
    // A seek Render has not applied yet is reported as the play position, so a caller sees the
    // position it just set.
    const DWORD frame = seek >= 0 ? static_cast<DWORD>(seek) : m_voice.position.load();
    const DWORD playBytes = frame * m_format.nBlockAlign;
    if (play) *play = playBytes;
    if (write) {
        // The division truncates before the block multiply, so the lead stays whole frames: 44100
        // Hz gives 661 frames, or 2644 bytes at 4 bytes per frame.
        DWORD lead = m_frequency * kWriteLeadMs / 1000 * m_format.nBlockAlign;
        // In a short buffer the lead is capped one block below its size, so the write cursor never
        // lands on the play cursor after the modulo.
        lead = std::min(lead, Size() - m_format.nBlockAlign);
        *write = (playBytes + lead) % Size();
    }
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::GetFormat", this, DSERR_GENERIC, failure))
        return failure;
    return CopyFormat(m_format, format, size, written);
}

HRESULT SoundBuffer::GetVolume(LPLONG volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    // The pointer is checked before the capability; the stored setting is returned, not the
    // derived gain.
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = m_volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LPLONG pan) {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    *pan = m_pan;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(LPDWORD frequency) {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    *frequency = m_frequency;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::GetStatus", this, DSERR_GENERIC, failure))
        return failure;
    if (!status) return DSERR_INVALIDPARAM;
    m_device->CatchUp();
    DWORD value = 0;
    if (m_voice.playing.load()) {
        value |= DSBSTATUS_PLAYING;
        // The looping flag is reported only while playing; the lost flag is reported either way.
        if (m_voice.looping.load()) value |= DSBSTATUS_LOOPING;
    }
    if (m_lost) value |= DSBSTATUS_BUFFERLOST;
    *status = value;
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes,
                          LPVOID* second, LPDWORD secondBytes, DWORD flags) {
    HRESULT failure;
    // As in the other methods, an injected failure returns before any check or state change.
    if (InjectedFailure("IDirectSoundBuffer::Lock", this, DSERR_INVALIDPARAM, failure))
        return failure;
    if (!first || !firstBytes) return DSERR_INVALIDPARAM;
    if (m_lost) return DSERR_BUFFERLOST;
    m_device->CatchUp();
    const DWORD size = Size();
    // DSBLOCK_FROMWRITECURSOR replaces the caller's offset with the write cursor, and
    // DSBLOCK_ENTIREBUFFER replaces the length.
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    std::uint8_t* data = m_store->bytes.data();
    // A region past the end wraps to the start. For example, size 1000, offset 800 and 300 bytes
    // give 200 bytes at 800 and 100 at 0.
    const DWORD head = std::min(bytes, size - offset);
    *first = data + offset;
    *firstBytes = head;
    // Without a second pointer, only the part up to the end is handed out. The pointers reach into
    // the shared store itself, so writes land directly in the samples duplicates play.
    if (second) *second = head < bytes ? data : nullptr;
    if (secondBytes) *secondBytes = second && head < bytes ? bytes - head : 0;
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::Unlock", this, DSERR_INVALIDPARAM, failure))
        return failure;
    const std::uint8_t* begin = m_store->bytes.data();
    const std::uint8_t* end = begin + Size();
    const auto* head = static_cast<const std::uint8_t*>(first);
    // Nothing is copied back, since Lock gave out the store's own memory; only the pointers and
    // lengths are checked against it.
    if (!head || head < begin || head >= end || firstBytes > static_cast<DWORD>(end - head))
        return DSERR_INVALIDPARAM;
    if (second && (second != begin || secondBytes > Size())) return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::Play", this, DSERR_GENERIC, failure)) return failure;
    if (m_lost) return DSERR_BUFFERLOST;
    m_device->CatchUp();
    // Looping is stored before the release store of playing, so a Render that sees playing also
    // sees the mode. The reserved and priority arguments are ignored, and replaying keeps the
    // current position.
    m_voice.looping.store((flags & DSBPLAY_LOOPING) != 0);
    m_voice.playing.store(true, std::memory_order_release);
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::SetCurrentPosition", this, DSERR_GENERIC, failure))
        return failure;
    if (position >= Size()) return DSERR_INVALIDPARAM;
    m_device->CatchUp();
    // The byte offset is rounded down to a frame, so offset 10 with 4-byte blocks gives frame 2;
    // Render applies it on its next pass.
    m_voice.seek.store(position / m_format.nBlockAlign);
    return DS_OK;
}

// A secondary buffer's format is fixed at creation.
HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

HRESULT SoundBuffer::SetVolume(LONG volume) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::SetVolume", this, DSERR_GENERIC, failure))
        return failure;
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    m_device->CatchUp();
    m_volume = volume;
    UpdateGains();
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::SetPan", this, DSERR_GENERIC, failure)) return failure;
    if (!(m_flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    m_device->CatchUp();
    m_pan = pan;
    UpdateGains();
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::SetFrequency", this, DSERR_GENERIC, failure))
        return failure;
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL maps to the format's own rate before the range check.
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = m_format.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    m_device->CatchUp();
    m_frequency = frequency;
    m_voice.frequency.store(frequency, std::memory_order_relaxed);
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::Stop", this, DSERR_GENERIC, failure)) return failure;
    m_device->CatchUp();
    // Stopping keeps the position, so a later Play resumes where it stopped.
    m_voice.playing.store(false);
    return DS_OK;
}

HRESULT SoundBuffer::Restore() {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::Restore", this, DSERR_BUFFERLOST, failure))
        return failure;
    // Restore retries the device output and clears the lost state; the samples are left as they
    // were.
    m_device->RetryOutput();
    m_lost = false;
    return DS_OK;
}

// ---- the primary buffer -------------------------------------------------------------

PrimaryBuffer::PrimaryBuffer(DirectSound* device) : m_device(device) { m_device->AddRef(); }

PrimaryBuffer::~PrimaryBuffer() {
    m_device->ForgetPrimary();
    m_device->Release();
}

HRESULT PrimaryBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
    // The primary buffer has no position of its own and always reports 0.
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::GetFormat", this, DSERR_GENERIC, failure))
        return failure;
    // The reported format describes the device's current output, with the average bytes per second
    // derived as rate times block size.
    const host::AudioFormat& output = m_device->OutputFormat();
    WAVEFORMATEX record{};
    record.wFormatTag = WAVE_FORMAT_PCM;
    record.nChannels = static_cast<WORD>(output.channels);
    record.nSamplesPerSec = static_cast<DWORD>(output.rate);
    record.wBitsPerSample = static_cast<WORD>(output.bits);
    record.nBlockAlign = static_cast<WORD>(output.FrameBytes());
    record.nAvgBytesPerSec = record.nSamplesPerSec * record.nBlockAlign;
    return CopyFormat(record, format, size, written);
}

HRESULT PrimaryBuffer::GetVolume(LPLONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::GetPan(LPLONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::GetFrequency(LPDWORD) { return DSERR_CONTROLUNAVAIL; }

HRESULT PrimaryBuffer::GetStatus(LPDWORD status) {
    if (!status) return DSERR_INVALIDPARAM;
    *status = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) {
    return DSERR_INVALIDCALL;
}

HRESULT PrimaryBuffer::Play(DWORD, DWORD, DWORD) { return DS_OK; }
HRESULT PrimaryBuffer::SetCurrentPosition(DWORD) { return DSERR_INVALIDCALL; }

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format) {
    HRESULT failure;
    if (InjectedFailure("IDirectSoundBuffer::SetFormat", this, DSERR_GENERIC, failure))
        return failure;
    if (!format) return DSERR_INVALIDPARAM;
    // Changing the output format requires at least priority level and PCM at 8000 to 48000 Hz; a
    // device refusal becomes DSERR_GENERIC.
    if (m_device->Level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!IsPlayablePcm(*format, 8000, 48000)) return DSERR_BADFORMAT;
    m_device->CatchUp();
    host::AudioFormat output;
    output.rate = static_cast<int>(format->nSamplesPerSec);
    output.channels = format->nChannels;
    output.bits = format->wBitsPerSample;
    return m_device->ChangeOutputFormat(output) ? DS_OK : DSERR_GENERIC;
}

HRESULT PrimaryBuffer::SetVolume(LONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::SetPan(LONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::SetFrequency(DWORD) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::Stop() { return DS_OK; }
HRESULT PrimaryBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::Restore() {
    // Restoring the primary buffer only retries the device output.
    m_device->RetryOutput();
    return DS_OK;
}

}  // namespace vorn::platform
