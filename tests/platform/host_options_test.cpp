// The host options: taken out of the command line, malformed ones refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host.h"

namespace {

// Keeps the words in their own strings so the argv pointers stay valid. argv ends in a null
// pointer, as main's does. argc counts only the words.
struct CommandLine {
    std::vector<std::string> words;
    std::vector<char*> argv;
    int argc = 0;
    explicit CommandLine(std::vector<std::string> all) : words(std::move(all)) {
        for (auto& word : words) argv.push_back(word.data());
        // The first test checks that ParseOptions keeps a null pointer at argv[argc] after it
        // shortens the line.
        argv.push_back(nullptr);
        argc = static_cast<int>(words.size());
    }
    // Reads back what ParseOptions left in argv[0..argc) after it took the options out. In the
    // first test, 13 words come down to {"game", "-x", "level1"}.
    std::vector<std::string> Rest() const { return {argv.begin(), argv.begin() + argc}; }
};

class HostOptions : public ::testing::Test {
protected:
    // The parsed options are one shared object, so each test resets them and none carries values
    // into the next.
    void TearDown() override { vorn::host::GetOptions() = {}; }
};

TEST_F(HostOptions, AreTakenOutAndTheGameArgumentsStayInOrder) {
    CommandLine line({"game", "-x", "--frames", "12", "--headless", "level1", "--seconds", "2.5",
                      "--screenshot", "out.png", "--report", "--soundfont", "gm.sf2"});
    ASSERT_TRUE(vorn::host::ParseOptions(line.argc, line.argv.data()));
    EXPECT_EQ(line.Rest(), (std::vector<std::string>{"game", "-x", "level1"}));
    EXPECT_EQ(line.argv[line.argc], nullptr);
    const auto& options = vorn::host::GetOptions();
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 12);
    EXPECT_DOUBLE_EQ(options.seconds, 2.5);
    EXPECT_EQ(options.screenshot, "out.png");
    EXPECT_TRUE(options.report);
    EXPECT_EQ(options.soundFont, "gm.sf2");
}

// Each case must return false and print a usage line: a value that is not a number, is negative,
// is not finite or overflows, or an option with no value at all.
TEST_F(HostOptions, MalformedValuesAreRefused) {
    for (const char* bad : {"--frames x", "--frames -1", "--frames", "--seconds nan",
                            "--seconds 1e999", "--seconds -2", "--screenshot", "--soundfont"}) {
        std::vector<std::string> words{"game"};
        std::string text = bad;
        // Splits a case on spaces, so "--frames -1" becomes {"game", "--frames", "-1"}. A case
        // with no space, such as "--frames", becomes a last word with no value after it.
        for (std::size_t at; (at = text.find(' ')) != std::string::npos; text.erase(0, at + 1))
            words.push_back(text.substr(0, at));
        words.push_back(text);
        CommandLine line(words);
        // The refusal text goes to standard error, so it is captured to look for "usage:".
        testing::internal::CaptureStderr();
        EXPECT_FALSE(vorn::host::ParseOptions(line.argc, line.argv.data())) << bad;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("usage:"), std::string::npos);
    }
}

}  // namespace
