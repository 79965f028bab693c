// Fault injection for operations whose failure value is not a 64-bit integer: the
// fault's result, when it gives one, is converted to the operation's result type.
#pragma once

#include "platform/testing/faults.h"

namespace vorn::platform {

// Whether the operation must fail now; *result is the operation's usual failure value
// on entry and the value to return on exit.
template <class Result>
bool ShouldFailWith(const char* operation, const void* object, Result* result) {
    std::int64_t injected = static_cast<std::int64_t>(*result);
    if (!ShouldFail(operation, object, &injected)) return false;
    *result = static_cast<Result>(injected);
    return true;
}

}  // namespace vorn::platform
