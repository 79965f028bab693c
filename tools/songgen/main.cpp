// vorn_songgen FILE.mid: writes the jukebox's background song, a Standard MIDI File.
#include <cstdio>

#include "songgen/song_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.mid\n", argv[0]);
        return 2;
    }
    if (!vorn::songgen::WriteSongFile(argv[1])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
