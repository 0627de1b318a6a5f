// The trace of a simulated drive (zr/sim/drive_trace.h): per axis channel the
// configuration of up to ten test data and a trigger, the start commands with their arm
// and trigger through the cyclic request's service byte, the recording on the node's
// frames and the block of the recording, read back in segments. It sits in front of the
// behaviour the node had before and runs under the drive network's lock.
#include "plk/drive_node.hpp"
#include "plk/plk_net.hpp"
#include "zr/sim/drive_trace.h"
#include "zr/sim/reset.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace zr::drive {
namespace {

// Wraps a drive node's read, write and cycle callbacks so that the node can play a drive that
// records traces. Parameter writes fill a Channel, a write of 137 starts or stops it, and the
// network cycle moves it from waiting through recording to done, where finish builds the block
// that reads of 1100, 1060 and 1061 hand out. Parameters and channels not handled here go on to
// the behaviour found at installation. The extern functions reach the same TraceDrive objects
// under the network lock through a map keyed by node, so zr_drive_trace_on has to come first.
constexpr UINT kErrUnknown = 1, kErrAbsent = 2;
constexpr unsigned kData = 10;
constexpr uint8_t kArmBit = 0x40, kTriggerBit = 0x80;
constexpr unsigned kServiceByte = 10;  // of the channel's 12-byte cyclic request
constexpr uint16_t kAddressPar = 451;

// Copies at most sizeof(T) bytes into a zeroed value: short data leaves the remaining bytes zero,
// surplus bytes are ignored.
template <class T> T load(const uint8_t* p, UINT len) {
  T v{};
  std::memcpy(&v, p, std::min<size_t>(len, sizeof v));
  return v;
}
void store32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// Types 1 to 8 and 17 pass unchanged; anything else becomes 8, the type also assumed for a
// parameter without a registered one.
uint8_t known_type(uint8_t t) { return (t >= 1 && t <= 8) || t == 17 ? t : 8; }

// One value of row r of a datum of ParID p, in the type's bytes.
void value_of(uint16_t p, uint8_t type, uint32_t r, uint8_t* out) {
  // The values are computed, so a reader can check them: ParID 100 at row 3 gives 100.375 for
  // types 17 and 8, and 100003 for the others.
  if (type == 17) {
    const double v = p + r / 8.0;
    std::memcpy(out, &v, 8);
  } else if (type == 8) {
    const float v = static_cast<float>(p + r / 8.0);
    std::memcpy(out, &v, 4);
  } else {
    const uint32_t v = p * 1000u + r;
    std::memcpy(out, &v, 4);
  }
}

// A par of 0 marks an unused slot and ends the list when finish collects the data. With by_address
// set, the type comes from this slot instead of the registered parameter types.
struct Datum { uint16_t par = 0; uint8_t type = 0; bool by_address = false; uint32_t address = 0; };

struct Channel {
  // configuration
  uint16_t trigger_par = 0, index = 0;
  uint8_t event = 0, trigger_type = 0, last_type = 0;  // 136 names the type of the address written next
  float threshold = 0, window = 0, recording = 0, sampling = 0, delay = 0;
  uint32_t trigger_address = 0;
  Datum data[kData];
  // the running trace
  UINT state = ZR_TRACE_IDLE;
  uint16_t mode = 0;
  bool armed = false, fire = false;
  // left counts frames down in both phases: to the trigger while waiting, then to the end of the
  // recording. recorded counts up, so that a stopped trace knows its share.
  UDINT left = 0, recorded = 0;
  uint64_t trigger_us = 0;
  std::vector<uint8_t> block;
  // While open is set, offset is below block.size(), so the remaining length in read cannot wrap.
  // Whatever replaces or clears the block must therefore leave open false.
  bool open = false;
  size_t offset = 0;
};

class TraceDrive {
 public:
  // Copies the node's present behaviour into inner_, which later serves the calls that are passed
  // on.
  TraceDrive(zr::plk::NodeRec& rec, const ZR_DRIVE_TRACE_CFG& cfg) : rec_(rec), cfg_(cfg), inner_(rec.drive.behaviour) {}

