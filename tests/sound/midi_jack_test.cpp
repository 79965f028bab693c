// MIDI through a real JACK server: the test starts its own server on the dummy backend
// under a name of its own, and two of the server's example clients stand in for the
// instruments on the other side: one plays a note in a loop into our input, one prints
// what our output sends it. The test is skipped when no server can start here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/midi/midi.h"
#include "sound/midi_input.h"
#include "sound/midi_output.h"
#include "support/child_process.h"

using vorn::test::Child;

namespace {

constexpr char kJackd[] = "/usr/bin/jackd";
constexpr char kJackWait[] = "/usr/bin/jack_wait";
constexpr char kSequencer[] = "/usr/bin/jack_midiseq";
constexpr char kDump[] = "/usr/bin/jack_midi_dump";
constexpr char kLineBuffered[] = "/usr/bin/stdbuf";

// Polls `done` every 10 ms for up to `seconds` (a loaded machine is slow to start clients); true as
// soon as it holds.
template <typename Condition>
bool WaitFor(Condition done, int seconds = 10) {
    for (int tries = 0; tries < seconds * 100; ++tries) {
        if (done()) return true;
        usleep(10000);
    }
    return done();
}

// The output device whose name is `name`, if there is one.
std::optional<UINT> OutputDeviceNamed(const std::string& name) {
    const UINT count = midiOutGetNumDevs();
    for (UINT id = 1; id < count; ++id) {
        MIDIOUTCAPSA caps{};
        if (midiOutGetDevCapsA(id, &caps, sizeof caps) == MMSYSERR_NOERROR && name == caps.szPname)
            return id;
    }
    return std::nullopt;
}

// A JACK server of this test's own, with the example clients it starts. Everything is
// stopped when the fixture ends, also after a failure. One such test runs at a time on
// the machine: two servers at once share JACK's registry, and their clients have been
// seen to reach the wrong one or none.
class MidiJack : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // The JACK library is not built for ThreadSanitizer: its lock-free ring buffers
        // read as races, and reporting them slows our client past its period. The
        // delivery from a foreign thread is checked with the simulated devices.
        GTEST_SKIP() << "not under ThreadSanitizer";
#endif
        for (const char* program : {kJackd, kJackWait, kSequencer, kDump, kLineBuffered})
            if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is not installed";
        // Held until the process ends or the fixture closes it; the system drops it with
        // the process, so a crashed test leaves nothing locked.
        m_lock = open("/tmp/vorn-jack-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_lock >= 0) flock(m_lock, LOCK_EX);
        m_serverName = "vorn-test-" + std::to_string(getpid());
        // The host library and the example clients find the server by this name.
        setenv("JACK_DEFAULT_SERVER", m_serverName.c_str(), 1);
        // Periods of about 21 ms: on a busy machine shorter ones overrun, and a client
        // that overruns may lose what it sends in that period.
        m_server = std::make_unique<Child>(std::vector<std::string>{
            kJackd, "-n", m_serverName, "-r", "-d", "dummy", "-r", "48000", "-p", "1024"});
        const auto ready = vorn::test::RunChild({kJackWait, "-w", "-t", "10"}, "", 15);
        if (ready.exitCode != 0) {
            const auto server = StopServer();
            GTEST_SKIP() << "the JACK server did not start: " << server.err;
        }
    }

    void TearDown() override {
        for (auto& client : m_clients) {
            client->Terminate();
            const auto result = client->Finish(5);
            if (HasFailure()) std::printf("a client said:\n%s\n", result.err.c_str());
        }
        m_clients.clear();
        if (m_server) {
            const auto result = StopServer();
            if (HasFailure()) std::printf("the server said:\n%s\n", result.err.c_str());
        }
        unsetenv("JACK_DEFAULT_SERVER");
        if (m_lock >= 0) close(m_lock);  // and with it the lock
        m_lock = -1;
    }

