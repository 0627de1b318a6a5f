// The drive network library's calls (zr/plk.h) and the network's simulation controls
// (zr/sim/plk.h): identifiers, states, actions, acyclic channels and the recorded frames.
#include "symbols.hpp"
#include "task/cyclic_io.hpp"
#include "task/kernel.h"
#include "plk/plk_net.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/reset.h"
#include "guard.hpp"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zr::plk {
namespace {
// Lets NetLock::lock() tell a nested call by the holder from an ordinary wait for another thread.
__attribute__((tls_model("initial-exec"))) thread_local bool t_holds_net = false;  // this thread (or task) holds the network's lock
struct HoldsNetBoot {
  // Gives the kernel the flag's address and size as task-local data, so that the flag follows the
  // task and not merely the thread that runs it.
  HoldsNetBoot() { zr::kernel::task_local([]() -> void* { return &t_holds_net; }, sizeof t_holds_net); }
} g_holds_net_boot;
}
// The lock is not recursive: a nested request would wait for itself, so it ends the program with a
// message instead. The flag is set only once the mutex is held and cleared before it is released.
void NetLock::lock() {
  if (t_holds_net) {
    std::fprintf(stderr, "zr drive network: the network's lock asked for again by the thread that holds it "
                         "(a drive behaviour's callback called a network call or control); stopped instead of "
                         "waiting for ever\n");
    std::abort();
  }
  m_.lock();
  t_holds_net = true;
}
void NetLock::unlock() {
  t_holds_net = false;
  m_.unlock();
}
bool NetLock::held_here() { return t_holds_net; }
// Made on first use and never destroyed, so static constructors and destructors in other places
// can still take it.
NetLock& lock() { static auto& m = *new NetLock; return m; }
// Returns true when the calling thread already holds the lock, so a control can back out before
// lock() would abort. The message is printed once per process and names only the first control
// refused.
bool refuse_in_callback(const char* control) {
  if (!t_holds_net) return false;
  static std::atomic<bool> told{false};
  if (!told.exchange(true))
    std::fprintf(stderr, "zr drive network: %s called from inside a drive node's callback: refused "
                         "(the callback's view is the way to its node)\n", control);
  return true;
}
Net& net() { static auto& n = *new Net; return n; }
// Nodes are keyed by bus * 256 + number, so bus 3, node 5 is 773 and a bus's nodes lie next to
// each other. The caller must hold the lock.
NodeRec* node(USINT bus, USINT n) {
  auto it = net().nodes.find(bus * 256u + n);
  return it == net().nodes.end() ? nullptr : it->second.get();
}
}  // namespace zr::plk

using namespace zr::plk;

namespace {
// The follow-up state holds from the moment until is reached; an until of 0 means the first state
// stays for good. The change is worked out on each query, so no timer is needed.
UINT scheduled(const StateSchedule& s) {
  return (s.until != 0 && zr_clock_now_us() >= s.until) ? s.then : s.state;
}

// "PL<bus>" or "PL<bus>/<node>": 1 or 2 numbers; 0 when the name is not of that form.
int parse_device(const char* name, unsigned* bus, unsigned* node) {
  if (!name) return 0;
  int n = 0;
  // The %n count shows where the scan stopped, and a zero byte must stand there. "PL3/5" gives 2;
  // "PL3/5x" fails here and again below, where the scan stops at the slash, and gives 0.
  if (std::sscanf(name, "PL%u/%u%n", bus, node, &n) == 2 && name[n] == 0) return 2;
  n = 0;
  if (std::sscanf(name, "PL%u%n", bus, &n) == 1 && name[n] == 0) return 1;
  return 0;
}

// Resolves an identifier: its interface and, for a node's, the node.
Interface* resolve(UDINT ident, NodeRec** nd) {
  *nd = nullptr;
  if (ident < kIdentBase || ident >= kIdentBase + 0x10000u) return nullptr;
  const USINT bus = static_cast<USINT>((ident - kIdentBase) >> 8), n = static_cast<USINT>(ident & 0xFFu);
  auto it = net().ifs.find(bus);
  if (it == net().ifs.end()) return nullptr;
  if (n != 0 && n != kBroadcastNode && !(*nd = node(bus, n))) return nullptr;
  return &it->second;
}

// "<interface name>.ST<node>": the bus of the interface of that name and the node.
bool station_name(const char* name, unsigned* bus, unsigned* node) {
  if (!name) return false;
  const char* dot = std::strstr(name, ".ST");
  if (!dot) return false;
  int end = 0;
  if (std::sscanf(dot, ".ST%u%n", node, &end) != 1 || dot[end] != 0) return false;
  const std::string_view itf_name(name, static_cast<size_t>(dot - name));
  for (auto& [b, itf] : net().ifs)
    if (itf.name == itf_name) { *bus = b; return true; }
  return false;
}

// Every action answer is written through here, so a null block or one too short for the offset
// gives PL_ERR_PARAM and is left unwritten.
UINT put_u32(void* data, UDINT length, UDINT offset, uint32_t v) {
  if (!data || length < offset + 4) return PL_ERR_PARAM;
  std::memcpy(static_cast<uint8_t*>(data) + offset, &v, 4);
  return PL_OK;
}

// The caller's block holds the name as a 32-bit address in its first word, which may be null;
// callers must have checked that 4 bytes are there.
const char* name_at(const void* data) {
  uint32_t a;
  std::memcpy(&a, data, 4);
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(a));
}

