// Disc images described by a cue sheet. Internal to the platform layer.
#pragma once

#include <memory>
#include <string>

#include "platform/mci/disc.h"

namespace vorn::platform {

// Opens the sheet and the files it names. Null, with the reason, when the sheet is
// malformed, a file is missing or too short for the sheet's indexes.
std::unique_ptr<Disc> OpenCueDisc(const std::string& sheetPath, std::string* error = nullptr);

}  // namespace vorn::platform
