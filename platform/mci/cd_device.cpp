// The CD audio device: the disc, the time formats, and plays that a clock or the sound
// output's pulls move through the disc.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/faults.h"
#include "platform/dsound/sound_objects.h"
#include "platform/host/host.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/millisecond_clock.h"
#include "platform/mci/cd_audio.h"
#include "platform/mci/disc.h"
#include "platform/mci/mci.h"
#include "platform/user/user.h"

namespace vorn::platform {
namespace {

// ---- the disc's audio on its way to the sound output ---------------------------------
// A ring of two seconds that the main thread fills ahead of a looping voice of the
// sound device's mixer: the mixer resamples, mixes and records it like any buffer. The
// main thread follows the voice's position to know what was heard; it writes only the
// part of the ring the voice has passed.
constexpr std::uint32_t kRingFrames = 2 * 44100;
constexpr std::uint32_t kFillSectors = 16;  // per disc read
constexpr std::uint32_t kReadMargin = 2 * kSamplesPerSector;

struct Stream {
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(std::size_t(kRingFrames) * 2);
    Voice voice;
    std::uint64_t write = 0;     // frames written since the start
    std::uint64_t consumed = 0;  // frames the voice has passed
    std::uint32_t lastPosition = 0;
    DirectSound* output = nullptr;  // the device whose mixer plays the voice
    bool pulledByTests = false;     // tests pull the voice themselves

    Stream() {
        voice.data = reinterpret_cast<const std::uint8_t*>(samples.data());
        voice.frames = kRingFrames;
        voice.channels = 2;
        voice.bits = 16;
        voice.frequency = 44100;
        voice.looping = true;
    }
};

Stream& GetStream() {
    static Stream* stream = new Stream;  // the mixer may read it while statics are destroyed
    return *stream;
}

// Puts the voice into the mixer of the sound device that has the output, if any. True
// when something will consume the stream.
bool AttachStream() {
    Stream& stream = GetStream();
    if (stream.pulledByTests) return true;
    DirectSound* holder = DirectSound::Holder();
    if (holder != stream.output) {
        if (stream.output)
            stream.output->GetMixer().Remove(&stream.voice, stream.output->Threaded());
        stream.output = nullptr;
        stream.voice.playing = false;
        if (holder && holder->GetMixer().Add(&stream.voice)) stream.output = holder;
    }
    return stream.output != nullptr;
}

// Counts the frames the voice passed since the last look.
void TrackStream() {
    Stream& stream = GetStream();
    if (stream.voice.seek.load(std::memory_order_acquire) >= 0) return;  // not moved there yet
    const std::uint32_t position = stream.voice.position.load(std::memory_order_relaxed);
    stream.consumed += (position + kRingFrames - stream.lastPosition) % kRingFrames;
    stream.lastPosition = position;
}

// The voice starts over where the next frames will be written.
void RestartStream() {
    Stream& stream = GetStream();
    stream.voice.playing.store(false, std::memory_order_release);
    stream.lastPosition = static_cast<std::uint32_t>(stream.write % kRingFrames);
    stream.consumed = stream.write;
    stream.voice.seek.store(stream.lastPosition, std::memory_order_release);
}

struct Play {
    bool active = false;
    bool pulled = false;             // the sound output times it, else the clock
    std::uint32_t from = 0, to = 0;  // block addresses
    std::uint32_t readNext = 0;      // next sector to put in the ring
    std::uint64_t startFrame = 0;    // ring index of its first frame
    DWORD startClock = 0;
    HWND notify = nullptr;  // the window told how it ends
};

struct Device {
    MCIDEVICEID id = 0;
    std::unique_ptr<Disc> disc;
    DWORD timeFormat = MCI_FORMAT_MSF;
    std::uint32_t position = 0;  // while stopped
    Play play;
};

struct State {
    std::unique_ptr<Device> device;
    MCIDEVICEID lastId = 0;
};

State& GetState() {
    static State* state = new State;  // the frame's CD audio closes its device at exit
    return *state;
}

void Notify(const Device& device, HWND window, WPARAM how) {
    if (window) PostMessageA(window, MM_MCINOTIFY, how, static_cast<LPARAM>(device.id));
}

// Sectors of the play heard so far.
std::uint32_t Heard(const Play& play) {
    std::uint64_t sectors;
    if (play.pulled) {
        TrackStream();
        const std::uint64_t consumed = GetStream().consumed;
        sectors = consumed > play.startFrame ? (consumed - play.startFrame) / kSamplesPerSector : 0;
    } else {
        sectors = std::uint64_t(MillisecondClock() - play.startClock) * kSectorsPerSecond / 1000;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, play.to - play.from));
}

std::uint32_t CurrentAddress(const Device& device) {
    return device.play.active ? device.play.from + Heard(device.play) : device.position;
}

// Ends the play under way: `how` goes to the window waiting for it.
void EndPlay(Device& device, WPARAM how) {
    if (!device.play.active) return;
    if (device.play.pulled && GetStream().output) GetStream().output->CatchUp();  // heard up to now
    device.position = CurrentAddress(device);
    if (device.play.pulled) GetStream().voice.playing.store(false, std::memory_order_release);
    const HWND window = device.play.notify;
    device.play = Play{};
    Notify(device, window, how);
}

// Writes the play's coming sectors into the part of the ring the voice has passed, and
// silence after the play's end, which the voice may reach before the end is noticed.
void Fill(Device& device) {
    Play& play = device.play;
    if (!play.pulled) return;
    Stream& stream = GetStream();
    TrackStream();
    std::int16_t chunk[kFillSectors * kSamplesPerSector * 2];
    for (;;) {
        // The mixer reads a little around the position it last stored: keep off it.
        const std::uint64_t used = stream.write - stream.consumed + kReadMargin;
        const std::uint64_t space = used < kRingFrames ? kRingFrames - used : 0;
        const std::uint32_t sectors = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(kFillSectors, space / kSamplesPerSector));
        if (sectors == 0) return;
        const std::uint32_t fromDisc =
            std::min(sectors, play.to - std::min(play.readNext, play.to));
        if (fromDisc) device.disc->ReadAudio(play.readNext, fromDisc, chunk);
        std::fill(chunk + std::size_t(fromDisc) * kSamplesPerSector * 2,
                  chunk + std::size_t(sectors) * kSamplesPerSector * 2, std::int16_t{0});
        const std::size_t frames = std::size_t(sectors) * kSamplesPerSector;
        for (std::size_t f = 0; f < frames; ++f) {
            const std::size_t at = std::size_t((stream.write + f) % kRingFrames) * 2;
            stream.samples[at] = chunk[f * 2];
            stream.samples[at + 1] = chunk[f * 2 + 1];
        }
        stream.write += frames;
        play.readNext += fromDisc;
    }
}