  UINT read(zr_drive_node_view* v, USINT ch, UINT id, USINT* d, UINT* len, UDINT* info) {
    if (ch >= kChannels) return pass_read(v, ch, id, d, len, info);
    Channel& c = ch_[ch];
    switch (id) {
      case 129: return put(d, len, static_cast<uint16_t>(c.state));
      case 131: return put(d, len, c.trigger_par);
      case 132: return put(d, len, c.event);
      case 133: return put(d, len, c.threshold);
      case 134: return put(d, len, c.window);
      case 135: return put(d, len, c.data[c.index % kData].par);
      case 136: return put(d, len, c.data[c.index % kData].type);
      case 140: return put(d, len, c.index);
      case 141: return put(d, len, c.recording);
      case 142: return put(d, len, c.sampling);
      case 143: return put(d, len, c.delay);
      case 451: return put(d, len, c.data[c.index % kData].address);
      case 458: return put(d, len, c.trigger_address);
      case 1100:
        // Reading the length starts the upload from the first byte. Without a finished block the
        // answer is 0 and open stays false, so segment reads go to the inner behaviour.
        c.open = !c.block.empty() && c.state <= ZR_TRACE_DONE;
        c.offset = 0;
        return put(d, len, static_cast<uint32_t>(c.open ? c.block.size() : 0u));
      case 1060: case 1061: {
        if (!c.open) return pass_read(v, ch, id, d, len, info);
        const size_t n = std::min<size_t>(c.block.size() - c.offset, ZR_DRIVE_DATA_MAX);
        std::memcpy(d, c.block.data() + c.offset, n);
        *len = static_cast<UINT>(n);
        c.offset += n;
        // 1061 ends the upload even if bytes remain; 1060 ends it once the last byte is out.
        // Another read of 1100 is needed to start over.
        if (id == 1061 || c.offset >= c.block.size()) c.open = false;
        return 0;
      }
      default: return pass_read(v, ch, id, d, len, info);
    }
  }

  UINT write(zr_drive_node_view* v, USINT ch, UINT id, const USINT* d, UINT len, UDINT* info) {
    if (ch >= kChannels) return pass_write(v, ch, id, d, len, info);
    Channel& c = ch_[ch];
    // The index is stored as written and wrapped just where a slot is chosen: index 12 reads back
    // as 12 but addresses slot 2.
    Datum& at = c.data[c.index % kData];
    switch (id) {
      case 131: c.trigger_par = load<uint16_t>(d, len); return 0;
      case 132: c.event = d[0]; return 0;
      case 133: c.threshold = load<float>(d, len); return 0;
      case 134: c.window = load<float>(d, len); return 0;
      case 135: at.par = load<uint16_t>(d, len); at.by_address = false; return 0;
      // The type is kept twice: in the slot, and in last_type for a trigger address that may
      // follow through 458.
      case 136: at.type = c.last_type = d[0]; return 0;
      case 140: c.index = load<uint16_t>(d, len); return 0;
      case 141: c.recording = load<float>(d, len); return 0;
      case 142: c.sampling = load<float>(d, len); return 0;
      case 143: c.delay = load<float>(d, len); return 0;
      // Writing an address replaces the slot's ParID with 451, which also keeps the slot from
      // looking unused. A later write of 135 turns it back into a plain parameter.
      case 451: at.address = load<uint32_t>(d, len); at.by_address = true; at.par = kAddressPar; return 0;
      case 458: c.trigger_address = load<uint32_t>(d, len); c.trigger_type = c.last_type; return 0;
      case 137: return command(ch, load<uint16_t>(d, len));
      case 1062: {
        c.open = false;
        c.offset = 0;
        const UINT r = pass_write(v, ch, id, d, len, info);
        // The inner behaviour still sees the write, but its not knowing the parameter counts as
        // success, because the upload state was already reset here.
        return r == kErrUnknown ? 0 : r;
      }
      default: return pass_write(v, ch, id, d, len, info);
    }
  }

  void cycle(zr_drive_node_view* v) {
    // The trace steps run before the inner cycle, so the inner behaviour sees the status bit as
    // this frame left it.
    for (unsigned ch = 0; ch < kChannels; ++ch) step(ch, v->to_drive, v->now_us);
    if (inner_.cycle) inner_.cycle(inner_.ctx, v);
  }

  void fire(unsigned ch) { ch_[ch].fire = true; }
  void type_of(uint16_t par, uint8_t type) { types_[par] = known_type(type); }
  const Channel& channel(unsigned ch) const { return ch_[ch]; }
  // Puts a caller's bytes in place of a recording, from any state, and ends a running trace.
  // Length 0 leaves the channel done with an empty block, for which 1100 answers 0.
  void set_block(unsigned ch, const uint8_t* b, UDINT n) {
    Channel& c = ch_[ch];
    c.block.assign(b, b + n);
    c.state = ZR_TRACE_DONE;
    c.mode = 0;
    c.open = false;
    status_bit(ch, false);
  }

