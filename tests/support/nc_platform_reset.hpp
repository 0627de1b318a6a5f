// The simulated controller booted afresh for a test of the loaded NC manager: the
// platform's reset, then the manager's four named critical sections of an earlier boot
// deleted (the reset keeps kernel critical sections), and the operating system's
// version set to one the manager starts on.
#pragma once
#include "zr/rtk.h"
#include "zr/task.h"
#include "zr/sim/anchor.h"
#include "zr/sim/reset.h"

namespace zrtest {

inline void resetForNcManager() {
  zr_platform_reset();
  for (const char* n : {"Orv10CmdSema", "Orv10GlVarCritS", "Orv10NetTrCritS", "Orv10NwcCritS"}) {
    RTK_HANDLE h = 0;
    while (RtkGetIdent(n, &h) == RTK_OK) RtkDeleteCriticalSection(h);
  }
  zr_anchor_set_os_version("V282");
}

}  // namespace zrtest
