#ifndef VY_TEXT_TIME_OF_DAY_H_
#define VY_TEXT_TIME_OF_DAY_H_

#include <string>

#include "base/timestamp.h"

namespace vy::text {

// The clock reading in the zone the time carries, as "hh:mm:ss" (24-hour,
// no fraction), whatever the machine's own zone.
std::string FormatTimeOfDay(const Timestamp& time);

}  // namespace vy::text

#endif  // VY_TEXT_TIME_OF_DAY_H_
