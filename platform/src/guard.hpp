// The boundary guard of the platform's services: a call that a component or library
// makes runs inside it, and a host exception raised within (memory running out in `new`,
// a container or a string growing past its limit) is answered with the refusal status
// that call already uses, so nothing thrown leaves a service. The guarded work must keep
// what was stored unchanged when it throws: build new values first, then put them in place.
#ifndef ZR_PLATFORM_GUARD_HPP
#define ZR_PLATFORM_GUARD_HPP

#include <exception>
#include <utility>

namespace zr {

template <class R, class Op>
R guarded(R refusal, Op&& op) noexcept {
  try {
    return std::forward<Op>(op)();
  } catch (const std::exception&) {
    return refusal;
  }
}

}  // namespace zr

#endif  // ZR_PLATFORM_GUARD_HPP
