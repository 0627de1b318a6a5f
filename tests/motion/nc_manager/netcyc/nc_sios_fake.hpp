// A synchronous I/O service of the test's own for the network-cycle task: its functions
// by the names the task looks them up under (`kService`, registered by the test), the
// callbacks the task subscribes, the images its consumer activates, and switches that
// make single calls fail. Included by one test file each: `g` is that file's service.
#pragma once
#include <cstdio>
#include <utility>
#include <vector>
#include "netcyc/nc_netcyc_task.h"

namespace {

struct FakeSios {
  uint8_t in[512] = {}, out[512] = {};
  NC_IMG_CONSUMER consumer{};
  NC_SIOS_START_FN start = nullptr;
  NC_SIOS_READY_FN ready = nullptr;
  NC_SIOS_RELOUT_FN relout = nullptr;
  void* arg = nullptr;
  uint32_t kind = 0, handle = 7, activate = 0, tick = 400, tc_prio = 200, unsubscribed = 0;
  bool alloc_null = false, name_null = false, tc_null = false;
  int mutex_depth = 0, mutex_takes = 0, activations = 0, cam_calls = 0;
};
FakeSios g;

extern "C" {
uint32_t fake_tick(void) { return g.tick; }
void fake_take(void) { ++g.mutex_depth; ++g.mutex_takes; }
void fake_release(void) { --g.mutex_depth; }
uint32_t fake_check(void) { return 1; }
uint32_t fake_subscribe(const char*, uint32_t kind, NC_SIOS_START_FN s, void* a, NC_SIOS_READY_FN r, void*,
                        NC_SIOS_RELOUT_FN o, void*, uint32_t) {
  g.kind = kind;
  g.start = s;
  g.ready = r;
  g.relout = o;
  g.arg = a;
  return g.handle;
}
uint32_t fake_activate(uint32_t) { return g.activate; }
uint32_t fake_unsubscribe(uint32_t h) {
  g.unsubscribed = h;
  return 0;
}
NC_IMG_CONSUMER* fake_alloc(const char*) { return g.alloc_null ? nullptr : &g.consumer; }
uint32_t fake_act(NC_IMG_CONSUMER* c) {
  c->input = g.in;
  c->output = g.out;
  ++g.activations;
  return 0;
}
char* fake_no2name(uint32_t, char* name, uint32_t size) {
  if (g.name_null) return nullptr;
  std::snprintf(name, size, "Cyclic #1");
  return name;
}
void* fake_tc_handle(const char*) { return g.tc_null ? nullptr : &g; }
uint32_t fake_tc_prio(void*) { return g.tc_prio; }
}

const std::vector<std::pair<const char*, void*>> kService = {
    {"_siosGetTickUsec", reinterpret_cast<void*>(&fake_tick)},
    {"_siosTakeDataTypeMutex", reinterpret_cast<void*>(&fake_take)},
    {"_siosReleaseDataTypeMutex", reinterpret_cast<void*>(&fake_release)},
    {"_siosCheckCycleTimeOn", reinterpret_cast<void*>(&fake_check)},
    {"_siosActivateNotification", reinterpret_cast<void*>(&fake_activate)},
    {"_siosSubscribeNotification", reinterpret_cast<void*>(&fake_subscribe)},
    {"_siosUnsubscribeNotification", reinterpret_cast<void*>(&fake_unsubscribe)},
    {"_imgConsumerAlloc", reinterpret_cast<void*>(&fake_alloc)},
    {"_imgConsumerAct", reinterpret_cast<void*>(&fake_act)},
    {"_TcNo2Name", reinterpret_cast<void*>(&fake_no2name)},
    {"_TcGetHandle", reinterpret_cast<void*>(&fake_tc_handle)},
    {"_TcInfoGetCyclicPriority", reinterpret_cast<void*>(&fake_tc_prio)},
};

}  // namespace
