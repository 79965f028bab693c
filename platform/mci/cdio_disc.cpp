// Drives and the disc images other than cue sheets, through libcdio. Its image driver
// reads on past a disc's end and hands .toc raw audio over in its stored big-endian
// order; reads here stop at the lead-out and put the samples into host order.
#include <cdio/cdio.h>
// After cdio.h, which brings the types it needs.
#include <cdio/cd_types.h>
#include <cdio/logging.h>

#include <cstring>

#include "platform/mci/cdio_disc.h"

namespace vorn::platform {
namespace {

// The library's messages would go to the game's standard error.
void Quiet(cdio_log_level_t, const char*) {}

// The handler is installed in the initializer of a function-local static, which C++ runs only
// once, even when several threads reach it, so later calls only read the flag.
void QuietOnce() {
    static const bool quiet = (cdio_log_set_handler(Quiet), true);
    (void)quiet;
}

class CdioDisc : public Disc {
public:
    ~CdioDisc() override {
        // Open can fail after cdio_open has succeeded, so the handle is released here rather than
        // on each error path.
        if (m_cdio) cdio_destroy(m_cdio);
    }
    bool Open(const char* source, std::string* error);
    bool ReadAudio(std::uint32_t lba, std::uint32_t count, std::int16_t* samples) override;

private:
    CdIo_t* m_cdio = nullptr;
    // True for the cdrdao image driver; ReadAudio then reverses the two bytes of every 16-bit
    // sample it reads.
    bool m_swap = false;
};

bool CdioDisc::Open(const char* source, std::string* error) {
    QuietOnce();
    m_cdio = cdio_open(source, DRIVER_UNKNOWN);
    if (!m_cdio) {
        if (error) *error = std::string("no disc in ") + (source ? source : "a drive");
        return false;
    }
    m_swap = cdio_get_driver_id(m_cdio) == DRIVER_CDRDAO;
    const track_t first = cdio_get_first_track_num(m_cdio);
    const track_t count = cdio_get_num_tracks(m_cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
        if (error) *error = "no table of contents";
        return false;
    }
    const lsn_t leadout = cdio_get_track_lsn(m_cdio, CDIO_CDROM_LEADOUT_TRACK);
    for (track_t t = first; t < first + count; ++t) {
        const lsn_t start = cdio_get_track_lsn(m_cdio, t);
        // Tracks whose start is unknown or lies before block 0 are left out, so the list can be
        // shorter than the disc's track count.
        if (start == CDIO_INVALID_LSN || start < 0) continue;
        m_layout.tracks.push_back({t, static_cast<std::uint32_t>(start), 0,
                                   cdio_get_track_format(m_cdio, t) == TRACK_FORMAT_AUDIO});
    }
    // The lead-out must lie past the last kept track, or that track would have no sectors.
    if (m_layout.tracks.empty() || leadout == CDIO_INVALID_LSN ||
        leadout <= static_cast<lsn_t>(m_layout.tracks.back().start)) {
        if (error) *error = "no table of contents";
        return false;
    }
    m_layout.leadout = static_cast<std::uint32_t>(leadout);
    for (std::size_t t = 0; t < m_layout.tracks.size(); ++t) {
        const std::uint32_t next =
            t + 1 < m_layout.tracks.size() ? m_layout.tracks[t + 1].start : m_layout.leadout;
        // Each track runs to the next kept track's start, and the last one runs to the lead-out; a
        // start that does not rise gives length 0 instead of a wrapped value.
        m_layout.tracks[t].length =
            next > m_layout.tracks[t].start ? next - m_layout.tracks[t].start : 0;
    }
    return true;
}

bool CdioDisc::ReadAudio(std::uint32_t lba, std::uint32_t count, std::int16_t* samples) {
    // Clearing the whole buffer first means that sectors before the first track, sectors of data
    // tracks and sectors past the lead-out stay silent without further work.
    std::memset(samples, 0, std::size_t(count) * kAudioSectorBytes);
    bool ok = true;
    std::uint32_t done = 0;
    while (done < count && lba + done < m_layout.leadout) {
        const std::uint32_t sector = lba + done;
        // The run of sectors up to the next track's start, or the lead-out.
        const DiscTrack* track = nullptr;
        // The last listed track that starts at or before the sector owns it; no track does for
        // sectors before the first track, and those stay silent.
        for (const DiscTrack& t : m_layout.tracks)
            if (t.start <= sector) track = &t;
        std::uint32_t end = m_layout.leadout;
        // For tracks at 0 and 1000, a lead-out of 2000 and a read of 20 sectors from 990, the
        // first run is the 10 sectors up to 1000 and the second run is the other 10.
        for (const DiscTrack& t : m_layout.tracks)
            if (t.start > sector) {
                end = t.start;
                break;
            }
        const std::uint32_t run = std::min(count - done, end - sector);
        std::int16_t* out = samples + std::size_t(done) * kSamplesPerSector * 2;
        if (track && track->audio) {
            if (cdio_read_audio_sectors(m_cdio, out, sector, run) != DRIVER_OP_SUCCESS) {
                // A failed run is zeroed and reported through the result, and the later runs are
                // still read.
                std::memset(out, 0, std::size_t(run) * kAudioSectorBytes);
                ok = false;
            } else if (m_swap) {
                auto* bytes = reinterpret_cast<unsigned char*>(out);
                for (std::size_t b = 0; b < std::size_t(run) * kAudioSectorBytes; b += 2)
                    std::swap(bytes[b], bytes[b + 1]);
            }
        }
        done += run;
    }
    return ok;
}

}  // namespace

std::unique_ptr<Disc> OpenCdioDisc(const char* source, std::string* error) {
    auto disc = std::make_unique<CdioDisc>();
    if (!disc->Open(source, error)) return nullptr;
    return disc;
}

std::unique_ptr<Disc> OpenFirstAudioDrive() {
    QuietOnce();
    char** drives = cdio_get_devices_with_cap(nullptr, CDIO_FS_AUDIO, false);
    std::unique_ptr<Disc> disc;
    // Each listed device is tried in turn until one opens with a table of contents; the reasons
    // for the failures are not kept.
    for (char** d = drives; d && *d && !disc; ++d) disc = OpenCdioDisc(*d, nullptr);
    // The device list is freed whether or not a drive opened; the chosen disc keeps the handle it
    // opened itself.
    if (drives) cdio_free_device_list(drives);
    return disc;
}

}  // namespace vorn::platform
