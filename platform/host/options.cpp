// The program's host options: taken out of the command line before the game sees it.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"

namespace vorn::host {
namespace {

// Clears errno first so that an out-of-range value (ERANGE) is caught. It also rejects empty text,
// trailing characters and negative numbers: "12x" fails and "0" is accepted.
bool ParseCount(const char* text, long& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < 0) return false;
    out = value;
    return true;
}

// Also rejects infinity and NaN through isfinite, so "inf" and "nan" fail while "1.5" sets 1.5.
bool ParseSeconds(const char* text, double& out) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno || end == text || *end || !std::isfinite(value) || value < 0) return false;
    out = value;
    return true;
}

// Returns false so that callers can return its result directly.
bool Usage(const char* program, const char* option) {
    std::fprintf(stderr,
                 "%s: bad option %s\n"
                 "usage: %s [--headless] [--frames N] [--seconds S] [--screenshot FILE.png] "
                 "[--report] [--audio FILE.wav] [--cd IMAGE] [--soundfont FILE.sf2] "
                 "[game arguments]\n",
                 program, option, program);
    return false;
}

}  // namespace

Options& GetOptions() {
    // Allocated and never freed, so the options stay readable during static destruction.
    static auto* options = new Options;  // outlives every static object
    return *options;
}

// Compacts argv in place: arguments that are not host options move down in their order after
// argv[0]. Example: prog --frames 5 -x leaves argc 2 and argv {prog, -x}. A repeated option keeps
// its last value.
bool ParseOptions(int& argc, char** argv) {
    Options& options = GetOptions();
    const char* program = argc > 0 ? argv[0] : "program";
    int kept = argc > 0 ? 1 : 0;
    for (int i = kept; i < argc; ++i) {
        const char* arg = argv[i];
        // Checked before ++i, so an option at the end of the line never reads past argc.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(arg, "--report") == 0) {
            options.report = true;
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!hasValue || !ParseCount(argv[++i], options.frames)) return Usage(program, arg);
        } else if (std::strcmp(arg, "--seconds") == 0) {
            if (!hasValue || !ParseSeconds(argv[++i], options.seconds)) return Usage(program, arg);
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            // An empty file name is rejected like a missing one.
            if (!hasValue || !*argv[i + 1]) return Usage(program, arg);
            options.screenshot = argv[++i];
        } else if (std::strcmp(arg, "--audio") == 0) {
            if (!hasValue || !*argv[i + 1]) return Usage(program, arg);
            options.audio = argv[++i];
        } else if (std::strcmp(arg, "--cd") == 0) {
            if (!hasValue || !*argv[i + 1]) return Usage(program, arg);
            options.cdImage = argv[++i];
        } else if (std::strcmp(arg, "--soundfont") == 0) {
            if (!hasValue || !*argv[i + 1]) return Usage(program, arg);
            options.soundFont = argv[++i];
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Ends the shortened list with a null entry, as main's argv is; argv[kept] is within the
    // original array because kept never exceeds argc.
    if (kept >= 0) argv[kept] = nullptr;
    return true;
}

}  // namespace vorn::host
