// Fuzzes CSound::LoadWaveFile with arbitrary bytes: RIFF waves (PCM and compressed,
// with chunks that claim anything) and MP3 data, loaded into a buffer of the sound
// device on the null sink. Every load must end in a result code; a loaded sound is
// played for a moment so that its buffer is mixed too.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/path.h"
#include "platform/testing/testing.h"
#include "sound/direct_sound.h"
#include "sound/sound.h"

namespace {

// The run's folder (the base folder) and a device that lives for the whole run.
struct Scene {
    std::string folder;
    CDirectSound device;
    Scene() {
        folder = (std::filesystem::temp_directory_path() / "vorn-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        SetBaseFolder((folder + "/").c_str());
        vorn::testing::UseVirtualClock(0);
        vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kNull);
        if (device.Initialize(nullptr, nullptr) != 0) std::abort();
    }
};

Scene& TheScene() {
    static Scene* scene = [] {
        auto* made = new Scene;
        std::atexit([] { std::filesystem::remove_all(TheScene().folder); });
        return made;
    }();
    return *scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scene& scene = TheScene();
    {
        std::ofstream file(scene.folder + "/sound.wav", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CSound sound;
    const int result = sound.LoadWaveFile("sound.wav");
    if (result < 0 || result > 10) std::abort();
    if (result == 0 && sound.GetBuffer()) {
        sound.SetFrequency(1.7);
        sound.Play();
        vorn::testing::AdvanceClock(20);
        vorn::testing::PumpAudio();
    }
    return 0;
}
