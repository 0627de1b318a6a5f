// An NC manager with one simulated drive whose channels 0 and 1 trace (the drive trace
// model in front of its ParID store): axis X1 on channel 0, the channel-1 axis named X2,
// the cyclic request and status of both channels in the manager's frames, and a stand-in
// cyclic task that, once asked, copies the status words and runs the multi-axis trace's
// cycle part.
// The record is the application's trace object; the module and file functions are found
// and a file device "DEV" lies on a fresh folder.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "cmd/nc_action.h"
#include "trace/nc_mutrc_cmd.h"
#include "nc_drive_fixture.hpp"
#include "startup/nc_startup.h"
#include "trace/nc_mutrc.h"
#include "zr/sim/drive_trace.h"
#include "zr/sim/file.h"

struct NcMutrcFixture : ::testing::Test, NcDriveFixture {
  MUTRC_DATA* d = nullptr;
  NC_OBJ_ELE* te = nullptr;       // the multi-axis trace object's element
  NC_OBJ_ELE* x2 = nullptr;       // the axis on channel 1
  std::string dir;

  void SetUp() override {
    build();
    ASSERT_EQ(InitZrFunct(&l->zr_funct), 0u);
    ASSERT_EQ(nc_read_ncda_fun(l), 0u);
    nc_read_tamberlo_fun(l);
    char templ[] = "/tmp/nc_mutrc_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
    ZR_DRIVE_TRACE_CFG tc{2, 3, 1000};
    ASSERT_EQ(zr_drive_trace_on(kBus, kNode, &tc), 0u);
    for (unsigned i = 0; i < NC_ELE_PER_MODULE; ++i)
      if (m->first_ele[i].obj_type == NC_OBJ_AXIS && m->first_ele[i].index == 1) x2 = &m->first_ele[i];
    ASSERT_NE(x2, nullptr);
    ASSERT_NE(x2->data, nullptr);
    std::memcpy(static_cast<char*>(x2->data) + 28, "X2", 3);
    m->channel[1].present = 1;
    m->cycles_100ms = 100000 / m->cycle_us + 1;  // as the start-up keeps it
    uint32_t ce = 0;
    plCECreate("%QBPL1.1.32:SINT[12]", nc_cyc_par(m, 1)->req, l->cyc_task_class, &ce);
    plCECreate("%IBPL1.1.88:SINT[4]", &m->cyc_par[1].drive_status, l->cyc_task_class, &ce);
    te = l->multi_trace_ele;
    d = static_cast<MUTRC_DATA*>(l->multi_trace_data);
  }
  // The cyclic task's part from now on (tests that call the commands directly go without).
  void with_cycle_part() {
    on_cycle = [this] {
      for (unsigned ch = 0; ch < 2; ++ch) m->status_rec[ch].status = m->cyc_par[ch].drive_status;
      mutrc_command_execute(l);
    };
  }
  void TearDown() override {
    zr_platform_reset();
    std::filesystem::remove_all(dir);
  }

  NC_OBJ_ELE* trace_obj(unsigned ch) const { return &m->first_ele[6 + ch]; }
  void channel(unsigned i, void* obj, uint16_t par) {
    d->cfg.channel[i].NcObject = obj;
    d->cfg.channel[i].ParID = par;
  }
  void trigger(void* obj, uint16_t par, uint8_t event) {
    d->cfg.TriggerNcObject = obj;
    d->cfg.TriggerParID = par;
    d->cfg.TriggerEvent = event;
  }
  void timing(float tracing, float sampling, float delay = 0, float net_delay = 0) {
    d->cfg.TracingTime = tracing;
    d->cfg.SamplingTime = sampling;
    d->cfg.Delay = delay;
    d->cfg.NetTriggerDelay = net_delay;
  }
  void storage(uint16_t kind, const char* name, uint16_t format = 0) {
    d->cfg.kind = kind;
    d->cfg.format = format;
    std::memset(d->cfg.name, 0, sizeof d->cfg.name);
    std::strncpy(d->cfg.name, name, sizeof d->cfg.name - 1);
    std::memcpy(d->cfg.device, "DEV", 4);
  }
  // An action on the trace object, as the motion library calls it.
  unsigned short action(uint16_t subject, uint16_t act) { return ncaction_hw_execute(te, subject, act, 0); }
  // Manager cycles until cond holds (at most n); whether it held.
  template <class F> bool cycles_until(F cond, int n = 400) {
    for (int i = 0; i < n; ++i) {
      if (cond()) return true;
      cycle();
    }
    return cond();
  }
  // The command's end reported and the object released.
  bool idle() const { return !(te->cmd_pending & 1u) && te->cmd_busy == 0; }
  // The drive's acyclic requests {channel, ParID, first data word} since the log was cleared.
  struct Req { unsigned ch, par, value; bool write; };
  std::vector<Req> requests() const {
    std::vector<Req> v;
    const UDINT n = zr_drive_log_count(kBus, kNode);
    for (UDINT i = 0; i < n; ++i) {
      ZR_DRIVE_LOG e{};
      zr_drive_log_get(kBus, kNode, i, &e);
      if (e.transport != ZR_DRIVE_ACYCLIC) continue;
      v.push_back({e.channel, e.par_id, static_cast<unsigned>(e.data[0] | e.data[1] << 8), e.service == 1});
    }
    return v;
  }
};
