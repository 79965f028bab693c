// The built-in General MIDI synthesizer behind output device 0 and MIDI_MAPPER.
#include "platform/midi/midi_devices.h"

namespace vorn::platform {
namespace {

class SilentSynth final : public MidiOutDevice {
public:
    void Short(const BYTE*, std::size_t, DWORD) override {}
    void Long(const BYTE*, std::size_t) override {}
};

}  // namespace

std::unique_ptr<MidiOutDevice> OpenBuiltInSynth() { return std::make_unique<SilentSynth>(); }

}  // namespace vorn::platform
