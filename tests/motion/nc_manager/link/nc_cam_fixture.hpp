// Test helper: the parallel CAM transfer of a cam-profile download over the platform's
// network drive, whose data blocks log the segments they are written (and which fails a
// chosen ParID), with the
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
#include "zr/sim/drive.h"
#include "zr/sim/drive_blocks.h"
#include "zr/sim/drive_boot.h"

namespace nc_cam_test {
// A write as the node's request log keeps it: its first bytes (at most 8) and its length.
struct Written {
  uint16_t par_id;
  uint16_t length;
  std::vector<uint8_t> head;
};
constexpr uint16_t kCamBlock = 432;  // the cam data's block, opened with a header
}  // namespace nc_cam_test

struct NcCamFixture : NcDriveFixture {
  void build_cam() {
    build();
    allocate_axis();
    zr_drive_boot_on(kBus, kNode, nullptr);
    zr_drive_block_set(kBus, kNode, nc_cam_test::kCamBlock, nullptr, 0);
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
  // The drive's next request of the ParID fails with this number (information 7).
  void fail_once(UINT par_id, UINT number) {
    if (number) zr_drive_error(kBus, kNode, par_id, number, 7, FALSE);
  }
  void clear_drive() {
    zr_drive_log_clear(kBus, kNode);
    zr_drive_block_write_clear(kBus, kNode);
  }
  // The writes that reached the drive, oldest first.
  std::vector<nc_cam_test::Written> writes() const {
    std::vector<nc_cam_test::Written> w;
    ZR_DRIVE_LOG e{};
    for (UDINT i = 0; zr_drive_log_get(kBus, kNode, i, &e); ++i)
      if (e.service == 1)
        w.push_back({static_cast<uint16_t>(e.par_id), static_cast<uint16_t>(e.length),
                     std::vector<uint8_t>(e.data, e.data + (e.length < 8 ? e.length : 8))});
    return w;
  }
  // What the drive's last block write carried behind its header, the segments' padding included.
  std::vector<uint8_t> received() const {
    const UDINT n = zr_drive_block_write_count(kBus, kNode);
    ZR_DRIVE_BLOCK_WRITE w{};
    if (n == 0 || zr_drive_block_write_get(kBus, kNode, n - 1, &w, nullptr, 0) != 0) return {};
    std::vector<uint8_t> d(w.received);
    zr_drive_block_write_get(kBus, kNode, n - 1, &w, d.data(), w.received);
    return d;
  }
  NC_OBJ_ELE* mo = nullptr;
  std::vector<uint8_t> bytes;
  uint8_t rec[40] = {};
};
