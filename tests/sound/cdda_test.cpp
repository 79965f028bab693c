// CD audio as a game uses it: plays by position and by track, repeats, nested pauses,
// stops, and every result code with its message, on the generated disc image with the
// device's plays timed by the virtual clock.
#include <functional>

#include "cd_fixture.h"
#include "frame/error_log.h"
#include "sound/cdda.h"

namespace vorn::test {
namespace {

// Initialize hands CCDDA the fixture's window, whose message loop Pump drives, so notifications
// arrive only when a test advances the clock.
class CddaTest : public CdTest {
protected:
    void SetUp() override {
        CdTest::SetUp();
        m_cd.Initialize(m_window, nullptr);
    }
    void TearDown() override {
        // Close comes before Terminate. The base teardown then clears injected faults and restores
        // the real clock.
        m_cd.Close();
        m_cd.Terminate();
        CdTest::TearDown();
    }
    // An ASSERT inside a helper returns only from the helper, so a failed Open is recorded but the
    // calling test goes on.
    void Open() { ASSERT_EQ(m_cd.Open(m_image.c_str()), 0); }
    DWORD Position() {
        DWORD position = 0;
        EXPECT_EQ(m_cd.GetCurrentPos(&position), 0);
        return position;
    }
    DWORD Start(int track) const { return Tmsf(track, 0); }

