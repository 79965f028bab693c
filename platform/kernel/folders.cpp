// The current folder and the running program's path, presented as system paths.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/faults.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/kernel.h"

namespace {

// The program's instance handle: an address that is unique to this program.
char g_instance;

// Reads the executable's path (when executable is true) or the current folder into out, doubling
// the buffer from 256 bytes until the result fits.
bool ReadHostPath(std::string& out, bool executable) {
    std::string buffer(256, '\0');
    for (;;) {
        if (executable) {
            const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (n < 0) return false;
            // readlink writes no NUL and cuts the result to fit without reporting it. A result
            // that fills the buffer may be cut, so the loop retries with a larger buffer.
            if (static_cast<size_t>(n) < buffer.size()) {
                out.assign(buffer.data(), static_cast<size_t>(n));
                return true;
            }
        } else {
            if (getcwd(buffer.data(), buffer.size())) {
                out = buffer.c_str();  // NOLINT(readability-redundant-string-cstr): up to the NUL
                return true;
            }
            // ERANGE means the buffer was too small; any other error ends the read with a failure.
            if (errno != ERANGE) return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    std::string host;
    if (vorn::platform::ShouldFail("GetCurrentDirectoryA") || !ReadHostPath(host, false)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::string path = vorn::platform::SystemPathOfHost(host);
    // When the buffer is null or too small, returns the size needed including the NUL: a
    // 10-character path with bufferLength 10 returns 11. On success it returns the length without
    // the NUL.
    if (!buffer || bufferLength <= path.size()) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    // Only null or this program's own handle is accepted.
    if (module && module != GetModuleHandleA(nullptr)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string host;
    if (vorn::platform::ShouldFail("GetModuleFileNameA") || !ReadHostPath(host, true)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const std::string path = vorn::platform::SystemPathOfHost(host);
    // A path that does not fit is cut to size - 1 characters and still ends in a NUL: size 5 with
    // a 10-character path copies 4 and returns 4.
    const size_t copied = path.size() < size ? path.size() : size - 1;
    std::memcpy(fileName, path.data(), copied);
    fileName[copied] = '\0';
    return static_cast<DWORD>(copied);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    // A named module gives null; null gives g_instance's address, the handle GetModuleFileNameA
    // accepts.
    return moduleName ? nullptr : reinterpret_cast<HMODULE>(&g_instance);
}
