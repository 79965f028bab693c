// The CD audio device through mciSendCommand: the table of contents in each time
// format, plays timed by the clock or by the sound output's pulls, how each play ends,
// and the refusals.
#include <cstdlib>
#include <cstring>

#include "platform/dsound/dsound.h"
#include "platform/ole/com.h"

#include "cd_fixture.h"

namespace vorn::test {
namespace {

// Adds to CdTest an open device id and thin wrappers over mciSendCommand; m_disc, m_image,
// m_notes, m_window and helpers such as Advance, Pump, Msf, Tmsf and Ms come from CdTest.
class MciCdTest : public CdTest {
protected:
    // Closes the device only when one is open, since a test that closes it itself sets m_device
    // back to 0. It also clears the cdImage option, which the last test sets, so the option cannot
    // reach a later test's opens. The base teardown runs last.
    void TearDown() override {
        if (m_device) mciSendCommand(m_device, MCI_CLOSE, 0, 0);
        vorn::host::GetOptions().cdImage.clear();
        CdTest::TearDown();
    }

    // MCI_OPEN_ELEMENT is passed only with a non-null element, so Open(nullptr) opens the device
    // type alone. The id is stored only on success, so a refused open leaves m_device as it was
    // and returns the MCI error for the test to compare.
    MCIERROR Open(const char* element) {
        MCI_OPEN_PARMSA open{};
        open.lpstrDeviceType = "CDAudio";
        open.lpstrElementName = element;
        const MCIERROR error =
            mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | (element ? MCI_OPEN_ELEMENT : 0),
                           reinterpret_cast<DWORD_PTR>(&open));
        if (error == 0) m_device = open.wDeviceID;
        return error;
    }
    // Opens the fixture's disc image and sets its time format; every position and length the test
    // passes or reads afterwards is in that format.
    void OpenImage(DWORD format) {
        ASSERT_EQ(Open(m_image.c_str()), 0u);
        // Fields in order: callback, time format, audio channel.
        MCI_SET_PARMS set{0, format, 0};
        ASSERT_EQ(mciSendCommand(m_device, MCI_SET, MCI_SET_TIME_FORMAT,
                                 reinterpret_cast<DWORD_PTR>(&set)),
                  0u);
    }
    // Asks for one status item, with MCI_TRACK in `flags` when `track` selects a track. A failing
    // call is reported with the item number.
    DWORD Status(DWORD item, DWORD track = 0, DWORD_PTR flags = 0) {
        MCI_STATUS_PARMS parms{0, 0, item, track};
        EXPECT_EQ(mciSendCommand(m_device, MCI_STATUS, MCI_STATUS_ITEM | flags,
                                 reinterpret_cast<DWORD_PTR>(&parms)),
                  0u)
            << "item " << item;
        return static_cast<DWORD>(parms.dwReturn);
    }
    // The callback field carries m_window, so with MCI_NOTIFY the play's end is posted there, and
    // the tests read the codes back from m_notes. Callers leave MCI_FROM or MCI_TO out of `flags`
    // to have `from` or `to` ignored.
    MCIERROR Play(DWORD from, DWORD to, DWORD_PTR flags = MCI_FROM | MCI_TO | MCI_NOTIFY) {
        MCI_PLAY_PARMS play{reinterpret_cast<DWORD_PTR>(m_window), from, to};
        return mciSendCommand(m_device, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play));
    }

    // 0 means no device is open; TearDown closes only a non-zero id.
    MCIDEVICEID m_device = 0;
};