 private:
  UINT pass_read(zr_drive_node_view* v, USINT ch, UINT id, USINT* d, UINT* len, UDINT* info) {
    return inner_.read ? inner_.read(inner_.ctx, v, ch, id, d, len, info) : kErrUnknown;
  }
  UINT pass_write(zr_drive_node_view* v, USINT ch, UINT id, const USINT* d, UINT len, UDINT* info) {
    return inner_.write ? inner_.write(inner_.ctx, v, ch, id, d, len, info) : kErrUnknown;
  }
  template <class T> static UINT put(USINT* d, UINT* len, T v) {
    std::memcpy(d, &v, sizeof v);
    *len = sizeof v;
    return 0;
  }
  void status_bit(unsigned ch, bool on) {
    uint32_t& s = rec_.drive.status[ch];
    s = on ? (s | ZR_TRACE_TRIGGERED_BIT) : (s & ~ZR_TRACE_TRIGGERED_BIT);
  }

  UINT command(unsigned ch, uint16_t cmd) {
    Channel& c = ch_[ch];
    switch (cmd) {
      case 260: case 280: case 289:
        // A start drops the old block and any earlier fire request, so a fire made before the
        // start has no effect. Command 260 is armed at once; 280 and 289 wait for the arm bit in
        // the service byte.
        c.block.clear();
        c.open = false;
        c.state = ZR_TRACE_WAITING;
        c.mode = cmd;
        c.armed = cmd == 260;
        c.fire = false;
        // At least 1, because step decrements before comparing with 0 and an unsigned 0 would wrap
        // to a very long wait.
        c.left = std::max<UDINT>(cfg_.trigger_frames, 1);
        status_bit(ch, false);
        return 0;
      case 261:
        // Stopping while recording still yields a block, shortened to what was recorded. Stopping
        // while waiting yields none, and a finished block stays readable.
        if (c.state == ZR_TRACE_RECORDING) finish(ch);
        else if (c.state == ZR_TRACE_WAITING) c.state = ZR_TRACE_IDLE;
        c.mode = 0;
        status_bit(ch, false);
        return 0;
      default: return kErrAbsent;
    }
  }

  void step(unsigned ch, const uint8_t* to_drive, uint64_t now) {
    Channel& c = ch_[ch];
    // Each channel has its own request in the frame, kCycReqOfs bytes apart, with the service byte
    // at the same place in each.
    const uint8_t service = to_drive[kCycReqOfs * ch + kServiceByte];
    if (c.state == ZR_TRACE_WAITING) {
      // Arming latches: the bit may drop again in later frames. The same frame can both arm and
      // trigger.
      if (!c.armed && (service & kArmBit)) c.armed = true;
      if (!c.armed) return;
      bool met;
      if (c.mode == 289) met = (service & kTriggerBit) != 0;
      else met = c.fire || c.event == 0 || --c.left == 0;
      if (!met) return;
      c.state = ZR_TRACE_RECORDING;
      c.trigger_us = now;
      // The triggering frame itself is not counted; recording starts with the next one and takes
      // record_frames frames.
      c.recorded = 0;
      c.left = std::max<UDINT>(cfg_.record_frames, 1);
      status_bit(ch, true);
      return;
    }
    if (c.state == ZR_TRACE_RECORDING) {
      ++c.recorded;
      if (--c.left == 0) finish(ch);
    }
  }

