// Durations and time points of the alarm core. A duration is a signed 64-bit count
// in a unit carried by its type (Ratio<1, 1000> milliseconds, Ratio<1, 1> seconds), so
// that the two cannot be mixed up; a time point is a duration since its clock's epoch.
// Arithmetic between the two units happens in the finer one (Internal::CommonType).
#pragma once
#include <cstdint>
#include <type_traits>

namespace kest {
namespace KsAlarm {

template <int64_t Num, int64_t Den>
struct Ratio {
  static constexpr int64_t num = Num;
  static constexpr int64_t den = Den;
};

template <class Rep, class Period>
class Duration {
 public:
  using rep = Rep;
  using period = Period;
  constexpr Duration() = default;
  constexpr explicit Duration(Rep count) : count_(count) {}
  constexpr Rep count() const { return count_; }

 private:
  Rep count_ = 0;
};

using Milliseconds = Duration<int64_t, Ratio<1, 1000>>;
using Seconds = Duration<int64_t, Ratio<1, 1>>;

namespace Internal {
// The finer of two ratios: the common unit of two durations.
template <class A, class B>
struct RatioGcd {
  using type = typename std::conditional<(A::num * B::den <= B::num * A::den), A, B>::type;
};
template <class D1, class D2>
struct CommonType {
  using type = Duration<int64_t, typename RatioGcd<typename D1::period, typename D2::period>::type>;
};
}  // namespace Internal

// Converts between units: towards a coarser unit the count is divided and truncated
// toward zero (-1500 ms is -1 s), towards a finer one multiplied; the same unit copies.
template <class To, class Rep, class Period>
constexpr To durationCast(const Duration<Rep, Period>& d) {
  using ToPeriod = typename To::period;
  // count * (Period / ToPeriod) = count * Period::num * ToPeriod::den / (Period::den * ToPeriod::num)
  constexpr int64_t mul = Period::num * ToPeriod::den;
  constexpr int64_t div = Period::den * ToPeriod::num;
  if constexpr (mul == div) {
    return To(static_cast<typename To::rep>(d.count()));
  } else if constexpr (mul % div == 0) {
    return To(static_cast<typename To::rep>(d.count() * (mul / div)));
  } else {
    return To(static_cast<typename To::rep>(d.count() * mul / div));
  }
}

template <class R1, class P1, class R2, class P2>
constexpr typename Internal::CommonType<Duration<R1, P1>, Duration<R2, P2>>::type operator+(
    const Duration<R1, P1>& a, const Duration<R2, P2>& b) {
  using C = typename Internal::CommonType<Duration<R1, P1>, Duration<R2, P2>>::type;
  return C(durationCast<C>(a).count() + durationCast<C>(b).count());
}
template <class R1, class P1, class R2, class P2>
constexpr typename Internal::CommonType<Duration<R1, P1>, Duration<R2, P2>>::type operator-(
    const Duration<R1, P1>& a, const Duration<R2, P2>& b) {
  using C = typename Internal::CommonType<Duration<R1, P1>, Duration<R2, P2>>::type;
  return C(durationCast<C>(a).count() - durationCast<C>(b).count());
}
template <class R, class P>
constexpr bool operator==(const Duration<R, P>& a, const Duration<R, P>& b) { return a.count() == b.count(); }
template <class R, class P>
constexpr bool operator!=(const Duration<R, P>& a, const Duration<R, P>& b) { return a.count() != b.count(); }

template <class Clock, class Dur>
class TimePoint {
 public:
  using clock = Clock;
  using duration = Dur;
  constexpr TimePoint() = default;
  constexpr explicit TimePoint(Dur sinceEpoch) : d_(sinceEpoch) {}
  constexpr Dur timeSinceEpoch() const { return d_; }

 private:
  Dur d_{};
};

template <class C, class D>
constexpr bool operator==(const TimePoint<C, D>& a, const TimePoint<C, D>& b) {
  return a.timeSinceEpoch() == b.timeSinceEpoch();
}
template <class C, class D>
constexpr D operator-(const TimePoint<C, D>& a, const TimePoint<C, D>& b) {
  return D(a.timeSinceEpoch().count() - b.timeSinceEpoch().count());
}

}  // namespace KsAlarm
}  // namespace kest