TEST_F(MciCdTest, TrackTableMatchesTheDiscInEachTimeFormat) {
    OpenImage(MCI_FORMAT_MSF);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 3u);
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), static_cast<DWORD>(TRUE));
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, 2, MCI_TRACK), MCI_CDA_TRACK_AUDIO);
    // The disc length is the leadout frame count with no offset. Positions below are shifted by
    // 150 frames, the two seconds of 75 frames each that MSF addresses count before frame 0.
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), Msf(m_disc.leadout));
    for (int t = 1; t <= 3; ++t) {
        const std::uint32_t start = m_disc.starts[t - 1], length = m_disc.lengths[t - 1];
        // Set again on each pass because the pass before ends in milliseconds.
        MCI_SET_PARMS set{0, MCI_FORMAT_MSF, 0};
        mciSendCommand(m_device, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
        EXPECT_EQ(Status(MCI_STATUS_POSITION, t, MCI_TRACK), Msf(start + 150)) << t;
        EXPECT_EQ(Status(MCI_STATUS_LENGTH, t, MCI_TRACK), Msf(length)) << t;
        set.dwTimeFormat = MCI_FORMAT_TMSF;
        mciSendCommand(m_device, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
        // TMSF positions count from the track's own start, so each track begins at frame 0 of its
        // own number.
        EXPECT_EQ(Status(MCI_STATUS_POSITION, t, MCI_TRACK), Tmsf(t, 0)) << t;
        EXPECT_EQ(Status(MCI_STATUS_LENGTH, t, MCI_TRACK), Msf(length)) << t;
        set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
        mciSendCommand(m_device, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
        // Frames become milliseconds as frames × 1000 / 75 with integer division; a track at frame
        // 0 gives (0 + 150) × 1000 / 75 = 2000.
        EXPECT_EQ(Status(MCI_STATUS_POSITION, t, MCI_TRACK), (start + 150) * 1000 / 75) << t;
        EXPECT_EQ(Status(MCI_STATUS_LENGTH, t, MCI_TRACK), length * 1000 / 75) << t;
    }
    // The format stays as last set.
    EXPECT_EQ(Status(MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS);
}

TEST_F(MciCdTest, PlayFollowsTheClockAndNotifiesAtItsEnd) {
    OpenImage(MCI_FORMAT_TMSF);
    // From track 2's start to track 3's start, so the play covers exactly track 2.
    ASSERT_EQ(Play(Tmsf(2, 0), Tmsf(3, 0)), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
    Advance(1000);
    // One second is 75 frames, so the position is 75 frames into track 2.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), Tmsf(2, 75));
    EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), 2u);
    EXPECT_TRUE(m_notes.empty());
    // The rest of track 2's length brings the clock exactly to the end point.
    Advance(Ms(m_disc.lengths[1]) - 1000);
    EXPECT_EQ(m_notes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    // A finished play stops on its end point.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), Tmsf(3, 0));
    // Without a start the play goes on from the position; without an end, to the disc's.
    ASSERT_EQ(Play(0, 0, MCI_NOTIFY), 0u);
    Advance(Ms(m_disc.lengths[2]));
    EXPECT_EQ(m_notes.size(), 2u);
    // Track 3 plus its whole length is the end of the disc.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), Tmsf(3, m_disc.lengths[2]));
}

TEST_F(MciCdTest, EachWayAPlayEndsIsNotified) {
    OpenImage(MCI_FORMAT_MSF);
    // Msf(150) is the disc's frame 0; the end is the leadout with the same offset.
    const DWORD start = Msf(150), end = Msf(150 + m_disc.leadout);
    Play(start, end);
    Play(start, end);                          // the first play is superseded
    mciSendCommand(m_device, MCI_STOP, 0, 0);  // the second is aborted
    Play(start, end);
    Play(start, end, MCI_FROM);                // a play without notification aborts the one before
    mciSendCommand(m_device, MCI_STOP, 0, 0);  // stopping a stopped disc says nothing
    Play(start, end);
    mciSendCommand(m_device, MCI_CLOSE, 0, 0);  // a close aborts too
    // Reset so TearDown does not close the device again; the next Play goes to id 0.
    m_device = 0;
    // A play sent to no open device adds nothing to the list below.
    Play(start, start);
    // Pump delivers the notifications posted so far before the list is compared.
    Pump();
    EXPECT_EQ(m_notes, (std::vector<WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED,
                                            MCI_NOTIFY_ABORTED, MCI_NOTIFY_ABORTED}));
    // An empty range completes at once.
    OpenImage(MCI_FORMAT_MSF);
    m_notes.clear();
    // With `from` equal to `to`, the play ends at once and is successful.
    ASSERT_EQ(Play(start, start), 0u);
    Pump();
    EXPECT_EQ(m_notes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
}

TEST_F(MciCdTest, PulledAudioIsTheTracksSamplesAndMovesThePosition) {
    // From here the position moves by the frames pulled, not by the clock.
    vorn::platform::SetCdAudioPulled(true);
    OpenImage(MCI_FORMAT_TMSF);
    // MCI_TO is absent, so the second Tmsf(3, 0) is ignored and the play runs to the disc's end.
    ASSERT_EQ(Play(Tmsf(3, 0), Tmsf(3, 0), MCI_FROM | MCI_NOTIFY), 0u);
    // `heard` holds two samples per frame, left and right.
    const std::size_t frames = std::size_t(m_disc.lengths[2]) * discgen::kSectorFrames;
    const auto tone = discgen::TrackTone(3);
    std::vector<std::int16_t> heard(frames * 2);
    Advance(60000);  // the clock does not time a pulled play
    EXPECT_EQ(Status(MCI_STATUS_POSITION), Tmsf(3, 0));
    // Pulled in uneven pieces, as a sound output asks.
    for (std::size_t done = 0; done < frames;) {
        // Pieces of 441 frames; the last is shorter when the track's frame count is not a multiple
        // of 441.
        const std::size_t piece = std::min<std::size_t>(441, frames - done);
        vorn::platform::PullCdAudio(heard.data() + done * 2, piece);
        done += piece;
        Pump();
        // The check runs only when a piece ends exactly on 75 sectors, one second of audio.
        if (done == 75 * discgen::kSectorFrames) {
            EXPECT_EQ(Status(MCI_STATUS_POSITION), Tmsf(3, 75));
        }
    }
    // The samples match track 3's generated tone exactly.
    EXPECT_EQ(heard, tone);
    EXPECT_EQ(m_notes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    // 32 frames of two channels fill all 64 samples; past the disc's end a pull gives silence.
    std::int16_t after[64];
    vorn::platform::PullCdAudio(after, 32);
    EXPECT_TRUE(std::all_of(after, after + 64, [](std::int16_t v) { return v == 0; }));
}

TEST_F(MciCdTest, SoundOutputRecordsTheTrackAtItsTime) {
    // COM must be initialised for CoCreateInstance, and it is uninitialised at the end.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Audio output goes to the capture buffer that TakeCapturedAudio reads.
    vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kCapture);
    LPDIRECTSOUND sound = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                               reinterpret_cast<LPVOID*>(&sound)),
              S_OK);
    ASSERT_EQ(sound->Initialize(nullptr), DS_OK);
    OpenImage(MCI_FORMAT_TMSF);
    // Whatever is captured before the play is drained and thrown away, so `heard` starts with the
    // play.
    Advance(300);
    vorn::testing::PumpAudio();
    vorn::testing::TakeCapturedAudio();

    ASSERT_EQ(Play(Tmsf(2, 0), Tmsf(3, 0)), 0u);
    Advance(1000);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), Tmsf(2, 75));
    const auto tone = discgen::TrackTone(2);
    auto heard = vorn::testing::TakeCapturedAudio();
    // One second of play gives 44100 captured frames.
    ASSERT_EQ(heard.Frames(), 44100u);
    // The rest of track 2 plus 200 ms, so the capture runs past the play's end.
    Advance(Ms(m_disc.lengths[1]) - 1000 + 200);
    EXPECT_EQ(m_notes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    const auto rest = vorn::testing::TakeCapturedAudio();
    heard.bytes.insert(heard.bytes.end(), rest.bytes.begin(), rest.bytes.end());
    const std::size_t frames = tone.size() / 2;
    // At least a tenth of a second, 4410 frames, is captured after the tone.
    ASSERT_GE(heard.Frames(), frames + 44100 / 10);
    int worst = 0;
    for (std::size_t f = 0; f < heard.Frames(); ++f)
        for (int c = 0; c < 2; ++c) {
            // Frames past the tone must be silent.
            const int expected = f < frames ? tone[f * 2 + c] : 0;  // then silence
            worst = std::max(worst, std::abs(heard.Sample(f, c) - expected));
        }
    // Each sample may differ from the tone by at most 1.
    EXPECT_LE(worst, 1);
    sound->Release();
    // Restores the output choice before COM is released.
    vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kProgramOptions);
    CoUninitialize();
}

