/*
 * Pads the hour, minute and second of the time's own civil reading, so 9:5:7 becomes "09:05:07".
 */
#include "text/time_of_day.h"

#include <cstdio>

namespace vy::text {

std::string FormatTimeOfDay(const Timestamp& time) {
  const CivilTime civil = time.Civil();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", civil.hour, civil.minute, civil.second);
  return buffer;
}

}  // namespace vy::text