// The answers used when no action was set for the call. The first switch handles the codes that
// name their target inside the data, so they work with any identifier; the second needs the
// identifier resolved.
UINT builtin_action(UDINT ident, UDINT code, void* data, UDINT length) {
  NodeRec* nd = nullptr;
  switch (code) {
    case PL_ACT_GET_IDENT: {
      if (!data || length < 8) return PL_ERR_PARAM;
      unsigned bus = 0, n = 0;
      int k = parse_device(name_at(data), &bus, &n);
      if (k == 0 && station_name(name_at(data), &bus, &n)) k = 2;
      if (k == 0 || bus > 255 || !net().ifs.count(static_cast<USINT>(bus))) return PL_ERR_NAME;
      // A plain "PL3" means the interface and gets node 0's identifier. "PL3/0" is refused, as no
      // node 0 can be added, while the broadcast node passes without a node record.
      if (k == 2 && (n > 255 || (n != kBroadcastNode && !node(static_cast<USINT>(bus), static_cast<USINT>(n)))))
        return PL_ERR_NAME;
      return put_u32(data, length, 4, ident_of(static_cast<USINT>(bus), static_cast<USINT>(k == 2 ? n : 0)));
    }
    case PL_ACT_DEV_TO_BUS_NR: {
      if (!data || length < 8) return PL_ERR_PARAM;
      const char* name = name_at(data);
      for (auto& [bus, itf] : net().ifs)
        if (name && itf.name == name) return put_u32(data, length, 4, bus);
      // Interface names are tried first, so a device added under the same name is reached only if
      // no interface has it.
      if (name) {
        auto d = net().devices.find(name);
        if (d != net().devices.end()) return put_u32(data, length, 4, d->second);
      }
      return PL_ERR_NAME;
    }
    case PL_ACT_DATAPOINT_INFO: {
      if (!data || length < 36) return PL_ERR_PARAM;
      uint32_t b;
      std::memcpy(&b, static_cast<const uint8_t*>(data) + 4, 4);
      const char* device = name_at(data);
      const char* point = reinterpret_cast<const char*>(static_cast<uintptr_t>(b));
      if (!device || !point) return PL_ERR_NO_MAPPING;
      auto d = net().datapoints.find({device, point});
      if (d == net().datapoints.end()) return PL_ERR_NO_MAPPING;
      const Net::DataPoint& v = d->second;
      // The results of these four writes can be ignored because the length was checked for 36
      // bytes above.
      put_u32(data, length, 8, v.direction);
      put_u32(data, length, 12, v.bit_offset);
      put_u32(data, length, 16, v.bit_length);
      put_u32(data, length, 20, v.station);
      return put_u32(data, length, 24, v.type);
    }
    default: break;
  }
  Interface* itf = resolve(ident, &nd);
  switch (code) {
    case PL_ACT_INFO6: return itf ? put_u32(data, length, 0, 0) : PL_ERR_HANDLE;
    case PL_ACT_GET_IF_PARAMETERS:
      if (!itf) return PL_ERR_HANDLE;
      if (!data || length < 24) return PL_ERR_PARAM;
      // Clears the 24 bytes first, so the fields not filled in below read as zero.
      std::memset(data, 0, 24);
      put_u32(data, length, 4, itf->cfg.cycle_us);
      static_cast<uint8_t*>(data)[19] = itf->cfg.output_class;
      return PL_OK;
    case PL_ACT_GET_STATIONFLAG:
      if (!nd) return PL_ERR_HANDLE;
      return put_u32(data, length, 0, nd->multiplexed ? 0x20u : 0u);
    case PL_ACT_BOOT_STATE: return nd ? put_u32(data, length, 0, 0) : PL_ERR_HANDLE;
    case PL_ACT_GET_IF_MUXPRESCALE: return itf ? put_u32(data, length, 0, itf->cfg.mux_prescale) : PL_ERR_HANDLE;
    case PL_ACT_GET_PROTOCOL_VERSION:
      return itf ? put_u32(data, length, 0, itf->cfg.protocol_version) : PL_ERR_HANDLE;
    case PL_ACT_GET_PDO_INFO: return PL_ERR_NO_MAPPING;
    case PL_ACT_HWTREE_NODE:
    // An interface's identifier resolves too, so whether it is a node's is passed on and judged
    // there.
    case PL_ACT_PNP_PLUGGED: return itf ? hwtree_action(ident, nd != nullptr, code, data, length) : PL_ERR_HANDLE;
    default: return PL_ERR_NOT_AVAILABLE;
  }
}

