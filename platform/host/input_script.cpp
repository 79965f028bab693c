// The input script: reads the file named by VORN_INPUT_SCRIPT as it grows and applies
// its commands to the scripted devices.
#include "platform/host/input_script.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace vorn::host {
namespace {

constexpr Uint32 kPollMs = 20;  // how often the file is looked at for new lines

struct Script {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, std::fclose};
    std::string line;       // the line being read, or one that waits to be applied
    bool complete = false;  // `line` has its line feed
    Uint32 resumeAt = 0;    // a wait: nothing applies before this tick
    bool waiting = false;
    Uint32 lastPoll = 0;
};

Script& GetScript() {
    static auto* script = new Script;  // outlives every static object
    return *script;
}

bool ParseHexByte(const char* text, unsigned& out) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (end == text || *end || value > 0xFF) return false;
    out = static_cast<unsigned>(value);
    return true;
}

enum class Applied { kDone, kMalformed, kNotYet };

Applied Apply(const std::string& line, Script& script) {
    char command[16] = {};
    char a[16] = {}, b[16] = {}, c[16] = {};
    const int fields = std::sscanf(line.c_str(), "%15s %15s %15s %15s", command, a, b, c);
    if (fields <= 0 || command[0] == '#') return Applied::kDone;
    if (std::strcmp(command, "joystick") == 0 && fields == 4) {
        char* end[3] = {};
        const unsigned long x = std::strtoul(a, &end[0], 10);
        const unsigned long y = std::strtoul(b, &end[1], 10);
        const unsigned long buttons = std::strtoul(c, &end[2], 0);
        if (*end[0] || *end[1] || *end[2] || x > 65535 || y > 65535) return Applied::kMalformed;
        SetScriptedJoystick(static_cast<unsigned>(x), static_cast<unsigned>(y),
                            static_cast<unsigned>(buttons));
        return Applied::kDone;
    }
    if (std::strcmp(command, "midi") == 0 && fields == 4) {
        unsigned status = 0, data1 = 0, data2 = 0;
        if (!ParseHexByte(a, status) || !ParseHexByte(b, data1) || !ParseHexByte(c, data2) ||
            status < 0x80 || data1 > 0x7F || data2 > 0x7F)
            return Applied::kMalformed;
        // Until the game has opened the keyboard the message would be lost: try again.
        return SendScriptedMidi(status | data1 << 8 | data2 << 16) ? Applied::kDone
                                                                   : Applied::kNotYet;
    }
    if (std::strcmp(command, "wait") == 0 && fields == 2) {
        char* end = nullptr;
        const double seconds = std::strtod(a, &end);
        if (*end || !(seconds >= 0 && seconds < 3600)) return Applied::kMalformed;
        script.resumeAt = SDL_GetTicks() + static_cast<Uint32>(seconds * 1000);
        script.waiting = true;
        return Applied::kDone;
    }
    return Applied::kMalformed;
}

}  // namespace

void StartInputScript() {
    const char* path = std::getenv("VORN_INPUT_SCRIPT");
    if (!path || !*path) return;
    Script& script = GetScript();
    if (script.file) return;
    script.file.reset(std::fopen(path, "r"));
    if (!script.file) {
        std::fprintf(stderr, "input script: cannot open %s\n", path);
        return;
    }
    if (!AttachScriptedDevices())
        std::fprintf(stderr, "input script: the virtual joystick cannot be attached\n");
}

void FollowInputScript() {
    Script& script = GetScript();
    if (!script.file) return;
    const Uint32 now = SDL_GetTicks();
    if (now - script.lastPoll < kPollMs) return;
    script.lastPoll = now;
    char buffer[256];
    for (;;) {
        if (script.waiting) {
            if (static_cast<Sint32>(now - script.resumeAt) < 0) return;
            script.waiting = false;
        }
        if (!script.complete) {
            if (!std::fgets(buffer, sizeof buffer, script.file.get())) {
                std::clearerr(script.file.get());  // at the end for now: look again later
                return;
            }
            script.line += buffer;
            if (script.line.back() != '\n') continue;  // the rest of the line comes later
            script.line.pop_back();
            script.complete = true;
        }
        const Applied applied = Apply(script.line, script);
        if (applied == Applied::kNotYet) return;  // the same line at the next poll
        if (applied == Applied::kMalformed)
            std::fprintf(stderr, "input script: cannot apply \"%s\"\n", script.line.c_str());
        script.line.clear();
        script.complete = false;
    }
}

}  // namespace vorn::host
