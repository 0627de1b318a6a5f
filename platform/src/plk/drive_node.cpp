// The simulated drive node: its dispatcher, the two transports' frames, the ParID store
// and the controls that shape when (and whether) an answer comes back.
#include "plk/drive_node.hpp"
#include "zr/sim/task.h"
#include <algorithm>
#include <cstring>

namespace zr::drive {

namespace {
// Goes through memcpy because a frame may start at any address; the value keeps the host's byte
// order.
void put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
uint16_t get16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }

UINT store_read(void* ctx, zr_drive_node_view*, USINT ch, UINT id, USINT* data, UINT* len, UDINT* info) {
  return static_cast<ParidStore*>(ctx)->read(ch, id, data, len, info);
}
UINT store_write(void* ctx, zr_drive_node_view*, USINT ch, UINT id, const USINT* data, UINT len, UDINT* info) {
  return static_cast<ParidStore*>(ctx)->write(ch, id, data, len, info);
}
}  // namespace

// Refuses a frame without the 4-byte header or with more data than r.data holds, so the copy below
// stays in range. A service byte of 0x21 gives service 1 on channel 2; a 4-byte frame is a request
// without data.
bool parse_acyclic(const uint8_t* f, size_t n, Request& r) {
  if (!f || n < 4 || n > 4 + ZR_DRIVE_DATA_MAX) return false;
  r.sequence = f[0];
  r.service_byte = f[1];
  r.service = f[1] & 0x0Fu;
  r.channel = static_cast<uint8_t>(f[1] >> 4);
  r.par_id = get16(f + 2);
  r.length = static_cast<uint16_t>(n - 4);
  std::memcpy(r.data, f + 4, r.length);
  return true;
}

// The frame is built in a local buffer of the largest size and cut to the caller's room at the
// end. An error answer has 10 bytes: 0xFFFF in place of the ParID, the 16-bit number, then the
// 32-bit info. A good answer with 4 data bytes has 8.
size_t build_acyclic(const Answer& a, uint8_t* out, size_t size) {
  uint8_t f[4 + ZR_DRIVE_DATA_MAX];
  f[0] = a.sequence;
  f[1] = a.service_byte;
  size_t n;
  if (a.error) {
    put16(f + 2, 0xFFFFu);
    put16(f + 4, a.number);
    std::memcpy(f + 6, &a.info, 4);
    n = 10;
  } else {
    put16(f + 2, a.par_id);
    std::memcpy(f + 4, a.data, a.length);
    n = 4u + a.length;
  }
  n = std::min(n, size);
  std::memcpy(out, f, n);
  return n;
}

// The channel comes from the request's place in the image, not from the service byte. The length
// is fixed at 6, since the frame has no field for it; bytes 8 and 9 are not read.
void parse_cyclic(unsigned channel, const uint8_t f[kCycFrame], Request& r) {
  r.channel = static_cast<uint8_t>(channel);
  r.par_id = get16(f);
  std::memcpy(r.data, f + 2, 6);
  r.length = 6;
  r.service_byte = f[10];
  r.service = f[10] & 0x0Fu;
  r.sequence = f[11];
}

// The memset keeps the unused bytes, and the tail of a short value, from showing an older answer.
// A value longer than 6 bytes is cut.
void build_cyclic(const Answer& a, uint8_t out[kCycFrame]) {
  std::memset(out, 0, kCycFrame);
  if (a.error) {
    put16(out, 0xFFFFu);
    put16(out + 2, a.number);
    std::memcpy(out + 4, &a.info, 4);
  } else {
    put16(out, a.par_id);
    std::memcpy(out + 2, a.data, std::min<size_t>(a.length, 6));
  }
  out[10] = a.service_byte;
  out[11] = a.sequence;
}

// ---- ParID store -------------------------------------------------------------------

void ParidStore::set_table(const ZR_DRIVE_PARID_DESC* table, size_t count) {
  pars_.clear();
  for (size_t i = 0; table && i < count; ++i) {
    if (table[i].length == 0 || table[i].length > ZR_DRIVE_DATA_MAX) continue;
    Par p{};
    p.id = table[i].par_id;
    p.length = table[i].length;
    pars_.push_back(p);
  }
  std::sort(pars_.begin(), pars_.end(), [](const Par& a, const Par& b) { return a.id < b.id; });
}

// With the ids 32, 44 and 100, asking for 50 lands on 100, which the equality test turns into
// null.
const ParidStore::Par* ParidStore::find(uint16_t id) const {
  auto it = std::lower_bound(pars_.begin(), pars_.end(), id, [](const Par& p, uint16_t v) { return p.id < v; });
  return it != pars_.end() && it->id == id ? &*it : nullptr;
}

UINT ParidStore::read(unsigned ch, uint16_t id, uint8_t* data, UINT* length, UDINT* info) {
  const Par* p = ch < kChannels ? find(id) : nullptr;
  if (!p) { *info = 0; return ZR_DRIVE_ERR_UNKNOWN_PARID; }
  std::memcpy(data, p->value[ch], p->length);
  *length = p->length;
  return 0;
}

