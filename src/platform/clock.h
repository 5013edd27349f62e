#ifndef VY_PLATFORM_CLOCK_H_
#define VY_PLATFORM_CLOCK_H_

#include "base/timestamp.h"

namespace vy::platform {

// The current time to the nanosecond, with the system time zone's offset
// from UTC at that moment. Thread-safe.
Timestamp Now();

}  // namespace vy::platform

#endif  // VY_PLATFORM_CLOCK_H_
