// The error reporter: the last message, and the exact bytes of the log file.
#include "frame/error_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "files/path.h"
#include "platform/testing/testing.h"
#include "support/test_support.h"

namespace {

// "vornSDK 内部エラー : " as it stands in the file: Shift-JIS bytes.
const std::string kFixedWords = "vornSDK \x93\xE0\x95\x94\x83\x47\x83\x89\x81\x5B : ";

class ErrorLog : public ::testing::Test {
protected:
    void SetUp() override {
        SetBaseFolder(dir.path().c_str());
        vorn::testing::FixLocalTime({2027, 1, 0, 5, 9, 3, 7, 250});
    }
    void TearDown() override {
        CErrorLog::m_bEnabled = false;
        vorn::testing::UseRealClock();
        SetBaseFolder("");
    }
    std::string Log() const { return vorn::test::ReadHostFile(dir.file("ErrorLog.txt")); }
    bool LogExists() const { return std::filesystem::exists(dir.file("ErrorLog.txt")); }

    vorn::test::TempDir dir;
};

}  // namespace

TEST_F(ErrorLog, WithLoggingOffOnlyTheLastMessageChanges) {
    CErrorLog::Report("first");
    CErrorLog::Report(std::string("second"));
    EXPECT_EQ(CErrorLog::GetLastMessage(), "second");
    EXPECT_FALSE(LogExists());
}

TEST_F(ErrorLog, AppendsOneDatedLinePerReportInCallOrder) {
    vorn::test::WriteHostFile(dir.file("ErrorLog.txt"), "earlier\n");
    CErrorLog::m_bEnabled = true;
    CErrorLog::Report("CPlane::LoadBitmapFileのCreateSurfaceに失敗");
    CErrorLog::Report(std::string("100% %s %n"));
    CErrorLog::Report("");
    CErrorLog::Report(static_cast<const char*>(nullptr));
    const std::string prefix = "01/05/27 09:03:07 " + kFixedWords;
    EXPECT_EQ(Log(), "earlier\n" + prefix +
                         "CPlane::LoadBitmapFile\x82\xCC"
                         "CreateSurface\x82\xC9\x8E\xB8\x94\x73\n" +
                         prefix + "100% %s %n\n" + prefix + "\n" + prefix + "\n");
    EXPECT_EQ(CErrorLog::GetLastMessage(), "");
}

TEST_F(ErrorLog, AnUnwritableLogLosesTheLineButKeepsTheMessage) {
    CErrorLog::m_bEnabled = true;
    vorn::testing::FailNext("CreateFileA");
    CErrorLog::Report("lost");
    vorn::testing::ClearFaults();
    EXPECT_EQ(CErrorLog::GetLastMessage(), "lost");
    EXPECT_FALSE(LogExists());
}

// Reports from several threads at once (as the audio, timer and MIDI threads will make
// them): every line in the file is one whole report, none is lost, and the last
// message read meanwhile is always one whole message.
TEST_F(ErrorLog, ReportsFromManyThreadsKeepEveryLineAndMessageWhole) {
    constexpr int kThreads = 4;
    constexpr int kReports = 50;
    // Messages of very different lengths, so a torn one cannot pass for another.
    std::vector<std::string> messages;
    for (int t = 0; t < kThreads; ++t) messages.push_back(std::string(1 + t * 300, 'a' + t));
    const std::set<std::string> known(messages.begin(), messages.end());

    CErrorLog::m_bEnabled = false;
    CErrorLog::Report(messages[0]);  // the message an earlier test left is not ours
    CErrorLog::m_bEnabled = true;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            const std::string last = CErrorLog::GetLastMessage();
            EXPECT_TRUE(known.count(last)) << last.size();
        }
    });
    std::vector<std::thread> reporters;
    for (int t = 0; t < kThreads; ++t)
        reporters.emplace_back([&, t] {
            for (int i = 0; i < kReports; ++i) CErrorLog::Report(messages[t]);
        });
    for (auto& reporter : reporters) reporter.join();
    done = true;
    reader.join();

    const std::string prefix = "01/05/27 09:03:07 " + kFixedWords;
    std::istringstream log(Log());
    int lines = 0;
    for (std::string line; std::getline(log, line); ++lines) {
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << "line " << lines;
        EXPECT_TRUE(known.count(line.substr(prefix.size()))) << "line " << lines;
    }
    EXPECT_EQ(lines, kThreads * kReports);
}
