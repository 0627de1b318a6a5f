// The motion behaviour of a simulated drive (zr/sim/drive_motion.h): the behaviour the
// node had before (normally its ParID store) behind it, the reactions to the commands that change the axes' status bits, the
// error queues, and a store of its own for the ParIDs that the
// behaviour behind does not know. It runs under the drive network's lock, inside the
// node's dispatcher and at the end of each of the node's frames.
#include "plk/drive_node.hpp"
#include "plk/plk_net.hpp"
#include "zr/sim/drive_motion.h"
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

namespace zr::drive {

// A layer in front of another behaviour. Writes go to inner_ first, and a command that is not
// refused there changes status bits and starts timers, which cycle() counts down. Reads also go to
// inner_, except those of the two error queues, which are answered here.
class MotionDrive {
 public:
  // The configuration and the inner behaviour are copied, but the node is held by reference and
  // must outlive this object, as must whatever inner.ctx points to.
  MotionDrive(Node& n, const ZR_DRIVE_MOTION_CFG& c, const ZR_DRIVE_BEHAVIOUR& inner)
      : node_(n), cfg_(c), inner_(inner) {}

  UINT read(zr_drive_node_view* v, unsigned ch, uint16_t id, uint8_t* data, UINT* len, UDINT* info);
  UINT write(zr_drive_node_view* v, unsigned ch, uint16_t id, const uint8_t* data, UINT len, UDINT* info);
  void cycle(zr_drive_node_view* v);
  // Lets zr_drive_motion_on unwrap this layer when it puts a new one in its place.
  const ZR_DRIVE_BEHAVIOUR& inner() const { return inner_; }
  // A new configuration where this behaviour stands, its movements, errors and own
  // ParIDs forgotten (the behaviour in front of it keeps pointing at it).
  void restart(const ZR_DRIVE_MOTION_CFG& c) {
    // inner_ is not touched, so the chain behind stays as it was.
    cfg_ = c;
    for (auto& row : axis_) for (Axis& a : row) a = Axis{};
    for (unsigned ch = 0; ch < kChannels; ++ch) {
      seq_abort_[ch] = false;
      queue_[ch][0].clear();
      queue_[ch][1].clear();
    }
    own_.clear();
  }
  void push(unsigned ch, bool virt, uint16_t number, uint32_t info);
  UDINT errors(unsigned ch, bool virt) const { return static_cast<UDINT>(queue_[ch][virt].size()); }
  // This only arms a flag. The next accepted write of 752 or 636 on the channel queues the error
  // and disarms it.
  void abort_sequence(unsigned ch) { seq_abort_[ch] = true; }
  // A test's preset: into the store behind when it is one and knows the ParID.
  void put(unsigned ch, uint16_t id, const void* data, UINT len) {
    // When the store does not take the value it goes to own_, where read() finds it only if the
    // behaviour behind reports the ParID as unknown.
    ParidStore* store = ParidStore::of(inner_);
    if (store && store->put(ch, id, data, len) == 0) return;
    auto& v = own_[key(ch, id)];
    v.fill(0);
    // Own values have six bytes: a preset of two leaves the other four zero, and anything past six
    // is cut.
    std::memcpy(v.data(), data, std::min<UINT>(len, 6));
  }
  void get(unsigned ch, uint16_t id, void* data, UINT size) {
    // The buffer has the full data size because the behaviour behind may answer with more than the
    // caller's size; the copy below takes the smaller of the two.
    uint8_t v[ZR_DRIVE_DATA_MAX] = {};
    UINT len = 0;
    UDINT info = 0;
    zr_drive_node_view view = node_.view(ZR_DRIVE_NO_REQUEST, 0);
    // This is the same path as a request from the network, so getting 183 or 632 also removes the
    // oldest error from its queue.
    read(&view, ch, id, v, &len, &info);
    std::memcpy(data, v, std::min<UINT>(size, len));
  }

 private:
  // left counts down only while on is set, and it must start at 1 or more.
  struct Timer { bool on = false; UDINT left = 0; };
  struct Axis { Timer move, stop, homing; };
  struct Err { uint16_t number; uint32_t info; };

