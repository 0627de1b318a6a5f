// The system-module download of a simulated drive's boot loader (zr/sim/drive_boot.h):
// the block write opened by 1001 or 1002 with the module's length, its segments (1070,
// 1071 the last), the burn (1053) and its status (1054), and the module that the next
// software reset makes the drive's own. The boot personality (drive_boot.cpp) hands it
// these ParIDs and asks it at each reset.
#pragma once
#include "zr/sim/drive_boot.h"
#include <cstdint>
#include <vector>

namespace zr::drive {

// What a burned module gives the drive after its next reset.
struct BurnedModule {
  UINT par_id = 0;     // 1001 boot loader, 1002 operating system
  UDINT length = 0;
  UINT version = 0;
  uint8_t stamp[5] = {};  // date (2 bytes) and time (3 bytes) of its system header
};

class SysModDownload {
 public:
  // Takes a write of the download's ParIDs: true with the drive's answer in *result,
  // false for any other ParID.
  bool write(UINT par_id, const USINT* data, UINT length, const ZR_DRIVE_BOOT_CFG& cfg, uint64_t now,
             UINT* result);
  // The burn status while or after a burn: true with the status; false when no burn ran.
  bool burn_status(uint64_t now, UINT* status) const;
  // 1072: the block write is given up.
  void abort() { open_ = false; }
  // At a software reset: the burned module, once (false without a finished burn).
  bool take_burned(BurnedModule& out);
  void info(ZR_DRIVE_DOWNLOAD* out, void* image, UDINT size) const;

 private:
  bool open_ = false;
  UINT par_id_ = 0;
  UDINT length_ = 0;
  std::vector<uint8_t> image_;  // what the segments carried, padding included
  bool complete_ = false;
  UDINT segments_ = 0, burns_ = 0;
  uint64_t burn_done_ = 0;
  UINT burn_result_ = 0;
  bool burned_ = false;  // a burn ran since the last reset
  BurnedModule module_;
};

}  // namespace zr::drive
