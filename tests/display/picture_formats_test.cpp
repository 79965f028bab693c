// Planes loaded from files that another program wrote: ImageMagick writes every bitmap
// flavour (header versions, depths, run-length compression, OS/2, top-down), PNG,
// GIF and JPEG files at test time, and every loaded plane must show ImageMagick's own
// decoding of its file, on 32-bit screens and, through the palette, on 8-bit ones.
// Files cut at every length must load or be refused, never hang.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "plane_fixture.h"
#include "support/child_process.h"

namespace {

constexpr const char* kConvert = "/usr/bin/convert";

// A picture as ImageMagick decodes it: its size and rows of 0x00RRGGBB.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

std::uint32_t Red(std::uint32_t c) { return (c >> 16) & 0xFF; }
std::uint32_t Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t c) { return c & 0xFF; }

int Distance(std::uint32_t a, std::uint32_t b) {
    return std::max({std::abs(int(Red(a)) - int(Red(b))), std::abs(int(Green(a)) - int(Green(b))),
                     std::abs(int(Blue(a)) - int(Blue(b)))});
}

std::uint32_t Le(const std::string& f, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(f[at + i]);
    return v;
}

void PutLe(std::string& f, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<char>(value >> (8 * i));
}

// What a file is, in the terms the cases name: a bitmap's header size, bit count,
// compression and row order; PNG and GIF interlacing; a JPEG's components.
std::string Describe(const std::string& f) {
    std::ostringstream out;
    if (f.compare(0, 2, "BM") == 0) {
        const std::uint32_t header = Le(f, 14, 4);
        if (header == 12) {
            out << "bmp 12 " << Le(f, 24, 2);
        } else {
            out << "bmp " << header << ' ' << Le(f, 28, 2) << ' ' << Le(f, 30, 4);
            if (static_cast<std::int32_t>(Le(f, 22, 4)) < 0) out << " top-down";
        }
    } else if (f.compare(1, 3, "PNG") == 0) {
        out << "png" << (f[28] == 1 ? " adam7" : "");
    } else if (f.compare(0, 3, "GIF") == 0) {
        std::size_t at = 13 + ((f[10] & 0x80) ? 3u * (2u << (f[10] & 7)) : 0);
        while (f[at] == 0x21) {  // extensions and their sub-blocks
            for (at += 2; f[at] != 0;) at += 1 + static_cast<std::uint8_t>(f[at]);
            ++at;
        }
        out << "gif" << ((f[at + 9] & 0x40) ? " interlaced" : "");
    } else {
        const std::size_t frame = std::min(f.find("\xFF\xC0"), f.find("\xFF\xC2"));
        const std::size_t adobe = f.find("Adobe");
        out << "jpeg " << int(f[frame + 9]);
        if (adobe != std::string::npos) out << " adobe " << int(f[adobe + 11]);
    }
    return out.str();
}

// Changes to a file that ImageMagick wrote, for flavours it does not write itself.
using Rewrite = std::function<std::string(const std::string&)>;

// An uncompressed bitmap turned top-down: the rows reversed, the height negated.
std::string TopDown(const std::string& f) {
    const std::size_t offset = Le(f, 10, 4);
    const int width = static_cast<int>(Le(f, 18, 4)), height = static_cast<int>(Le(f, 22, 4));
    const std::size_t stride = (static_cast<std::size_t>(width) * Le(f, 28, 2) + 31) / 32 * 4;
    std::string out = f;
    for (int row = 0; row < height; ++row)
        out.replace(offset + row * stride, stride, f, offset + (height - 1 - row) * stride, stride);
    PutLe(out, 22, static_cast<std::uint32_t>(-height), 4);
    return out;
}