// ---- time formats ------------------------------------------------------------------------
DWORD Msf(std::uint32_t sectors) {
    return MCI_MAKE_MSF(sectors / (60 * kSectorsPerSecond), sectors / kSectorsPerSecond % 60,
                        sectors % kSectorsPerSecond);
}

const DiscTrack* TrackNumbered(const DiscLayout& disc, unsigned number) {
    for (const DiscTrack& t : disc.tracks)
        if (t.number == static_cast<int>(number)) return &t;
    return nullptr;
}

const DiscTrack& TrackAt(const DiscLayout& disc, std::uint32_t address) {
    const DiscTrack* found = &disc.tracks.front();
    for (const DiscTrack& t : disc.tracks)
        if (t.start <= address) found = &t;
    return *found;
}

DWORD FromAddress(const Device& device, std::uint32_t address) {
    const DiscLayout& disc = device.disc->Layout();
    switch (device.timeFormat) {
        case MCI_FORMAT_MILLISECONDS:
            return static_cast<DWORD>(std::uint64_t(address + kLeadInSectors) * 1000 /
                                      kSectorsPerSecond);
        case MCI_FORMAT_TMSF: {
            const DiscTrack& track = TrackAt(disc, address);
            const DWORD into = Msf(address > track.start ? address - track.start : 0);
            return MCI_MAKE_TMSF(track.number, MCI_MSF_MINUTE(into), MCI_MSF_SECOND(into),
                                 MCI_MSF_FRAME(into));
        }
        default:
            return Msf(address + kLeadInSectors);
    }
}