// A longer value is cut to the parameter's length and a shorter one leaves the remaining bytes as
// they were: of a cyclic request's 6 bytes a 4-byte parameter takes the first 4.
UINT ParidStore::write(unsigned ch, uint16_t id, const uint8_t* data, UINT length, UDINT* info) {
  Par* p = ch < kChannels ? find(id) : nullptr;
  if (!p) { *info = 0; return ZR_DRIVE_ERR_UNKNOWN_PARID; }
  std::memcpy(p->value[ch], data, std::min<UINT>(length, p->length));
  return 0;
}

UINT ParidStore::get(unsigned ch, uint16_t id, void* data, UINT size) const {
  const Par* p = ch < kChannels ? find(id) : nullptr;
  if (!p) return ZR_DRIVE_ERR_UNKNOWN_PARID;
  std::memcpy(data, p->value[ch], std::min<UINT>(size, p->length));
  return 0;
}

UINT ParidStore::put(unsigned ch, uint16_t id, const void* data, UINT length) {
  Par* p = ch < kChannels ? find(id) : nullptr;
  if (!p) return ZR_DRIVE_ERR_UNKNOWN_PARID;
  std::memcpy(p->value[ch], data, std::min<UINT>(length, p->length));
  return 0;
}

// The third entry, the cycle callback, stays null, so Node::frame() skips it for a store. The
// context is the bare pointer, so the store must outlive every use of the behaviour.
ZR_DRIVE_BEHAVIOUR ParidStore::behaviour(ParidStore* s) {
  return ZR_DRIVE_BEHAVIOUR{&store_read, &store_write, nullptr, s};
}

// Recognises a store by its read callback; only then is ctx known to be a ParidStore and the cast
// valid.
ParidStore* ParidStore::of(const ZR_DRIVE_BEHAVIOUR& b) {
  return b.read == &store_read ? static_cast<ParidStore*>(b.ctx) : nullptr;
}

// ---- node --------------------------------------------------------------------------

Node::Node() { behaviour = ParidStore::behaviour(&store); }

// The images, status words and positions are handed over as pointers to the node's own arrays;
// time and frame count are values of this moment, so each callback gets a fresh view.
zr_drive_node_view Node::view(uint8_t transport, uint64_t now) {
  zr_drive_node_view v{};
  v.bus = bus;
  v.node = number;
  v.transport = transport;
  v.to_drive = to_image;
  v.from_drive = from_image;
  v.status = status;
  v.positions = positions;
  v.mn_frame = mn_frame;
  v.now_us = now;
  v.frames = frames;
  return v;
}

// The first forced entry for the ParID decides alone. With skip 2, two requests reach the
// behaviour and the third gets the error. A forced error returns before the behaviour is called,
// so a write then changes nothing.
void Node::dispatch(const Request& r, Answer& a, uint8_t transport, uint64_t now) {
  a = Answer{};
  a.service_byte = r.service_byte;
  a.sequence = r.sequence;
  a.par_id = r.par_id;
  for (auto it = forced.begin(); it != forced.end(); ++it) {
    if (it->par_id != r.par_id) continue;
    if (it->skip) {
      --it->skip;
      break;
    }
    a.error = true;
    a.number = it->number;
    a.info = it->info;
    // The erase makes the iterator invalid, which is why the function returns right after it.
    if (!it->always) forced.erase(it);
    return;
  }
  UDINT info = 0;
  UINT err;
  zr_drive_node_view v = view(transport, now);
  // Service 0 reads; every other service value is handled as a write.
  if (r.service == 0) {
    UINT len = 0;
    err = behaviour.read ? behaviour.read(behaviour.ctx, &v, r.channel, r.par_id, a.data, &len, &info)
                         : ZR_DRIVE_ERR_UNKNOWN_PARID;
    a.length = static_cast<uint16_t>(std::min<UINT>(len, ZR_DRIVE_DATA_MAX));
  } else {
    err = behaviour.write ? behaviour.write(behaviour.ctx, &v, r.channel, r.par_id, r.data, r.length, &info)
                          : ZR_DRIVE_ERR_UNKNOWN_PARID;
  }
  if (err) {
    a.error = true;
    a.number = static_cast<uint16_t>(err);
    a.info = info;
    a.length = 0;
  }
}

// Only a difference counts, so the step from 255 to 0 is new as well. The stored counters start at
// 0, so a first request with sequence 0 is not seen.
bool Node::take_cyclic(unsigned ch, const uint8_t f[kCycFrame], Request& r) {
  if (ch >= kChannels || f[11] == cyc_seq_[ch]) return false;
  cyc_seq_[ch] = f[11];
  parse_cyclic(ch, f, r);
  return true;
}