  // The block of the channel's recording: full after record_frames, else (stopped) the
  // rows up to the trigger and the share of the rest that was recorded.
  void finish(unsigned ch) {
    Channel& c = ch_[ch];
    std::vector<ZR_DRIVE_TRACE_DATUM> data;
    for (const Datum& d : c.data) {
      if (!d.par) break;
      auto t = types_.find(d.par);
      data.push_back({d.par, d.by_address ? known_type(d.type) : t != types_.end() ? t->second : uint8_t{8}});
    }
    const double samp = c.sampling > 0 ? c.sampling : 0.001;
    const UDINT max_rows = std::max<UDINT>(cfg_.max_rows, 1);
    // Recording time over sampling time, held between 1 and max_rows: 0.1 s at 0.001 s gives 100
    // rows.
    UDINT rows = static_cast<UDINT>(std::clamp(std::lround(c.recording / samp), 1l, static_cast<long>(max_rows)));
    // A negative delay means rows before the trigger: -0.02 s at 0.001 s puts the trigger at row
    // 20. Zero or positive delays put it at row 0, and the next line keeps it inside the block.
    UDINT trigger_row = c.delay < 0 ? static_cast<UDINT>(std::lround(-c.delay / samp)) : 0u;
    trigger_row = std::min(trigger_row, rows - 1);
    const UDINT full = std::max<UDINT>(cfg_.record_frames, 1);
    // With 100 rows, the trigger at row 20 and 1 of 4 frames recorded, 20 + 80 * 1 / 4 = 40 rows
    // remain. Stopped before any recorded frame, the block still includes the trigger row.
    if (c.recorded < full) rows = std::max<UDINT>(trigger_row + 1, trigger_row + (rows - trigger_row) * c.recorded / full);
    const uint32_t samp_us = static_cast<uint32_t>(std::lround(samp * 1e6));
    // Time of row 0 in microseconds, modulo 2^32: the trigger time less 20 rows of 1000 us is
    // 20000 us earlier.
    const uint32_t first = static_cast<uint32_t>(c.trigger_us) - samp_us * trigger_row;
    UDINT row_size = 0;
    for (const auto& d : data) row_size += zr_drive_trace_value_size(d.type);
    // The size must match what zr_drive_trace_make_block works out from the same data and rows, as
    // that call writes nothing into a smaller buffer.
    c.block.assign(ZR_TRACE_BLOCK_HEADER + static_cast<size_t>(row_size) * rows, 0);
    zr_drive_trace_make_block(data.data(), static_cast<UDINT>(data.size()), rows, static_cast<REAL>(samp), first,
                              trigger_row, c.block.data(), static_cast<UDINT>(c.block.size()));
    c.state = ZR_TRACE_DONE;
    c.mode = 0;
    status_bit(ch, false);
  }

  zr::plk::NodeRec& rec_;
  ZR_DRIVE_TRACE_CFG cfg_;
  ZR_DRIVE_BEHAVIOUR inner_;
  Channel ch_[kChannels];
  std::map<uint16_t, uint8_t> types_;
};

// The map owns the trace objects; a node's behaviour carries a bare pointer to one as its context.
std::map<zr::plk::NodeRec*, std::shared_ptr<TraceDrive>>& traces() {
  static std::map<zr::plk::NodeRec*, std::shared_ptr<TraceDrive>> m;
  return m;
}

UINT trace_read(void* c, zr_drive_node_view* v, USINT ch, UINT id, USINT* d, UINT* l, UDINT* i) {
  return static_cast<TraceDrive*>(c)->read(v, ch, id, d, l, i);
}
UINT trace_write(void* c, zr_drive_node_view* v, USINT ch, UINT id, const USINT* d, UINT l, UDINT* i) {
  return static_cast<TraceDrive*>(c)->write(v, ch, id, d, l, i);
}
void trace_cycle(void* c, zr_drive_node_view* v) { static_cast<TraceDrive*>(c)->cycle(v); }

void reset_traces() {
  std::lock_guard<zr::plk::NetLock> g(zr::plk::lock());
  traces().clear();
}
struct ResetHook {
  ResetHook() { zr_platform_on_reset(&reset_traces, 19); }
} reset_hook;

// Runs f with the network lock held and answers 0 once it has run. On any error f is not called,
// so results captured by the caller keep their initial values.
template <class F> UINT with_trace(USINT bus, USINT n, USINT ch, F f) {
  if (ch >= kChannels) return PL_ERR_NAME;
  if (zr::plk::refuse_in_callback("a zr_drive_trace control")) return ZR_DRIVE_ERR_IN_CALLBACK;
  std::lock_guard<zr::plk::NetLock> g(zr::plk::lock());
  zr::plk::NodeRec* nd = zr::plk::node(bus, n);
  if (!nd) return PL_ERR_NAME;
  auto it = traces().find(nd);
  if (it == traces().end()) return PL_ERR_NAME;
  f(*it->second);
  return 0;
}

}  // namespace
}  // namespace zr::drive

