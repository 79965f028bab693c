// CAcm: wave formats written by sox and MP3 files written by lame convert to the
// samples those tools decode them to; the MP3 header is read as stated; every result
// code is reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame/error_log.h"
#include "platform/testing/faults.h"
#include "sound/acm.h"
#include "support/audio_files.h"
#include "support/test_support.h"

namespace {

using vorn::test::Agreement;
using vorn::test::Compare;
using vorn::test::RunTool;

// Converts with a destination that holds old bytes, to see that all of it is written.
std::vector<std::int16_t> ConvertAll(CAcm& acm) {
    // Every byte starts as 0x55, so any byte Convert leaves unwritten becomes a sample of 0x5555
    // (21845) that the comparison with the reference would catch.
    std::vector<BYTE> dest(acm.GetDestSize(), 0x55);
    EXPECT_EQ(acm.Convert(dest.data()), 0);
    // The byte count is halved into 16-bit samples; with an odd destination size the last byte is
    // dropped.
    return vorn::test::Samples16(dest.data(), dest.size() / 2);
}

// Each test gets its own temporary folder. Path names a file inside it, and every case of a test
// reuses the same names, overwriting the previous case's files.
class AcmFiles : public ::testing::Test {
protected:
    vorn::test::TempDir dir;
    std::string Path(const std::string& name) { return dir.file(name); }
};

// For each case: make a test signal, encode it with sox, decode the coded file back to 16-bit with
// sox as the reference, then convert the coded file with CAcm and compare the two sample by
// sample.
TEST_F(AcmFiles, WaveFormatsConvertToTheSamplesSoxDecodes) {
    struct Case {
        const char* name;
        std::vector<std::string> encoding;  // sox output options
        int rate, channels;
        int tolerance;       // largest difference in 16-bit steps
        int framesPerBlock;  // whole blocks are decoded: ours may run this much longer
    };
    // 8-bit, 16-bit, a-law and mu-law must match exactly; the wider formats may differ by one
    // step. For PCM, framesPerBlock 1 together with the two size checks forces equal lengths:
    // pcm16 stereo needs size >= ref and size < ref + 2, and both are whole stereo frames.
    const std::vector<Case> cases = {
        {"pcm8", {"-b", "8", "-e", "unsigned-integer"}, 11025, 1, 0, 1},
        {"pcm16", {"-b", "16"}, 44100, 2, 0, 1},
        {"pcm24", {"-b", "24"}, 48000, 2, 1, 1},
        {"pcm32", {"-b", "32"}, 22050, 1, 1, 1},
        {"float", {"-b", "32", "-e", "floating-point"}, 32000, 2, 1, 1},
        {"alaw", {"-e", "a-law"}, 8000, 1, 0, 1},
        {"mulaw", {"-e", "mu-law"}, 16000, 2, 0, 1},
        {"ima", {"-e", "ima-adpcm"}, 22050, 1, 0, 1017},
        {"ima stereo", {"-e", "ima-adpcm"}, 44100, 2, 0, 2041},
        {"msadpcm", {"-e", "ms-adpcm"}, 22050, 2, 0, 1012},
        {"gsm", {"-e", "gsm-full-rate"}, 8000, 1, 0, 320},
    };
    // SCOPED_TRACE adds the case name to every failure reported inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Path("source.wav"), coded = Path("coded.wav"),
                          decoded = Path("decoded.wav");
        ASSERT_TRUE(vorn::test::WriteTestSignal(source, c.rate, c.channels, 0.7));
        // sox's -D turns off dithering, so the decoded reference does not depend on random dither.
        std::vector<std::string> encode = {"sox", "-D", source};
        encode.insert(encode.end(), c.encoding.begin(), c.encoding.end());
        encode.push_back(coded);
        ASSERT_TRUE(RunTool(encode));
        ASSERT_TRUE(RunTool({"sox", "-D", coded, "-b", "16", "-e", "signed-integer", decoded}));
        const std::vector<std::int16_t> reference = vorn::test::ReadPcm16(decoded);

        vorn::test::WaveFile wave = vorn::test::ReadWave(coded);
        ASSERT_TRUE(wave.ok);
        CAcm acm;
        // Open takes the coded file's own format record and data chunk; 0 means success, as the
        // result-code test below shows.
        ASSERT_EQ(acm.Open(wave.format(), wave.data(), static_cast<DWORD>(wave.dataBytes)), 0);
        const WAVEFORMATEX* pcm = acm.GetDestFormat();
        ASSERT_NE(pcm, nullptr);
        EXPECT_EQ(pcm->wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(pcm->nChannels, c.channels);
        EXPECT_EQ(pcm->nSamplesPerSec, static_cast<DWORD>(c.rate));
        EXPECT_EQ(pcm->wBitsPerSample, 16);
        const std::vector<std::int16_t> ours = ConvertAll(acm);

        // Every reference frame must take part in the comparison, so a shorter conversion fails
        // here rather than passing on a prefix.
        const Agreement agreement = Compare(ours, reference, c.channels, 0);
        EXPECT_EQ(agreement.comparedFrames, reference.size() / c.channels);
        EXPECT_LE(agreement.maxDifference, c.tolerance);
        EXPECT_GT(agreement.rmsReference, 1000);
        // Ours may only run longer than the reference, and by less than one block of frames.
        EXPECT_GE(ours.size(), reference.size());
        EXPECT_LT(ours.size(), reference.size() + c.framesPerBlock * c.channels);
    }
}

// The frames of an MP3 stream as a test reads them, independently of the converter.
struct Frame {
    // at is the byte offset of the frame's header, bytes is the whole frame length including the
    // header, and padded is the header's padding bit.
    std::size_t at;
    std::size_t bytes;
    bool padded;
};
// Walks consecutive frames from the offset `from`. It stops at the first four bytes that are not a
// layer III header, or when fewer than four bytes remain. It does not check that the last frame
// fits in the file.
std::vector<Frame> MpegFrames(const std::string& b, std::size_t from) {
    // Bit rates in kbps, indexed by the top four bits of the third header byte; the first table is
    // for MPEG-1, the second for MPEG-2 and 2.5.
    static const int kMpeg1Layer3[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320, 0};
    static const int kLowerLayer3[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                         64, 80, 96, 112, 128, 144, 160, 0};
    // One row per version (MPEG-1, MPEG-2, MPEG-2.5), one column per rate index taken from bits
    // 3–2 of the third byte.
    static const int kRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    std::vector<Frame> frames;
    for (std::size_t at = from; at + 4 <= b.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
        // The mask keeps the three remaining sync bits and the two layer bits. 0xE2 requires the
        // sync bits set and layer bits 01, which is layer III. The version bits and the protection
        // bit may be anything.
        if (p[0] != 0xFF || (p[1] & 0xE6) != 0xE2) break;  // layer III only
        const int version = (p[1] >> 3) & 3;               // 3: MPEG-1, 2: MPEG-2, 0: 2.5
        const int kbps = (version == 3 ? kMpeg1Layer3 : kLowerLayer3)[p[2] >> 4];
        const int rate = kRates[version == 3 ? 0 : version == 2 ? 1 : 2][(p[2] >> 2) & 3];
        const bool padded = p[2] & 2;
        // Example: MPEG-1 at 128 kbps and 44100 Hz gives 144·128000/44100 = 417.96, truncated to
        // 417 bytes, or 418 when padded.
        const std::size_t bytes = (version == 3 ? 144 : 72) * kbps * 1000 / rate + padded;
        frames.push_back({at, bytes, padded});
        at += bytes;
    }
    return frames;
}

// Returns the offset just past an ID3v2 tag: a 10-byte header plus the size held as four 7-bit
// bytes at 6–9. With no tag it returns 0. Size bytes 0,0,0,10 give 20; bytes 0,0,0x7F,0x7F give
// 16383 + 10 = 16393.
std::size_t AfterId3v2(const std::string& b) {
    if (b.compare(0, 3, "ID3") != 0) return 0;
    return 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
}

// Each case encodes with lame and decodes with lame as the reference. CAcm is then opened on the
// raw file alone, so it must read the MP3 header itself to build the format record checked here.
TEST_F(AcmFiles, Mp3FilesConvertToTheSamplesLameDecodes) {
    struct Case {
        const char* name;
        std::vector<std::string> options;  // lame options
        int sourceRate, channels;
        DWORD rate;
        DWORD avgBytesPerSec;  // 0: not checked (variable bit rate)
        WORD blockSize;
    };
    const std::vector<Case> cases = {
        {"mpeg-1 cbr joint stereo", {"-b", "128", "-m", "j"}, 44100, 2, 44100, 16000, 417},
        {"mpeg-2 cbr mono", {"-b", "64", "-m", "m"}, 22050, 1, 22050, 8000, 417},
        {"mpeg-1 vbr", {"-V", "2"}, 44100, 2, 44100, 0, 0},
        {"mpeg-1 vbr below the first frame's rate",
         {"-V", "9", "-m", "m", "--resample", "44.1"},
         44100,
         1,
         44100,
         0,
         0},
        {"mpeg-2 vbr", {"-V", "5"}, 24000, 2, 24000, 0, 0},
        {"mpeg-2.5", {"-b", "32", "-m", "m"}, 11025, 1, 11025, 4000, 417},
        {"id3v1 tag", {"-b", "96", "--id3v1-only", "--tt", "title"}, 32000, 2, 32000, 12000, 432},
        {"id3v2 tag",
         {"-b", "160", "--id3v2-only", "--tt", "title", "--ta", "artist"},
         48000,
         2,
         48000,
         20000,
         480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Path("source.wav"), coded = Path("coded.mp3"),
                          decoded = Path("decoded.wav");
        ASSERT_TRUE(vorn::test::WriteTestSignal(source, c.sourceRate, c.channels, 1.5));
        std::vector<std::string> encode = {"lame", "--quiet"};
        encode.insert(encode.end(), c.options.begin(), c.options.end());
        encode.insert(encode.end(), {source, coded});
        ASSERT_TRUE(RunTool(encode));
        ASSERT_TRUE(RunTool({"lame", "--quiet", "--decode", coded, decoded}));
        const std::vector<std::int16_t> reference = vorn::test::ReadPcm16(decoded);

        std::string file = vorn::test::ReadHostFile(coded);
        CAcm acm;
        ASSERT_EQ(acm.Open(reinterpret_cast<BYTE*>(file.data()), static_cast<DWORD>(file.size())),
                  0);
        // The record is read through the class rather than the object, so it is taken right after
        // this Open.
        const MPEGLAYER3WAVEFORMAT& record = CAcm::GetMp3Format();
        EXPECT_EQ(record.wfx.wFormatTag, WAVE_FORMAT_MPEGLAYER3);
        EXPECT_EQ(record.wfx.nChannels, c.channels);
        EXPECT_EQ(record.wfx.nSamplesPerSec, c.rate);
        // Only constant bit rates have fixed values. 128 kbps is 16000 bytes a second. The
        // expected block sizes equal 144 × bit rate ÷ rate for every version: MPEG-2 at 64 kbps
        // and 22050 Hz gives 417.96, so 417, the same as the MPEG-1 case.
        if (c.avgBytesPerSec) {
            EXPECT_EQ(record.wfx.nAvgBytesPerSec, c.avgBytesPerSec);
            EXPECT_EQ(record.nBlockSize, c.blockSize);
        }
        EXPECT_EQ(record.wfx.cbSize, 12);
        EXPECT_EQ(record.fdwFlags, MPEGLAYER3_FLAG_PADDING_OFF);
        EXPECT_EQ(record.nCodecDelay, 1393);
        EXPECT_EQ(acm.GetDestFormat()->nChannels, c.channels);
        EXPECT_EQ(acm.GetDestFormat()->nSamplesPerSec, c.rate);
        const std::vector<std::int16_t> ours = ConvertAll(acm);

        // The MP3 comparison is statistical: the RMS of the difference must stay under 2% of the
        // reference's RMS, and the offset found is printed on failure.
        const Agreement agreement = Compare(ours, reference, c.channels, 2400);
        EXPECT_EQ(agreement.comparedFrames, reference.size() / c.channels)
            << "offset " << agreement.offset;
        EXPECT_LT(agreement.rmsDifference, agreement.rmsReference * 0.02)
            << "offset " << agreement.offset;
        EXPECT_GT(agreement.rmsReference, 1000);
        // The slack of the estimate is silence, and not much of it.
        EXPECT_EQ(ours.back(), 0);
        // Ours may exceed the reference by less than three frames of 1152 samples per channel.
        EXPECT_LT(ours.size(), reference.size() + 3 * 1152 * c.channels);
    }
}

// The converter is handed the bytes after the first frame's header; its frame must be
// decoded exactly as when the header is there, whichever padding it had.
TEST_F(AcmFiles, FirstFrameIsHeardWithoutItsHeader) {
    // Each case picks the first frame whose padding bit matches, so both padded and unpadded
    // starts are tried.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int rate, channels;
        bool padded;  // the first frame converted has the padding bit set
    };
    const std::vector<Case> cases = {
        {"mpeg-1", {"-b", "128"}, 44100, 2, false},
        {"mpeg-1 padded", {"-b", "128"}, 44100, 2, true},
        {"mpeg-2 mono padded", {"-b", "24", "-m", "m", "--resample", "22.05"}, 22050, 1, true},
        {"mpeg-1 with error protection", {"-b", "192", "-p"}, 48000, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Path("source.wav"), coded = Path("coded.mp3");
        ASSERT_TRUE(vorn::test::WriteTestSignal(source, c.rate, c.channels, 0.5));
        std::vector<std::string> encode = {"lame", "--quiet", "-t"};  // no tag frame
        encode.insert(encode.end(), c.options.begin(), c.options.end());
        encode.insert(encode.end(), {source, coded});
        ASSERT_TRUE(RunTool(encode));
        std::string file = vorn::test::ReadHostFile(coded);
        // Frames are counted from just past any ID3v2 tag, so a tag is not mistaken for a broken
        // first frame.
        const std::vector<Frame> frames = MpegFrames(file, AfterId3v2(file));
        ASSERT_GT(frames.size(), 5u);
        std::size_t first = 0;
        while (frames[first].padded != c.padded) ASSERT_LT(++first, frames.size() - 2);
        // Everything before the chosen frame is cut, so the file now begins at that frame.
        file.erase(0, frames[first].at);

        CAcm stripped;
        ASSERT_EQ(
            stripped.Open(reinterpret_cast<BYTE*>(file.data()), static_cast<DWORD>(file.size())),
            0);
        const std::vector<std::int16_t> ours = ConvertAll(stripped);
        // A local copy of the record built from the cut bytes; whole is opened with it and the
        // same bytes, so the two conversions differ only in how the format reaches the converter.
        MPEGLAYER3WAVEFORMAT record = CAcm::GetMp3Format();
        CAcm whole;
        ASSERT_EQ(whole.Open(&record.wfx, reinterpret_cast<BYTE*>(file.data()),
                             static_cast<DWORD>(file.size())),
                  0);
        const std::vector<std::int16_t> expected = ConvertAll(whole);
        ASSERT_GE(expected.size(), ours.size());
        // Ours must be an exact prefix of the conversion opened with the record.
        EXPECT_TRUE(std::equal(ours.begin(), ours.end(), expected.begin()));
        // Guards against both outputs being silence, which would make the equality meaningless.
        EXPECT_GT(vorn::test::Compare(ours, expected, c.channels, 0).rmsReference, 1000);
    }
}

// Straight through the compression manager, with room for twice the estimate: no
// codec writes more than it estimated, and the rest of the destination is silence.
TEST_F(AcmFiles, NoCodecWritesMoreThanItsEstimate) {
    // "SOURCE" in tool is replaced by the source path before running, and the coded path is
    // appended last.
    struct Case {
        const char* name;
        std::vector<std::string> tool;  // the tool's options before the output file
        const char* extension;
    };
    const std::vector<Case> cases = {
        {"ima", {"sox", "-D", "SOURCE", "-e", "ima-adpcm"}, ".wav"},
        {"msadpcm", {"sox", "-D", "SOURCE", "-e", "ms-adpcm"}, ".wav"},
        {"gsm", {"sox", "-D", "SOURCE", "-r", "8000", "-c", "1", "-e", "gsm-full-rate"}, ".wav"},
        {"pcm24", {"sox", "-D", "SOURCE", "-b", "24"}, ".wav"},
        {"mp3 cbr", {"lame", "--quiet", "-b", "112", "SOURCE"}, ".mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Path("source.wav"),
                          coded = Path(std::string("coded") + c.extension);
        ASSERT_TRUE(vorn::test::WriteTestSignal(source, 44100, 2, 0.6));
        std::vector<std::string> command = c.tool;
        for (std::string& a : command)
            if (a == "SOURCE") a = source;
        command.push_back(coded);
        ASSERT_TRUE(RunTool(command));

        std::string file = vorn::test::ReadHostFile(coded);
        MPEGLAYER3WAVEFORMAT mp3{};
        WAVEFORMATEX* format = nullptr;
        BYTE* data = nullptr;
        DWORD dataBytes = 0;
        vorn::test::WaveFile wave;
        // For MP3 the format comes from a CAcm opened on the raw file, and the data handed to the
        // stream starts past any ID3v2 tag; for wave files both come from the file's chunks.
        if (std::string(c.extension) == ".mp3") {
            // The record the converter makes, over the whole frames.
            CAcm acm;
            ASSERT_EQ(
                acm.Open(reinterpret_cast<BYTE*>(file.data()), static_cast<DWORD>(file.size())), 0);
            mp3 = CAcm::GetMp3Format();
            format = &mp3.wfx;
            const std::size_t start = AfterId3v2(file);
            data = reinterpret_cast<BYTE*>(file.data() + start);
            dataBytes = static_cast<DWORD>(file.size() - start);
        } else {
            wave = vorn::test::ReadWave(coded);
            ASSERT_TRUE(wave.ok);
            format = wave.format();
            data = wave.data();
            dataBytes = static_cast<DWORD>(wave.dataBytes);
        }
        WAVEFORMATEX pcm{};
        // With ACM_FORMATSUGGESTF_WFORMATTAG only the tag is fixed to PCM; the manager fills in
        // channels, rate and sizes.
        pcm.wFormatTag = WAVE_FORMAT_PCM;
        ASSERT_EQ(
            acmFormatSuggest(nullptr, format, &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG),
            MMSYSERR_NOERROR);
        HACMSTREAM stream = nullptr;
        ASSERT_EQ(acmStreamOpen(&stream, nullptr, format, &pcm, nullptr, 0, 0,
                                ACM_STREAMOPENF_NONREALTIME),
                  MMSYSERR_NOERROR);
        DWORD estimate = 0;
        // ACM_STREAMSIZEF_SOURCE asks for the destination bytes needed to convert dataBytes of
        // source.
        ASSERT_EQ(acmStreamSize(stream, dataBytes, &estimate, ACM_STREAMSIZEF_SOURCE),
                  MMSYSERR_NOERROR);
        std::vector<BYTE> dest(estimate * 2, 0x55);
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof header;
        header.pbSrc = data;
        header.cbSrcLength = dataBytes;
        header.pbDst = dest.data();
        header.cbDstLength = static_cast<DWORD>(dest.size());
        ASSERT_EQ(acmStreamPrepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
        ASSERT_EQ(acmStreamConvert(stream, &header, 0), MMSYSERR_NOERROR);
        // More than half the estimate must be used, so an estimate far larger than the output also
        // fails, and the whole source must be consumed.
        EXPECT_GT(header.cbDstLengthUsed, estimate / 2);
        EXPECT_LE(header.cbDstLengthUsed, estimate);
        EXPECT_EQ(header.cbSrcLengthUsed, dataBytes);
        EXPECT_TRUE(std::all_of(dest.begin() + header.cbDstLengthUsed, dest.end(),
                                [](BYTE b) { return b == 0; }));
        EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
    }
}

// A zero-filled string of `size` bytes whose first bytes are `header`.
std::string Mp3Bytes(std::initializer_list<int> header, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t i = 0;
    for (int b : header) bytes[i++] = static_cast<char>(b);
    return bytes;
}

// Every case must fail with 1 and leave the converter closed and empty. Only the reserved layer
// logs its own message; the others leave "before" as the last message.
TEST(Acm, RefusesWhatIsNoMp3) {
    const std::string kLayerMessage = "CAcm::Open MP3が無効なレイヤ";
    struct Case {
        const char* name;
        std::string file;
        bool layerMessage;
    };
    std::string id3Whole = Mp3Bytes({'I', 'D', '3', 4, 0, 0, 0, 0, 0x7F, 0x7F}, 300);
    // Header byte 0xF9 has layer bits 00 (reserved), and 0x9C has rate bits 11 (reserved).
    // id3Whole's tag claims 16393 bytes in a 300-byte file; the other tag claims 20 and is
    // followed by zeros.
    const std::vector<Case> cases = {
        {"128 bytes", Mp3Bytes({0xFF, 0xFB, 0x90, 0x64}, 128), false},
        {"no sync", Mp3Bytes({0xFE, 0xFB, 0x90, 0x64}, 1000), false},
        {"text", std::string(1000, 'a'), false},
        {"reserved layer", Mp3Bytes({0xFF, 0xF9, 0x90, 0x64}, 1000), true},
        {"reserved rate", Mp3Bytes({0xFF, 0xFB, 0x9C, 0x64}, 1000), false},
        {"tag over the whole file", id3Whole, false},
        {"tag then nothing like a frame", Mp3Bytes({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 10}, 300),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets a known last message, so a case that logs nothing is seen to leave it unchanged.
        CErrorLog::Report("before");
        std::string file = c.file;
        CAcm acm;
        EXPECT_EQ(acm.Open(reinterpret_cast<BYTE*>(file.data()), static_cast<DWORD>(file.size())),
                  1);
        EXPECT_FALSE(acm.IsOpen());
        EXPECT_EQ(acm.GetDestFormat(), nullptr);
        EXPECT_EQ(acm.GetDestSize(), 0u);
        EXPECT_EQ(CErrorLog::GetLastMessage(), c.layerMessage ? kLayerMessage : "before");
    }
}

// 8-bit mono PCM at 11025 Hz, one byte per frame: a format Open accepts, which each case below
// changes in one respect.
WAVEFORMATEX Pcm8Mono() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 11025;
    format.nAvgBytesPerSec = 11025;
    format.nBlockAlign = 1;
    format.wBitsPerSample = 8;
    return format;
}

TEST(Acm, RefusesFormatsNoCodecTakes) {
    struct Case {
        const char* name;
        void (*change)(WAVEFORMATEX&);
    };
    const std::vector<Case> cases = {
        {"no channels", [](WAVEFORMATEX& f) { f.nChannels = 0; }},
        {"no rate", [](WAVEFORMATEX& f) { f.nSamplesPerSec = 0; }},
        {"no block alignment", [](WAVEFORMATEX& f) { f.nBlockAlign = 0; }},
        {"unknown tag", [](WAVEFORMATEX& f) { f.wFormatTag = 0x1234; }},
        {"ima without room for samples",
         [](WAVEFORMATEX& f) {
             f.wFormatTag = WAVE_FORMAT_IMA_ADPCM;
             f.nBlockAlign = 4;
         }},
        {"gsm in stereo",
         [](WAVEFORMATEX& f) {
             f.wFormatTag = WAVE_FORMAT_GSM610;
             f.nChannels = 2;
             f.nBlockAlign = 65;
         }},
        {"extensible with an unknown sub-format",
         [](WAVEFORMATEX& f) {
             f.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
             f.wBitsPerSample = 16;
             f.nBlockAlign = 2;
             f.cbSize = 22;  // followed by zeros: no sub-format known
         }},
        {"mp3 with no channels",
         [](WAVEFORMATEX& f) {
             f.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
             f.nChannels = 0;
         }},
    };
    BYTE data[64] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 32 zero bytes after the format keep the 22 extra bytes that cbSize claims inside the
        // record.
        struct {
            WAVEFORMATEX format;
            BYTE extra[32];
        } record{Pcm8Mono(), {}};
        c.change(record.format);
        CAcm acm;
        EXPECT_EQ(acm.Open(&record.format, data, sizeof data), 1);
        EXPECT_FALSE(acm.IsOpen());
    }
}

// Each row gives Open's result for a failed step, Convert's result afterwards, and how many
// streams the failed Open closed. Streams are closed only when the stream was already opened: on a
// failed size query or on zero data bytes.
TEST(Acm, EveryResultCodeThroughTheConversionStream) {
    struct Case {
        const char* fault;  // the operation made to fail, or none
        DWORD dataBytes;
        int open, convert;
        int streamsClosed;  // by the failed Open
    };
    const std::vector<Case> cases = {
        {"", 64, 0, 0, 0},
        {"acmFormatSuggest", 64, 1, 1, 0},
        {"acmStreamOpen", 64, 2, 1, 0},
        {"acmStreamSize", 64, 3, 1, 1},
        {"", 0, 4, 1, 1},
        {"acmStreamPrepareHeader", 64, 0, 2, 0},
        {"acmStreamConvert", 64, 0, 3, 0},
    };
    BYTE data[64];
    // Unsigned 8-bit samples 128 + i convert to 16-bit i·256: sample 5 is 133, which becomes (133
    // − 128)·256 = 1280.
    for (int i = 0; i < 64; ++i) data[i] = static_cast<BYTE>(128 + i);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + std::to_string(c.dataBytes));
        vorn::testing::ClearFaults();
        if (*c.fault) vorn::testing::FailNext(c.fault);
        WAVEFORMATEX format = Pcm8Mono();
        CAcm acm;
        EXPECT_EQ(acm.Open(&format, data, c.dataBytes), c.open);
        EXPECT_EQ(acm.IsOpen(), c.open == 0);
        EXPECT_EQ(vorn::testing::CallCount("acmStreamClose"), c.streamsClosed);
        // A closed converter reports size 0, so a one-byte buffer still gives Convert a real
        // pointer.
        std::vector<BYTE> dest(acm.GetDestSize() ? acm.GetDestSize() : 1);
        EXPECT_EQ(acm.Convert(dest.data()), c.convert);
        if (c.convert == 0) {
            // 64 source bytes become 64 16-bit samples, 128 bytes.
            ASSERT_EQ(dest.size(), 128u);
            EXPECT_EQ(vorn::test::Samples16(dest.data(), 64)[5], 5 * 256);
        }
    }
    // Close gives the stream's close result, and 0 when there is nothing to close.
    vorn::testing::ClearFaults();
    // The injected fault makes acmStreamClose return 7, which Close must pass on unchanged.
    vorn::testing::InjectFault({"acmStreamClose", nullptr, 1, 1, true, 7});
    WAVEFORMATEX format = Pcm8Mono();
    CAcm acm;
    ASSERT_EQ(acm.Open(&format, data, sizeof data), 0);
    EXPECT_EQ(acm.Close(), 7);
    EXPECT_EQ(acm.Close(), 0);
    // Cleared so this fault does not reach later tests.
    vorn::testing::ClearFaults();
}

}  // namespace
