// The network cycle's synchronous I/O service (zr/siosnotify.h) and its controls
// (zr/sim/sios.h): notifications, image consumers, the data-type mutex, the task
// classes' names, and the network cycle that moves each interface's images between the
// simulated nodes' frames (plk/) and the tasks subscribed to them.
#include "plk/plk_net.hpp"
#include "symbols.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "zr/sim/sios.h"
#include "zr/sim/task.h"
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr UDINT kTaskClasses = 8;
constexpr UDINT kDefaultTick = 400;

struct Notification {
  UDINT handle, kind;
  bool active;
  ZR_SIOS_START_FN start;
  void* start_arg;
  ZR_SIOS_READY_FN ready;
  void* ready_arg;
  ZR_SIOS_RELOUT_FN relout;
  void* relout_arg;
};
struct Images { std::vector<uint8_t> in, out; };

struct State {
  std::vector<Notification> notes;
  UDINT next_handle = 1;
  UDINT tick_us = kDefaultTick;
  // Consumers live as long as the program: a library keeps their address.
  std::map<std::string, std::unique_ptr<ZR_IMG_CONSUMER>> consumers;
  std::map<USINT, Images> images;
  int current_bus = -1;  // the interface whose network cycle runs
};

std::mutex g_lock;  // guards State; never held while a callback runs
State g;
std::mutex g_data_type;
std::atomic<UDINT> g_takes{0}, g_activations{0};
std::atomic<DINT> g_depth{0};
uint8_t g_tc_handles[kTaskClasses + 1];

Images& images(USINT bus) {
  Images& i = g.images[bus];
  if (i.in.empty()) {
    i.in.assign(ZR_SIOS_IMAGE_BYTES, 0);
    i.out.assign(ZR_SIOS_IMAGE_BYTES, 0);
  }
  return i;
}

void reset() {
  std::lock_guard<std::mutex> l(g_lock);
  g.notes.clear();
  g.next_handle = 1;
  g.tick_us = kDefaultTick;
  for (auto& [name, c] : g.consumers) *c = ZR_IMG_CONSUMER{};
  for (auto& [bus, i] : g.images) {
    std::fill(i.in.begin(), i.in.end(), 0);
    std::fill(i.out.begin(), i.out.end(), 0);
  }
  g.current_bus = -1;
  g_takes = 0;
  g_activations = 0;
  g_depth = 0;
}

// The nodes of `bus` with their places, visited under the network's lock.
template <class F>
void each_node(USINT bus, F f) {
  for (auto& [key, rec] : zr::plk::net().nodes)
    if (rec->bus == bus) f(*rec, zr::plk::places_of(rec->node));
}

struct Boot {
  Boot() {
    zr_platform_on_reset(&reset, 30);
#define REG(f) zr_sym_register_default(#f, reinterpret_cast<void*>(&f))
    REG(_siosGetTickUsec); REG(_siosTakeDataTypeMutex); REG(_siosReleaseDataTypeMutex);
    REG(_siosCheckCycleTimeOn); REG(_siosSubscribeNotification); REG(_siosActivateNotification);
    REG(_siosUnsubscribeNotification); REG(_imgConsumerAlloc); REG(_imgConsumerAct);
    REG(_TcNo2Name); REG(_TcGetHandle); REG(_TcInfoGetCyclicPriority);
#undef REG
  }
} g_boot;
}  // namespace

