// MIDI output: the handle table and the operations over it.
//
// Sends take the table's lock only for the time of the send itself (a queue push for
// the synthesizer, a port write for a host port), so that a close from another thread
// can never free a device under a send.
#include <cstring>
#include <mutex>

#include "platform/base/faults.h"
#include "platform/base/handle_values.h"
#include "platform/midi/midi_devices.h"

namespace vorn::platform {

// Sends 48 control changes, three per channel: controller 64 (sustain), then 120 (all sound off),
// then 123 (all notes off), each with value 0.
void MidiOutDevice::Reset() {
    for (BYTE channel = 0; channel < 16; ++channel) {
        for (BYTE controller : {BYTE{64}, BYTE{120}, BYTE{123}}) {
            const BYTE bytes[3] = {static_cast<BYTE>(0xB0 | channel), controller, 0};
            // The third byte is 0, so the packed form needs only status and controller; for
            // channel 3 and controller 120 it is 0xB3 | 0x78 << 8 = 0x78B3.
            Short(bytes, 3, bytes[0] | (bytes[1] << 8));
        }
    }
}

}  // namespace vorn::platform

namespace {

using vorn::platform::MidiOutDevice;

// At most 64 output handles are open at once; the next open gets MMSYSERR_ALLOCATED.
constexpr int kMaxHandles = 64;

// A slot is taken while `device` is non-null: midiOutOpen looks only at `device`, and midiOutClose
// clears both fields.
struct OutSlot {
    std::unique_ptr<MidiOutDevice> device;
    HMIDIOUT handle = nullptr;  // a fresh value of the layer's handle counter
};

struct OutTable {
    std::mutex lock;
    OutSlot slots[kMaxHandles];
};

OutTable& Table() {
    static OutTable* table = new OutTable;  // handles may be closed at exit
    return *table;
}

// The slot of a handle, with the table locked; null for an invalid handle. Handles are
// never reused, so a closed one stays invalid after its slot is taken again.
OutSlot* Find(OutTable& table, HMIDIOUT handle) {
    // Free slots hold a null handle, so without this check a null handle would match a free slot.
    if (!handle) return nullptr;
    for (auto& entry : table.slots)
        if (entry.handle == handle) return &entry;
    return nullptr;
}

// The device of a handle, with the table locked; null for an invalid handle.
MidiOutDevice* FindDevice(OutTable& table, HMIDIOUT handle) {
    OutSlot* slot = Find(table, handle);
    return slot ? slot->device.get() : nullptr;
}

// The header rules shared by prepare, send and unprepare: a non-null header of exactly
// sizeof(MIDIHDR), with non-null data of 1 to 65536 bytes.
bool ValidHeader(LPMIDIHDR header, UINT size) {
    return header && size == sizeof(MIDIHDR) && header->lpData && header->dwBufferLength > 0 &&
           header->dwBufferLength <= 65536;
}

}  // namespace

UINT midiOutGetNumDevs() {
    if (vorn::platform::ShouldFail("midiOutGetNumDevs")) return 0;
    // With two host ports this returns 3; ids 1 and 2 then name ports[0] and ports[1].
    return 1 + static_cast<UINT>(vorn::platform::HostMidiOutPorts().size());
}

