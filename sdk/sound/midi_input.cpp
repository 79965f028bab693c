// MIDI input as a key device.
#include "sound/midi_input.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// The MIDI key table. Written by the input callbacks on their threads and read by
// Update on the main thread; each byte is an atomic of its own, so a snapshot may mix
// bytes from before and after a message but never reads a torn or racing byte.
std::atomic<std::uint8_t> g_midiKeys[256];

void ClearKeys() {
    for (auto& key : g_midiKeys) key.store(0, std::memory_order_relaxed);
}

}  // namespace

void CMIDIInput::InputProc(HMIDIIN, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
    if ((message & 0xFFFF) != MIM_DATA) return;
    const auto status = static_cast<std::uint8_t>(param1 & 0xF0);
    const auto data1 = static_cast<std::uint8_t>(param1 >> 8 & 0xFF);
    const auto data2 = static_cast<std::uint8_t>(param1 >> 16 & 0xFF);
    auto set = [](int key, std::uint8_t value) {
        g_midiKeys[key].store(value, std::memory_order_relaxed);
    };
    switch (status) {
        case 0x80:
            set(data1 & 0x7F, 0);
            break;
        case 0x90:
            set(data1 & 0x7F, data2);
            break;
        case 0xB0:
            if (data1 == 67)
                set(kSoftPedalKey, data2);
            else if (data1 == 66)
                set(kSostenutoPedalKey, data2);
            else if (data1 == 64)
                set(kSustainPedalKey, data2);
            break;
        default:
            break;
    }
}

int CMIDIInput::Initialize(HWND, HINSTANCE) {
    Terminate();
    ClearKeys();
    m_bOpen = false;
    m_nDeviceCount = static_cast<int>(midiInGetNumDevs());
    const int devices = std::min(m_nDeviceCount, kMaxDevices);
    for (int id = 0; id < devices; ++id) {
        m_hMidiIn[id] = nullptr;
        if (midiInOpen(&m_hMidiIn[id], static_cast<UINT>(id),
                       reinterpret_cast<DWORD_PTR>(InputProc), 0,
                       CALLBACK_FUNCTION) == MMSYSERR_NOERROR &&
            m_hMidiIn[id])
            midiInStart(m_hMidiIn[id]);
    }
    m_bOpen = true;
    return 0;
}

int CMIDIInput::Terminate() {
    if (!m_bOpen) return 0;
    const int devices = std::min(m_nDeviceCount, kMaxDevices);
    for (int id = 0; id < devices; ++id) {
        if (!m_hMidiIn[id]) continue;  // a device that failed to open has no handle
        midiInStop(m_hMidiIn[id]);
        midiInReset(m_hMidiIn[id]);
        midiInClose(m_hMidiIn[id]);
        m_hMidiIn[id] = nullptr;
    }
    m_bOpen = false;
    return 0;
}

int CMIDIInput::Update() {
    if (!m_bOpen) return 1;
    std::uint8_t* snapshot = FlipSnapshot();
    for (int key = 0; key < 256; ++key)
        snapshot[key] = g_midiKeys[key].load(std::memory_order_relaxed);
    return 0;
}
