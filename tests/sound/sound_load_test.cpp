// CSound::LoadWaveFile: every result and message, files that claim more than they hold,
// sharing, and files written by sox and lame.
#include "sound_effect_fixture.h"
#include "support/audio_files.h"

namespace sound_test {
namespace {

// This message is logged before each load. Finding it still there afterwards shows that the load
// logged nothing.
constexpr char kUnchanged[] = "(no message)";

// Gives an unsigned 8-bit tone that repeats every 20 samples, with values 128 to 223 in steps of
// 5; i = 21 gives 133.
std::string Tone8(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(128 + (i % 20) * 5));
    return bytes;
}

// One row of the table: the bytes written as sound.wav, the faults active only during the load,
// the expected result code and the expected last logged message.
struct LoadCase {
    const char* name;
    std::string file;  // the file's bytes ("" : no file at all)
    std::vector<vorn::testing::Fault> faults;
    int result;
    std::string message;
};

TEST_F(SoundEffectTest, LoadReportsEachFailureOnce) {
    using vorn::testing::Fault;
    using vorn::testing::kAlways;
    // 1000 bytes of 8-bit mono at 11025 Hz.
    const std::string pcm = PcmWave(1, 11025, 8, Tone8(1000));
    const std::string fmt = Chunk("fmt ", FormatBody(1, 1, 11025, 8));
    // A tag-6 file, not PCM, so its load goes through acmStreamConvert, where the "no conversion"
    // row injects its fault.
    const std::string alaw = Riff(Chunk("fmt ", FormatBody(6, 1, 8000, 8)) +
                                  Chunk("data", std::string(800, '\x55')));
    // "short fmt" keeps 10 of the 16 body bytes. The "fmt cut by the file end" literal needs its
    // explicit length of 10 because of its embedded zeros. It declares 16 body bytes but only 2
    // follow. Rows whose fault has no kAlways expect result 0, which shows the load recovers from
    // a single failure of CreateSoundBuffer or from one DSERR_BUFFERLOST on Lock.
    const LoadCase cases[] = {
        {"pcm", pcm, {}, 0, kUnchanged},
        {"missing", "", {}, 1, "CSound::LoadWaveFilesound.wavのファイル読み込み時のエラー"},
        {"no memory file", pcm, {Fault{"mmioOpen"}}, 2, "CSound::LoadWaveFile : mmioOpenの失敗"},
        {"not a sound", std::string(400, 'x'), {}, 3, "CSound::LoadWaveFile : Waveファイルでない"},
        {"no fmt", Riff(Chunk("data", Tone8(100))), {}, 4,
         "CSound::LoadWaveFile : fmtチャンクが指定できない"},
        {"short fmt", Riff(Chunk("fmt ", FormatBody(1, 1, 11025, 8).substr(0, 10)) +
                           Chunk("data", Tone8(100))),
         {}, 4, "CSound::LoadWaveFile : fmtチャンクが指定できない"},
        {"fmt cut by the file end", Riff("") + std::string("fmt \x10\0\0\0\x01\0", 10), {}, 4,
         "CSound::LoadWaveFile : fmtチャンクが指定できない"},
        {"data before fmt", Riff(Chunk("data", Tone8(100)) + fmt), {}, 6,
         "CSound::LoadWaveFile : データチャンクに行けない"},
        {"zero channels", Riff(Chunk("fmt ", FormatBody(1, 0, 11025, 8, 1)) + Chunk("data", Tone8(8))),
         {}, 6, "CSound::非対応のWAVE FORMAT"},
        {"zero rate", Riff(Chunk("fmt ", FormatBody(1, 1, 0, 8)) + Chunk("data", Tone8(8))), {}, 6,
         "CSound::非対応のWAVE FORMAT"},
        {"zero block", Riff(Chunk("fmt ", FormatBody(0x11, 1, 8000, 4, 0) + std::string("\2\0\xf9\1", 4)) +
                            Chunk("data", Tone8(8))),
         {}, 6, "CSound::非対応のWAVE FORMAT"},
        {"unknown tag", Riff(Chunk("fmt ", FormatBody(0x4321, 1, 8000, 8) + std::string(2, '\0')) +
                             Chunk("data", Tone8(8))),
         {}, 6, "CSound::非対応のWAVE FORMAT"},
        {"no buffer", pcm, {Fault{"IDirectSound::CreateSoundBuffer", nullptr, 1, kAlways}}, 7,
         "CSound::LoadWaveのCreateSoundBuffer()で失敗！"},
        {"second buffer try", pcm, {Fault{"IDirectSound::CreateSoundBuffer"}}, 0, kUnchanged},
        {"no lock", pcm, {Fault{"IDirectSoundBuffer::Lock", nullptr, 1, kAlways}}, 8,
         "CSound::LoadWaveのLock()に失敗！"},
        {"lock lost once", pcm, {Fault{"IDirectSoundBuffer::Lock", nullptr, 1, 1, true, DSERR_BUFFERLOST}},
         0, kUnchanged},
        {"no conversion", alaw, {Fault{"acmStreamConvert"}}, 9, "CSound::Acmでの変換に失敗"},
        {"no unlock", pcm, {Fault{"IDirectSoundBuffer::Unlock"}}, 10, "CSound::LoadWaveのUnlock()に失敗！"},
    };
    // One device serves every row, and the rows run in order inside this one test, so each row
    // must start from a clean state.
    StartDevice();
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file from the previous row is removed, so the "missing" row, whose bytes are empty,
        // finds no file at all.
        std::remove(m_folder.file("sound.wav").c_str());
        if (!c.file.empty()) WriteFile("sound.wav", c.file);
        CSound sound;
        CErrorLog::Report(kUnchanged);
        // Faults go in after the sentinel is logged and are cleared right after the load, so only
        // LoadWaveFile can hit them.
        for (const auto& fault : c.faults) vorn::testing::InjectFault(fault);
        EXPECT_EQ(sound.LoadWaveFile("sound.wav"), c.result);
        vorn::testing::ClearFaults();
        EXPECT_EQ(CErrorLog::GetLastMessage(), c.message);
        // A successful load keeps the name it was given; any failure leaves the name empty.
        EXPECT_EQ(sound.GetFileName(), c.result == 0 ? "sound.wav" : "");
    }
}

