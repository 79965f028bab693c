// The sound device object: the host output, the cooperative level and buffer creation.
#include <algorithm>
#include <new>

#include "platform/dsound/sound_objects.h"
#include "platform/kernel/millisecond_clock.h"
#include "platform/mci/cd_audio.h"

const CLSID CLSID_DirectSound = {
    0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID IID_IDirectSound = {
    0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

namespace vorn::platform {
namespace {

// About 12 ms at 44100 Hz: short enough for effects to follow the game's frames.
constexpr int kPeriodFrames = 512;

// How often making buffers tries again to open an output that went away.
constexpr DWORD kReopenIntervalMs = 1000;

// Set only by a successful Initialize and cleared by that object's destructor. While it is set,
// any other device object's Initialize fails with DSERR_ALLOCATED, and the host callbacks at the
// end of the file reach the output through it.
DirectSound* g_holder = nullptr;  // the device object that has the host output open

}  // namespace

// Accepts 8- or 16-bit PCM with one or two channels inside [minRate, maxRate], whose block
// alignment is exactly one frame's bytes: for 16-bit stereo that is 2 * 16 / 8 = 4, so nBlockAlign
// must be 4.
bool IsPlayablePcm(const WAVEFORMATEX& format, DWORD minRate, DWORD maxRate) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format.nChannels != 1 && format.nChannels != 2) return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
    if (format.nSamplesPerSec < minRate || format.nSamplesPerSec > maxRate) return false;
    return format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

DirectSound* DirectSound::Holder() { return g_holder; }

// Closes the sink before telling CD audio the output is closing. It clears the holder slot only if
// this object took it, so destroying a second object that never initialized leaves the holder
// alone.
DirectSound::~DirectSound() {
    if (m_sink) m_sink->Close();
    CdAudioOutputClosing(this);
    if (g_holder == this) g_holder = nullptr;
}

HRESULT DirectSound::QueryInterface(REFIID iid, void** object) {
    if (object && iid == IID_IDirectSound) {
        AddRef();
        *object = static_cast<IDirectSound*>(this);
        return S_OK;
    }
    return ComObject::QueryInterface(iid, object);
}

// The mixer gets the format before the sink opens, because the sink renders through
// Mixer::RenderSource with m_mixer as its context.
bool DirectSound::OpenSink(const host::AudioFormat& format) {
    m_mixer.SetFormat(format);
    return m_sink->Open(format, kPeriodFrames, &Mixer::RenderSource, &m_mixer);
}

// Checks run in this order: injected failure, repeat call, non-null device, another holder. Only
// then is a sink made and opened in the default format; on failure the sink is dropped, so
// m_initialized stays false and g_holder is left untouched.
HRESULT DirectSound::Initialize(LPCGUID device) {
    HRESULT failure;
    if (InjectedFailure("IDirectSound::Initialize", this, DSERR_NODRIVER, failure)) return failure;
    if (m_initialized) return DSERR_ALREADYINITIALIZED;
    if (device) return DSERR_NODRIVER;
    if (g_holder) return DSERR_ALLOCATED;
    m_sink = host::MakeAudioSink();
    if (!OpenSink(host::AudioFormat{})) {
        m_sink.reset();
        return DSERR_NODRIVER;
    }
    g_holder = this;
    m_initialized = true;
    return DS_OK;
}

HRESULT DirectSound::SetCooperativeLevel(HWND window, DWORD level) {
    HRESULT failure;
    if (InjectedFailure("IDirectSound::SetCooperativeLevel", this, DSERR_GENERIC, failure))
        return failure;
    if (!m_initialized) return DSERR_UNINITIALIZED;
    // Levels 1 through 4 are all accepted and stored alike. m_level stays 0 until this succeeds,
    // and CreateSoundBuffer refuses to run while it is 0.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    m_level = level;
    return DS_OK;
}

void DirectSound::CatchUp() {
    if (m_sink) m_sink->Pull();
}

// Reopens the sink only when the format differs. If the new format fails it falls back to the old
// one; if that fails too, every buffer is lost and the retry timer starts. Either failure returns
// false.
bool DirectSound::ChangeOutputFormat(const host::AudioFormat& format) {
    if (format == m_mixer.Format()) return true;
    const host::AudioFormat old = m_mixer.Format();
    m_sink->Close();
    if (OpenSink(format)) {
        m_outputGone = false;
        return true;
    }
    // The host output went away in between: nothing plays until it opens again.
    if (!OpenSink(old)) OutputGone();
    return false;
}

// Pulls pending mixing before closing, then loses every buffer and tries one reopen straight away;
// further tries come through RetryOutput or AudioDeviceAdded.
void DirectSound::OutputRemoved() {
    CatchUp();
    m_sink->Close();
    OutputGone();
    ReopenOutput();
}

void DirectSound::OutputGone() {
    LoseAll();
    m_outputGone = true;
    m_lastReopenMs = MillisecondClock();
}

// The time is stamped before the attempt, so a failed attempt also holds RetryOutput off for
// another kReopenIntervalMs.
bool DirectSound::ReopenOutput() {
    if (!m_outputGone) return true;
    m_lastReopenMs = MillisecondClock();
    // A sink of the current choice: for a device, the host's default one now.
    m_sink = host::MakeAudioSink();
    if (!OpenSink(m_mixer.Format())) return false;
    m_outputGone = false;
    return true;
}

void DirectSound::RetryOutput() {
    // Allows at most one reopen attempt per kReopenIntervalMs. It is reached from buffer creation
    // and duplication, so a lost output can come back when buffers are next made.
    if (m_outputGone && MillisecondClock() - m_lastReopenMs >= kReopenIntervalMs) ReopenOutput();
}

HRESULT DirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                       LPUNKNOWN outer) {
    HRESULT failure;
    if (InjectedFailure("IDirectSound::CreateSoundBuffer", this, DSERR_OUTOFMEMORY, failure))
        return failure;
    if (outer) return DSERR_NOAGGREGATION;
    if (!desc || !buffer || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
    if (!m_initialized) return DSERR_UNINITIALIZED;
    if (m_level == 0) return DSERR_INVALIDCALL;
    RetryOutput();
    CatchUp();

    // The device has a single primary buffer object: later requests hand out the same pointer with
    // one more reference. It takes no size and no format.
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (m_primary) {
            m_primary->AddRef();
        } else {
            m_primary = new PrimaryBuffer(this);
        }
        *buffer = m_primary;
        return DS_OK;
    }

    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& format = *desc->lpwfxFormat;
    if (!IsPlayablePcm(format, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX)) return DSERR_BADFORMAT;
    // The size must be whole frames: with 16-bit stereo (nBlockAlign 4), 4096 bytes pass and 4098
    // fail.
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
        desc->dwBufferBytes % format.nBlockAlign != 0)
        return DSERR_INVALIDPARAM;

    // The nothrow new and the bad_alloc catch turn an allocation failure for sizes up to
    // DSBSIZE_MAX into DSERR_OUTOFMEMORY, rather than letting an exception leave the COM call.
    auto* store = new (std::nothrow) SampleStore;
    if (!store) return DSERR_OUTOFMEMORY;
    try {
        // Silence: 0x80 for unsigned 8-bit samples.
        store->bytes.assign(desc->dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0x00);
    } catch (const std::bad_alloc&) {
        delete store;
        return DSERR_OUTOFMEMORY;
    }
    auto* created = new SoundBuffer(this, format, desc->dwFlags, store);
    // A buffer whose Mixed() reports false is released instead of being returned, and the call
    // reports out of memory.
    if (!created->Mixed()) {
        created->Release();
        return DSERR_OUTOFMEMORY;  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): Release
                                   // deleted it
    }
    *buffer = created;
    return DS_OK;
}

