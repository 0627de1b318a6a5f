// The calendar arithmetic of DATE_AND_TIME (see calendar.hpp): days counted from
// 1970-01-01, valid for every year from 0 on.
#include "calendar.hpp"

namespace zr::calendar {
namespace {

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = y / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: the month term gives 0 for March, 31 for April, 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01, era 4 and doe 135080 add up to 719468, so
  // the result is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, unsigned& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = z / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. On the era's last day, 146096, the final term
  // keeps the result at 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<unsigned>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool isLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

unsigned daysInMonth(unsigned y, unsigned m) {
  static const unsigned char days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is not checked here; compose tests its range first, and its short-circuit keeps the
  // index inside the table.
  return m == 2 && isLeap(y) ? 29u : days[m - 1];
}

Civil breakDown(DATE_AND_TIME dt) {
  const int64_t days = dt / 86400u;
  const unsigned rest = dt % 86400u;
  Civil t{};
  civilFromDays(days, t.year, t.month, t.day);
  t.wday = static_cast<unsigned>((days + 4) % 7);  // 1970-01-01 was a Thursday
  t.hour = rest / 3600u;
  t.minute = rest / 60u % 60u;
  t.second = rest % 60u;
  return t;
}

bool compose(const Civil& t, DATE_AND_TIME& out) {
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return false;
  const int64_t secs = daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 +
                       t.minute * 60 + t.second;
  // The last time that fits is 2106-02-07 06:28:15; on failure out stays unwritten.
  if (secs < 0 || secs > 0xFFFFFFFFll) return false;
  out = static_cast<DATE_AND_TIME>(secs);
  return true;
}

}  // namespace zr::calendar
