// The lengths of MIDI messages, shared by the devices and the song loader. Plain rules
// of the MIDI byte stream: nothing here touches a device.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

namespace vorn::platform {

// The number of bytes of a short message with this status byte, or 0 for a status that
// is not one (data bytes, F0, F7, the undefined F4, F5, F9, FD).
constexpr std::size_t ShortMessageLength(BYTE status) {
    if (status < 0x80) return 0;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0)) return 3;
    if (status < 0xE0) return 2;
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
            return 3;
        case 0xF6:
        case 0xF8:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFE:
        case 0xFF:
            return 1;
        default:
            return 0;
    }
}

}  // namespace vorn::platform
