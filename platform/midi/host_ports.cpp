// The host's MIDI ports through RtMidi: the ALSA sequencer where the machine has one,
// then the ports of a running JACK server.
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <iostream>
#include <mutex>
#include <sstream>

#include "platform/midi/midi_devices.h"

namespace vorn::platform {
namespace {

// The client name RtMidi gives its objects and the ports they open.
constexpr char kClientName[] = "vornSDK";

// One port found by ListPorts: the API that lists it, its index in that API's own list, and its
// name; its position in the returned list is the index the platform hands out.
struct HostPort {
    RtMidi::Api api;
    unsigned index;
    std::string name;
};

void Quiet(const char*) {}
void QuietErrors(RtMidiError::Type, const std::string&, void*) {}

// RtMidi and the JACK library report a missing server on the standard error; a game
// without one has simply no such ports.
void SilenceHostLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
    });
}

// Asked before RtMidi is, which leaks what it made for a JACK client that never connected.
bool JackServerRunning() {
    SilenceHostLibraries();
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("vornSDK-probe", JackNoStartServer, &status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

std::vector<RtMidi::Api> HostApis() {
    std::vector<RtMidi::Api> apis;
    // ALSA only when the sequencer device opens for reading and writing, JACK only when a server
    // answers a probe; ALSA comes first, so its ports take the lowest indices.
    if (access("/dev/snd/seq", R_OK | W_OK) == 0) apis.push_back(RtMidi::LINUX_ALSA);
    if (JackServerRunning()) apis.push_back(RtMidi::UNIX_JACK);
    return apis;
}

// Makes an RtMidi object of the API with its complaints silenced; null when it fails.
template <typename Port>
std::unique_ptr<Port> MakePort(RtMidi::Api api) {
    SilenceHostLibraries();
    std::ostringstream swallowed;
    // Whatever RtMidi prints on the standard error while the object is made goes into a local
    // stream, and the old buffer comes back afterwards, whether or not the constructor throws.
    std::streambuf* saved = std::cerr.rdbuf(swallowed.rdbuf());
    std::unique_ptr<Port> port;
    try {
        port = std::make_unique<Port>(api, kClientName);
        port->setErrorCallback(QuietErrors, nullptr);
    } catch (...) {
        port.reset();
    }
    std::cerr.rdbuf(saved);
    return port;
}

// Each API's ports follow the previous API's. An API whose object cannot be made adds nothing; one
// whose query throws keeps the ports it listed before the throw.
template <typename Port>
std::vector<HostPort> ListPorts() {
    std::vector<HostPort> ports;
    for (RtMidi::Api api : HostApis()) {
        auto port = MakePort<Port>(api);
        if (!port) continue;
        try {
            const unsigned count = port->getPortCount();
            for (unsigned i = 0; i < count; ++i) ports.push_back({api, i, port->getPortName(i)});
        } catch (...) {
        }
    }
    return ports;
}

std::vector<std::string> Names(const std::vector<HostPort>& ports) {
    std::vector<std::string> names;
    names.reserve(ports.size());
    for (const auto& port : ports) names.push_back(port.name);
    return names;
}

class HostMidiOut final : public MidiOutDevice {
public:
    explicit HostMidiOut(std::unique_ptr<RtMidiOut> port) : m_port(std::move(port)) {}
    void Short(const BYTE* bytes, std::size_t length, DWORD) override { Send(bytes, length); }
    void Long(const BYTE* bytes, std::size_t length) override {
        // F7 first: the bytes after it go out as they are.
        if (bytes[0] == 0xF7)
            Send(bytes + 1, length - 1);
        else
            Send(bytes, length);
    }

private:
    // Empty messages are dropped, and a send that throws is swallowed, so a failing port loses the
    // message without a word.
    void Send(const BYTE* bytes, std::size_t length) {
        if (length == 0) return;
        try {
            m_port->sendMessage(bytes, length);
        } catch (...) {
        }
    }
    std::unique_ptr<RtMidiOut> m_port;
};

class HostMidiIn final : public MidiInSource {
public:
    explicit HostMidiIn(std::unique_ptr<RtMidiIn> port) : m_port(std::move(port)) {}
    // The callback is cancelled before the port closes; exceptions are swallowed because one
    // escaping a destructor would end the program.
    ~HostMidiIn() override {
        try {
            m_port->cancelCallback();
            m_port->closePort();
        } catch (...) {
        }
    }

private:
    std::unique_ptr<RtMidiIn> m_port;
};

// Only messages of one to three bytes whose size matches ShortMessageLength of their status pass,
// packed with the status in the low byte: 90 3C 64 becomes 0x643C90. The user pointer is the
// MidiInHandle given to setCallback.
void DeliverHostMessage(double, std::vector<unsigned char>* message, void* user) {
    if (!message || message->empty() || message->size() > 3) return;
    const BYTE status = (*message)[0];
    if (ShortMessageLength(status) != message->size()) return;
    DWORD packed = 0;
    for (std::size_t i = 0; i < message->size(); ++i) packed |= DWORD{(*message)[i]} << (8 * i);
    static_cast<MidiInHandle*>(user)->Deliver(packed);
}

}  // namespace

std::vector<std::string> HostMidiOutPorts() { return Names(ListPorts<RtMidiOut>()); }
std::vector<std::string> HostMidiInPorts() { return Names(ListPorts<RtMidiIn>()); }

std::unique_ptr<MidiOutDevice> OpenHostMidiOut(unsigned index) {
    // The ports are listed again at each open, so an index from an earlier HostMidiOutPorts call
    // names another port if ports came or went since; a fresh object of the port's API opens it by
    // its index within that API.
    const auto ports = ListPorts<RtMidiOut>();
    if (index >= ports.size()) return nullptr;
    auto port = MakePort<RtMidiOut>(ports[index].api);
    if (!port) return nullptr;
    try {
        port->openPort(ports[index].index, kClientName);
        if (!port->isPortOpen()) return nullptr;
    } catch (...) {
        return nullptr;
    }
    return std::make_unique<HostMidiOut>(std::move(port));
}

std::unique_ptr<MidiInSource> OpenHostMidiIn(unsigned index, MidiInHandle* handle) {
    const auto ports = ListPorts<RtMidiIn>();
    if (index >= ports.size()) return nullptr;
    auto port = MakePort<RtMidiIn>(ports[index].api);
    if (!port) return nullptr;
    try {
        // Drops system-exclusive, timing and active-sensing messages; the callback is set before
        // the port opens, so every message that arrives has a handler.
        port->ignoreTypes(true, true, true);
        port->setCallback(DeliverHostMessage, handle);
        port->openPort(ports[index].index, kClientName);
        if (!port->isPortOpen()) return nullptr;
    } catch (...) {
        return nullptr;
    }
    return std::make_unique<HostMidiIn>(std::move(port));
}

}  // namespace vorn::platform
