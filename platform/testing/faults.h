// Fault injection for tests: makes a named platform operation fail (see
// platform/base/faults.h for how faults count and match calls).
#pragma once

#include "platform/base/faults.h"

namespace vorn::testing {

using platform::CallCount;
using platform::ClearFaults;
using platform::FailAlways;
using platform::FailNext;
using platform::Fault;
using platform::InjectFault;
using platform::kAlways;

}  // namespace vorn::testing