  void bit(unsigned ch, unsigned b, bool on) {
    if (on) node_.status[ch] |= 1u << b;
    else node_.status[ch] &= ~(1u << b);
  }
  void queue_bits(unsigned ch, bool virt);
  void start_move(unsigned ch, bool virt);
  void start_stop(unsigned ch, bool virt);
  // The answer is six bytes long, however few were written.
  static UINT own_value(const std::array<uint8_t, 6>& value, uint8_t* data, UINT* len) {
    std::memcpy(data, value.data(), 6);
    *len = 6;
    return 0;
  }
  // The channel sits above the 16 bits of the ParID: channel 1 with ParID 115 gives 65536 + 115 =
  // 65651.
  static uint32_t key(unsigned ch, uint16_t id) { return ch << 16 | id; }

  Node& node_;
  ZR_DRIVE_MOTION_CFG cfg_;
  ZR_DRIVE_BEHAVIOUR inner_;
  // The second index is 0 for the real axis and 1 for the virtual one, as in queue_. Homing is
  // started only on the real axis.
  Axis axis_[kChannels][2];
  bool seq_abort_[kChannels] = {};
  std::deque<Err> queue_[kChannels][2];
  std::map<uint32_t, std::array<uint8_t, 6>> own_;
};

namespace {
// Copied bytewise because p need not be aligned; the value is read in the host's byte order.
uint16_t u16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }

// ctx is the MotionDrive that zr_drive_motion_on stored in the behaviour; these three functions
// only lead the callbacks back to it.
UINT motion_read(void* ctx, zr_drive_node_view* v, USINT ch, UINT id, USINT* data, UINT* len, UDINT* info) {
  return static_cast<MotionDrive*>(ctx)->read(v, ch, static_cast<uint16_t>(id), data, len, info);
}
UINT motion_write(void* ctx, zr_drive_node_view* v, USINT ch, UINT id, const USINT* data, UINT len, UDINT* info) {
  return static_cast<MotionDrive*>(ctx)->write(v, ch, static_cast<uint16_t>(id), data, len, info);
}
void motion_cycle(void* ctx, zr_drive_node_view* v) { static_cast<MotionDrive*>(ctx)->cycle(v); }

// virt is set on every call, also when the result is false: 401 is a move of the virtual axis, 169
// one of the real axis, 404 none.
bool is_move(uint16_t id, bool& virt) {
  virt = id >= 400 && id <= 403;
  return virt || id == 115 || (id >= 168 && id <= 170);
}
}  // namespace

// Both bits are worked out again from the whole queue, so this must follow each push and each
// removal.
void MotionDrive::queue_bits(unsigned ch, bool virt) {
  bool error = false, warning = false;
  // Numbers from 32768 up are warnings and the rest errors: 7402 on the real axis sets bit 16,
  // 40000 sets bit 17.
  for (const Err& e : queue_[ch][virt]) (e.number >= 32768u ? warning : error) = true;
  bit(ch, virt ? 14 : 16, error);
  bit(ch, virt ? 15 : 17, warning);
}

void MotionDrive::push(unsigned ch, bool virt, uint16_t number, uint32_t info) {
  queue_[ch][virt].push_back({number, info});
  queue_bits(ch, virt);
}

void MotionDrive::start_move(unsigned ch, bool virt) {
  Axis& a = axis_[ch][virt];
  // cycle() decrements before it compares, so a count of 0 would wrap to a huge one; the least is
  // therefore 1. With move_frames 3 the move ends in the third cycle. A new move during a running
  // one starts the count afresh.
  a.move = {true, std::max<UDINT>(cfg_.move_frames, 1)};
  bit(ch, virt ? 23 : 11, true);
  bit(ch, virt ? 22 : 10, false);
}

void MotionDrive::start_stop(unsigned ch, bool virt) {
  Axis& a = axis_[ch][virt];
  a.stop = {true, std::max<UDINT>(cfg_.stop_frames, 1)};
  // The move's timer is switched off so that cycle() does not set bit 10 or 22 for a move that was
  // stopped. Its running bit stays set until the stop has ended.
  a.move.on = false;
  bit(ch, virt ? 24 : 12, true);
}