void reset_net() {
  std::lock_guard<zr::plk::NetLock> g(lock());
  // Rebuilt in place, so net() keeps its address, while all nodes, entries, channels and handles
  // are gone. The lock lives outside Net and stays held throughout.
  net().~Net();
  new (&net()) Net;
}

// ---- cyclic entries, copied per task class -------------------------------------------
uint64_t g_step = 0;

// Runs for one task class and fills the caller's buffers registered by plCECreate.
void copy_inputs(USINT k) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  // The system time is the low 32 bits of the microsecond clock, so it wraps after about 71.6
  // minutes.
  const uint32_t now = static_cast<uint32_t>(zr_clock_now_us());
  for (const Entry& e : net().entries) {
    if (e.task_class != k) continue;
    switch (e.kind) {
      case EntryKind::Input: std::memcpy(e.buffer, e.node->drive.from_image + e.offset, e.length); break;
      case EntryKind::NetTime: {
        // The time of the node's last frame, cut to 32 bits; it stands still while the drive is
        // held.
        const uint32_t t = static_cast<uint32_t>(e.node->drive.frame_time);
        std::memcpy(e.buffer, &t, 4);
        break;
      }
      case EntryKind::SysTime: std::memcpy(e.buffer, &now, 4); break;
      case EntryKind::Output: case EntryKind::MnOutput: break;
    }
  }
}

// All output entries of the class are copied before any node sends its frame, so a request spread
// over several entries reaches the node complete. The frames, and with them the behaviours'
// callbacks, run under the lock.
void copy_outputs(USINT k) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  const uint64_t now = zr_clock_now_us();
  ++g_step;
  for (const Entry& e : net().entries)
    if (e.task_class == k && e.kind == EntryKind::Output)
      std::memcpy(e.node->drive.to_image + e.offset, e.buffer, e.length);
    else if (e.task_class == k && e.kind == EntryKind::MnOutput)
      std::memcpy(e.mn_image + e.offset, e.buffer, e.length);
  // Each node with an entry in this class sends its frame once, in the order of its first
  // entry: a node is marked with the step that framed it, so the cycle allocates nothing.
  for (const Entry& e : net().entries) {
    // Input and NETTIME entries count as well, since they carry a node. Nodes marked net_cycled
    // are passed over here, and entries without a node have nothing to frame.
    if (e.task_class != k || !e.node || e.node->net_cycled || e.node->framed_step == g_step) continue;
    e.node->framed_step = g_step;
  }
  for (const Entry& e : net().entries) {
    if (e.task_class != k || !e.node || e.node->framed_step != g_step) continue;
    // g_step is at least 1 here, so 0 never matches a running step.
    e.node->framed_step = 0;  // framed now: later entries of the node are passed over
    e.node->drive.frame(now);
  }
}