    Child& StartClient(std::vector<std::string> argv) {
        m_clients.push_back(std::make_unique<Child>(argv));
        return *m_clients.back();
    }

private:
    vorn::test::ChildResult StopServer() {
        m_server->Terminate();
        auto result = m_server->Finish(10);
        m_server.reset();
        return result;
    }

    int m_lock = -1;
    std::string m_serverName;
    std::unique_ptr<Child> m_server;
    std::vector<std::unique_ptr<Child>> m_clients;
};

}  // namespace

TEST_F(MidiJack, NotesFromAJackPortPressKeysOfTheMidiInput) {
    // Middle C at velocity 64 for a quarter second in every half second (48 kHz).
    StartClient({kSequencer, "vornpeer-seq", "24000", "0", "60", "12000"});
    ASSERT_TRUE(WaitFor([] { return midiInGetNumDevs() >= 1; })) << "the sender's port is missing";

    CMIDIInput input;
    ASSERT_EQ(input.Initialize(nullptr, nullptr), 0);
    ASSERT_GE(input.GetDeviceCount(), 1);
    // Pressed with the sender's velocity, then released by its note-off.
    EXPECT_TRUE(WaitFor([&] {
        input.Update();
        return input.IsPress(60);
    })) << "no note arrived";
    EXPECT_EQ(input.GetKeyState()[60], 64);
    EXPECT_TRUE(WaitFor([&] {
        input.Update();
        return !input.IsPress(60);
    })) << "the note was never released";
    for (int key = 0; key < 256; ++key) {
        if (key == 60) continue;
        EXPECT_EQ(input.GetKeyState()[key], 0) << key;
    }
    input.Terminate();
}

TEST_F(MidiJack, OurOutputReachesAJackPortInOrder) {
    Child& dump = StartClient({kLineBuffered, "-oL", kDump, "vornpeer-dump"});
    std::optional<UINT> device;
    ASSERT_TRUE(WaitFor([&] {
        return (device = OutputDeviceNamed("vornpeer-dump:input")).has_value();
    })) << "the receiver's port is missing";

    MIDIOUTCAPSA caps{};
    ASSERT_EQ(midiOutGetDevCapsA(*device, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wTechnology, MOD_MIDIPORT);

    CMIDIOutput output;
    ASSERT_EQ(output.Open(*device), 1);
    BYTE sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    MIDIHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(sysex);
    header.dwBufferLength = sizeof sysex;
    auto send = [&] {
        ASSERT_EQ(output.ShortMsg(0x7F3C90), 1);  // note on, middle C, velocity 127
        ASSERT_EQ(output.ShortMsg(0x5A07B3), 1);  // volume 90 on channel 4
        ASSERT_EQ(output.LongMsg(&header), 1);
        ASSERT_EQ(output.ShortMsg(0x003C80), 1);  // note off
    };
    // Each line the receiver prints starts with the time in its period and the bytes.
    auto nextLine = [&](int seconds) {
        std::string line;
        do {
            line = dump.ReadLine(seconds);
        } while (!line.empty() && line.find(':') == std::string::npos);
        return line;
    };
    // The connection to the receiver is made as the port opens, but the server may take
    // a while to carry it out on a busy machine: what is sent before then is lost, so
    // the messages go again until the first of them arrives.
    std::string first;
    for (int attempt = 0; attempt < 5 && first.empty(); ++attempt) {
        send();
        first = nextLine(3);
    }
    ASSERT_FALSE(first.empty()) << "nothing arrived";
    const char* const expected[] = {"90 3c 7f", "b3 07 5a", "f0 7e 7f 09 01 f7", "80 3c 00"};
    for (const char* bytes : expected) {
        const std::string line = bytes == expected[0] ? first : nextLine(10);
        ASSERT_FALSE(line.empty()) << "nothing more arrived; waiting for " << bytes;
        EXPECT_NE(line.find(std::string(": ") + bytes), std::string::npos)
            << line << " (expected " << bytes << ")";
    }
    output.Close();
}