HRESULT DirectSound::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                          LPDIRECTSOUNDBUFFER* duplicate) {
    HRESULT failure;
    if (InjectedFailure("IDirectSound::DuplicateSoundBuffer", this, DSERR_OUTOFMEMORY, failure))
        return failure;
    if (!original || !duplicate) return DSERR_INVALIDPARAM;
    if (!m_initialized) return DSERR_UNINITIALIZED;
    auto* source = dynamic_cast<SoundBuffer*>(original);
    if (!source || source->Device() != this) return DSERR_INVALIDCALL;
    RetryOutput();
    CatchUp();
    SampleStore* store = source->Store();
    // The copy shares the original's SampleStore, so the owner count is raised before the
    // SoundBuffer that takes the store is built.
    ++store->owners;
    auto* copy = new SoundBuffer(this, source->Format(), source->Flags(), store);
    if (!copy->Mixed()) {
        copy->Release();
        return DSERR_OUTOFMEMORY;  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): Release
                                   // deleted it
    }
    // The duplicate starts with its original's controls.
    copy->SetVolume(source->Volume());
    copy->SetPan(source->Pan());
    copy->SetFrequency(source->Frequency());
    *duplicate = copy;
    return DS_OK;
}

// The erase-remove drops every entry equal to buffer; a pointer that is not in the list leaves it
// unchanged.
void DirectSound::Detach(SoundBuffer* buffer) {
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

// Each lost buffer stops and refuses Play and Lock with DSERR_BUFFERLOST until it is restored.
void DirectSound::LoseAll() {
    for (SoundBuffer* buffer : m_buffers) buffer->Lose();
}

HRESULT CreateDirectSoundObject(REFIID iid, void** object) {
    // QueryInterface adds a reference when it succeeds, so releasing the creation reference leaves
    // the caller's reference as the one that owns the object.
    auto* sound = new DirectSound;
    const HRESULT hr = sound->QueryInterface(iid, object);
    sound->Release();  // the asked interface holds the only reference left
    return hr;         // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): owned through *object
}

}  // namespace vorn::platform

namespace vorn::host {

void AudioDeviceRemoved(std::uint32_t id) {
    platform::DirectSound* device = platform::DirectSound::Holder();
    // An id of 0 never matches. Only the removal of the holder's own output device calls
    // OutputRemoved.
    if (device && id != 0 && device->OutputDeviceId() == id) device->OutputRemoved();
}

void AudioDeviceAdded() {
    // ReopenOutput returns at once unless the output is gone, so an added device matters only
    // after a loss.
    if (platform::DirectSound* device = platform::DirectSound::Holder()) device->ReopenOutput();
}

}  // namespace vorn::host
