/*
 * Reads the clock once, so that seconds, nanoseconds and offset all describe the same instant.
 */
#include "platform/clock.h"

#include <time.h>

namespace vy::platform {

Timestamp Now() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  Timestamp time;
  time.unix_seconds = now.tv_sec;
  time.nanoseconds = static_cast<int32_t>(now.tv_nsec);
  // Seconds east of UTC, daylight saving included: 3600 at UTC+1.
  time.offset_seconds = static_cast<int32_t>(local.tm_gmtoff);
  return time;
}

}  // namespace vy::platform