struct Boot {
  Boot() {
    // Registers the network's reset and its two copy steps, then each call under its own C name,
    // which the macro takes from the argument's spelling.
    zr_platform_on_reset(&reset_net, 20);
    zr_taskclass_set_io(&copy_inputs, &copy_outputs);
#define REG(f) zr_sym_register_default(#f, reinterpret_cast<void*>(&f))
    REG(plConfig); REG(plCECreate); REG(plCEDelete); REG(plState); REG(plAction);
    REG(plAcycOpen); REG(plAcycClose); REG(plAcycRead); REG(plAcycInvite); REG(plAcycWrite);
    REG(plGetNodeInfo);
#undef REG
  }
} g_boot;

// Fills in kind, place and node only; plCECreate adds task class and buffer.
// "%QBPL3.5.32:SINT[12]" is an output of 12 bytes at offset 32 of bus 3, node 5, which is the
// request frame of channel 1.
UINT parse_entry(const char* name, Entry& e) {
  unsigned bus = 0, n = 0, ofs = 0, len = 0;
  int end = 0;
  char kind = 0;
  if (!name) return PL_ERR_NAME;
  if (std::strcmp(name, "%ID.SYSTIME") == 0) {
    e = Entry{EntryKind::SysTime, 0, nullptr, 0, 4, nullptr};
    return PL_OK;
  }
  // When the text after the numbers differs, end stays 0 and name[0] is the percent sign, so the
  // test fails and the next form is tried.
  if (std::sscanf(name, "%%IDPL%u.%u.NETTIME%n", &bus, &n, &end) == 2 && name[end] == 0) {
    e = Entry{EntryKind::NetTime, 0, nullptr, 0, 4, nullptr};
  } else if (std::sscanf(name, "%%%cBPL%u.%u.%u:SINT[%u]%n", &kind, &bus, &n, &ofs, &len, &end) == 5 &&
             name[end] == 0 && (kind == 'Q' || kind == 'R' || kind == 'I')) {
    if (len == 0 || ofs + len > zr::drive::kImage) return PL_ERR_PARAM;
    e = Entry{kind != 'I' ? EntryKind::Output : EntryKind::Input, 0, nullptr, static_cast<uint16_t>(ofs),
              static_cast<uint16_t>(len), nullptr};
  } else {
    return PL_ERR_NAME;
  }
  // Outputs to the managing node go to the interface's own image, so this entry has no node and
  // never triggers a node's frame. Only the letter Q leads here; R with the same number is looked
  // up as a node.
  if (kind == 'Q' && n == kMnNode && bus <= 255) {
    auto it = net().ifs.find(static_cast<USINT>(bus));
    if (it == net().ifs.end()) return PL_ERR_NAME;
    e.kind = EntryKind::MnOutput;
    e.mn_image = it->second.mn_image;
    return PL_OK;
  }
  if (bus > 255 || n > 255 || !(e.node = node(static_cast<USINT>(bus), static_cast<USINT>(n)))) return PL_ERR_NAME;
  return PL_OK;
}
}  // namespace

extern "C" {
UINT plConfig(UDINT, void*, UDINT) { return PL_ERR_NOT_AVAILABLE; }
UINT plCEDelete(UDINT) { return PL_ERR_NOT_AVAILABLE; }
UINT plAcycClose(UDINT) { return PL_ERR_NOT_AVAILABLE; }
UINT plAcycInvite(UDINT, UDINT) { return PL_ERR_NOT_AVAILABLE; }

// The broadcast node has no record of its own: it shows the interface's state, with 0x200 added
// while the last broadcast still keeps it busy.
UINT plState(UDINT ident) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  NodeRec* nd = nullptr;
  Interface* itf = resolve(ident, &nd);
  if (!itf) return PL_STATE_UNKNOWN;
  if (!nd && (ident & 0xFFu) == kBroadcastNode)
    return scheduled(itf->state) | (zr_clock_now_us() < itf->bcast_busy_until ? 0x200u : 0u);
  return scheduled(nd ? nd->state : itf->state);
}

