/*
 * Checks that the printed reading keeps each parsed time's own offset, with no conversion.
 */
#include "text/time_of_day.h"

#include <gtest/gtest.h>

namespace vy::text {
namespace {

TEST(FormatTimeOfDayTest, ShowsTheClockReadingOfTheZoneTheTimeCarries) {
  Timestamp time;
  ASSERT_TRUE(ParseRfc3339("2024-03-05T09:15:00+01:00", &time).ok());
  EXPECT_EQ(FormatTimeOfDay(time), "09:15:00");
  // The fraction is cut off, not rounded up to the next second.
  ASSERT_TRUE(ParseRfc3339("2024-03-05T23:59:59.999999999-07:30", &time).ok());
  EXPECT_EQ(FormatTimeOfDay(time), "23:59:59");
  ASSERT_TRUE(ParseRfc3339("2024-03-05T14:03:07Z", &time).ok());
  EXPECT_EQ(FormatTimeOfDay(time), "14:03:07");
  // A default-made time reads as midnight.
  EXPECT_EQ(FormatTimeOfDay(Timestamp{}), "00:00:00");
}

}  // namespace
}  // namespace vy::text