// A 4- or 8-bit bitmap of 9 x 6 pixels given a run-length stream of every kind of
// code: runs, absolute runs with and without padding, end of line, a delta over
// lines and along one, end of bitmap. Colour 0 is made black: the pixels the stream
// skips keep the new plane's black.
Rewrite RunLength(const std::string& stream) {
    return [stream](const std::string& f) {
        const std::size_t offset = Le(f, 10, 4);
        std::string out = f.substr(0, offset) + stream;
        PutLe(out, 2, static_cast<std::uint32_t>(out.size()), 4);
        PutLe(out, 30, Le(f, 28, 2) == 4 ? 2 : 1, 4);  // BI_RLE4 or BI_RLE8
        PutLe(out, 34, static_cast<std::uint32_t>(stream.size()), 4);
        PutLe(out, 14 + Le(f, 14, 4), 0, 4);
        return out;
    };
}
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}
const std::string kRle8 = Bytes({
    3, 5, 0, 3, 1,  2,  3, 0,  2, 7, 0, 0,  // row 0: 8 of 9 pixels, then end of line
    9, 4, 0, 0,                             // row 1: one run
    0, 2, 2, 1,                             // delta to row 3, column 2
    0, 4, 8, 9, 10, 11, 3, 12, 0, 0,        // row 3
    0, 2, 3, 0, 6,  13, 0, 0,               // row 4: a delta along the line
    0, 5, 1, 2, 3,  4,  5, 0,  4, 6, 0, 1,  // row 5, end of bitmap
});
const std::string kRle4 = Bytes({
    5, 0x12, 0,    3,    0x34, 0x50, 1, 0x66, 0, 0,  // row 0: 1 2 1 2 1, 3 4 5, 6
    0, 5,    0x78, 0x9A, 0xB0, 0,    4, 0x3A, 0, 0,  // row 1: an absolute run with padding
    0, 2,    4,    1,                                // delta to row 3, column 4
    5, 0x5B, 0,    0,                                // row 3
    0, 0,                                            // row 4 left empty
    9, 0x31, 0,    1,                                // row 5, end of bitmap
});

// A JPEG's Adobe colour transform set to none: a YCCK file becomes a plain CMYK one.
std::string PlainCmyk(const std::string& f) {
    std::string out = f;
    out[f.find("Adobe") + 11] = 0;
    return out;
}

// A picture of `height` rows taken from the source picture.
std::vector<std::string> Rows(int height) {
    return {"-crop", "9x" + std::to_string(height) + "+0+0", "+repage"};
}

struct FormatCase {
    std::string file;                  // written in the base folder with this name
    std::vector<std::string> options;  // ImageMagick's options for writing it
    std::string format;                // ImageMagick's output format
    std::string is;                    // what the file must be (Describe)
    Rewrite rewrite = nullptr;
    int tolerance = 0;  // per channel, for lossy formats decoded by another library
    std::vector<std::string> reference = {};  // options for ImageMagick's decoding
};

const std::vector<std::string> kOnBlack = {"-background", "black", "-alpha", "remove"};

std::vector<FormatCase> Cases() {
    const std::vector<std::string> palette = {"-type", "palette"};
    const std::vector<std::string> uncompressed = {"-type", "palette", "-compress", "None"};
    const std::vector<std::string> colors12 = {"+dither", "-colors", "12"};
    const std::vector<std::string> halfClear = {"-alpha", "on",        "-channel", "a",
                                                "-fx",    "(i+j)%3/2", "+channel"};
    std::vector<FormatCase> cases = {
        {"v3_1bit.bmp", {"+dither", "-colors", "2"}, "BMP3", "bmp 40 1 0"},
        {"v3_4bit.bmp", colors12, "BMP3", "bmp 40 4 0"},
        {"v5_4bit.bmp", colors12, "BMP", "bmp 124 4 0"},
        {"v3_8bit.bmp", uncompressed, "BMP3", "bmp 40 8 0"},
        {"v5_8bit.bmp", uncompressed, "BMP", "bmp 124 8 0"},
        {"v5_565.bmp", {"-define", "bmp:subtype=RGB565"}, "BMP", "bmp 124 16 3"},
        {"v5_24bit.bmp", {}, "BMP", "bmp 124 24 0"},
        {"v5_32bit.bmp", halfClear, "BMP", "bmp 124 32 3"},
        {"v3_rle8.bmp", {"-type", "palette", "-compress", "RLE"}, "BMP3", "bmp 40 8 1"},
        {"v5_rle8.bmp", {"-type", "palette", "-compress", "RLE"}, "BMP", "bmp 124 8 1"},
        {"codes_rle8.bmp", palette, "BMP3", "bmp 40 8 1", RunLength(kRle8)},
        {"codes_rle4.bmp", colors12, "BMP3", "bmp 40 4 2", RunLength(kRle4)},
        {"os2_4bit.bmp", colors12, "BMP2", "bmp 12 4"},
        {"os2_8bit.bmp", palette, "BMP2", "bmp 12 8"},
        {"os2_24bit.bmp", {}, "BMP2", "bmp 12 24"},
        {"topdown_8bit.bmp", uncompressed, "BMP3", "bmp 40 8 0 top-down", TopDown},
        {"topdown_24bit.bmp", {}, "BMP3", "bmp 40 24 0 top-down", TopDown},
        {"truecolor.png", {}, "PNG24", "png"},
        {"palette.png", {}, "PNG8", "png"},
        {"grey16.png", {"-colorspace", "Gray", "-depth", "16"}, "PNG", "png", nullptr, 1},
        {"alpha.png", halfClear, "PNG32", "png", nullptr, 1, kOnBlack},
        {"plain.gif", {}, "GIF", "gif"},
        {"clear.gif", {"-transparent", "rgb(200,30,40)"}, "GIF", "gif", nullptr, 0, kOnBlack},
        {"ycbcr.jpg", {"-quality", "90"}, "JPEG", "jpeg 3", nullptr, 6},
        {"progressive.jpg", {"-interlace", "JPEG"}, "JPEG", "jpeg 3", nullptr, 6},
        {"grey.jpg", {"-colorspace", "Gray"}, "JPEG", "jpeg 1", nullptr, 6},
        {"ycck.jpg", {"-colorspace", "CMYK"}, "JPEG", "jpeg 4 adobe 2", nullptr, 6},
        {"cmyk.jpg", {"-colorspace", "CMYK"}, "JPEG", "jpeg 4 adobe 0", PlainCmyk, 6},
    };
    // Interlaced pictures of every small height, where the passes leave rows empty.
    for (int height = 1; height <= 9; ++height) {
        const std::string h = std::to_string(height);
        auto rows = Rows(height);
        cases.push_back({"interlaced" + h + ".gif", rows, "GIF", "gif interlaced"});
        cases.back().options.insert(cases.back().options.end(), {"-interlace", "GIF"});
        cases.push_back({"adam7_" + h + ".png", rows, "PNG24", "png adam7"});
        cases.back().options.insert(cases.back().options.end(), {"-interlace", "PNG"});
    }
    return cases;
}