extern "C" {
UDINT _siosGetTickUsec(void) {
  if (zr_fault_hit("sios.tick")) return 0;
  std::lock_guard<std::mutex> l(g_lock);
  return g.tick_us;
}

void _siosTakeDataTypeMutex(void) {
  g_data_type.lock();
  ++g_depth;
  ++g_takes;
}

void _siosReleaseDataTypeMutex(void) {
  if (g_depth <= 0) return;  // a release without its take leaves the mutex alone
  --g_depth;
  g_data_type.unlock();
}

UDINT _siosCheckCycleTimeOn(void) { return 1; }

UDINT _siosSubscribeNotification(const char* consumer, UDINT kind, ZR_SIOS_START_FN start, void* start_arg,
                                 ZR_SIOS_READY_FN ready, void* ready_arg, ZR_SIOS_RELOUT_FN relout, void* relout_arg,
                                 UDINT) {
  if (!consumer || !start || !ready || !relout || zr_fault_hit("sios.subscribe")) return 0;
  std::lock_guard<std::mutex> l(g_lock);
  const UDINT h = g.next_handle++;
  g.notes.push_back({h, kind, false, start, start_arg, ready, ready_arg, relout, relout_arg});
  return h;
}

UDINT _siosActivateNotification(UDINT handle) {
  if (zr_fault_hit("sios.activate")) return 1;
  std::lock_guard<std::mutex> l(g_lock);
  for (Notification& n : g.notes)
    if (n.handle == handle) { n.active = true; return 0; }
  return 1;
}

UDINT _siosUnsubscribeNotification(UDINT handle) {
  if (zr_fault_hit("sios.unsubscribe")) return 1;
  std::lock_guard<std::mutex> l(g_lock);
  for (auto it = g.notes.begin(); it != g.notes.end(); ++it)
    if (it->handle == handle) { g.notes.erase(it); return 0; }
  return 1;
}

ZR_IMG_CONSUMER* _imgConsumerAlloc(const char* name) {
  if (!name || zr_fault_hit("sios.imgalloc")) return nullptr;
  std::lock_guard<std::mutex> l(g_lock);
  auto& c = g.consumers[name];
  if (!c) c = std::make_unique<ZR_IMG_CONSUMER>();
  return c.get();
}

UDINT _imgConsumerAct(ZR_IMG_CONSUMER* consumer) {
  if (!consumer || zr_fault_hit("sios.imgact")) return 1;
  std::lock_guard<std::mutex> l(g_lock);
  if (g.current_bus < 0) return 1;
  Images& i = images(static_cast<USINT>(g.current_bus));
  consumer->input = i.in.data();
  consumer->output = i.out.data();
  ++g_activations;
  return 0;
}

char* _TcNo2Name(UDINT task_class, char* name, UDINT size) {
  if (!name || size == 0 || task_class < 1 || task_class > kTaskClasses || zr_fault_hit("sios.tcname")) return nullptr;
  std::snprintf(name, size, "Cyclic #%u", static_cast<unsigned>(task_class));
  return name;
}

void* _TcGetHandle(const char* name) {
  unsigned k = 0;
  int end = 0;
  if (!name || std::sscanf(name, "Cyclic #%u%n", &k, &end) != 1 || name[end] != 0 || k < 1 || k > kTaskClasses ||
      zr_fault_hit("sios.tchandle"))
    return nullptr;
  return &g_tc_handles[k];
}

UDINT _TcInfoGetCyclicPriority(void* handle) {
  const auto* p = static_cast<const uint8_t*>(handle);
  if (p <= g_tc_handles || p > g_tc_handles + kTaskClasses) return 0;
  return 255u - static_cast<UDINT>(p - g_tc_handles);
}

// ---- simulation controls -----------------------------------------------------------
UDINT zr_sios_network_cycle(USINT bus) {
  std::vector<Notification> active;
  {
    std::lock_guard<std::mutex> l(g_lock);
    Images& i = images(bus);
    std::lock_guard<zr::plk::NetLock> n(zr::plk::lock());
    // The output image is the frame each node is sent: the cyclic entries that the task
    // classes copied into the frame since the last cycle are in it, and a consumer
    // changes only the bytes it writes.
    each_node(bus, [&](zr::plk::NodeRec& r, const zr::plk::NodePlaces& p) {
      std::memcpy(i.in.data() + p.in_ofs, r.drive.from_image, p.in_len);
      std::memcpy(i.out.data() + p.out_ofs, r.drive.to_image, p.out_len);
    });
    for (const Notification& note : g.notes)
      if (note.active) active.push_back(note);
    g.current_bus = bus;
  }
  UDINT flags = active.empty() ? ZR_SIOS_CYCLE_IDLE : 0u;
  for (const Notification& n : active) {
    n.start(n.start_arg);
    zr_task_run_for(0);
    if (n.ready(n.ready_arg)) flags |= ZR_SIOS_CYCLE_EARLY;
    if (n.relout(n.relout_arg) != 1) flags |= ZR_SIOS_CYCLE_RELEASE;
    zr_task_run_for(0);
    if (!n.ready(n.ready_arg)) flags |= ZR_SIOS_CYCLE_LATE;
  }
  std::lock_guard<std::mutex> d(g_data_type);
  std::lock_guard<std::mutex> l(g_lock);
  g.current_bus = -1;
  Images& i = images(bus);
  std::lock_guard<zr::plk::NetLock> n(zr::plk::lock());
  const uint64_t now = zr_clock_now_us();
  each_node(bus, [&](zr::plk::NodeRec& r, const zr::plk::NodePlaces& p) {
    std::memcpy(r.drive.to_image, i.out.data() + p.out_ofs, p.out_len);
    r.net_cycled = true;
    r.drive.frame(now);
  });
  return flags;
}

uint8_t* zr_sios_image(USINT bus, BOOL output) {
  std::lock_guard<std::mutex> l(g_lock);
  Images& i = images(bus);
  return output ? i.out.data() : i.in.data();
}

void zr_sios_set_tick_usec(UDINT tick_us) {
  std::lock_guard<std::mutex> l(g_lock);
  g.tick_us = tick_us;
}

UDINT zr_sios_notification_kind(UDINT handle) {
  std::lock_guard<std::mutex> l(g_lock);
  for (const Notification& n : g.notes)
    if (n.handle == handle) return n.kind;
  return 0;
}

UDINT zr_sios_notification_count(void) {
  std::lock_guard<std::mutex> l(g_lock);
  return static_cast<UDINT>(g.notes.size());
}

UDINT zr_sios_mutex_takes(void) { return g_takes; }
DINT zr_sios_mutex_depth(void) { return g_depth; }
UDINT zr_sios_activations(void) { return g_activations; }
}