    CCDDA m_cd;
};

TEST_F(CddaTest, OpenReadsTheTrackTable) {
    Open();
    ASSERT_EQ(m_cd.GetTrackCount(), 3);
    for (int t = 1; t <= 3; ++t) {
        DWORD start = 0, length = 0;
        ASSERT_TRUE(m_cd.GetTrackStart(t, &start));
        ASSERT_TRUE(m_cd.GetTrackLength(t, &length));
        EXPECT_EQ(start, Tmsf(t, 0));
        EXPECT_EQ(length, Msf(m_disc.lengths[t - 1]));
    }
    // A track past the last fails before anything is written, so a null out-pointer is accepted
    // here.
    EXPECT_FALSE(m_cd.GetTrackStart(4, nullptr));
    // In MSF the same table reads as absolute positions.
    ASSERT_EQ(m_cd.Open(m_image.c_str(), MCI_FORMAT_MSF), 0);
    DWORD start = 0;
    ASSERT_TRUE(m_cd.GetTrackStart(2, &start));
    // MSF positions are absolute, so 150 sectors (two seconds at 75 a second) are added. For a
    // track starting at sector 0 this is MCI_MAKE_MSF(0, 2, 0).
    EXPECT_EQ(start, Msf(150 + m_disc.starts[1]));
}

TEST_F(CddaTest, TracksPlayOneARangeOrToTheEnd) {
    Open();
    struct Case {
        const char* what;
        int (*play)(CCDDA&);
        int lastTrack;  // the play ends where this track ends
    };
    const Case cases[] = {
        {"one track", [](CCDDA& cd) { return cd.Play(2); }, 2},
        {"a range", [](CCDDA& cd) { return cd.Play(1, 2); }, 2},
        {"to the end", [](CCDDA& cd) { return cd.PlayToEnd(2); }, 3},
        {"the last track", [](CCDDA& cd) { return cd.Play(3); }, 3},
    };
    for (const Case& c : cases) {
        m_notes.clear();
        ASSERT_EQ(c.play(m_cd), 0) << c.what;
        EXPECT_TRUE(m_cd.IsPlay());
        // Advancing to the last track's end sector, measured from the disc's start, is enough for
        // any case, because each play starts at or after sector 0. Ms rounds up: 100 sectors gives
        // (100000 + 74) / 75 = 1334 ms.
        Advance(Ms(m_disc.starts[c.lastTrack - 1] + m_disc.lengths[c.lastTrack - 1]));
        EXPECT_EQ(m_notes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL}) << c.what;
        EXPECT_FALSE(m_cd.IsPlay()) << c.what;
        // A play that ends at a track boundary reports the next track's start. The last track has
        // no next track, so its end is its own length.
        const DWORD end = c.lastTrack == 3 ? Tmsf(3, m_disc.lengths[2]) : Tmsf(c.lastTrack + 1, 0);
        EXPECT_EQ(Position(), end) << c.what;
    }
    // Result 3 covers both a track that does not exist and a range whose end comes before its
    // start.
    EXPECT_EQ(m_cd.Play(4), 3);
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CCDDA::Playで、ない曲番号が指定されました");
    EXPECT_EQ(m_cd.Play(2, 1), 3);
}

TEST_F(CddaTest, EmptyRangeChangesNothing) {
    Open();
    m_cd.SetLoop(true);
    ASSERT_EQ(m_cd.Play(2), 0);
    // A range from a start to itself returns 0 without replacing the play under way or its
    // remembered range.
    EXPECT_EQ(m_cd.PlayDW(Start(1), Start(1)), 0);
    EXPECT_TRUE(m_cd.IsPlay());  // the play under way goes on, its range remembered
    Advance(Ms(m_disc.lengths[1]));
    EXPECT_EQ(m_notes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Position(), Start(2));  // repeated from the remembered start
}

TEST_F(CddaTest, EndMarkerPlaysToTheDiscsEndAndStaysForRepeats) {
    Open();
    m_cd.SetLoop(true);
    // The repeat must come back to track 3's start even after a pause and resume mid-way. The 20
    // ms added at the end covers rounding.
    ASSERT_EQ(m_cd.PlayDW(Start(3), CCDDA::END_OF_DISC), 0);
    Advance(500);
    ASSERT_EQ(m_cd.Pause(), 0);
    ASSERT_EQ(m_cd.Resume(), 0);
    Advance(Ms(m_disc.lengths[2]) - 500 + 20);
    EXPECT_EQ(m_notes.back(), MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(m_cd.IsPlay());
    EXPECT_EQ(Position(), Start(3));
}

TEST_F(CddaTest, RepeatAfterPauseAndResumeStartsAtTheFirstStart) {
    Open();
    m_cd.SetLoop(true);
    ASSERT_EQ(m_cd.Play(1), 0);
    Advance(1000);
    ASSERT_EQ(m_cd.Pause(), 0);
    EXPECT_FALSE(m_cd.IsPlay());
    Advance(5000);  // time paused is not played
    // 1000 ms is 75 sectors, MCI_MAKE_TMSF(1, 0, 1, 0). The 5000 ms spent paused add nothing.
    EXPECT_EQ(Position(), Tmsf(1, 75));
    ASSERT_EQ(m_cd.Resume(), 0);
    EXPECT_TRUE(m_cd.IsPlay());
    Advance(Ms(m_disc.lengths[0] - 75));
    EXPECT_EQ(m_notes.back(), MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(m_cd.IsPlay());
    EXPECT_EQ(Position(), Start(1));
    Advance(500);
    // 500 ms is 37.5 sectors, which the position truncates to 37.
    EXPECT_EQ(Position(), Tmsf(1, 37));
}

TEST_F(CddaTest, PausesNestAndStopWhilePausedKeepsTheCount) {
    Open();
    // Pausing when nothing plays returns 2 and adds nothing to the count, so a single Resume
    // afterwards owes nothing.
    EXPECT_EQ(m_cd.Pause(), 2);  // nothing plays: nothing owed
    EXPECT_EQ(m_cd.GetPauseCount(), 0);
    EXPECT_EQ(m_cd.Resume(), 0);
    EXPECT_FALSE(m_cd.IsPlay());

    ASSERT_EQ(m_cd.Play(2), 0);
    Advance(1000);
    EXPECT_EQ(m_cd.Pause(), 0);
    // Only the first Pause stops the disc and returns 0. The second returns 2 but still counts, so
    // two Resumes are needed.
    EXPECT_EQ(m_cd.Pause(), 2);
    EXPECT_EQ(m_cd.GetPauseCount(), 2);
    EXPECT_EQ(m_cd.Stop(), 2);  // not playing; the pauses stay owed
    EXPECT_EQ(m_cd.Resume(), 0);
    EXPECT_FALSE(m_cd.IsPlay());
    // Play restarts only on the Resume that brings the count to zero, at the paused position, 75
    // sectors in.
    EXPECT_EQ(m_cd.Resume(), 0);
    EXPECT_TRUE(m_cd.IsPlay());
    EXPECT_EQ(Position(), Tmsf(2, 75));
    Advance(Ms(m_disc.lengths[1] - 75));
    EXPECT_EQ(m_notes.back(), MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Position(), Start(3));  // the range's end stayed
}

TEST_F(CddaTest, TheGamesStopIsNotRepeated) {
    Open();
    m_cd.SetLoop(true);
    ASSERT_EQ(m_cd.Play(1), 0);
    Advance(1000);
    // An explicit Stop aborts the notification, and looping does not restart it even after a whole
    // disc's time.
    ASSERT_EQ(m_cd.Stop(), 0);
    Advance(Ms(m_disc.leadout));
    EXPECT_EQ(m_notes, std::vector<WPARAM>{MCI_NOTIFY_ABORTED});
    EXPECT_FALSE(m_cd.IsPlay());
    EXPECT_EQ(Position(), Tmsf(1, 75));
}

TEST_F(CddaTest, DeactivationStopsTheDiscAndActivationContinuesIt) {
    Open();
    ASSERT_EQ(m_cd.Play(1, 3), 0);
    Advance(1000);
    ASSERT_EQ(m_cd.Pause(), 0);  // what the frame does on deactivation
    Advance(10000);
    ASSERT_EQ(m_cd.Resume(), 0);
    Advance(400);
    // 1000 ms before the pause plus 400 ms after it make 75 + 30 = 105 sectors. The 10000 ms
    // paused count for nothing.
    EXPECT_EQ(Position(), Tmsf(1, 105));
}

TEST_F(CddaTest, FailuresGiveTheirCodesAndMessages) {
    DWORD position = 99;
    struct Case {
        const char* what;
        std::function<int()> call;
        const char* message;  // "": nothing reported
    };
    const Case closed[] = {
        {"PlayDW", [&] { return m_cd.PlayDW(1, 2); },
         "CCDDA::PlayDWが、Openされていないのに呼び出されました"},
        {"Stop", [&] { return m_cd.Stop(); },
         "CCDDA::Stopが、Openされていないのに呼び出されました"},
        {"Pause", [&] { return m_cd.Pause(); }, ""},
        {"Resume", [&] { return m_cd.Resume(); }, ""},
        {"GetCurrentPos", [&] { return m_cd.GetCurrentPos(&position); }, ""},
    };
    for (const Case& c : closed) {
        // Reporting "" resets the last message, so the cases that expect "" check that nothing was
        // reported.
        CErrorLog::Report("");
        EXPECT_EQ(c.call(), 1) << c.what;
        EXPECT_EQ(CErrorLog::GetLastMessage(), c.message) << c.what;
    }
    // GetCurrentPos on a closed device still zeroes its output.
    EXPECT_EQ(position, 0u);

    EXPECT_EQ(m_cd.Open(m_dir.file("missing.cue").c_str()), 1);
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CCDDA::OpenでMCI_OPENに失敗");
    // A null path asks for a real drive, and there is none here, giving 2.
    EXPECT_EQ(m_cd.Open(nullptr), 2);  // no drive here
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CCDDA::Openで、CDが入っていません");
    // An unknown time format gives 3 and leaves the device closed.
    EXPECT_EQ(m_cd.Open(m_image.c_str(), 77), 3);
    EXPECT_FALSE(m_cd.IsOpen());
    vorn::testing::Fault fault;
    fault.operation = "mciSendCommand";
    // The fault is keyed to MCI_STATUS commands from the third on, so Open gets past opening the
    // device and fails while reading status, giving 4.
    fault.object = reinterpret_cast<const void*>(std::uintptr_t{MCI_STATUS});
    fault.fromCall = 3;
    vorn::testing::InjectFault(fault);
    EXPECT_EQ(m_cd.Open(m_image.c_str()), 4);
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CCDDA::OpenでMCI_STATUSに失敗");
    vorn::testing::ClearFaults();

    Open();
    EXPECT_EQ(m_cd.Stop(), 2);
    vorn::testing::FailNext("mciSendCommand");
    // FailNext makes the MCI_PLAY command fail, which gives 2 and leaves nothing playing.
    EXPECT_EQ(m_cd.PlayDW(Start(1), Start(2)), 2);
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CCDDA::PlayDWでMCI_PLAYに失敗");
    EXPECT_FALSE(m_cd.IsPlay());

    ASSERT_EQ(m_cd.Play(1), 0);
    vorn::testing::FailNext("mciSendCommand");
    EXPECT_EQ(m_cd.GetCurrentPos(&position), 2);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(CErrorLog::GetLastMessage(),
              "CCDDA::GetCurrentPosでMCI_STATUS(MCI_STATUS_POSITION)に失敗");

    // A pause that cannot take the position lets the disc play on and owes no resume.
    Advance(1000);
    vorn::testing::FailNext("mciSendCommand");
    // Pause fails with 3 when it cannot read the position. The disc plays on and no resume is
    // owed, so the following Resume is a no-op and the position keeps moving.
    EXPECT_EQ(m_cd.Pause(), 3);
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CCDDA::PauseでGetCurrentPosに失敗");
    EXPECT_TRUE(m_cd.IsPlay());
    EXPECT_EQ(m_cd.GetPauseCount(), 0);
    EXPECT_EQ(m_cd.Resume(), 0);
    EXPECT_EQ(Position(), Tmsf(1, 75));
}

TEST_F(CddaTest, OthersNotificationsPassOn) {
    Open();
    const auto id = static_cast<LPARAM>(m_cd.GetDeviceID());
    // OnMessage returns 1 only for a successful notification from its own device on a non-null
    // window. Any other device ID, an aborted notification or a null window returns 0 and is
    // passed on.
    EXPECT_EQ(m_cd.OnMessage(m_window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id + 1), 0);
    EXPECT_EQ(m_cd.OnMessage(m_window, MM_MCINOTIFY, MCI_NOTIFY_ABORTED, id), 0);
    EXPECT_EQ(m_cd.OnMessage(nullptr, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id), 0);
    EXPECT_EQ(m_cd.OnMessage(m_window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id), 1);
}

}  // namespace
}  // namespace vorn::test