DWORD FromLength(const Device& device, std::uint32_t sectors) {
    if (device.timeFormat == MCI_FORMAT_MILLISECONDS)
        return static_cast<DWORD>(std::uint64_t(sectors) * 1000 / kSectorsPerSecond);
    return Msf(sectors);
}

// A position in the device's format as a block address; false when it is off the disc.
bool ToAddress(const Device& device, DWORD value, std::uint32_t& address) {
    const DiscLayout& disc = device.disc->Layout();
    std::int64_t sectors = 0;
    switch (device.timeFormat) {
        case MCI_FORMAT_MILLISECONDS:
            sectors = std::int64_t(value) * kSectorsPerSecond / 1000 - kLeadInSectors;
            break;
        case MCI_FORMAT_TMSF: {
            const DiscTrack* track = TrackNumbered(disc, MCI_TMSF_TRACK(value));
            if (!track || MCI_TMSF_SECOND(value) > 59 || MCI_TMSF_FRAME(value) > 74) return false;
            sectors = track->start +
                      (std::int64_t(MCI_TMSF_MINUTE(value)) * 60 + MCI_TMSF_SECOND(value)) *
                          kSectorsPerSecond +
                      MCI_TMSF_FRAME(value);
            break;
        }
        default:
            if (MCI_MSF_SECOND(value) > 59 || MCI_MSF_FRAME(value) > 74 || (value >> 24) != 0)
                return false;
            sectors = (std::int64_t(MCI_MSF_MINUTE(value)) * 60 + MCI_MSF_SECOND(value)) *
                          kSectorsPerSecond +
                      MCI_MSF_FRAME(value) - kLeadInSectors;
            break;
    }
    // Positions inside the lead-in mean the disc's first sector.
    sectors = std::max<std::int64_t>(sectors, 0);
    if (sectors > disc.leadout) return false;
    address = static_cast<std::uint32_t>(sectors);
    return true;
}

// ---- commands ------------------------------------------------------------------------------
bool IsDriveLetter(const char* name) {
    return std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
           (name[2] == '\0' || ((name[2] == '\\' || name[2] == '/') && name[3] == '\0'));
}

MCIERROR OpenDisc(const char* element, std::unique_ptr<Disc>& disc) {
    std::string hostPath;
    const std::string& option = vorn::host::GetOptions().cdImage;
    if (!option.empty())
        hostPath = option;  // already a host path
    else if (element && *element && !IsDriveLetter(element))
        hostPath = HostPath(element);
    if (hostPath.empty()) {
        disc = OpenFirstAudioDrive();  // none: an empty drive
        return 0;
    }
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0) return MCIERR_FILE_NOT_FOUND;
    disc = OpenDiscImage(hostPath);
    return disc ? 0 : MCIERR_INVALID_FILE;
}

MCIERROR Open(DWORD_PTR flags, MCI_OPEN_PARMSA* parms) {
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    const bool typed =
        (flags & MCI_OPEN_TYPE_ID)
            ? reinterpret_cast<DWORD_PTR>(parms->lpstrDeviceType) == MCI_DEVTYPE_CD_AUDIO
            : (flags & MCI_OPEN_TYPE) && parms->lpstrDeviceType &&
                  strcasecmp(parms->lpstrDeviceType, "cdaudio") == 0;
    if (!typed) return MCIERR_INVALID_DEVICE_NAME;
    State& state = GetState();
    if (state.device) return MCIERR_DEVICE_OPEN;
    auto device = std::make_unique<Device>();
    const char* element = (flags & MCI_OPEN_ELEMENT) ? parms->lpstrElementName : nullptr;
    if (const MCIERROR error = OpenDisc(element, device->disc); error != 0) return error;
    device->id = ++state.lastId;
    if (device->disc) device->position = device->disc->Layout().tracks.front().start;
    parms->wDeviceID = device->id;
    state.device = std::move(device);
    return 0;
}

