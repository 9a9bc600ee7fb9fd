// Which dates and times exist: leap years by the century rules, month ends, clock limits.
#include <gtest/gtest.h>

#include "util/calendar.hpp"

namespace {

// Leap years follow the century rules. 2024 is divisible by 4, so it has 29 February. 2000 is
// divisible by 400, so it does too. 1900 is divisible by 100 but not 400, so it does not. Months 0
// and 13 and day 0 are out of range.
TEST(Calendar, DatesThatExist) {
  struct Case {
    int year, month, day;
    bool valid;
  };
  const Case cases[] = {
      {2024, 2, 29, true},  {2023, 2, 29, false}, {2000, 2, 29, true},  {1900, 2, 29, false},
      {2100, 2, 28, true},  {2024, 1, 31, true},  {2024, 4, 31, false}, {2024, 12, 31, true},
      {2024, 13, 1, false}, {2024, 0, 1, false},  {2024, 6, 0, false},  {2024, 6, 30, true},
      {2024, 8, 31, true},  {2024, 9, 31, false}, {2024, 11, 30, true}, {2024, 11, 31, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(vq::is_valid_date(c.year, c.month, c.day), c.valid);
  }
}

// Hours run from 0 to 23, and minutes and seconds from 0 to 59. So 24:00:00 is rejected, a 60th
// second is too, and so is a negative value.
TEST(Calendar, TimesOfDay) {
  EXPECT_TRUE(vq::is_valid_time(0, 0, 0));
  EXPECT_TRUE(vq::is_valid_time(23, 59, 59));
  EXPECT_FALSE(vq::is_valid_time(24, 0, 0));
  EXPECT_FALSE(vq::is_valid_time(12, 60, 0));
  EXPECT_FALSE(vq::is_valid_time(12, 0, 60));
  EXPECT_FALSE(vq::is_valid_time(-1, 0, 0));
}

}  // namespace