// Answers set by zr_plk_set_action come first: one for this exact identifier, then one set for
// identifier 0, which serves all. Without either, the built-in answer is used.
UINT plAction(UDINT ident, UDINT code, void* data, UDINT length) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  auto& acts = net().actions;
  auto it = acts.find({ident, code});
  if (it == acts.end()) it = acts.find({0u, code});
  if (it != acts.end()) {
    // Data is handed out only with PL_OK; a set answer without data returns its status and leaves
    // the caller's block alone.
    if (it->second.status == PL_OK && !it->second.data.empty()) {
      if (!data || length < it->second.data.size()) return PL_ERR_PARAM;
      std::memcpy(data, it->second.data.data(), it->second.data.size());
    }
    return it->second.status;
  }
  return builtin_action(ident, code, data, length);
}

// The name is "PL<bus>/<a>/<b>" and the numbers select the channel: "PL3/5/253" in mode 2 or 66 is
// node 5's request channel, "PL3/255/253" in mode 1 or 17 the broadcast one. On failure the handle
// stays 0.
UINT plAcycOpen(const char* device, UDINT mode, UDINT* handle) {
  if (!handle) return PL_ERR_PARAM;
  *handle = 0;
  unsigned bus = 0, a = 0, b = 0;
  int end = 0;
  if (!device || std::sscanf(device, "PL%u/%u/%u%n", &bus, &a, &b, &end) != 3 || device[end] != 0 || bus > 255)
    return PL_ERR_NAME;
  std::lock_guard<zr::plk::NetLock> g(lock());
  auto r = net().refused_opens.find(device);
  // Asked before the interface is looked up, so a refusal works for a bus that does not exist, but
  // only for a well-formed name.
  if (r != net().refused_opens.end()) return r->second;
  if (!net().ifs.count(static_cast<USINT>(bus))) return PL_ERR_NAME;
  Channel ch{ChannelKind::Node, static_cast<USINT>(bus), nullptr};
  if (b == 253 && a == 255) {
    if (mode != 1 && mode != 17) return PL_ERR_PARAM;
    ch.kind = ChannelKind::Broadcast;
  } else if (b == 252 && (a == 255 || a == 252)) {
    if (mode != 1) return PL_ERR_PARAM;
    ch.kind = ChannelKind::ErrorOut;
  } else if (b == 253 && a >= 1 && a <= 239) {
    if (mode != 2 && mode != 66) return PL_ERR_PARAM;
    // The channel keeps the node's pointer, so it holds only as long as the node's record does.
    if (!(ch.node = node(static_cast<USINT>(bus), static_cast<USINT>(a)))) return PL_ERR_NAME;
  } else {
    return PL_ERR_NAME;
  }
  *handle = net().next_handle++;
  net().channels[*handle] = ch;
  return PL_OK;
}

// PL_OK means the frame was taken, not that the drive will answer: a frame under 4 bytes, a lost
// request or a full answer queue shows only as a missing answer in plAcycRead.
UINT plAcycWrite(UDINT handle, const void* frame, UDINT length, UDINT* sent) {
  if (sent) *sent = 0;
  if (!frame || length > 4 + ZR_DRIVE_DATA_MAX) return PL_ERR_PARAM;
  std::lock_guard<zr::plk::NetLock> g(lock());
  auto it = net().channels.find(handle);
  if (it == net().channels.end()) return PL_ERR_HANDLE;
  const Channel& ch = it->second;
  const auto* f = static_cast<const uint8_t*>(frame);
  if (ch.kind == ChannelKind::Node) {
    ch.node->drive.acyclic_request(f, length, zr_clock_now_us());
  } else {
    Interface& itf = net().ifs[ch.bus];
    // Broadcast frames are recorded in list 0 and error output frames in list 1, the kind numbers
    // that zr_plk_frame takes.
    auto& rec = itf.frames[ch.kind == ChannelKind::Broadcast ? 0 : 1];
    if (!zr::guarded(false, [&] { rec.emplace_back(f, f + length); return true; })) return PL_ERR_NO_MEMORY;
    if (ch.kind == ChannelKind::Broadcast) {
      const uint64_t now = zr_clock_now_us();
      // Busy for one cycle of the interface unless zr_plk_set_broadcast_busy gave another time.
      itf.bcast_busy_until = now + (itf.bcast_busy_set ? itf.bcast_busy_us : itf.cfg.cycle_us);
      // Walks the bus's key range, for bus 3 from 768 up to but not including 1024.
      for (auto n = net().nodes.lower_bound(ch.bus * 256u); n != net().nodes.end() && n->first < ch.bus * 256u + 256u; ++n)
        n->second->drive.broadcast_request(f, length, now);
    }
  }
  if (sent) *sent = length;
  return PL_OK;
}

