// MC_KV_AutoCamDwell through the loaded modules (mc_cam_dwell_rig.hpp).
#include "mc_cam_dwell_rig.hpp"

namespace {
class AutoCamDwellScenario : public mctest::DwellRig {};
}  // namespace
