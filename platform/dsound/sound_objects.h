// The sound objects behind the interfaces of dsound.h. Internal to the platform layer.
#pragma once

#include <memory>
#include <vector>

#include "platform/ddraw/com_object.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/mixer.h"
#include "platform/host/audio_sink.h"

namespace vorn::platform {

class SoundBuffer;
class PrimaryBuffer;

// The device object: the host output (one device object holds it at a time), the
// mixer, and its buffers. Every buffer holds a reference to its device.
class DirectSound final : public ComObject<IDirectSound> {
public:
    DirectSound() = default;
    ~DirectSound() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Initialize(LPCGUID device) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                              LPUNKNOWN outer) override;
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                 LPDIRECTSOUNDBUFFER* duplicate) override;

    // Makes the output frames due by now (null and capture sinks), so that what the
    // caller changes next is heard from now on.
    void CatchUp();
    bool Threaded() const { return m_sink && m_sink->Threaded(); }
    DWORD Level() const { return m_level; }
    Mixer& GetMixer() { return m_mixer; }
    const host::AudioFormat& OutputFormat() const { return m_mixer.Format(); }
    // Opens the output again in another format. False (old format kept) on failure.
    bool ChangeOutputFormat(const host::AudioFormat& format);

    // The id of the host device the output plays on (0 while it is closed).
    std::uint32_t OutputDeviceId() const { return m_sink ? m_sink->DeviceId() : 0; }
    // The output's device went away: every buffer is lost, and the output is opened
    // again in the mixer's format on the device the host offers now. The voices, the
    // mixer's extra source and the format stay as they were.
    void OutputRemoved();
    // Opens an output that went away, if it did: true when the output is open.
    bool ReopenOutput();
    // ReopenOutput, at most once a second while no output will open.
    void RetryOutput();

    void Attach(SoundBuffer* buffer) { m_buffers.push_back(buffer); }
    void Detach(SoundBuffer* buffer);
    void ForgetPrimary() { m_primary = nullptr; }
    void LoseAll();

    // The device object that holds the host output, or null.
    static DirectSound* Holder();

private:
    bool OpenSink(const host::AudioFormat& format);
    // Every buffer lost, the output marked gone and its retry clock started.
    void OutputGone();

    bool m_initialized = false;
    bool m_outputGone = false;  // the output went away and could not be opened again
    DWORD m_lastReopenMs = 0;   // when it was last tried
    DWORD m_level = 0;
    std::unique_ptr<host::AudioSink> m_sink;
    std::vector<SoundBuffer*> m_buffers;
    PrimaryBuffer* m_primary = nullptr;
    Mixer m_mixer;
};

// A secondary buffer: a voice of the mixer over a sample store.
class SoundBuffer final : public ComObject<IDirectSoundBuffer> {
public:
    SoundBuffer(DirectSound* device, const WAVEFORMATEX& format, DWORD flags, SampleStore* store);
    ~SoundBuffer() override;

    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT GetPan(LPLONG pan) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                 LPDWORD secondBytes, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) override;
    HRESULT Restore() override;

    DirectSound* Device() const { return m_device; }
    SampleStore* Store() const { return m_store; }
    DWORD Flags() const { return m_flags; }
    const WAVEFORMATEX& Format() const { return m_format; }
    LONG Volume() const { return m_volume; }
    LONG Pan() const { return m_pan; }
    DWORD Frequency() const { return m_frequency; }
    void Lose();
    // False when the mixer had no room for another voice.
    bool Mixed() const { return m_mixed; }

private:
    void UpdateGains();
    DWORD Size() const { return static_cast<DWORD>(m_store->bytes.size()); }

    DirectSound* m_device;
    WAVEFORMATEX m_format;
    DWORD m_flags;
    SampleStore* m_store;
    Voice m_voice;
    LONG m_volume = 0;
    LONG m_pan = 0;
    DWORD m_frequency;
    bool m_lost = false;
    bool m_mixed = false;
};

// The primary buffer: the output's format.
class PrimaryBuffer final : public ComObject<IDirectSoundBuffer> {
public:
    explicit PrimaryBuffer(DirectSound* device);
    ~PrimaryBuffer() override;

    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT GetPan(LPLONG pan) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                 LPDWORD secondBytes, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) override;
    HRESULT Restore() override;

private:
    DirectSound* m_device;
};

// Whether a format is PCM the buffers can hold (8/16 bits, 1-2 channels, a rate in
// the range, a block alignment and byte rate that agree).
bool IsPlayablePcm(const WAVEFORMATEX& format, DWORD minRate, DWORD maxRate);

// For CoCreateInstance.
HRESULT CreateDirectSoundObject(REFIID iid, void** object);

}  // namespace vorn::platform
