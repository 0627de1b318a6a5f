// The simulation controls of the drive nodes (zr/sim/drive.h), over the nodes of the
// simulated drive network.
#include "plk/plk_net.hpp"
#include "zr/sim/clock.h"
#include <cstring>

using namespace zr::plk;

namespace {
// Runs f on the node under the network's lock; refused (the result's zero) from inside a
// node's callback, which holds the lock already.
template <class F>
auto with_node(const char* control, USINT bus, USINT n, F f) -> decltype(f(*static_cast<NodeRec*>(nullptr))) {
  // The check has to come before the lock is taken. The result is value-initialised from f's own
  // return type, so a refused call gives 0, FALSE or an empty count, and a control that returns
  // void simply does nothing.
  if (refuse_in_callback(control)) return decltype(f(*static_cast<NodeRec*>(nullptr)))();
  std::lock_guard<zr::plk::NetLock> g(lock());
  NodeRec* nd = node(bus, n);
  // A node that is not found gives the same zero as a refusal, so a caller that must tell the two
  // apart checks for the callback itself first.
  if (!nd) return decltype(f(*nd))();
  return f(*nd);
}
constexpr UINT kNoNode = PL_ERR_NAME;
}  // namespace

extern "C" {
UINT zr_drive_set_behaviour(USINT bus, USINT n, const ZR_DRIVE_BEHAVIOUR* b) {
  if (refuse_in_callback(__func__)) return ZR_DRIVE_ERR_IN_CALLBACK;
  // The lambda's 1 means only that the node was found; the conditional turns it into 0 for the
  // caller, and with_node's zero into kNoNode.
  return with_node(__func__, bus, n, [b](NodeRec& r) -> UINT {
    // Null puts the node's own ParID store back as its behaviour. The struct is copied, but what
    // its ctx points to must live as long as the node uses it.
    r.drive.behaviour = b ? *b : zr::drive::ParidStore::behaviour(&r.drive.store);
    return 1;
  }) ? 0 : kNoNode;
}

UINT zr_drive_set_parids(USINT bus, USINT n, const ZR_DRIVE_PARID_DESC* table, UDINT count) {
  if (refuse_in_callback(__func__)) return ZR_DRIVE_ERR_IN_CALLBACK;
  return with_node(__func__, bus, n, [&](NodeRec& r) -> UINT { r.drive.store.set_table(table, count); return 1; }) ? 0 : kNoNode;
}

UINT zr_drive_store_get(USINT bus, USINT n, USINT ch, UINT id, void* data, UINT size) {
  if (refuse_in_callback(__func__)) return ZR_DRIVE_ERR_IN_CALLBACK;
  std::lock_guard<zr::plk::NetLock> g(lock());
  NodeRec* nd = node(bus, n);
  // The lock is taken here and not through with_node, whose zero for a missing node could not be
  // told from a 0 returned by the store.
  return nd ? nd->drive.store.get(ch, id, data, size) : kNoNode;
}

UINT zr_drive_store_put(USINT bus, USINT n, USINT ch, UINT id, const void* data, UINT length) {
  if (refuse_in_callback(__func__)) return ZR_DRIVE_ERR_IN_CALLBACK;
  std::lock_guard<zr::plk::NetLock> g(lock());
  NodeRec* nd = node(bus, n);
  return nd ? nd->drive.store.put(ch, id, data, length) : kNoNode;
}

void zr_drive_set_latency(USINT bus, USINT n, UDINT us, UDINT cycles) {
  with_node(__func__, bus, n, [&](NodeRec& r) { r.drive.latency_us = us; r.drive.latency_cycles = cycles; return 0; });
}

void zr_drive_set_status(USINT bus, USINT n, USINT channel, UDINT status) {
  // The channel indexes the status array, so one out of range is dropped before the node is looked
  // up.
  if (channel >= zr::drive::kChannels) return;
  with_node(__func__, bus, n, [&](NodeRec& r) { r.drive.status[channel] = status; return 0; });
}

void zr_drive_set_status_bit(USINT bus, USINT n, USINT channel, USINT bit, BOOL on) {
  // Shifting a 32-bit value by 32 or more is undefined, hence the limit on bit as well as on
  // channel.
  if (channel >= zr::drive::kChannels || bit > 31) return;
  with_node(__func__, bus, n, [&](NodeRec& r) {
    if (on) r.drive.status[channel] |= 1u << bit;
    else r.drive.status[channel] &= ~(1u << bit);
    return 0;
  });
}

void zr_drive_set_positions(USINT bus, USINT n, USINT channel, DINT pos_real, REAL speed_real, DINT pos_virtual,
                            REAL speed_virtual) {
  if (channel >= zr::drive::kChannels) return;
  with_node(__func__, bus, n, [&](NodeRec& r) {
    // The four values change together under the lock, so code that holds it never meets a mix of
    // old and new ones.
    r.drive.positions[channel] = ZR_DRIVE_POSITIONS{pos_real, speed_real, pos_virtual, speed_virtual};
    return 0;
  });
}

void zr_drive_hold_frames(USINT bus, USINT n, BOOL hold) {
  with_node(__func__, bus, n, [&](NodeRec& r) { r.drive.held = hold != 0; return 0; });
}

void zr_drive_lose(USINT bus, USINT n, UDINT what, UDINT count) {
  // what picks one of two counters, 0 or 1; count replaces what was left in it and is not added.
  if (what > 1) return;
  with_node(__func__, bus, n, [&](NodeRec& r) { r.drive.lose[what] = count; return 0; });
}

void zr_drive_delay_next(USINT bus, USINT n, UDINT us, UDINT cycles) {
  with_node(__func__, bus, n, [&](NodeRec& r) { r.drive.delay_us = us; r.drive.delay_cycles = cycles; return 0; });
}

void zr_drive_error(USINT bus, USINT n, UINT id, UINT number, UDINT info, BOOL always) {
  with_node(__func__, bus, n, [&](NodeRec& r) {
    auto& f = r.drive.forced;
    // Entries for this ParID go first, so it has at most one forced error. erase returns the
    // element after the removed one, so the iterator advances only when nothing was erased.
    for (auto it = f.begin(); it != f.end();)
      it = it->par_id == id ? f.erase(it) : it + 1;
    // Number 0 adds nothing, which makes such a call the way to clear a forced error.
    if (number != 0) f.push_back({static_cast<uint16_t>(id), static_cast<uint16_t>(number), info, always != 0});
    return 0;
  });
}

void zr_drive_error_after(USINT bus, USINT n, UINT id, UDINT skip, UINT number, UDINT info) {
  with_node(__func__, bus, n, [&](NodeRec& r) {
    auto& f = r.drive.forced;
    // The list is shared with zr_drive_error, so the later of the two calls for a ParID replaces
    // the earlier one.
    for (auto it = f.begin(); it != f.end();)
      it = it->par_id == id ? f.erase(it) : it + 1;
    if (number != 0) f.push_back({static_cast<uint16_t>(id), static_cast<uint16_t>(number), info, false, skip});
    return 0;
  });
}

UDINT zr_drive_log_count(USINT bus, USINT n) {
  // This is the running total since the last clear, not the number of entries still held; it can
  // exceed the size of the log.
  return with_node(__func__, bus, n, [](NodeRec& r) { return r.drive.log_count; });
}

BOOL zr_drive_log_get(USINT bus, USINT n, UDINT index, ZR_DRIVE_LOG* entry) {
  return with_node(__func__, bus, n, [&](NodeRec& r) -> BOOL {
    const UDINT size = static_cast<UDINT>(r.drive.log.size());
    // The log is a ring and index counts from the last clear. With 4 slots and a count of 6, first
    // is 2, indexes 2 to 5 can be read, and index 5 lies in slot 1.
    const UDINT first = r.drive.log_count > size ? r.drive.log_count - size : 0;
    // With an empty ring every index is refused here, so the modulo below never divides by zero.
    if (!entry || index < first || index >= r.drive.log_count) return FALSE;
    *entry = r.drive.log[index % size];
    return TRUE;
  });
}

void zr_drive_log_clear(USINT bus, USINT n) {
  // The entries stay in the ring, but log_get refuses every index while the count is 0.
  with_node(__func__, bus, n, [](NodeRec& r) { r.drive.log_count = 0; return 0; });
}

BOOL zr_drive_dispatch_acyclic(USINT bus, USINT n, const void* frame, UDINT length, void* answer, UDINT size,
                               UDINT* answer_length) {
  // Set before anything can fail, so the caller finds 0 after every FALSE.
  if (answer_length) *answer_length = 0;
  return with_node(__func__, bus, n, [&](NodeRec& r) -> BOOL {
    zr::drive::Request q;
    if (!zr::drive::parse_acyclic(static_cast<const uint8_t*>(frame), length, q)) return FALSE;
    zr::drive::Answer a;
    r.drive.dispatch(q, a, ZR_DRIVE_ACYCLIC, zr_clock_now_us());
    uint8_t out[4 + ZR_DRIVE_DATA_MAX];
    const size_t k = zr::drive::build_acyclic(a, out, sizeof out);
    // answer_length gets the bytes copied, not the bytes built: an answer of 10 into a size of 6
    // gives 6, and a null answer gives 0.
    const size_t c = answer ? std::min<size_t>(k, size) : 0;
    if (c) std::memcpy(answer, out, c);
    if (answer_length) *answer_length = static_cast<UDINT>(c);
    return TRUE;
  });
}

BOOL zr_drive_dispatch_cyclic(USINT bus, USINT n, USINT ch, const void* request12, void* answer12) {
  if (!request12) return FALSE;
  return with_node(__func__, bus, n, [&](NodeRec& r) -> BOOL {
    zr::drive::Request q;
    // When the node does not take the request, nothing is dispatched and answer12 stays untouched.
    if (!r.drive.take_cyclic(ch, static_cast<const uint8_t*>(request12), q)) return FALSE;
    zr::drive::Answer a;
    r.drive.dispatch(q, a, ZR_DRIVE_CYCLIC, zr_clock_now_us());
    uint8_t out[zr::drive::kCycFrame];
    zr::drive::build_cyclic(a, out);
    // The whole frame of kCycFrame bytes is copied, so answer12 needs that much room. With null
    // the request still takes effect and only its answer is dropped.
    if (answer12) std::memcpy(answer12, out, sizeof out);
    return TRUE;
  });
}
}
