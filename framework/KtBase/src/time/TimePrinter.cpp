// The time printer: expands '%' letters into a bounded buffer, from a calendar breakdown
// that is computed once per printer (local time, or UTC after %u within one call).
#include "kest/time/TimePrinter.hpp"
#include <cstring>

namespace kest {

namespace {

// Writes into buffer[0 .. limit), never past it; remembers where the current letter's
// expansion started so the wildcard form can mask it.
class Out {
 public:
  // The last place is reserved for the terminator. size must be at least 1, or the limit would
  // wrap; print_ returns early for 0.
  Out(char* buffer, unsigned int size) : buf_(buffer), limit_(size - 1) {}
  // pos_ never passes limit_, as put() checks before each character, so the difference cannot
  // wrap.
  bool room(unsigned int n = 1) const { return limit_ - pos_ >= n; }
  void put(char c) {
    if (room()) buf_[pos_++] = c;
  }
  // Zero-padded decimal of `width` digits, each written while there is room.
  void fixed(unsigned long v, int width) {
    // Digits are made from the right and written from the left, so a short buffer keeps the
    // leading ones. width may be at most 10, and higher digits are dropped: 123 with width 2 gives
    // "23".
    char d[10];
    for (int i = width - 1; i >= 0; --i) { d[i] = static_cast<char>('0' + v % 10); v /= 10; }
    for (int i = 0; i < width; ++i) put(d[i]);
  }
  // Decimal without leading zeros ("0" for zero), digits written while there is room.
  void plain(unsigned long v) {
    char d[12];
    int n = 0;
    do { d[n++] = static_cast<char>('0' + v % 10); v /= 10; } while (v);
    while (n) put(d[--n]);
  }
  // Milliseconds: all three digits or none.
  void millis(unsigned v) {
    if (room(3)) fixed(v, 3);
  }
  unsigned int pos() const { return pos_; }
  void mask(unsigned int from) {
    for (unsigned int i = from; i < pos_; ++i)
      if (!std::strchr("-:/. ", buf_[i])) buf_[i] = '?';
  }
  void finish() { buf_[pos_] = '\0'; }

