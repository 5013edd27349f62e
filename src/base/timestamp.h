#ifndef VY_BASE_TIMESTAMP_H_
#define VY_BASE_TIMESTAMP_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vy {

// A calendar date and clock reading, as seen in some zone.
struct CivilTime {
  int64_t year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A point in time to the nanosecond, together with the offset from UTC of
// the zone it carries: the clock's local zone, or the offset it was read
// with. Two timestamps of the same instant in different zones print
// different clock readings.
struct Timestamp {
  // Seconds since 1970-01-01T00:00:00Z; the instant does not depend on the
  // offset.
  int64_t unix_seconds = kZeroUnixSeconds;
  int32_t nanoseconds = 0;     // 0..999999999
  int32_t offset_seconds = 0;  // east of UTC

  // 0001-01-01T00:00:00Z, the value of a time that was never set.
  static constexpr int64_t kZeroUnixSeconds = -62135596800;

  bool IsZero() const { return unix_seconds == kZeroUnixSeconds && nanoseconds == 0; }
  // The date and clock reading in the zone the timestamp carries.
  CivilTime Civil() const;

  bool operator==(const Timestamp&) const = default;
};

// RFC 3339 with up to nine fraction digits, trailing zeros dropped, and "Z"
// for a zero offset: 2024-03-05T18:42:07.1234567+01:00. A time that
// ParseRfc3339 would refuse, whose year in its zone is outside 0000 to 9999
// or whose offset is 24 hours or more, fails with an error that quotes the
// text it would have been, and `text` is left as it was: whatever is written
// must read back.
Error FormatRfc3339(const Timestamp& time, std::string* text);

// Reads date "T" time, an optional "." and fraction (digits past the ninth
// are ignored), and "Z" or an offset "+hh:mm" / "-hh:mm". The result keeps
// the offset written in the text. On failure `time` is left as it was and
// the error quotes the rejected text.
Error ParseRfc3339(std::string_view text, Timestamp* time);

}  // namespace vy

#endif  // VY_BASE_TIMESTAMP_H_