MMRESULT midiOutGetDevCapsA(UINT_PTR id, LPMIDIOUTCAPSA caps, UINT size) {
    if (!caps || size != sizeof(MIDIOUTCAPSA)) return MMSYSERR_INVALPARAM;
    std::string name;
    WORD technology = MOD_MIDIPORT;
    if (id == 0 || id == MIDI_MAPPER) {
        name = "vornSDK GM Synth";
        technology = MOD_SWSYNTH;
    } else {
        const auto ports = vorn::platform::HostMidiOutPorts();
        // Id 0 is handled above, so id - 1 cannot wrap; with two ports, id 3 gives 2 >= 2 and is
        // refused.
        if (id - 1 >= ports.size()) return MMSYSERR_BADDEVICEID;
        name = ports[id - 1];
    }
    std::memset(caps, 0, sizeof *caps);
    // After the memset, copying at most 31 bytes leaves the last byte zero, so a longer name is
    // cut but stays terminated.
    std::strncpy(caps->szPname, name.c_str(), MAXPNAMELEN - 1);
    caps->wTechnology = technology;
    caps->wVoices = technology == MOD_SWSYNTH ? 256 : 0;
    caps->wNotes = technology == MOD_SWSYNTH ? 256 : 0;
    caps->wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutOpen(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) {
    if (!handle) return MMSYSERR_INVALPARAM;
    *handle = nullptr;
    if ((flags & CALLBACK_TYPEMASK) != CALLBACK_NULL) return MMSYSERR_INVALFLAG;
    std::int64_t failure = MIDIERR_NODEVICE;
    if (vorn::platform::ShouldFail("midiOutOpen", nullptr, &failure))
        return static_cast<MMRESULT>(failure);
    std::unique_ptr<MidiOutDevice> device;
    if (id == 0 || id == MIDI_MAPPER) {
        // While recording is on, the recording device replaces the built-in synthesizer for id 0
        // and MIDI_MAPPER.
        device = vorn::platform::OpenRecordingMidiOut();
        if (!device) device = vorn::platform::OpenBuiltInSynth();
    } else {
        if (id - 1 >= vorn::platform::HostMidiOutPorts().size()) return MMSYSERR_BADDEVICEID;
        device = vorn::platform::OpenHostMidiOut(id - 1);
    }
    if (!device) return MIDIERR_NODEVICE;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    // The device is opened before a slot is sought. When no slot is free, `device` is destroyed
    // after `guard`, so it is released outside the lock.
    for (auto& entry : table.slots) {
        if (entry.device) continue;
        entry.device = std::move(device);
        entry.handle = vorn::platform::NewHandle<HMIDIOUT>();
        *handle = entry.handle;
        return MMSYSERR_NOERROR;
    }
    return MMSYSERR_ALLOCATED;
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message) {
    if (vorn::platform::ShouldFail("midiOutShortMsg")) return MMSYSERR_ERROR;
    const BYTE bytes[3] = {static_cast<BYTE>(message), static_cast<BYTE>(message >> 8),
                           static_cast<BYTE>(message >> 16)};
    const std::size_t length = vorn::platform::ShortMessageLength(bytes[0]);
    auto& table = Table();
    std::lock_guard guard(table.lock);
    MidiOutDevice* device = FindDevice(table, handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    // The handle is checked first, so an unknown handle reports MMSYSERR_INVALHANDLE even when the
    // status byte is also bad.
    if (length == 0) return MMSYSERR_INVALPARAM;
    // Bytes past the message's length are dropped: a program change 0x1205C0 has length 2 and is
    // sent as 0x05C0.
    const DWORD packed = message & (length == 1 ? 0xFFu : length == 2 ? 0xFFFFu : 0xFFFFFFu);
    device->Short(bytes, length, packed);
    return MMSYSERR_NOERROR;
}

// The lock is held only for the handle check. The header is the caller's memory and is not
// protected by the table.
MMRESULT midiOutPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT size) {
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        if (!Find(table, handle)) return MMSYSERR_INVALHANDLE;
    }
    if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
    // Clears a DONE left over from an earlier send, so that DONE again means that the next send
    // has finished.
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT size) {
    if (vorn::platform::ShouldFail("midiOutLongMsg")) return MMSYSERR_ERROR;
    auto& table = Table();
    // The lock is held through the whole send, so a close on another thread waits until Long has
    // returned.
    std::lock_guard guard(table.lock);
    MidiOutDevice* device = FindDevice(table, handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    const auto* bytes = reinterpret_cast<const BYTE*>(header->lpData);
    // ValidHeader guarantees at least one byte, so bytes[0] can be read. Only the first byte is
    // checked.
    if (bytes[0] != 0xF0 && bytes[0] != 0xF7) return MMSYSERR_INVALPARAM;
    device->Long(bytes, header->dwBufferLength);
    header->dwFlags |= MHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT size) {
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        if (!Find(table, handle)) return MMSYSERR_INVALHANDLE;
    }
    if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT handle) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    MidiOutDevice* device = FindDevice(table, handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    device->Reset();
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT handle) {
    std::unique_ptr<MidiOutDevice> closing;
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        OutSlot* slot = Find(table, handle);
        if (!slot) return MMSYSERR_INVALHANDLE;
        closing = std::move(slot->device);
        // With both `device` and `handle` cleared, the slot is free for the next open, and Find no
        // longer matches this handle.
        slot->handle = nullptr;
    }
    return MMSYSERR_NOERROR;  // the device is released outside the lock
}