class PictureFormats : public PlaneScreen {
protected:
    // Runs ImageMagick; its standard output.
    std::string Convert(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kConvert);
        const vorn::test::ChildResult result = vorn::test::RunChild(arguments, "", 60);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out;
    }

    // The source of every case: 9 x 6 pixels of 24 colours, black among them.
    std::string Source() {
        const std::string path = m_folder.file("source.ppm");
        std::ostringstream ppm;
        ppm << "P3 9 6 255\n";
        for (int i = 0; i < 54; ++i) {
            const int c = (i * 7 + i / 9) % 24;
            ppm << (c * 53) % 256 << ' ' << (c * 101 + 40) % 256 << ' ' << (c * 29 + 90) % 256
                << '\n';
        }
        vorn::test::WriteHostFile(path, ppm.str());
        return path;
    }

    // Writes the case's file; false when it is not the kind the case names.
    bool Write(const std::string& source, const FormatCase& c) {
        std::vector<std::string> arguments = {source};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(c.format + ":" + m_folder.file(c.file));
        Convert(arguments);
        std::string bytes = vorn::test::ReadHostFile(m_folder.file(c.file));
        if (bytes.size() < 32) return false;
        if (c.rewrite) {
            bytes = c.rewrite(bytes);
            WriteFile(c.file, bytes);
        }
        EXPECT_EQ(Describe(bytes), c.is);
        return Describe(bytes) == c.is;
    }

    Decoded Reference(const FormatCase& c) {
        std::vector<std::string> arguments = {m_folder.file(c.file)};
        arguments.insert(arguments.end(), c.reference.begin(), c.reference.end());
        arguments.insert(arguments.end(), {"-depth", "8", "ppm:-"});
        std::istringstream ppm(Convert(arguments));
        std::string magic;
        int most = 0;
        Decoded d;
        ppm >> magic >> d.width >> d.height >> most;
        ppm.get();
        for (int i = 0; i < d.width * d.height && ppm; ++i) {
            const int r = ppm.get(), g = ppm.get(), b = ppm.get();
            d.pixels.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
        }
        EXPECT_EQ(d.pixels.size(), static_cast<std::size_t>(d.width) * d.height);
        return d;
    }

    // The colours of an 8-bit plane's pixels: its own palette, else the display's.
    static std::vector<std::uint32_t> PaletteOf(CPlane& plane) {
        PALETTEENTRY entries[256];
        if (plane.GetPalette() != nullptr)
            plane.GetPalette()->GetEntries(0, 0, 256, entries);
        else
            GetSystemPaletteEntries(nullptr, 0, 256, entries);
        std::vector<std::uint32_t> colors;
        for (const PALETTEENTRY& e : entries)
            colors.push_back(static_cast<std::uint32_t>(e.peRed << 16 | e.peGreen << 8 | e.peBlue));
        return colors;
    }

    // The entry nearest to a colour (squared distance, the first of equals).
    static std::uint32_t Nearest(const std::vector<std::uint32_t>& colors, std::uint32_t c) {
        auto squared = [c](std::uint32_t e) {
            const int r = int(Red(e)) - int(Red(c)), g = int(Green(e)) - int(Green(c)),
                      b = int(Blue(e)) - int(Blue(c));
            return r * r + g * g + b * b;
        };
        return *std::min_element(colors.begin(), colors.end(),
                                 [&](auto a, auto b) { return squared(a) < squared(b); });
    }

    // Loads the case's file on a 32-bit and on an 8-bit screen (stops at the first
    // wrong pixel of a case).
    void Check(const FormatCase& c, const Decoded& want) {
        OpenScreen(32);
        CPlane truecolor;
        ASSERT_EQ(truecolor.LoadBitmapFile(c.file, true), 0) << CErrorLog::GetLastMessage();
        ASSERT_EQ(truecolor.GetWidth(), want.width);
        ASSERT_EQ(truecolor.GetHeight(), want.height);
        const auto got = Pixels(truecolor.GetSurface());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_LE(Distance(got[i], want.pixels[i]), c.tolerance)
                << "pixel " << i % want.width << "," << i / want.width << std::hex << ": " << got[i]
                << " instead of " << want.pixels[i];
        }

        // On an 8-bit screen each pixel is the palette entry nearest to its colour;
        // a bitmap's own palette holds every colour of the picture.
        OpenScreen(8);
        CPlane indexed;
        ASSERT_EQ(indexed.LoadBitmapFile(c.file, true), 0) << CErrorLog::GetLastMessage();
        const std::vector<std::uint32_t> colors = PaletteOf(indexed);
        const auto indexes = Pixels(indexed.GetSurface());
        ASSERT_EQ(indexes.size(), got.size());
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            const std::uint32_t shown = colors[indexes[i]];
            if (indexed.GetPalette() != nullptr) {
                ASSERT_EQ(shown, want.pixels[i]) << "8 bits, pixel " << i;
            } else {
                ASSERT_EQ(shown, Nearest(colors, got[i])) << "8 bits, pixel " << i;
            }
        }
    }
};

