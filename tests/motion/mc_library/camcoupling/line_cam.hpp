// The cam the cam-coupling scenarios couple by: from (0, 0) to (master, rise), computed
// from two sections (the law, 1 a line by default, then the end point) into `cam` and
// downloaded to a place of the slave's drive as periodic, stepping the rig's cycle until
// the download is done. `points` and `cam` belong to the fixture: they stay alive while
// the block reads them.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include "mc_cam_data.h"
#include "mc_cam_sections.h"
#include "orv10/mc/mc_cam.h"

namespace mctest {

template <class Step, class Log>
void downloadLineCam(ORV10AXIS_typ* slave, uint16_t place, float master, float rise, McCamPoint (&points)[2],
                     McCamProfileData& cam, Step step, Log log, uint16_t law = 1) {
  std::memset(points, 0, sizeof points);
  points[0].law = law;
  points[1].master = master;
  points[1].slave = rise;
  MC_KV_CalcCamFromSections_typ c{};
  c.Points = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(points));
  c.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  c.Execute = 1;
  MC_KV_CalcCamFromSections(&c);
  ASSERT_TRUE(c.Done) << c.ErrorID << " at point " << c.ErrorPoint;
  MC_KV_DownloadCamProfileData_typ d{};
  d.Axis = slave;
  d.DataAddress = c.DataAddress;
  d.Index = place;
  d.Periodic = 1;
  d.Execute = 1;
  for (int i = 0; i < 3000 && !d.Done && !d.Error; ++i) {
    MC_KV_DownloadCamProfileData(&d);
    step();
  }
  ASSERT_TRUE(d.Done) << d.ErrorID << ": " << log();
}

}  // namespace mctest