MCIERROR StartPlay(Device& device, DWORD_PTR flags, const MCI_PLAY_PARMS* parms) {
    if ((flags & (MCI_FROM | MCI_TO | MCI_NOTIFY)) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if (flags & MCI_WAIT) return MCIERR_UNSUPPORTED_FUNCTION;
    if (!device.disc) return MCIERR_DEVICE_NOT_READY;
    std::uint32_t from = CurrentAddress(device);
    std::uint32_t to = device.disc->Layout().leadout;
    if ((flags & MCI_FROM) && !ToAddress(device, parms->dwFrom, from)) return MCIERR_OUTOFRANGE;
    if ((flags & MCI_TO) && !ToAddress(device, parms->dwTo, to)) return MCIERR_OUTOFRANGE;
    if (from > to) return MCIERR_OUTOFRANGE;

    // The play under way gives way: superseded when this one notifies, else aborted.
    EndPlay(device, (flags & MCI_NOTIFY) ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED);
    const HWND window = (flags & MCI_NOTIFY) ? reinterpret_cast<HWND>(parms->dwCallback) : nullptr;
    device.position = from;
    if (from == to) {
        Notify(device, window, MCI_NOTIFY_SUCCESSFUL);
        return 0;
    }
    Play& play = device.play;
    play.active = true;
    play.pulled = AttachStream();
    play.from = play.readNext = from;
    play.to = to;
    play.notify = window;
    play.startClock = MillisecondClock();
    if (play.pulled) {
        if (GetStream().output)
            GetStream().output->CatchUp();  // what was due before plays without it
        RestartStream();
        play.startFrame = GetStream().write;
        Fill(device);
        GetStream().voice.playing.store(true, std::memory_order_release);
    }
    return 0;
}

MCIERROR Status(Device& device, DWORD_PTR flags, MCI_STATUS_PARMS* parms) {
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    const DiscLayout* disc = device.disc ? &device.disc->Layout() : nullptr;
    const DiscTrack* track = nullptr;
    const bool needsDisc =
        parms->dwItem == MCI_STATUS_POSITION || parms->dwItem == MCI_STATUS_LENGTH ||
        parms->dwItem == MCI_STATUS_NUMBER_OF_TRACKS || parms->dwItem == MCI_STATUS_CURRENT_TRACK ||
        parms->dwItem == MCI_CDA_STATUS_TYPE_TRACK;
    if (needsDisc && !disc) return MCIERR_DEVICE_NOT_READY;
    if (flags & MCI_TRACK) {
        if (!disc) return MCIERR_DEVICE_NOT_READY;
        track = TrackNumbered(*disc, parms->dwTrack);
        if (!track) return MCIERR_OUTOFRANGE;
    }
    DWORD_PTR value = 0;
    switch (parms->dwItem) {
        case MCI_STATUS_POSITION:
            if (track)
                value = FromAddress(device, track->start);
            else if (flags & MCI_STATUS_START)
                value = FromAddress(device, disc->tracks.front().start);
            else
                value = FromAddress(device, CurrentAddress(device));
            break;
        case MCI_STATUS_LENGTH:
            value = FromLength(device,
                               track ? track->length : disc->leadout - disc->tracks.front().start);
            break;
        case MCI_STATUS_NUMBER_OF_TRACKS:
            value = disc->tracks.size();
            break;
        case MCI_STATUS_CURRENT_TRACK:
            value = TrackAt(*disc, CurrentAddress(device)).number;
            break;
        case MCI_STATUS_MODE:
            value = !device.disc         ? MCI_MODE_NOT_READY
                    : device.play.active ? MCI_MODE_PLAY
                                         : MCI_MODE_STOP;
            break;
        case MCI_STATUS_MEDIA_PRESENT:
        case MCI_STATUS_READY:
            value = device.disc ? TRUE : FALSE;
            break;
        case MCI_STATUS_TIME_FORMAT:
            value = device.timeFormat;
            break;
        case MCI_CDA_STATUS_TYPE_TRACK:
            if (!track) return MCIERR_MISSING_PARAMETER;
            value = track->audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
            break;
        default:
            return MCIERR_UNSUPPORTED_FUNCTION;
    }
    parms->dwReturn = value;
    return 0;
}

MCIERROR Set(Device& device, DWORD_PTR flags, const MCI_SET_PARMS* parms) {
    if (flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED | MCI_SET_AUDIO))
        return MCIERR_UNSUPPORTED_FUNCTION;
    if (!(flags & MCI_SET_TIME_FORMAT)) return MCIERR_MISSING_PARAMETER;
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD format = parms->dwTimeFormat;
    if (format != MCI_FORMAT_MSF && format != MCI_FORMAT_TMSF && format != MCI_FORMAT_MILLISECONDS)
        return MCIERR_BAD_TIME_FORMAT;
    device.timeFormat = format;
    return 0;
}