UINT MotionDrive::read(zr_drive_node_view* v, unsigned ch, uint16_t id, uint8_t* data, UINT* len, UDINT* info) {
  if (ch >= kChannels) { *info = 0; return ZR_DRIVE_ERR_UNKNOWN_PARID; }
  // Each read hands out the oldest entry and removes it: the number in bytes 0 and 1, the info in
  // bytes 2 to 5. An empty queue answers six zeros with success.
  if (id == 183 || id == 632) {
    const bool virt = id == 632;
    std::memset(data, 0, 6);
    auto& q = queue_[ch][virt];
    if (!q.empty()) {
      std::memcpy(data, &q.front().number, 2);
      std::memcpy(data + 2, &q.front().info, 4);
      q.pop_front();
      // Taking out the last error or warning clears its status bit.
      queue_bits(ch, virt);
    }
    *len = 6;
    return 0;
  }
  auto own = own_.find(key(ch, id));
  const UINT r = inner_.read ? inner_.read(inner_.ctx, v, ch, id, data, len, info) : ZR_DRIVE_ERR_UNKNOWN_PARID;
  // Any other result from behind is final, a refusal included; own_ counts only for ParIDs unknown
  // there.
  if (r != ZR_DRIVE_ERR_UNKNOWN_PARID) return r;
  if (own != own_.end()) return own_value(own->second, data, len);
  std::memset(data, 0, 6);  // a ParID nobody wrote yet answers zeros
  *len = 6;
  *info = 0;
  return 0;
}

UINT MotionDrive::write(zr_drive_node_view* v, unsigned ch, uint16_t id, const uint8_t* data, UINT len,
                        UDINT* info) {
  if (ch >= kChannels) { *info = 0; return ZR_DRIVE_ERR_UNKNOWN_PARID; }
  const UINT r = inner_.write ? inner_.write(inner_.ctx, v, ch, id, data, len, info) : ZR_DRIVE_ERR_UNKNOWN_PARID;
  // A ParID unknown behind is kept here and counts as accepted, so commands get their reaction
  // even when the store does not list them.
  if (r == ZR_DRIVE_ERR_UNKNOWN_PARID) {
    auto& o = own_[key(ch, id)];
    // Cleared first, so that a shorter write leaves no bytes of the former value.
    o.fill(0);
    std::memcpy(o.data(), data, std::min<UINT>(len, 6));
    *info = 0;
  } else if (r != 0) {
    return r;  // refused behind: no reaction
  }
  const uint16_t cmd = len >= 2 ? u16(data) : data[0];
  bool virt = false;
  // For 93 and 110 the value 258 sets the bit and any other value clears it. The other commands
  // below react to the ParID alone, whatever the value.
  if (id == 93) bit(ch, 8, cmd == 258);
  else if (id == 110) bit(ch, 25, cmd == 258);
  else if (is_move(id, virt)) start_move(ch, virt);
  else if (id == 167) { axis_[ch][0].homing = {true, std::max<UDINT>(cfg_.homing_frames, 1)}; bit(ch, 9, false); }
  else if (id == 176 || id == 524 || id == 1065 || id == 191) start_stop(ch, false);
  else if (id == 576 || id == 1066) start_stop(ch, true);
  else if (id == 752 || id == 636) {
    // The flag belongs to the channel, so whichever of 752 and 636 comes first uses it up; 636
    // puts the error in the virtual axis's queue.
    if (seq_abort_[ch]) {
      seq_abort_[ch] = false;
      push(ch, id == 636, 7402, 0);
    }
  }
  return 0;
}

void MotionDrive::cycle(zr_drive_node_view* v) {
  for (unsigned ch = 0; ch < kChannels; ++ch) {
    for (int virt = 0; virt < 2; ++virt) {
      Axis& a = axis_[ch][virt];
      // The count goes down only while the timer is on, as the second operand is not evaluated
      // otherwise.
      if (a.move.on && --a.move.left == 0) {
        a.move.on = false;
        bit(ch, virt ? 23 : 11, false);
        bit(ch, virt ? 22 : 10, true);
      }
      if (a.stop.on && --a.stop.left == 0) {
        a.stop.on = false;
        bit(ch, virt ? 24 : 12, false);
        // start_stop switched off the timer that would have cleared the running bit, so the end of
        // the stop clears it.
        bit(ch, virt ? 23 : 11, false);
      }
      if (a.homing.on && --a.homing.left == 0) {
        a.homing.on = false;
        bit(ch, 9, true);
      }
    }
  }
  // The behaviour behind gets its cycle after this layer has updated the status bits.
  if (inner_.cycle) inner_.cycle(inner_.ctx, v);
}

}  // namespace zr::drive

