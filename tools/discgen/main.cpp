// vorn_discgen FOLDER [NAME]: writes a small audio disc image of three tone tracks,
// NAME.cue and NAME.bin (NAME defaults to "tones"), for the samples and the tests.
#include <cstdio>
#include <exception>

#include "discgen/disc_image.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [NAME]\n", argv[0]);
        return 2;
    }
    try {
        const std::string sheet = vorn::discgen::WriteDiscImage(
            argv[1], argc > 2 ? argv[2] : "tones", vorn::discgen::Layout::OneBin);
        std::printf("%s\n", sheet.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