// Commands other than a play report their end at once when asked to.
void Completed(const Device& device, DWORD_PTR flags, DWORD_PTR params) {
    if ((flags & MCI_NOTIFY) && params)
        Notify(
            device,
            reinterpret_cast<HWND>(reinterpret_cast<const MCI_GENERIC_PARMS*>(params)->dwCallback),
            MCI_NOTIFY_SUCCESSFUL);
}

}  // namespace

void PollCdAudio() {
    State& state = GetState();
    if (!state.device || !state.device->play.active) return;
    Device& device = *state.device;
    Stream& stream = GetStream();
    if (device.play.pulled && !stream.pulledByTests) {
        if (!stream.output || DirectSound::Holder() != stream.output) {
            // The sound device went away under the play: the clock times the rest.
            device.play.startClock =
                MillisecondClock() - Heard(device.play) * 1000 / kSectorsPerSecond;
            device.play.pulled = false;
            stream.output = nullptr;
        } else {
            stream.output->CatchUp();  // the null and capture sinks make what is due
        }
    }
    if (Heard(device.play) >= device.play.to - device.play.from) {
        EndPlay(device, MCI_NOTIFY_SUCCESSFUL);
        return;
    }
    Fill(device);
}

void CdAudioOutputClosing(const void* device) {
    Stream& stream = GetStream();
    if (stream.output == device) stream.output = nullptr;
}

void SetCdAudioPulled(bool pulled) { GetStream().pulledByTests = pulled; }

void PullCdAudio(std::int16_t* samples, std::size_t frames) {
    Voice& voice = GetStream().voice;
    const auto* ring = reinterpret_cast<const std::int16_t*>(voice.data);
    const std::int64_t seek = voice.seek.exchange(-1);
    if (seek >= 0) voice.position = static_cast<std::uint32_t>(seek);
    std::uint32_t position = voice.position;
    const bool playing = voice.playing;
    for (std::size_t f = 0; f < frames; ++f) {
        samples[f * 2] = playing ? ring[std::size_t(position) * 2] : 0;
        samples[f * 2 + 1] = playing ? ring[std::size_t(position) * 2 + 1] : 0;
        if (playing) position = (position + 1) % voice.frames;
    }
    voice.position = position;
}

}  // namespace vorn::platform

using namespace vorn::platform;

MCIERROR mciSendCommand(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR params) {
    std::int64_t result = MCIERR_HARDWARE;
    if (ShouldFail("mciSendCommand",
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(message)), &result))
        return static_cast<MCIERROR>(result);
    State& state = GetState();
    if (message == MCI_OPEN) return Open(flags, reinterpret_cast<MCI_OPEN_PARMSA*>(params));
    if (!state.device || state.device->id != id || id == 0) return MCIERR_INVALID_DEVICE_ID;
    Device& device = *state.device;
    MCIERROR error = 0;
    switch (message) {
        case MCI_PLAY:
            return StartPlay(device, flags, reinterpret_cast<const MCI_PLAY_PARMS*>(params));
        case MCI_STOP:
            EndPlay(device, MCI_NOTIFY_ABORTED);
            break;
        case MCI_STATUS:
            error = Status(device, flags, reinterpret_cast<MCI_STATUS_PARMS*>(params));
            break;
        case MCI_SET:
            error = Set(device, flags, reinterpret_cast<const MCI_SET_PARMS*>(params));
            break;
        case MCI_CLOSE: {
            EndPlay(device, MCI_NOTIFY_ABORTED);
            Completed(device, flags, params);
            state.device.reset();
            return 0;
        }
        default:
            return MCIERR_UNRECOGNIZED_COMMAND;
    }
    if (error == 0) Completed(device, flags, params);
    return error;
}
