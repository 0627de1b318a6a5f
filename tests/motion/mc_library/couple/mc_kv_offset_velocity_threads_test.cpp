// Two application host threads start MC_KV_OffsetVelocity and MC_KV_OffsetZone on one
// geared slave in the same cycles while the NC manager's cyclic task runs: the
// offset-shift lock lets one of them run, the other ends in 29277; both switched off,
// every lock byte ends free.
#include "mc_offset_threads_rig.hpp"
#include "orv10/mc/mc_gear_ext.h"

namespace {

class McOffsetVelThreads : public mctest::OffsetThreadsRig {};

TEST_F(McOffsetVelThreads, OneOffsetBlockRunsTheOtherIsRefused) {
  MC_KV_OffsetVelocity_typ v{};
  v.Slave = x2;
  v.Velocity = 0.5f;
  v.Acceleration = 10.0f;
  v.Enable = 1;
  MC_KV_OffsetZone_typ z{};
  z.Slave = x2;
  z.OffsetShift = 0.5f;
  z.Velocity = 1.0f;
  z.Acceleration = 10.0f;
  z.MasterInterval = 10.0f;
  z.ZoneStart = 2.0f;
  z.ZoneEnd = 4.0f;
  z.MasterMode = 256;
  z.Enable = 1;
  race(v, MC_KV_OffsetVelocity, z, MC_KV_OffsetZone);
}

}  // namespace
