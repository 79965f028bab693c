// Internal to the picture decoder: the first image of a GIF file decoded with giflib.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/types.h"

namespace vorn::platform {

// Decodes the first image of the GIF in memory into rows of 0x00RRGGBB at the image's
// own size, its transparent colour as black. The rows the data does not reach (a file
// cut short or damaged inside the image) stay black. False when there is no image.
// The caller has checked the image's size (ProbePicture).
bool DecodeGif(const BYTE* data, std::size_t size, int* width, int* height,
               std::vector<DWORD>* pixels);

}  // namespace vorn::platform
