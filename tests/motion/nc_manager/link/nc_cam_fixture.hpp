// Test helper: the parallel CAM transfer of a cam-profile download over one simulated
// drive that records the segments it is written (and fails a chosen ParID), with the
// manager's cycle driving the module object's commands of the channel and then the
// transfers' control, as the NC manager's cyclic task does.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "cmd/nc_action.h"
#include "link/nc_cam.h"
#include "link/nc_modcmd.h"
#include "nc_drive_fixture.hpp"

namespace nc_cam_test {
struct Written {
  uint16_t par_id;
  std::vector<uint8_t> data;
};
struct Drive {
  std::vector<Written> writes;
  UINT fail_par = 0, fail_number = 0;
  static UINT read(void*, zr_drive_node_view*, USINT, UINT, USINT*, UINT* length, UDINT*) {
    *length = 0;
    return 0;
  }
  static UINT write(void* ctx, zr_drive_node_view*, USINT, UINT par_id, const USINT* data, UINT length, UDINT* info) {
    auto* d = static_cast<Drive*>(ctx);
    d->writes.push_back({static_cast<uint16_t>(par_id), std::vector<uint8_t>(data, data + length)});
    *info = 7;
    return par_id == d->fail_par ? d->fail_number : 0u;
  }
};
}  // namespace nc_cam_test

struct NcCamFixture : NcDriveFixture {
  void build_cam() {
    build();
    allocate_axis();
    behaviour = ZR_DRIVE_BEHAVIOUR{&nc_cam_test::Drive::read, &nc_cam_test::Drive::write, nullptr, &drive};
    zr_drive_set_behaviour(kBus, kNode, &behaviour);
    l->cam_option = 1;  // parallel CAM transfer configured
    m->drive_channels = 1;
    mo = &m->first_ele[6];
    on_cycle = [this] {
      nc_cs_enter(l->cs_glvar);
      mod_command_execute(l, m, mo, static_cast<uint8_t*>(mo->data));
      nc_cs_leave(l->cs_glvar);
      transfer_cam_parallel_control(l);
    };
  }
  // Starts a download of `n` bytes with the record's index, as the motion library does.
  void download(uint32_t n, uint16_t index = 5, bool with_data = true) {
    bytes.resize(n);
    for (uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    std::memset(rec, 0, sizeof rec);
    std::memcpy(rec + 12, &n, 4);
    const uint32_t adr = with_data ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes.data())) : 0u;
    std::memcpy(rec + 16, &adr, 4);
    std::memcpy(rec + 32, &index, 2);
    ax->par_pointer = rec;
    ASSERT_EQ(ncaction_hw(ax_ele, 282, 339), 0u);
    ASSERT_EQ(static_cast<uint8_t*>(ax_ele->axis_state)[AS_XFER_PARALLEL], 1u);
  }
  void runUntilDone() {
    for (int i = 0; i < 200 && !rec[5] && !rec[6]; ++i) cycle();
    for (int i = 0; i < 3; ++i) cycle();  // the end states
  }
  nc_cam_test::Drive drive;
  ZR_DRIVE_BEHAVIOUR behaviour{};
  NC_OBJ_ELE* mo = nullptr;
  std::vector<uint8_t> bytes;
  uint8_t rec[40] = {};
};
