#include "platform/clock.h"

#include <windows.h>

namespace vy::platform {
namespace {

// 100-nanosecond steps from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000;

}  // namespace

Timestamp Now() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const int64_t ticks =
      (static_cast<int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) - kUnixEpochInFileTime;
  Timestamp time;
  time.unix_seconds = ticks / 10000000;
  time.nanoseconds = static_cast<int32_t>(ticks % 10000000 * 100);
  // The offset in force at this moment, daylight saving time included: the
  // difference between the local and the universal reading of the clock.
  SYSTEMTIME universal;
  SYSTEMTIME local;
  FileTimeToSystemTime(&now, &universal);
  FILETIME local_time = now;
  if (SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) &&
      SystemTimeToFileTime(&local, &local_time)) {
    const int64_t local_ticks =
        static_cast<int64_t>(local_time.dwHighDateTime) << 32 | local_time.dwLowDateTime;
    const int64_t universal_ticks =
        static_cast<int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    // SYSTEMTIME keeps milliseconds only: round the difference to seconds.
    const int64_t difference = local_ticks - universal_ticks;
    time.offset_seconds =
        static_cast<int32_t>((difference + (difference >= 0 ? 5000000 : -5000000)) / 10000000);
  }
  return time;
}

}  // namespace vy::platform
