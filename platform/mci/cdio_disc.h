// Drives and disc images read through libcdio. Internal to the platform layer.
#pragma once

#include <memory>
#include <string>

#include "platform/mci/disc.h"

namespace vorn::platform {

// Opens a drive (a device path) or an image libcdio knows (.toc, .nrg). Null, with the
// reason, when there is no disc or no table of contents.
std::unique_ptr<Disc> OpenCdioDisc(const char* source, std::string* error = nullptr);

}  // namespace vorn::platform