TEST_F(PictureFormats, EveryPlaneShowsImageMagicksDecodingOfItsFile) {
    const std::string source = Source();
    for (const FormatCase& c : Cases()) {
        SCOPED_TRACE(c.file);
        if (Write(source, c)) Check(c, Reference(c));
    }
}

// Standard error sent into a pipe that nobody reads while the object lives: a decoder
// that floods it blocks (and the test's time-out ends it) instead of filling a disk.
class CapturedErrors {
public:
    CapturedErrors() : m_saved(dup(2)) {
        std::fflush(stderr);
        if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
        const int writeEnd = m_pipe[1];
        fcntl(writeEnd, F_SETFL, 0);  // writers wait when it is full
        dup2(writeEnd, 2);
        close(writeEnd);
    }
    ~CapturedErrors() {
        Restore();
        close(m_pipe[0]);
    }
    // Restores the error stream; what was written to it.
    std::string Restore() {
        std::string text;
        if (m_saved < 0) return text;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
        char buffer[4096];
        for (ssize_t got; (got = read(m_pipe[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, got);
        return text;
    }

private:
    int m_saved;
    int m_pipe[2] = {-1, -1};
};

TEST_F(PictureFormats, PicturesCutAtEveryLengthLoadOrAreRefused) {
    const std::string source = Source();
    const FormatCase cases[] = {
        {"chunks.png", {"-define", "png:include-chunk=gAMA,cHRM,bKGD,tIME"}, "PNG24", "png"},
        {"adam7.png", {"-interlace", "PNG"}, "PNG24", "png adam7"},
        {"baseline.jpg", {}, "JPEG", "jpeg 3"},
        {"progressive.jpg", {"-interlace", "JPEG"}, "JPEG", "jpeg 3"},
        {"ycck.jpg", {"-colorspace", "CMYK"}, "JPEG", "jpeg 4 adobe 2"},
        {"interlaced.gif", {"-interlace", "GIF"}, "GIF", "gif interlaced"},
    };
    OpenScreen(32);
    CapturedErrors errors;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        if (!Write(source, c)) continue;
        const std::string whole = vorn::test::ReadHostFile(m_folder.file(c.file));
        for (std::size_t length = 0; length < whole.size(); ++length) {
            WriteFile("cut", whole.substr(0, length));
            CPlane plane;
            const int result = plane.LoadBitmapFile("cut", true);
            ASSERT_TRUE(result == 0 || result == 2) << length << " bytes: " << result;
            if (result == 0) {
                EXPECT_EQ(plane.GetWidth(), 9);
                EXPECT_EQ(plane.GetHeight(), 6);
            } else {
                EXPECT_EQ(plane.GetSurface(), nullptr);
            }
        }
    }
    EXPECT_EQ(errors.Restore(), "");
}

}  // namespace