 private:
  char* buf_;
  unsigned int limit_;
  unsigned int pos_ = 0;
};

}  // namespace

TimePrinter::TimePrinter(unsigned long seconds) : seconds_(static_cast<uint32_t>(seconds)) {}

TimePrinter::TimePrinter(unsigned long seconds, short milliseconds, short utcOffsetMinutes)
    : seconds_(static_cast<uint32_t>(seconds)), utcOffset_(utcOffsetMinutes) {
  int ms = milliseconds % 1000;
  if (ms < 0) {
    ms += 1000;
    seconds_ -= 1;
  }
  milliseconds_ = static_cast<uint16_t>(ms);
}

TimePrinter::TimePrinter(KV::Core::CRealtime& time) : seconds_(0) {
  static_assert(sizeof(KV::Core::CRealtime) == sizeof(DTStructure), "same calendar layout");
  calendar_.year = time.year;
  calendar_.month = time.month;
  calendar_.day = time.day;
  calendar_.wday = time.weekday;
  calendar_.hour = time.hour;
  calendar_.minute = time.minute;
  calendar_.second = time.second;
  calendar_.millisec = time.milliseconds;
  calendar_.microsec = 0;
  milliseconds_ = time.milliseconds;
  // The conversion takes the address of the structure as a UDINT, so this relies on addresses that
  // fit 32 bits.
  seconds_ = DTStructure_TO_DT(static_cast<UDINT>(reinterpret_cast<uintptr_t>(&calendar_)));
  // Marks the given fields as usable, so breakdown_ returns them as they are until %u forces a new
  // conversion from seconds_.
  calendarValid_ = 1;
}

TimePrinter::TimePrinter(DTStructure& time) : seconds_(0), calendar_(time) {
  milliseconds_ = time.millisec;
  seconds_ = DTStructure_TO_DT(static_cast<UDINT>(reinterpret_cast<uintptr_t>(&calendar_)));
  calendarValid_ = 1;
}

uint32_t TimePrinter::shownSeconds_() const {
  // A negative offset works through unsigned wrap-around: -90 minutes adds the 32-bit form of
  // -5400, which takes 5400 seconds off.
  return utc_ ? seconds_ : seconds_ + static_cast<uint32_t>(static_cast<int32_t>(utcOffset_) * 60);
}

const DTStructure& TimePrinter::breakdown_() {
  // The conversion runs only when a letter first needs a calendar field. Whoever changes utc_ must
  // clear calendarValid_, or the old breakdown would be printed.
  if (!calendarValid_) {
    DT_TO_DTStructure(shownSeconds_(), static_cast<UDINT>(reinterpret_cast<uintptr_t>(&calendar_)));
    // The conversion gets whole seconds only, so the milliseconds are put in separately.
    calendar_.millisec = milliseconds_;
    calendarValid_ = 1;
  }
  return calendar_;
}

unsigned int TimePrinter::print(const char* format, char* buffer, unsigned int size) {
  return print_(format, buffer, size, false);
}

unsigned int TimePrinter::printWildcards(const char* format, char* buffer, unsigned int size) {
  return print_(format, buffer, size, true);
}

unsigned int TimePrinter::print_(const char* format, char* buffer, unsigned int size, bool wildcards) {
  if (!buffer || size == 0) return 0;
  if (utc_) {  // %u of an earlier call ends here
    utc_ = 0;
    calendarValid_ = 0;
  }
  Out out(buffer, size);
  // A null format acts like an empty one and leaves an empty string.
  for (const char* f = format ? format : ""; *f; ++f) {
    if (*f != '%') {
      out.put(*f);
      continue;
    }
    const char letter = *++f;
    // A single '%' at the end of the format prints nothing.
    if (letter == '\0') break;
    const unsigned int start = out.pos();
    bool produced = true;
    auto date = [&](char sep) {
      const DTStructure& c = breakdown_();
      out.fixed(c.year, 4); out.put(sep); out.fixed(c.month, 2); out.put(sep); out.fixed(c.day, 2);
    };
    auto clock = [&](bool withSeconds) {
      const DTStructure& c = breakdown_();
      out.fixed(c.hour, 2); out.put(':'); out.fixed(c.minute, 2);
      if (withSeconds) { out.put(':'); out.fixed(c.second, 2); }
    };
    switch (letter) {
      case 'Y': out.fixed(breakdown_().year, 4); break;
      case 'C': out.fixed(breakdown_().year / 100u, 2); break;
      case 'y': out.fixed(breakdown_().year % 100u, 2); break;
      case 'm': out.fixed(breakdown_().month, 2); break;
      case 'd': out.fixed(breakdown_().day, 2); break;
      case 'e': out.plain(breakdown_().day); break;
      case 'H': out.fixed(breakdown_().hour, 2); break;
      case 'k': out.plain(breakdown_().hour); break;
      case 'I': {
        // Hours 0 and 12 both show as 12, and 13 shows as 01.
        const unsigned h = breakdown_().hour % 12u;
        out.fixed(h == 0 ? 12u : h, 2);
        break;
      }
      case 'M': out.fixed(breakdown_().minute, 2); break;
      case 'S': out.fixed(breakdown_().second, 2); break;
      case 'L': out.millis(milliseconds_); break;
      case 'R': clock(false); break;
      case 'T': clock(true); break;
      case 'D': {
        const DTStructure& c = breakdown_();
        out.fixed(c.month, 2); out.put('/'); out.fixed(c.day, 2); out.put('/'); out.fixed(c.year % 100u, 2);
        break;
      }
      case 'F': date('-'); break;
      case 'c':
        // With fewer than three places left after the point, the milliseconds are left out
        // entirely.
        date('-'); out.put(' '); clock(true); out.put('.'); out.millis(milliseconds_);
        break;
      // The number includes the UTC offset unless %u came earlier in the format.
      case 's': out.plain(shownSeconds_()); break;
      case 'z': {
        const int off = utcOffset_;
        // The sign is written apart from the size, so -90 minutes prints as "-01:30" and not with
        // a sign in both parts.
        const unsigned mag = static_cast<unsigned>(off < 0 ? -off : off);
        out.put(off < 0 ? '-' : '+'); out.fixed(mag / 60u, 2); out.put(':'); out.fixed(mag % 60u, 2);
        break;
      }
      case 'u':
        // Prints nothing itself but switches the letters after it: with an offset of 60 minutes,
        // "%H %u%H" at 12:00 UTC gives "13 12".
        utc_ = 1;
        calendarValid_ = 0;
        break;
      default:
        // An unknown letter stands for itself, so "%%" prints '%', and the wildcard form leaves it
        // readable.
        out.put(letter);
        produced = false;
        break;
    }
    if (wildcards && produced) out.mask(start);
  }
  out.finish();
  // The count excludes the terminator. A result of size - 1 can mean an exact fit or a cut text.
  return out.pos();
}

}  // namespace kest
