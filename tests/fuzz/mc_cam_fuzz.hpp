// What the cam-coupling fuzz targets (tests/fuzz/mc_cam_*) share on the hand-wired drive
// channel (mc_cam_in_rig.hpp, which each target's include path names): a value taken
// from the input, a cam table number from an input byte, the outcome of a list in flight
// applied with the read rotation passed, and one call of a block with the lists it handed
// over counted and the rules of every call checked (at most one list, none beyond 130
// entries; a block back in its idle state holds no lock of the slave). A broken rule
// stops the target.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "mc_cam_in_rig.hpp"

namespace mcfuzz {

inline void fail() { __builtin_trap(); }

template <class T>
T take(const uint8_t*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

// A cam table number: a byte with its top bit set as it is (out of range), else 0 to 3.
inline uint8_t camNumber(uint8_t b) { return (b & 0x80u) ? b : static_cast<uint8_t>(b % 4u); }

// The list in flight: 1 accepted, 2 rejected, 3 aborted, 0 left; then the read rotation.
inline void listOutcome(mctest::CamInRig& r, unsigned outcome) {
  switch (outcome & 3u) {
    case 1: r.accept(); break;
    case 2: r.reject(); break;
    case 3: r.slave_obj()->parList.hdr.aborted = 1; break;
    default: break;
  }
  r.rotation();
}

// One call of a block (`call`): the lists it handed over (answered), at most one, none
// beyond 130 entries.
template <class Call>
unsigned listedCall(mctest::CamInRig& r, Call&& call) {
  const size_t before = r.rig.calls.size();
  call();
  unsigned lists = 0;
  for (size_t i = before; i < r.rig.calls.size(); ++i)
    if (r.rig.calls[i].subject == 567) ++lists;
  if (lists > 1) fail();
  if (r.rig.list().hdr.length / 20u > 130u) fail();
  return lists;
}

// A block back in its idle state holds neither the slave's record lock nor its list lock.
inline void idleHoldsNoLock(mctest::CamInRig& r, bool idle) {
  if (idle && (r.slave_obj()->objLock != 0 || r.slave_obj()->parListLock.lock != 0)) fail();
}

}  // namespace mcfuzz
