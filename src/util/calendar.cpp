/*
 * Range checks for plain-integer dates and times, with Gregorian leap years.
 */
#include "util/calendar.hpp"

namespace vq {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

bool is_valid_date(int year, int month, int day) {
  // Month is tested first, so days_in_month, which indexes its table by month, only sees 1..12.
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

bool is_valid_time(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

}  // namespace vq