TEST_F(SoundEffectTest, APcmWaveFillsABufferOfItsDataSize) {
    StartDevice();
    const std::string samples = Tone8(777);
    WriteFile("a.wav", PcmWave(1, 11025, 8, samples));
    CSound sound;
    ASSERT_EQ(sound.LoadWaveFile("a.wav"), 0);
    EXPECT_EQ(sound.GetBaseFrequency(), 11025u);
    // 777 is odd, so Chunk appended a pad byte; the buffer holds only the 777 data bytes, without
    // it.
    EXPECT_EQ(BufferBytes(sound), samples);
    // An empty name releases what was loaded and loads nothing.
    EXPECT_EQ(sound.LoadWaveFile(""), 0);
    EXPECT_EQ(sound.GetBuffer(), nullptr);
}

// A "data" chunk that claims more than the file holds is cut to the whole frames present.
TEST_F(SoundEffectTest, DataRunningPastTheFileIsCut) {
    StartDevice();
    // 4000 bytes of 16-bit stereo make 1000 frames of 4 bytes each.
    std::string file = PcmWave(2, 22050, 16, std::string(4000, '\x11'));
    // The offset of the data chunk's 32-bit size field, right after its id.
    const std::size_t sizeAt = file.find("data") + 4;
    // The size bytes A0 0F 00 00 become A0 0F 7F 00, that is 0x007F0FA0 = 8327072.
    file[sizeAt + 2] = '\x7f';  // claims about 8 MB
    // 3997 data bytes remain: 999 whole frames plus 1 byte. The 999 frames are the 3996 bytes the
    // buffer must hold.
    file.resize(file.size() - 3);  // and ends inside a frame
    WriteFile("a.wav", file);
    CSound sound;
    ASSERT_EQ(sound.LoadWaveFile("a.wav"), 0);
    EXPECT_EQ(BufferBytes(sound), std::string(3996, '\x11'));
}