using zr::drive::MotionDrive;
using namespace zr::plk;

namespace {
// The result 0 says that f ran, not what it achieved. A missing node and a node without motion
// behaviour give the same PL_ERR_NAME.
template <class F> UINT with_motion(USINT bus, USINT n, F f) {
  if (refuse_in_callback("a zr_drive_motion control")) return ZR_DRIVE_ERR_IN_CALLBACK;
  std::lock_guard<zr::plk::NetLock> g(lock());
  NodeRec* nd = node(bus, n);
  if (!nd || !nd->drive.motion) return PL_ERR_NAME;
  f(*nd->drive.motion);
  return 0;
}
}  // namespace

extern "C" {
UINT zr_drive_motion_on(USINT bus, USINT n, const ZR_DRIVE_MOTION_CFG* cfg) {
  if (refuse_in_callback(__func__)) return ZR_DRIVE_ERR_IN_CALLBACK;
  std::lock_guard<zr::plk::NetLock> g(lock());
  NodeRec* nd = node(bus, n);
  if (!nd) return PL_ERR_NAME;
  const ZR_DRIVE_MOTION_CFG c = cfg ? *cfg : ZR_DRIVE_MOTION_CFG{3, 3, 2};
  // In front of what the node has; a second one takes the first one's place. Where a
  // behaviour stands in front of the first (a boot personality), the first stays in the
  // chain with the new configuration, as that behaviour still calls it.
  ZR_DRIVE_BEHAVIOUR inner = nd->drive.behaviour;
  // A ctx other than this object means that another behaviour has been put in front since.
  if (nd->drive.motion && inner.ctx != nd->drive.motion.get()) {
    nd->drive.motion->restart(c);
    return 0;
  }
  // The new layer takes over the old one's inner behaviour. Pointing at the old layer instead
  // would leave a dangling ctx once the assignment below releases it.
  if (nd->drive.motion) inner = nd->drive.motion->inner();
  nd->drive.motion = std::make_shared<MotionDrive>(nd->drive, c, inner);
  // ctx is a plain pointer; the shared_ptr in drive.motion keeps the object alive and must stay
  // set while a behaviour in the chain calls it.
  nd->drive.behaviour = ZR_DRIVE_BEHAVIOUR{&zr::drive::motion_read, &zr::drive::motion_write,
                                           &zr::drive::motion_cycle, nd->drive.motion.get()};
  return 0;
}

UINT zr_drive_motion_push_error(USINT bus, USINT n, USINT ch, BOOL virt, UINT number, UDINT info) {
  // The channel indexes the queues unchecked in push(), so it is refused here.
  if (ch >= zr::drive::kChannels) return PL_ERR_NAME;
  return with_motion(bus, n, [&](MotionDrive& m) { m.push(ch, virt != 0, static_cast<uint16_t>(number), info); });
}

UDINT zr_drive_motion_errors(USINT bus, USINT n, USINT ch, BOOL virt) {
  UDINT count = 0;
  // The count stays 0 when the control is refused, the node is missing or it has no motion
  // behaviour, just as for an empty queue.
  if (ch < zr::drive::kChannels) with_motion(bus, n, [&](MotionDrive& m) { count = m.errors(ch, virt != 0); });
  return count;
}

UINT zr_drive_motion_put(USINT bus, USINT n, USINT ch, UINT id, const void* data, UINT length) {
  if (ch >= zr::drive::kChannels || !data) return PL_ERR_NAME;
  return with_motion(bus, n, [&](MotionDrive& m) { m.put(ch, static_cast<uint16_t>(id), data, length); });
}

UINT zr_drive_motion_get(USINT bus, USINT n, USINT ch, UINT id, void* data, UINT size) {
  if (ch >= zr::drive::kChannels || !data) return PL_ERR_NAME;
  // A ParID that nobody has written gives zeros and the result 0. Bytes of data beyond the
  // answer's length are left as they were.
  return with_motion(bus, n, [&](MotionDrive& m) { m.get(ch, static_cast<uint16_t>(id), data, size); });
}

UINT zr_drive_motion_abort_sequence(USINT bus, USINT n, USINT ch) {
  if (ch >= zr::drive::kChannels) return PL_ERR_NAME;
  return with_motion(bus, n, [&](MotionDrive& m) { m.abort_sequence(ch); });
}
}