UINT plAcycRead(UDINT handle, void* buffer, UDINT size, UDINT* received) {
  if (received) *received = 0;
  std::lock_guard<zr::plk::NetLock> g(lock());
  auto it = net().channels.find(handle);
  if (it == net().channels.end()) return PL_ERR_HANDLE;
  // Broadcast and error output channels only send, so a read finds no data there.
  if (it->second.kind != ChannelKind::Node) return PL_ERR_NO_DATA;
  return it->second.node->drive.acyclic_answer(zr_clock_now_us(), static_cast<uint8_t*>(buffer), size, received);
}

// Only the buffer's address is kept and every cycle of the task class uses it. The buffer must
// therefore stay valid until the network is reset, as plCEDelete removes nothing.
UINT plCECreate(const char* name, void* buffer, USINT taskclass, UDINT* handle) {
  if (!handle) return PL_ERR_PARAM;
  *handle = 0;
  if (!buffer || taskclass < 1 || taskclass > 8) return PL_ERR_PARAM;
  std::lock_guard<zr::plk::NetLock> g(lock());
  Entry e{};
  if (const UINT st = parse_entry(name, e)) return st;
  e.task_class = taskclass;
  e.buffer = static_cast<uint8_t*>(buffer);
  if (!zr::guarded(false, [&] { net().entries.push_back(e); return true; })) return PL_ERR_NO_MEMORY;
  *handle = net().next_handle++;
  return PL_OK;
}

UINT plGetNodeInfo(const char* name, void* info40) {
  if (!name || !info40) return PL_ERR_PARAM;
  std::lock_guard<zr::plk::NetLock> g(lock());
  const char* st = std::strstr(name, ".ST");
  if (!st) return PL_ERR_NAME;
  const std::string_view ifname(name, static_cast<size_t>(st - name));
  unsigned n = 0;
  int end = 0;
  if (std::sscanf(st, ".ST%u%n", &n, &end) != 1 || st[end] != 0 || n > 255) return PL_ERR_NAME;
  for (auto& [bus, itf] : net().ifs) {
    // An interface of the right name without the node does not end the search, so a later one with
    // the same name may still match.
    if (itf.name != ifname || !node(bus, static_cast<USINT>(n))) continue;
    const NodePlaces p = places_of(static_cast<USINT>(n));
    // Ten 32-bit words make up the 40 bytes the caller must provide; the last six are zero.
    uint32_t v[10] = {p.out_ofs, p.out_len, p.in_ofs, p.in_len, 0, 0, 0, 0, 0, 0};
    std::memcpy(info40, v, sizeof v);
    return PL_OK;
  }
  return PL_ERR_NAME;
}

// ---- simulation controls -----------------------------------------------------------
UINT zr_plk_add_interface(const ZR_PLK_IF_CFG* cfg) {
  if (!cfg || cfg->bus == 0 || cfg->bus == 255) return PL_ERR_PARAM;
  std::lock_guard<zr::plk::NetLock> g(lock());
  if (net().ifs.count(cfg->bus)) return PL_ERR_PARAM;
  Interface& itf = net().ifs[cfg->bus];
  itf.cfg = *cfg;
  itf.name = cfg->name ? cfg->name : "";
  // The text was copied into itf.name, so the caller's pointer is dropped and its string may go
  // away after the call.
  itf.cfg.name = nullptr;
  // A zero in the configuration counts as not given and becomes 1.
  if (itf.cfg.mux_prescale == 0) itf.cfg.mux_prescale = 1;
  if (itf.cfg.protocol_version == 0) itf.cfg.protocol_version = 1;
  return PL_OK;
}

UINT zr_plk_add_node(USINT bus, USINT n, BOOL multiplexed) {
  if (n == 0 || n > 239) return PL_ERR_PARAM;
  std::lock_guard<zr::plk::NetLock> g(lock());
  if (!net().ifs.count(bus) || node(bus, n)) return PL_ERR_PARAM;
  auto rec = std::make_unique<NodeRec>();
  rec->bus = bus;
  rec->node = n;
  rec->multiplexed = multiplexed != 0;
  rec->drive.bus = bus;
  rec->drive.number = n;
  // The drive keeps this pointer, so the interface's record must stay where it is for as long as
  // the node lives.
  rec->drive.mn_frame = net().ifs[bus].mn_image;
  net().nodes[bus * 256u + n] = std::move(rec);
  return PL_OK;
}

