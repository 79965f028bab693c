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

#include "platform/host/host.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/millisecond_clock.h"
#include "platform/mci/cd_audio.h"
#include "platform/mci/disc.h"
#include "platform/mci/mci.h"
#include "platform/testing/faults.h"
#include "platform/user/user.h"

namespace vorn::platform {
namespace {

// ---- the buffer between the disc reader (main thread) and the sound output -----------
// Single producer, single consumer. Indices count stereo frames since the start and
// never wrap; the consumer skips to `discardTo` when the producer drops what it wrote.
constexpr std::size_t kRingFrames = 2 * 44100;
constexpr std::uint32_t kFillSectors = 16;  // per disc read

struct Ring {
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(kRingFrames * 2);
    std::atomic<std::uint64_t> write{0};
    std::atomic<std::uint64_t> read{0};
    std::atomic<std::uint64_t> discardTo{0};
};

Ring& GetRing() {
    static Ring* ring = new Ring;  // the sound output may pull while statics are destroyed
    return *ring;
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
    bool pulled = false;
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
        const std::uint64_t read = GetRing().read.load(std::memory_order_acquire);
        sectors = read > play.startFrame ? (read - play.startFrame) / kSamplesPerSector : 0;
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
    device.position = CurrentAddress(device);
    Ring& ring = GetRing();
    ring.discardTo.store(ring.write.load(std::memory_order_relaxed), std::memory_order_release);
    const HWND window = device.play.notify;
    device.play = Play{};
    Notify(device, window, how);
}

void Fill(Device& device) {
    Play& play = device.play;
    Ring& ring = GetRing();
    std::int16_t chunk[kFillSectors * kSamplesPerSector * 2];
    while (play.readNext < play.to) {
        const std::uint64_t write = ring.write.load(std::memory_order_relaxed);
        const std::uint64_t read = std::max(ring.read.load(std::memory_order_acquire),
                                            ring.discardTo.load(std::memory_order_relaxed));
        const std::uint64_t space = kRingFrames - (write - read);
        const std::uint32_t sectors = std::min<std::uint64_t>(
            {kFillSectors, space / kSamplesPerSector, play.to - play.readNext});
        if (sectors == 0) return;
        device.disc->ReadAudio(play.readNext, sectors, chunk);
        const std::size_t frames = std::size_t(sectors) * kSamplesPerSector;
        for (std::size_t f = 0; f < frames; ++f) {
            const std::size_t at = ((write + f) % kRingFrames) * 2;
            ring.samples[at] = chunk[f * 2];
            ring.samples[at + 1] = chunk[f * 2 + 1];
        }
        ring.write.store(write + frames, std::memory_order_release);
        play.readNext += sectors;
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
    play.pulled = GetState().pulled;
    play.from = play.readNext = from;
    play.to = to;
    play.notify = window;
    play.startFrame = GetRing().write.load(std::memory_order_relaxed);
    play.startClock = MillisecondClock();
    Fill(device);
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
    if (Heard(device.play) >= device.play.to - device.play.from) {
        EndPlay(device, MCI_NOTIFY_SUCCESSFUL);
        return;
    }
    Fill(device);
}

void SetCdAudioPulled(bool pulled) { GetState().pulled = pulled; }

void PullCdAudio(std::int16_t* samples, std::size_t frames) {
    Ring& ring = GetRing();
    std::uint64_t read = ring.read.load(std::memory_order_relaxed);
    const std::uint64_t discard = ring.discardTo.load(std::memory_order_acquire);
    if (discard > read) read = discard;
    const std::uint64_t available = ring.write.load(std::memory_order_acquire) - read;
    const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(available, frames));
    for (std::size_t f = 0; f < taken; ++f) {
        const std::size_t at = ((read + f) % kRingFrames) * 2;
        samples[f * 2] = ring.samples[at];
        samples[f * 2 + 1] = ring.samples[at + 1];
    }
    std::memset(samples + taken * 2, 0, (frames - taken) * 2 * sizeof(std::int16_t));
    ring.read.store(read + taken, std::memory_order_release);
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
