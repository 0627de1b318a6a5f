// Two application host threads start MC_KV_Offset and MC_KV_OffsetZone on one geared
// slave in the same cycles while the NC manager's cyclic task runs: the offset-shift lock
// lets one of them run, the other ends in 29277; both switched off, every lock byte ends
// free.
#include "mc_offset_threads_rig.hpp"

namespace {

class McOffsetZoneThreads : public mctest::OffsetThreadsRig {};

TEST_F(McOffsetZoneThreads, OneOffsetBlockRunsTheOtherIsRefused) {
  MC_KV_Offset_typ b{};
  b.Slave = x2;
  b.OffsetShift = 0.5f;
  b.Velocity = 1.0f;
  b.Acceleration = 10.0f;
  b.ProfileMode = 1;
  b.Enable = 1;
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
  race(b, MC_KV_Offset, z, MC_KV_OffsetZone);
}

}  // namespace
