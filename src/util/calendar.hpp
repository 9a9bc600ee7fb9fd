#pragma once
// Gregorian calendar checks for dates and times kept as plain numbers (event records, the
// event database), where a value read from a panel or a file may be no date at all.
namespace vq {

bool is_leap_year(int year);

// Month 1..12; 29 for February of a leap year.
int days_in_month(int year, int month);

// A day that exists: month 1..12 and day 1 to the month's last day (any year).
bool is_valid_date(int year, int month, int day);

// 00:00:00 to 23:59:59.
bool is_valid_time(int hour, int minute, int second);

}  // namespace vq