void Node::note(const Request& r, uint8_t transport, uint64_t now) {
  // The log is a ring while log_count keeps the total: with 300 requests noted, the next goes to
  // slot 300 % 256 = 44 and replaces the oldest.
  ZR_DRIVE_LOG& e = log[log_count % log.size()];
  e.transport = transport;
  e.channel = r.channel;
  e.service = r.service;
  e.sequence = r.sequence;
  e.par_id = r.par_id;
  e.length = r.length;
  std::memset(e.data, 0, sizeof e.data);
  std::memcpy(e.data, r.data, std::min<size_t>(r.length, sizeof e.data));
  e.time_us = now;
  ++log_count;
}

// Uses up one unit of a loss control: 0 means off, ZR_DRIVE_FOREVER never runs down, and 2 hits
// the next two calls.
bool Node::take(UDINT& counter) {
  if (counter == 0) return false;
  if (counter != ZR_DRIVE_FOREVER) --counter;
  return true;
}

bool Node::receive(const uint8_t* frame, size_t length, uint8_t transport, uint64_t now, Answer& a) {
  Request r;
  if (!parse_acyclic(frame, length, r)) return false;
  // Logged before the loss control is asked, so the log also shows requests the node then drops.
  note(r, transport, now);
  if (take(lose[ZR_DRIVE_LOSE_REQUEST])) return false;
  dispatch(r, a, transport, now);
  return true;
}

void Node::acyclic_request(const uint8_t* frame, size_t length, uint64_t now) {
  Answer a;
  if (!receive(frame, length, ZR_DRIVE_ACYCLIC, now, a)) return;
  // The request has been dispatched by now, so a write has taken effect although its answer is
  // lost.
  if (take(lose[ZR_DRIVE_LOSE_ANSWER])) return;
  if (acyc_count_ == acyc_.size()) return;  // the drive's queue is full: the answer is lost
  // With head 6 and 3 answers waiting, the new one goes to slot 9 % 8 = 1. The extra delay applies
  // to one queued answer and is then cleared.
  AcycPending& p = acyc_[(acyc_head_ + acyc_count_++) % acyc_.size()];
  p.due = now + latency_us + delay_us;
  delay_us = 0;
  p.length = build_acyclic(a, p.frame, sizeof p.frame);
  zr_task_note_event(p.due);  // a task polling for the answer resumes when it is due
}

void Node::broadcast_request(const uint8_t* frame, size_t length, uint64_t now) {
  Answer a;
  receive(frame, length, ZR_DRIVE_BROADCAST, now, a);
}

UINT Node::acyclic_answer(uint64_t now, uint8_t* buffer, size_t size, UDINT* received) {
  // Only the head is looked at: an answer behind it waits even if its own due time has passed, so
  // answers leave in request order.
  if (acyc_count_ == 0 || acyc_[acyc_head_].due > now) return 20917u;
  const AcycPending& p = acyc_[acyc_head_];
  const size_t n = std::min(p.length, size);
  if (buffer) std::memcpy(buffer, p.frame, n);
  if (received) *received = static_cast<UDINT>(n);
  acyc_head_ = (acyc_head_ + 1) % acyc_.size();
  --acyc_count_;
  return 0;
}

void Node::frame(uint64_t now) {
  if (held) return;  // a drive that stopped sending: no frame, NETTIME frozen
  ++frames;
  frame_time = now;
  // The status words and positions as the last frame's requests and cycle left them.
  for (unsigned ch = 0; ch < kChannels; ++ch) {
    std::memcpy(from_image + kCycAnsOfs * ch + kStatusOfs, &status[ch], 4);
    std::memcpy(from_image + kCycAnsOfs * ch + kPositionsOfs, &positions[ch], kPositionsLen);
  }
  for (unsigned ch = 0; ch < kChannels; ++ch) {
    CycPending& p = cyc_[ch];
    // A due answer goes out before a new request is taken, because the channel has just one
    // pending slot and the new answer would overwrite it.
    if (p.used && frames >= p.due_frame) {
      std::memcpy(from_image + kCycAnsOfs * ch, p.frame, kCycFrame);
      p.used = false;
    }
    Request r;
    if (!take_cyclic(ch, to_image + kCycReqOfs * ch, r)) continue;
    note(r, ZR_DRIVE_CYCLIC, now);
    if (take(lose[ZR_DRIVE_LOSE_REQUEST])) continue;
    Answer a;
    dispatch(r, a, ZR_DRIVE_CYCLIC, now);
    if (take(lose[ZR_DRIVE_LOSE_ANSWER])) continue;
    p.used = true;
    // At frame 10 with a latency of 2 the answer is due in frame 12; with no latency or delay it
    // is due now and the check below sends it in this same frame.
    p.due_frame = frames + latency_cycles + delay_cycles;
    delay_cycles = 0;
    build_cyclic(a, p.frame);
    if (frames >= p.due_frame) {
      std::memcpy(from_image + kCycAnsOfs * ch, p.frame, kCycFrame);
      p.used = false;
    }
  }
  // Runs after the status words were copied, so what the callback changes in status or positions
  // goes out with the next frame.
  if (behaviour.cycle) {
    zr_drive_node_view v = view(ZR_DRIVE_NO_REQUEST, now);
    behaviour.cycle(behaviour.ctx, &v);
  }
}

}  // namespace zr::drive