// The second sound of one file reads nothing and shares the first one's samples; with
// the first one's buffer lost it reads the file itself.
TEST_F(SoundEffectTest, SoundsOfOneFileShareTheirSamples) {
    StartDevice();
    WriteFile("a.wav", PcmWave(1, 22050, 8, Tone8(500)));
    CSound first, second, third;
    ASSERT_EQ(first.LoadWaveFile("a.wav"), 0);
    vorn::testing::ClearFaults();
    // Counting starts with this call, so the later counts cover only the loads that follow.
    vorn::testing::CallCount("CreateFileA");  // starts counting
    ASSERT_EQ(second.LoadWaveFile("a.wav"), 0);
    EXPECT_EQ(vorn::testing::CallCount("CreateFileA"), 0);
    EXPECT_EQ(second.GetBaseFrequency(), 22050u);
    // Both buffers hold the same bytes, and the second load opened no file.
    EXPECT_EQ(BufferBytes(second), BufferBytes(first));

    vorn::testing::LoseSoundBuffer(first.GetBuffer());
    vorn::testing::LoseSoundBuffer(second.GetBuffer());
    ASSERT_EQ(third.LoadWaveFile("a.wav"), 0);
    // With both earlier buffers lost, nothing can be shared, so the third load opens the file
    // exactly once.
    EXPECT_EQ(vorn::testing::CallCount("CreateFileA"), 1);

    // A failed duplication gives 1 and no message.
    CSound fourth;
    CErrorLog::Report(kUnchanged);
    vorn::testing::FailNext("IDirectSound::DuplicateSoundBuffer");
    // Result 1 is the same code a missing file gives, but here no message is logged and no name is
    // kept.
    EXPECT_EQ(fourth.LoadWaveFile("a.wav"), 1);
    EXPECT_EQ(CErrorLog::GetLastMessage(), kUnchanged);
    EXPECT_EQ(fourth.GetFileName(), "");
}

// Files written by sox and lame load to the samples those tools decode them to.
TEST_F(SoundEffectTest, FilesFromOtherToolsLoadAsTheyDecodeThem) {
    struct Case {
        const char* name;
        std::vector<std::string> encode;  // the tool and its arguments; {in} and {out} replaced
        // The largest allowed sample difference from the tool's own decode; 24-bit input allows 1
        // for the reduction to 16 bits.
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"pcm16.wav", {"sox", "{in}", "-b", "16", "{out}"}, 0},
        {"pcm24.wav", {"sox", "{in}", "-b", "24", "{out}"}, 1},
        {"ima.wav", {"sox", "{in}", "-e", "ima-adpcm", "{out}"}, 0},
        {"tagged.mp3", {"lame", "--quiet", "--add-id3v2", "--tt", "title", "{in}", "{out}"}, 0},
    };
    StartDevice();
    const std::string source = m_folder.file("source.wav");
    // Half a second of stereo at 22050 Hz is 11025 frames, and more than 10000 of them must line
    // up.
    ASSERT_TRUE(vorn::test::WriteTestSignal(source, 22050, 2, 0.5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv;
        for (const std::string& arg : c.encode)
            argv.push_back(arg == "{in}" ? source : arg == "{out}" ? m_folder.file(c.name) : arg);
        ASSERT_TRUE(vorn::test::RunTool(argv));
        const std::string decoded = m_folder.file("decoded.wav");
        // The reference is the tool's own 16-bit decode: lame for MP3, sox for the rest.
        if (std::string(c.name).ends_with(".mp3"))
            ASSERT_TRUE(vorn::test::RunTool({"lame", "--quiet", "--decode", m_folder.file(c.name), decoded}));
        else
            ASSERT_TRUE(vorn::test::RunTool({"sox", m_folder.file(c.name), "-b", "16", decoded}));
        CSound sound;
        // The name is relative to the base folder that SetUp set.
        ASSERT_EQ(sound.LoadWaveFile(c.name), 0);
        const std::string bytes = BufferBytes(sound);
        const auto ours = vorn::test::Samples16(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size() / 2);
        // Two channels, with alignment offsets searched up to 2000 frames either way.
        const auto agreement = vorn::test::Compare(ours, vorn::test::ReadPcm16(decoded), 2, 2000);
        EXPECT_GT(agreement.comparedFrames, 10000u);
        // MP3 files are allowed 2 more than their listed tolerance.
        EXPECT_LE(agreement.maxDifference, c.tolerance + (std::string(c.name).ends_with(".mp3") ? 2 : 0));
    }
}

}  // namespace
}  // namespace sound_test
