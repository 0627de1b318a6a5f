// Platform-internal: the pure calendar arithmetic of DATE_AND_TIME (seconds since
// 1970-01-01 00:00:00 UTC, proleptic Gregorian calendar). The clock breaks its readings
// down with it and the DATE_AND_TIME conversions (dt/) use it both ways; it reads no clock.
#pragma once
#include <cstdint>
#include "zr/types.h"

namespace zr::calendar {

struct Civil {
  unsigned year, month, day;   // month 1..12, day 1..31
  unsigned wday;               // 0 = Sunday .. 6 = Saturday
  unsigned hour, minute, second;
};

// The civil date and time of a DATE_AND_TIME.
Civil breakDown(DATE_AND_TIME dt);
// Days of month m (1..12) of year y.
unsigned daysInMonth(unsigned y, unsigned m);
// The DATE_AND_TIME of a civil date and time (wday is not read); false for a field out of
// range (month, day of that month, hour, minute, second) or a time outside the range.
bool compose(const Civil& t, DATE_AND_TIME& out);

// Writes the date and time fields of a controller record (the calendar record and the
// real-time clock record name them alike: year, month, day, wday, hour, minute, second).
template <class Record>
void fill(Record& r, const Civil& t) {
  r.year = static_cast<decltype(r.year)>(t.year);
  r.month = static_cast<decltype(r.month)>(t.month);
  r.day = static_cast<decltype(r.day)>(t.day);
  r.wday = static_cast<decltype(r.wday)>(t.wday);
  r.hour = static_cast<decltype(r.hour)>(t.hour);
  r.minute = static_cast<decltype(r.minute)>(t.minute);
  r.second = static_cast<decltype(r.second)>(t.second);
}

}  // namespace zr::calendar
