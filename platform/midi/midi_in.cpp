// MIDI input: open handles, their start and stop, and delivery to the callback.
#include <mutex>
#include <thread>

#include "platform/base/faults.h"
#include "platform/base/handle_values.h"
#include "platform/midi/midi_devices.h"

namespace vorn::platform {

namespace {
// The handle whose callback this thread is running, if any.
thread_local const MidiInHandle* t_delivering = nullptr;
}  // namespace

void MidiInHandle::Deliver(DWORD message) {
    // Counted before the started flag is read, so that Stop, which clears the flag and
    // then waits for the count, never returns while a delivery can still call out.
    m_delivering.fetch_add(1);
    if (m_started.load() && m_callback) {
        t_delivering = this;
        m_callback(handle, MIM_DATA, m_instance, message, timeGetTime() - m_startTime.load());
        t_delivering = nullptr;
    }
    m_delivering.fetch_sub(1);
}

void MidiInHandle::Start() {
    m_startTime = timeGetTime();
    m_started = true;
}

void MidiInHandle::Stop() {
    m_started = false;
    // A callback that stops its own device is itself one of the deliveries counted.
    const int own = t_delivering == this ? 1 : 0;
    while (m_delivering.load() > own) std::this_thread::yield();
}

void MidiInHandle::Notify(UINT message) {
    if (m_callback) m_callback(handle, message, m_instance, 0, 0);
}

}  // namespace vorn::platform

namespace {

using vorn::platform::MidiInHandle;
using vorn::platform::MidiInSource;

constexpr int kMaxHandles = 32;

struct InSlot {
    std::unique_ptr<MidiInHandle> handle;  // its `handle` is a fresh value of the layer's counter
    std::unique_ptr<MidiInSource> source;
};

struct InTable {
    std::mutex lock;
    InSlot slots[kMaxHandles];
};

InTable& Table() {
    static InTable* table = new InTable;
    return *table;
}

// The slot of a handle, with the table locked; null for an invalid handle. Handles are
// never reused, so a closed one stays invalid after its slot is taken again.
InSlot* Find(InTable& table, HMIDIIN handle) {
    if (!handle) return nullptr;
    for (auto& entry : table.slots)
        if (entry.handle && entry.handle->handle == handle) return &entry;
    return nullptr;
}

UINT DeviceCount() {
    const int simulated = vorn::platform::SimulatedMidiInputCount();
    if (simulated >= 0) return static_cast<UINT>(simulated);
    return static_cast<UINT>(vorn::platform::HostMidiInPorts().size());
}

}  // namespace

UINT midiInGetNumDevs() {
    if (vorn::platform::ShouldFail("midiInGetNumDevs")) return 0;
    return DeviceCount();
}

MMRESULT midiInOpen(LPHMIDIIN handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags) {
    if (!handle) return MMSYSERR_INVALPARAM;
    *handle = nullptr;
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
    if (kind == CALLBACK_FUNCTION && !callback) return MMSYSERR_INVALPARAM;
    std::int64_t failure = MIDIERR_NODEVICE;
    if (vorn::platform::ShouldFail("midiInOpen", nullptr, &failure))
        return static_cast<MMRESULT>(failure);
    if (id >= DeviceCount()) return MMSYSERR_BADDEVICEID;

    auto owner = std::make_unique<MidiInHandle>(
        kind == CALLBACK_FUNCTION ? reinterpret_cast<MIDIINPROC>(callback) : nullptr, instance);
    auto& table = Table();
    InSlot* slot = nullptr;
    {
        std::lock_guard guard(table.lock);
        for (auto& entry : table.slots) {
            if (entry.handle) continue;
            owner->handle = vorn::platform::NewHandle<HMIDIIN>();
            entry.handle = std::move(owner);
            slot = &entry;
            break;
        }
    }
    if (!slot) return MMSYSERR_ALLOCATED;
    MidiInHandle* opened = slot->handle.get();
    std::unique_ptr<MidiInSource> source = vorn::platform::SimulatedMidiInputCount() >= 0
                                               ? vorn::platform::OpenSimulatedMidiIn(id, opened)
                                               : vorn::platform::OpenHostMidiIn(id, opened);
    std::lock_guard guard(table.lock);
    if (!source) {
        slot->handle.reset();
        return MIDIERR_NODEVICE;
    }
    slot->source = std::move(source);
    *handle = opened->handle;
    opened->Notify(MIM_OPEN);
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStart(HMIDIIN handle) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    InSlot* slot = Find(table, handle);
    if (!slot || !slot->source) return MMSYSERR_INVALHANDLE;
    slot->handle->Start();
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStop(HMIDIIN handle) {
    MidiInHandle* opened = nullptr;
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        InSlot* slot = Find(table, handle);
        if (!slot || !slot->source) return MMSYSERR_INVALHANDLE;
        opened = slot->handle.get();
    }
    opened->Stop();
    return MMSYSERR_NOERROR;
}

MMRESULT midiInReset(HMIDIIN handle) { return midiInStop(handle); }

MMRESULT midiInClose(HMIDIIN handle) {
    std::unique_ptr<MidiInHandle> closing;
    std::unique_ptr<MidiInSource> source;
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        InSlot* slot = Find(table, handle);
        if (!slot || !slot->source) return MMSYSERR_INVALHANDLE;
        closing = std::move(slot->handle);
        source = std::move(slot->source);
    }
    closing->Stop();
    source.reset();  // its thread has ended when this returns
    closing->Notify(MIM_CLOSE);
    return MMSYSERR_NOERROR;
}