extern "C" {
UINT zr_drive_trace_on(USINT bus, USINT n, const ZR_DRIVE_TRACE_CFG* cfg) {
  using namespace zr::drive;
  if (zr::plk::refuse_in_callback(__func__)) return ZR_DRIVE_ERR_IN_CALLBACK;
  std::lock_guard<zr::plk::NetLock> g(zr::plk::lock());
  zr::plk::NodeRec* nd = zr::plk::node(bus, n);
  if (!nd) return PL_ERR_NAME;
  const ZR_DRIVE_TRACE_CFG c = cfg ? *cfg : ZR_DRIVE_TRACE_CFG{2, 3, 1000};
  // Must be built before the node's behaviour is replaced below; otherwise inner_ would hold the
  // trace's own callbacks and passed-on calls would recurse.
  auto t = std::make_shared<TraceDrive>(*nd, c);
  traces()[nd] = t;
  nd->drive.behaviour = ZR_DRIVE_BEHAVIOUR{&trace_read, &trace_write, &trace_cycle, t.get()};
  return 0;
}

UINT zr_drive_trace_par_type(USINT bus, USINT n, UINT par_id, USINT type) {
  return zr::drive::with_trace(bus, n, 0, [&](zr::drive::TraceDrive& t) { t.type_of(static_cast<uint16_t>(par_id), type); });
}

UINT zr_drive_trace_fire(USINT bus, USINT n, USINT ch) {
  return zr::drive::with_trace(bus, n, ch, [&](zr::drive::TraceDrive& t) { t.fire(ch); });
}

UINT zr_drive_trace_state(USINT bus, USINT n, USINT ch) {
  // The error from with_trace is dropped, so a node without a trace answers 0.
  UINT s = 0;
  zr::drive::with_trace(bus, n, ch, [&](zr::drive::TraceDrive& t) { s = t.channel(ch).state; });
  return s;
}

UDINT zr_drive_trace_length(USINT bus, USINT n, USINT ch) {
  UDINT len = 0;
  zr::drive::with_trace(bus, n, ch, [&](zr::drive::TraceDrive& t) { len = static_cast<UDINT>(t.channel(ch).block.size()); });
  return len;
}

UDINT zr_drive_trace_block(USINT bus, USINT n, USINT ch, void* buffer, UDINT size) {
  UDINT len = 0;
  zr::drive::with_trace(bus, n, ch, [&](zr::drive::TraceDrive& t) {
    const auto& b = t.channel(ch).block;
    // The full length is answered even when less is copied, so a call with a null buffer asks for
    // the size needed.
    len = static_cast<UDINT>(b.size());
    if (buffer) std::memcpy(buffer, b.data(), std::min<size_t>(size, b.size()));
  });
  return len;
}

UINT zr_drive_trace_set_block(USINT bus, USINT n, USINT ch, const void* block, UDINT length) {
  if (!block && length) return PL_ERR_NAME;
  return zr::drive::with_trace(bus, n, ch, [&](zr::drive::TraceDrive& t) {
    t.set_block(ch, static_cast<const uint8_t*>(block), length);
  });
}

UDINT zr_drive_trace_value_size(USINT type) { return type == 17 ? 8u : 4u; }

UDINT zr_drive_trace_make_block(const ZR_DRIVE_TRACE_DATUM* data, UDINT count, UDINT rows, REAL sampling_s,
                                UDINT first_us, UDINT trigger_row, void* buffer, UDINT size) {
  if (count > zr::drive::kData || (count && !data) || !buffer) return 0;
  UDINT row_size = 0;
  for (UDINT i = 0; i < count; ++i) row_size += zr_drive_trace_value_size(data[i].type);
  // Computed in 64 bits so that a large row count cannot wrap and slip under the size check.
  const uint64_t length = ZR_TRACE_BLOCK_HEADER + static_cast<uint64_t>(row_size) * rows;
  if (length > size) return 0;
  std::vector<uint8_t> b(static_cast<size_t>(length), 0);
  zr::drive::store32(b, 0, rows);
  std::memcpy(&b[4], &sampling_s, 4);
  zr::drive::store32(b, 12, first_us);
  // The trigger position is stored as a byte offset into the rows, not as a row number: row 20
  // with one type 17 and one type 8 datum is 20 * 12 = 240.
  zr::drive::store32(b, 16, trigger_row * row_size);
  for (UDINT i = 0; i < count; ++i) {
    const uint16_t p = static_cast<uint16_t>(data[i].par_id);
    std::memcpy(&b[20 + 4 * i], &p, 2);
    b[22 + 4 * i] = data[i].type;
  }
  size_t at = ZR_TRACE_BLOCK_HEADER;
  // Values lie row by row, each row holding its data in configuration order without padding.
  for (UDINT r = 0; r < rows; ++r)
    for (UDINT i = 0; i < count; ++i) {
      zr::drive::value_of(static_cast<uint16_t>(data[i].par_id), data[i].type, r, &b[at]);
      at += zr_drive_trace_value_size(data[i].type);
    }
  std::memcpy(buffer, b.data(), b.size());
  return static_cast<UDINT>(length);
}
}
