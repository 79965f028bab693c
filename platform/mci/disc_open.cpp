// Which reader opens an image.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/mci/cdio_disc.h"
#include "platform/mci/cue_disc.h"
#include "platform/mci/disc.h"

namespace vorn::platform {
namespace {

// libcdio looks for the files of a .toc sheet in the current folder rather than the
// sheet's: it is given a copy whose relative file names are made absolute.
std::string AbsoluteTocCopy(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return {};
    const std::size_t slash = hostPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash);
    std::string sheet = text.str();
    std::string out;
    std::size_t at = 0;
    while (at < sheet.size()) {
        const std::size_t quote = sheet.find('"', at);
        if (quote == std::string::npos) break;
        const std::size_t close = sheet.find('"', quote + 1);
        if (close == std::string::npos) break;
        // Only the names after FILE, AUDIOFILE and DATAFILE are file names.
        std::size_t word = quote;
        while (word > at && (sheet[word - 1] == ' ' || sheet[word - 1] == '\t')) --word;
        const bool named = word >= 4 && strncasecmp(sheet.c_str() + word - 4, "FILE", 4) == 0;
        out.append(sheet, at, quote + 1 - at);
        if (named && sheet[quote + 1] != '/') out += folder + "/";
        out.append(sheet, quote + 1, close + 1 - (quote + 1));
        at = close + 1;
    }
    out.append(sheet, std::min(at, sheet.size()), std::string::npos);
    char name[] = "/tmp/vorn-XXXXXX.toc";  // libcdio knows the sheet by its suffix
    const int fd = mkstemps(name, 4);
    if (fd < 0) return {};
    const bool written = write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    close(fd);
    if (!written) {
        unlink(name);
        return {};
    }
    return name;
}

bool HasSuffix(const std::string& path, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return path.size() > n && strcasecmp(path.c_str() + path.size() - n, suffix) == 0;
}

}  // namespace

std::unique_ptr<Disc> OpenDiscImage(const std::string& hostPath, std::string* error) {
    // libcdio misplaces the tracks of many cue sheets that rips write; ours reads them.
    if (HasSuffix(hostPath, ".cue")) return OpenCueDisc(hostPath, error);
    if (!HasSuffix(hostPath, ".toc")) return OpenCdioDisc(hostPath.c_str(), error);
    const std::string copy = AbsoluteTocCopy(hostPath);
    if (copy.empty()) {
        if (error) *error = "cannot read " + hostPath;
        return nullptr;
    }
    auto disc = OpenCdioDisc(copy.c_str(), error);  // the sheet is read once, at the open
    unlink(copy.c_str());
    return disc;
}

}  // namespace vorn::platform
