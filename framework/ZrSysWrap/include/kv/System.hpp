// System facts for the libraries' load code and clocks: the microsecond counter, the
// real-time clock, the loader's phase codes and two flags of the system anchor.
#pragma once
#include <cstdint>
#include "kv/Realtime.hpp"

namespace KV {
namespace Core {

// The kernel's free-running microsecond counter.
uint32_t GetUsecCounter();
// Reads the real-time clock into `t` (weekday reduced modulo 7).
void GetRealtime(CRealtime& t);
// Loader init phase -> framework phase: 2->10, -2->0, 0->11, 1->12, 5->40,
// 32768->32768, any other -> -1.
long GetSysInitPhase(long phase);
// Loader exit phase: 1->1, 2->2, any other -> -1.
long GetSysExitPhase(long phase);
// True on the PC simulation target (anchor word at +14 is 3).
bool IsZrSim();
// True while the controller runs in service mode (anchor byte at +21 set).
bool IsServiceMode();

}  // namespace Core
}  // namespace KV
