/*
 * Converts between a Timestamp and its RFC 3339 text with integer arithmetic alone. Writing goes
 * through Civil, which adds the offset to the instant and splits the sum into a date and a clock
 * reading; reading checks each field, counts the days and takes the offset off again.
 * DaysFromCivil and CivilFromDays undo each other and both count years from March. The two public
 * functions set their output only after the last check.
 */
#include "base/timestamp.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/quote.h"

namespace vy {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year, where it shifts no other month.
  year -= month <= 2;
  // Division rounds toward zero, so negative years are moved down first: year -1 gives era -1 and
  // year_of_era 399, not era 0 and -1.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // Months run from March as 0, and (153 * m + 2) / 5 is the days before month m: 0 for March, 31
  // for April, 61 for May.
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and day_of_era 135080, which
  // add up to 719468, so the result is 0.
  return era * 146097 + day_of_era - 719468;
}

void CivilFromDays(int64_t days, CivilTime* civil) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  // Leap days are taken out before dividing by 365: day 1460, the leap day ending the fourth year,
  // becomes 1459 and stays in year 3.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  civil->day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  civil->month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  // Needs the month set above, since January and February go back to the following calendar year.
  civil->year = year_of_era + era * 400 + (civil->month <= 2);
}

// Rounds down where / rounds toward zero: one second before 1970 is day -1, at 86399 seconds, and
// not day 0 at -1.
int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// `month` must be 1 to 12, as it indexes the table; ParseRfc3339 tests that earlier in the same
// condition.
int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads exactly `count` digits at `*position`.
bool ReadDigits(std::string_view text, size_t* position, size_t count, int* value) {
  if (*position + count > text.size()) return false;
  int result = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = text[*position + i];
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  *position += count;
  *value = result;
  return true;
}

bool Expect(std::string_view text, size_t* position, char expected) {
  if (*position >= text.size() || text[*position] != expected) return false;
  ++*position;
  return true;
}

}  // namespace

CivilTime Timestamp::Civil() const {
  const int64_t local = unix_seconds + offset_seconds;
  const int64_t days = FloorDivide(local, kSecondsPerDay);
  const int64_t seconds_of_day = local - days * kSecondsPerDay;
  CivilTime civil;
  CivilFromDays(days, &civil);
  civil.hour = static_cast<int>(seconds_of_day / 3600);
  civil.minute = static_cast<int>(seconds_of_day / 60 % 60);
  civil.second = static_cast<int>(seconds_of_day % 60);
  return civil;
}

Error FormatRfc3339(const Timestamp& time, std::string* text) {
  const CivilTime civil = time.Civil();
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d",
                             static_cast<long long>(civil.year), civil.month, civil.day, civil.hour,
                             civil.minute, civil.second);
  std::string out(buffer, length);
  // A nonzero value also ensures that the trimming stops at a digit: 500000000 becomes .5, while
  // zero would lose all its digits.
  if (time.nanoseconds != 0) {
    std::snprintf(buffer, sizeof buffer, ".%09d", time.nanoseconds);
    std::string fraction(buffer);
    while (fraction.back() == '0') fraction.pop_back();
    out += fraction;
  }
  // Hours and minutes are split from the magnitude so that the sign is written once: -5400 gives
  // -01:30. Widening first lets the lowest int32_t be negated.
  const int64_t magnitude =
      time.offset_seconds < 0 ? -int64_t{time.offset_seconds} : time.offset_seconds;
  if (time.offset_seconds == 0) {
    out += 'Z';
  } else {
    std::snprintf(buffer, sizeof buffer, "%c%02lld:%02lld", time.offset_seconds < 0 ? '-' : '+',
                  static_cast<long long>(magnitude / 3600),
                  static_cast<long long>(magnitude / 60 % 60));
    out += buffer;
  }
  // A zone such as TZ=XXX-24:59 or a clock set past 9999 would otherwise
  // leave a file that every later run refuses to read.
  if (civil.year < 0 || civil.year > 9999) {
    return Error::Failure("time " + Quote(out) +
                          " cannot be written: its year is outside 0000 to 9999");
  }
  // The parser takes at most 23 offset hours, and 86400 seconds would be written as +24:00.
  if (magnitude >= 24 * 3600) {
    return Error::Failure("time " + Quote(out) +
                          " cannot be written: its offset from UTC is 24 hours or more");
  }
  *text = std::move(out);
  return Error();
}

Error ParseRfc3339(std::string_view text, Timestamp* time) {
  auto rejected = [&] {
    return Error::Failure("parsing time " + Quote(text) + ": not in RFC 3339 form");
  };
  size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, &at, 4, &year) || !Expect(text, &at, '-') ||
      !ReadDigits(text, &at, 2, &month) || !Expect(text, &at, '-') ||
      !ReadDigits(text, &at, 2, &day) || !Expect(text, &at, 'T') ||
      !ReadDigits(text, &at, 2, &hour) || !Expect(text, &at, ':') ||
      !ReadDigits(text, &at, 2, &minute) || !Expect(text, &at, ':') ||
      !ReadDigits(text, &at, 2, &second)) {
    return rejected();
  }
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return rejected();
  }
  int32_t nanoseconds = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Nine digits fit in an int32_t; later ones are passed over but still counted, so the
      // padding below adds nothing for them.
      if (digits < 9) nanoseconds = nanoseconds * 10 + (text[at] - '0');
      ++digits;
      ++at;
    }
    if (digits == 0) return rejected();
    // Scales a short fraction to nanoseconds: .5 is multiplied by ten eight times, giving
    // 500000000.
    for (size_t i = digits; i < 9; ++i) nanoseconds *= 10;
  }
  int32_t offset = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const bool west = text[at] == '-';
    ++at;
    int offset_hours = 0, offset_minutes = 0;
    if (!ReadDigits(text, &at, 2, &offset_hours) || !Expect(text, &at, ':') ||
        !ReadDigits(text, &at, 2, &offset_minutes) || offset_hours > 23 || offset_minutes > 59) {
      return rejected();
    }
    offset = (offset_hours * 3600 + offset_minutes * 60) * (west ? -1 : 1);
  } else {
    return rejected();
  }
  if (at != text.size()) return rejected();

  const int64_t local_seconds =
      DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  // The fields are the zone's own reading, so an eastern offset is subtracted: 18:42:07+01:00 is
  // 17:42:07 UTC.
  time->unix_seconds = local_seconds - offset;
  time->nanoseconds = nanoseconds;
  time->offset_seconds = offset;
  return Error();
}

}  // namespace vy
