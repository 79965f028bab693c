// Every kind of handle the layer hands out for an object it can close is refused once
// closed, also after another object of its kind was made (the old handle must not
// name the new one), and also when another thread closes it during a use.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/module.h"
#include "platform/midi/midi.h"
#include "platform/testing/midi.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "support/test_support.h"

namespace {

// One kind of handle: how to make one, close it, and use it (true when the use worked).
struct HandleKind {
    const char* name;
    void* (*open)(const std::string& folder);
    void (*close)(void* handle);
    bool (*use)(void* handle);
};

HANDLE OpenFile(const std::string& folder) {
    return CreateFileA((folder + "/f.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HFONT MakeFont() { return CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "IPAGothic"); }

// Output device 0 records instead of sounding; the input is a simulated device.
HMIDIOUT OpenMidiOut() {
    vorn::testing::RecordMidiOutput(true);
    HMIDIOUT out = nullptr;
    midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL);
    return out;
}

HMIDIIN OpenMidiIn() {
    vorn::testing::SetSimulatedMidiInputs(1);
    HMIDIIN in = nullptr;
    midiInOpen(&in, 0, 0, 0, CALLBACK_NULL);
    return in;
}

const HandleKind kKinds[] = {
    {"file", [](const std::string& f) -> void* { return OpenFile(f); },
     [](void* h) { CloseHandle(h); },
     [](void* h) { return GetFileSize(h, nullptr) != INVALID_FILE_SIZE; }},
    {"mutex", [](const std::string&) -> void* { return CreateMutexA(nullptr, TRUE, nullptr); },
     [](void* h) { CloseHandle(h); }, [](void* h) { return ReleaseMutex(h) != FALSE; }},
    {"module", [](const std::string&) -> void* { return LoadLibraryA("dinput.dll"); },
     [](void* h) { FreeLibrary(static_cast<HMODULE>(h)); },
     [](void* h) {
         return GetProcAddress(static_cast<HMODULE>(h), "DirectInputCreateA") != nullptr;
     }},
    {"device context", [](const std::string&) -> void* { return GetDC(nullptr); },
     [](void* h) { ReleaseDC(nullptr, static_cast<HDC>(h)); },
     [](void* h) { return GetDeviceCaps(static_cast<HDC>(h), BITSPIXEL) != 0; }},
    {"font", [](const std::string&) -> void* { return MakeFont(); },
     [](void* h) { DeleteObject(h); },
     [](void* h) {
         HDC dc = GetDC(nullptr);
         const bool selected = SelectObject(dc, h) != nullptr;
         ReleaseDC(nullptr, dc);
         return selected;
     }},
    {"MIDI output", [](const std::string&) -> void* { return OpenMidiOut(); },
     [](void* h) { midiOutClose(static_cast<HMIDIOUT>(h)); },
     [](void* h) {
         return midiOutShortMsg(static_cast<HMIDIOUT>(h), 0x7F3C90) == MMSYSERR_NOERROR;
     }},
    {"MIDI input", [](const std::string&) -> void* { return OpenMidiIn(); },
     [](void* h) { midiInClose(static_cast<HMIDIIN>(h)); },
     [](void* h) { return midiInStart(static_cast<HMIDIIN>(h)) == MMSYSERR_NOERROR; }},
};

class StaleHandles : public ::testing::TestWithParam<HandleKind> {
protected:
    void SetUp() override { vorn::testing::ClearFaults(); }
    vorn::test::TempDir dir;
};

TEST_P(StaleHandles, AClosedHandleIsRefusedAndNeverNamesTheNextObject) {
    const HandleKind& kind = GetParam();
    void* first = kind.open(dir.path());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(kind.use(first));
    kind.close(first);
    EXPECT_FALSE(kind.use(first));

    // The next objects of the kind may take the first one's memory; none takes its handle.
    std::vector<void*> later;
    for (int i = 0; i < 4; ++i) {
        later.push_back(kind.open(dir.path()));
        ASSERT_NE(later.back(), nullptr);
        EXPECT_NE(later.back(), first);
        EXPECT_FALSE(kind.use(first));
        EXPECT_TRUE(kind.use(later.back()));
        kind.close(later.back());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StaleHandles, ::testing::ValuesIn(kKinds),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// A file closed on one thread while another reads it: the reader sees either its data
// or a refused handle, never freed memory or another file's descriptor.
TEST(StaleHandlesAcrossThreads, ACloseDuringReadsLeavesEveryReadWholeOrRefused) {
    vorn::test::TempDir dir;
    for (int round = 0; round < 20; ++round) {
        HANDLE file = OpenFile(dir.path());
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(file, "abcd", 4, &done, nullptr));
        std::atomic<bool> start{false};
        std::thread reader([&] {
            while (!start.load()) {
            }
            for (int i = 0; i < 200; ++i) {
                DWORD size = GetFileSize(file, nullptr);
                if (size == INVALID_FILE_SIZE) {
                    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
                    break;
                }
                EXPECT_EQ(size, 4u);
            }
        });
        start = true;
        CloseHandle(file);
        reader.join();
    }
}

}  // namespace