UDINT zr_plk_ident(USINT bus, USINT n) { return ident_of(bus, n); }

void zr_plk_set_state(USINT bus, USINT n, UINT state, uint64_t until_us, UINT then_state) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  StateSchedule s{state, then_state, until_us};
  // Node 0 means the interface, whose state the broadcast node shows too. An unknown bus or node
  // is ignored without a message.
  if (n == 0) {
    auto it = net().ifs.find(bus);
    if (it != net().ifs.end()) it->second.state = s;
  } else if (NodeRec* nd = node(bus, n)) {
    nd->state = s;
  }
}

void zr_plk_set_action(UDINT ident, UDINT code, UINT status, const void* data, UDINT length) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  Net::ActionAnswer a{status, {}};
  if (data && length) a.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  // A second answer for the same identifier and code replaces the first; the data was copied, so
  // the caller's block is free afterwards.
  net().actions[{ident, code}] = std::move(a);
}

UINT zr_plk_add_device(const char* name, USINT bus) {
  if (!name || !*name) return PL_ERR_PARAM;
  std::lock_guard<zr::plk::NetLock> g(lock());
  if (!net().ifs.count(bus)) return PL_ERR_PARAM;
  net().devices[name] = bus;
  return PL_OK;
}

UINT zr_plk_add_datapoint(const ZR_PLK_DATAPOINT* dp) {
  if (!dp || !dp->device || !dp->name) return PL_ERR_PARAM;
  std::lock_guard<zr::plk::NetLock> g(lock());
  net().datapoints[{dp->device, dp->name}] = {dp->direction, dp->bit_offset, dp->bit_length, dp->station, dp->type};
  return PL_OK;
}

void zr_plk_clear_action(UDINT ident, UDINT code) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  // Removes just this exact pair: an answer set for identifier 0 still applies afterwards.
  net().actions.erase({ident, code});
}

void zr_plk_refuse_open(const char* device, UINT status) {
  if (!device) return;
  std::lock_guard<zr::plk::NetLock> g(lock());
  net().refused_opens[device] = status;
}

// A busy time of 0 is a real setting and means never busy, which is why a separate flag tells it
// from not set.
void zr_plk_set_broadcast_busy(USINT bus, UDINT busy_us) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  auto it = net().ifs.find(bus);
  if (it == net().ifs.end()) return;
  it->second.bcast_busy_set = true;
  it->second.bcast_busy_us = busy_us;
}

UDINT zr_plk_frame_count(USINT bus, UDINT kind) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  auto it = net().ifs.find(bus);
  return (it == net().ifs.end() || kind > 1) ? 0 : static_cast<UDINT>(it->second.frames[kind].size());
}

// Returns the frame's full size even when the buffer is smaller or null, so a caller can ask for
// the size first. An empty frame and a missing one both give 0.
UDINT zr_plk_frame(USINT bus, UDINT kind, UDINT index, void* buffer, UDINT size) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  auto it = net().ifs.find(bus);
  if (it == net().ifs.end() || kind > 1 || index >= it->second.frames[kind].size()) return 0;
  const auto& f = it->second.frames[kind][index];
  if (buffer) std::memcpy(buffer, f.data(), std::min<size_t>(size, f.size()));
  return static_cast<UDINT>(f.size());
}

UDINT zr_plk_mn_frame(USINT bus, UDINT offset, void* buffer, UDINT size) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  auto it = net().ifs.find(bus);
  if (it == net().ifs.end() || !buffer || offset >= zr::drive::kImage) return 0;
  // Cut at the end of the image: from offset 100, at most kImage - 100 bytes are copied, and that
  // count is returned.
  const UDINT n = std::min<UDINT>(size, zr::drive::kImage - offset);
  std::memcpy(buffer, it->second.mn_image + offset, n);
  return n;
}

UDINT zr_plk_entry_count(void) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  return static_cast<UDINT>(net().entries.size());
}
}