TEST_F(MciCdTest, RefusesWhatItCannotDo) {
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = "waveaudio";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)),
              MCIERR_INVALID_DEVICE_NAME);
    // With MCI_OPEN_TYPE but no parameter block, the open is refused.
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, 0), MCIERR_NULL_PARAMETER_BLOCK);
    EXPECT_EQ(Open(m_dir.file("missing.cue").c_str()), MCIERR_FILE_NOT_FOUND);
    WriteHostFile(m_dir.file("bad.cue"), "TRACK 01 AUDIO\n");
    // A sheet with a TRACK but no FILE fails to parse, and the open reports it as an invalid file.
    EXPECT_EQ(Open(m_dir.file("bad.cue").c_str()), MCIERR_INVALID_FILE);
    // An id that was never opened.
    EXPECT_EQ(mciSendCommand(1234, MCI_STOP, 0, 0), MCIERR_INVALID_DEVICE_ID);

    OpenImage(MCI_FORMAT_TMSF);
    MCIDEVICEID first = m_device;
    // The same image is refused while the first device holds it open.
    EXPECT_EQ(Open(m_image.c_str()), MCIERR_DEVICE_OPEN);
    m_device = first;
    EXPECT_EQ(Play(Tmsf(4, 0), Tmsf(3, 0)), MCIERR_OUTOFRANGE);         // no track 4
    EXPECT_EQ(Play(Tmsf(2, 0), Tmsf(1, 0)), MCIERR_OUTOFRANGE);         // backwards
    EXPECT_EQ(Play(Tmsf(3, 75 * 60), 0, MCI_FROM), MCIERR_OUTOFRANGE);  // past the end
    // MCI_WAIT, which would block the caller until the play ends, is refused.
    EXPECT_EQ(Play(Tmsf(1, 0), 0, MCI_FROM | MCI_WAIT), MCIERR_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(mciSendCommand(m_device, MCI_PLAY, MCI_FROM, 0), MCIERR_NULL_PARAMETER_BLOCK);
    // A time format value the device does not accept.
    MCI_SET_PARMS set{0, 5, 0};
    EXPECT_EQ(
        mciSendCommand(m_device, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
        MCIERR_BAD_TIME_FORMAT);
    // Door control is refused even with a valid parameter block.
    EXPECT_EQ(
        mciSendCommand(m_device, MCI_SET, MCI_SET_DOOR_OPEN, reinterpret_cast<DWORD_PTR>(&set)),
        MCIERR_UNSUPPORTED_FUNCTION);
    // Track 9 on a three-track disc.
    MCI_STATUS_PARMS status{0, 0, MCI_STATUS_POSITION, 9};
    EXPECT_EQ(mciSendCommand(m_device, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK,
                             reinterpret_cast<DWORD_PTR>(&status)),
              MCIERR_OUTOFRANGE);
    // A status item the device does not know.
    status.dwItem = 0x99;
    EXPECT_EQ(
        mciSendCommand(m_device, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)),
        MCIERR_UNSUPPORTED_FUNCTION);
    // A command number the device does not know.
    EXPECT_EQ(mciSendCommand(m_device, 0x0999, 0, 0), MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);  // nothing refused started a play

    // The fault matches mciSendCommand calls whose object is the command value, here MCI_STATUS,
    // and makes them return MCIERR_HARDWARE.
    vorn::testing::Fault fault;
    fault.operation = "mciSendCommand";
    fault.object = reinterpret_cast<const void*>(std::uintptr_t{MCI_STATUS});
    fault.hasResult = true;
    fault.result = MCIERR_HARDWARE;
    vorn::testing::InjectFault(fault);
    status.dwItem = MCI_STATUS_POSITION;
    EXPECT_EQ(
        mciSendCommand(m_device, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)),
        MCIERR_HARDWARE);
    EXPECT_EQ(Play(Tmsf(1, 0), 0, MCI_FROM), 0u);  // other commands are untouched
}

TEST_F(MciCdTest, WithoutADiscTheDeviceOpensEmptyAndTheOptionNamesAnImage) {
    ASSERT_EQ(Open(nullptr), 0u);  // no drive here
    // Without an element and with no drive, the device opens with no media and reports not ready.
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), static_cast<DWORD>(FALSE));
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_NOT_READY);
    EXPECT_EQ(Play(0, 0, MCI_FROM), MCIERR_DEVICE_NOT_READY);
    mciSendCommand(m_device, MCI_CLOSE, 0, 0);
    // With the cdImage option set, opening a drive name loads that image, and its three tracks
    // show; TearDown clears the option again.
    vorn::host::GetOptions().cdImage = m_image;
    ASSERT_EQ(Open("D:"), 0u);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 3u);
}

}  // namespace
}  // namespace vorn::test
