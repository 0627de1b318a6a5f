// The boundary guard of the platform's services: a call that a component or library
// makes runs inside it, and a host exception raised within (memory running out in `new`,
// a container or a string growing past its limit) is answered with the refusal status
// that call already uses, so nothing thrown leaves a service. The guarded work must keep
// what was stored unchanged when it throws: build new values first, then put them in place.
// Only the host's allocation failures are answered so: anything else (a component's own
// callback throwing inside the call) goes on to the caller and, uncaught, to the terminate
// handler, as an exception escaping a component's call must.
#ifndef ZR_PLATFORM_GUARD_HPP
#define ZR_PLATFORM_GUARD_HPP

#include <new>
#include <stdexcept>
#include <utility>

namespace zr {

template <class R, class Op>
R guarded(R refusal, Op&& op) {
  try {
    return std::forward<Op>(op)();
  } catch (const std::bad_alloc&) {
    return refusal;
  } catch (const std::length_error&) {
    return refusal;
  }
}

}  // namespace zr

#endif  // ZR_PLATFORM_GUARD_HPP
