// Text of a time stamp (seconds since 1970 UTC, milliseconds, UTC offset in minutes)
// with a format of '%' letters:
//   %Y year (4 digits)   %C year/100   %y year%100   %m month   %d day   %e day, no zero
//   %H hour 0-23   %k hour, no zero   %I hour 1-12   %M minute   %S second
//   %L milliseconds (3 digits)   %R = %H:%M   %T = %H:%M:%S   %D = %m/%d/%y
//   %F = %Y-%m-%d   %c = %F %T.%L   %s seconds since 1970 (plain number)
//   %z offset as +hh:mm / -hh:mm   %u prints nothing; the rest of this call shows UTC
// Any other character after '%' prints itself; a trailing '%' prints nothing.
// Fields show local time (seconds + 60 * offset) unless %u came earlier in the same call.
// Output is cut to the buffer, which always receives the NUL; %L appears whole or not at all.
#pragma once
#include <cstdint>
#include "kv/Realtime.hpp"
#include "zr/dt.h"

namespace kest {

class TimePrinter {
 public:
  explicit TimePrinter(unsigned long seconds);
  // Milliseconds are reduced modulo 1000; a negative remainder borrows from the seconds.
  TimePrinter(unsigned long seconds, short milliseconds, short utcOffsetMinutes);
  // A calendar time taken unchanged (offset 0).
  explicit TimePrinter(KV::Core::CRealtime& time);
  explicit TimePrinter(DTStructure& time);

  // Returns the number of characters written, without the NUL. `size` must be at least 1.
  unsigned int print(const char* format, char* buffer, unsigned int size);
  // The same, with every character that a '%' letter produced replaced by '?', except
  // the separators '-', ':', '/', '.' and ' ' (the mask of the output).
  unsigned int printWildcards(const char* format, char* buffer, unsigned int size);

  uint32_t seconds() const { return seconds_; }
  uint16_t milliseconds() const { return milliseconds_; }
  int16_t utcOffset() const { return utcOffset_; }

 private:
  unsigned int print_(const char* format, char* buffer, unsigned int size, bool wildcards);
  const DTStructure& breakdown_();
  uint32_t shownSeconds_() const;

  uint32_t seconds_;
  uint16_t milliseconds_ = 0;
  int16_t utcOffset_ = 0;
  uint8_t utc_ = 0;
  uint8_t calendarValid_ = 0;
  DTStructure calendar_{};
};

}  // namespace kest
