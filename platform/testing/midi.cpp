// The recording MIDI output device and the simulated MIDI input devices.
#include "platform/testing/midi.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/midi/midi_devices.h"

namespace {

using vorn::testing::RecordedMidi;

// Shared by test controls and device opening; lock guards every field.
struct MidiTestState {
    std::mutex lock;
    bool recording = false;
    std::vector<RecordedMidi> recorded;
    // -1 means the host's own input ports are used.
    int simulatedInputs = -1;
};

MidiTestState& State() {
    // Made on the heap and never destroyed, so it is still there for calls made while statics are
    // torn down.
    static MidiTestState* state = new MidiTestState;
    return *state;
}

void Record(RecordedMidi entry) {
    // Stamped outside the lock, when the device receives the message.
    entry.timeMs = timeGetTime();
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.recorded.push_back(std::move(entry));
}

class RecordingMidiOut final : public vorn::platform::MidiOutDevice {
public:
    // Only the packed form is recorded; the raw bytes are dropped.
    void Short(const BYTE*, std::size_t, DWORD packed) override {
        RecordedMidi entry;
        entry.message = packed;
        Record(std::move(entry));
    }
    void Long(const BYTE* bytes, std::size_t length) override {
        RecordedMidi entry;
        entry.kind = RecordedMidi::Kind::Long;
        entry.bytes.assign(bytes, bytes + length);
        Record(std::move(entry));
    }
    void Reset() override {
        RecordedMidi entry;
        entry.kind = RecordedMidi::Kind::Reset;
        Record(std::move(entry));
    }
};

// One open simulated input device: a thread that hands queued messages to its handle.
class SimulatedMidiIn final : public vorn::platform::MidiInSource {
public:
    // m_thread is declared last, so every other member is initialised before Run starts.
    SimulatedMidiIn(unsigned device, vorn::platform::MidiInHandle* handle)
        : m_device(device), m_handle(handle), m_thread([this] { Run(); }) {}
    // Sets m_quit under the lock, wakes Run and any waiting Send, then joins. A message still
    // queued is never delivered.
    ~SimulatedMidiIn() override {
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    unsigned Device() const { return m_device; }

    void Send(DWORD message) {
        std::unique_lock guard(m_lock);
        // Tickets count the queued messages. For example, a second Send waits until m_delivered
        // reaches 2, that is, until its own message has been handed over.
        const std::uint64_t ticket = ++m_queued;
        m_queue.push_back(message);
        m_wake.notify_all();
        m_wake.wait(guard, [&] { return m_delivered >= ticket || m_quit; });
    }

private:
    // m_quit is checked before the queue, so a close stops delivery at once.
    void Run() {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [&] { return m_quit || !m_queue.empty(); });
            if (m_quit) return;
            const DWORD message = m_queue.front();
            m_queue.pop_front();
            // Delivers without the lock, so further Sends can queue during the handler.
            guard.unlock();
            m_handle->Deliver(message);
            guard.lock();
            ++m_delivered;
            m_wake.notify_all();
        }
    }

    unsigned m_device;
    vorn::platform::MidiInHandle* m_handle;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<DWORD> m_queue;
    std::uint64_t m_queued = 0;
    std::uint64_t m_delivered = 0;
    bool m_quit = false;
    std::thread m_thread;
};

// The open simulated devices, so that a test can reach them by device id.
std::mutex g_openLock;
// Pointers into live OpenSimulated objects, which own the devices.
std::vector<SimulatedMidiIn*> g_open;

// Registers its device in g_open for as long as it lives.
class OpenSimulated final : public vorn::platform::MidiInSource {
public:
    OpenSimulated(unsigned device, vorn::platform::MidiInHandle* handle)
        : m_device(device, handle) {
        std::lock_guard guard(g_openLock);
        g_open.push_back(&m_device);
    }
    // Unregisters under g_openLock before the member device is destroyed and its thread joined. A
    // send in progress holds that lock, so the close waits for it to finish.
    ~OpenSimulated() override {
        std::lock_guard guard(g_openLock);
        std::erase(g_open, &m_device);
    }

private:
    SimulatedMidiIn m_device;
};

}  // namespace

namespace vorn::testing {

void RecordMidiOutput(bool on) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Switching recording either way clears the record.
    state.recording = on;
    state.recorded.clear();
}

std::vector<RecordedMidi> RecordedMidiOutput() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.recorded;
}

void ClearRecordedMidiOutput() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.recorded.clear();
}

void SetSimulatedMidiInputs(int count) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.simulatedInputs = count < 0 ? -1 : count;
}

bool SendSimulatedMidiInput(UINT device, DWORD message) {
    // Held while sending, so that a close (which unregisters first) waits for the send.
    std::lock_guard guard(g_openLock);
    bool sent = false;
    // Every open device with a matching id receives the message, one device at a time.
    for (SimulatedMidiIn* open : g_open) {
        if (open->Device() != device) continue;
        open->Send(message);
        sent = true;
    }
    return sent;
}

}  // namespace vorn::testing

namespace vorn::platform {

std::unique_ptr<MidiOutDevice> OpenRecordingMidiOut() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Returns no device while recording is off.
    if (!state.recording) return nullptr;
    return std::make_unique<RecordingMidiOut>();
}

int SimulatedMidiInputCount() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.simulatedInputs;
}

std::unique_ptr<MidiInSource> OpenSimulatedMidiIn(unsigned index, MidiInHandle* handle) {
    // With the count at -1, every index is refused, so only the host's ports are used.
    if (static_cast<int>(index) >= SimulatedMidiInputCount()) return nullptr;
    return std::make_unique<OpenSimulated>(index, handle);
}

}  // namespace vorn::platform
