// Fuzzes the trace configurations that the trace blocks hand to the NC manager's trace
// objects. The input's first byte picks the block (MC_KV_NetTrace,
// MC_KV_ReadNetTraceStatus, MC_KV_ParTrace, MC_KV_ParTraceConfig,
// MC_KV_ReadParTraceStatus); the next bytes, as many as there are up to the block's
// configuration (the configuration input; for the configuration block the 840-byte
// record in a heap block of exactly its size, then the file parameters), fill it, names
// without terminators included; the rest gives per call two bytes (Execute or Enable,
// the NC manager's answer to a command, what the trace object shows: its state, a save
// done or failed, the network trace's flags, pending errors). The trace objects are heap
// blocks of exactly their size. After every call ErrorID is one of the blocks' numbers,
// an ended or idle block holds no trace lock, and the save records' names end within 31
// characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include "core/mc_axis_rig.hpp"
#include "mc_drive_fields.h"
#include "mc_trace_obj.h"
#include "orv10/mc/mc_drive.h"

namespace {
void fail() { __builtin_trap(); }
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29217: case 29257: case 29282: case 29295: case 29490: return true;
    default: return false;
  }
}
const unsigned short kAnswers[4] = {0, 0, 1, 32049};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  mctest::AxisRig rig(0);
  std::unique_ptr<uint8_t[]> ng(new uint8_t[NC_NET_GLOBAL_SIZE]());
  std::unique_ptr<uint8_t[]> mt(new uint8_t[NC_MULTI_TRACE_SIZE]());
  std::unique_ptr<uint8_t[]> svc(new uint8_t[16]());
  std::unique_ptr<uint8_t[]> rec(new uint8_t[sizeof(MC_TRACE_CONFIG_RECORD_typ)]());
  NC_OBJ_ELE ngEle{}, mtEle{};
  for (NC_OBJ_ELE* e : {&ngEle, &mtEle}) {
    e->self = e;
    e->mark = NC_ELE_MARK;
    e->module = &rig.mod;
  }
  ngEle.obj_type = NC_OBJ_NET_GLOBAL;
  mtEle.obj_type = NC_OBJ_MULTI_TRACE;
  NC_OBJ_ELE* p = &ngEle;
  std::memcpy(ng.get(), &p, sizeof p);
  p = &mtEle;
  std::memcpy(mt.get(), &p, sizeof p);
  MC_LIST* l = rig.mclist();
  l->pNetGlobal = ng.get();
  l->pMultiAxTrace = mt.get();
  l->pServiceArea = svc.get();

  const unsigned kind = data[0] % 5u;
  MC_KV_NetTrace_typ nt{};
  MC_KV_ReadNetTraceStatus_typ ns{};
  MC_KV_ParTrace_typ pt{};
  MC_KV_ParTraceConfig_typ pc{};
  MC_KV_ReadParTraceStatus_typ ps{};
  const uint8_t* in = data + 1;
  size_t left = size - 1;
  auto fill = [&](void* dst, size_t n) {
    const size_t k = left < n ? left : n;
    std::memcpy(dst, in, k);
    in += k;
    left -= k;
  };
  uint16_t command = 0;
  if (left >= 2) {
    std::memcpy(&command, in, 2);
    in += 2;
    left -= 2;
  }
  static const uint16_t kCommands[] = {258, 259, 320, 341, 4437, 4416, 260, 261, 601, 276};
  if (command & 0x8000u) command = kCommands[command % 10u];
  switch (kind) {
    case 0: fill(&nt.Configuration, sizeof nt.Configuration); nt.Command = command; break;
    case 1: fill(&ns.Configuration, sizeof ns.Configuration); break;
    case 2: fill(&pt.Configuration, sizeof pt.Configuration); pt.Command = command; break;
    case 3:
      fill(rec.get(), sizeof(MC_TRACE_CONFIG_RECORD_typ));
      fill(&pc.FileParameters, sizeof pc.FileParameters);
      pc.Command = command;
      pc.DataAddress = (command & 0x10u) ? 0u : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec.get()));
      break;
    default: fill(&ps.Configuration, sizeof ps.Configuration); break;
  }
  const size_t calls = left / 2;
  for (size_t i = 0; i <= calls; ++i) {
    const uint8_t f = i < calls ? in[2 * i] : 1u;
    const uint8_t v = i < calls ? in[2 * i + 1] : 0u;
    rig.action_result = kAnswers[(f >> 1) & 3u];
    uint8_t* mtSave = mt.get() + MC_MT_SAVE;
    uint8_t* ngSave = ng.get() + MC_NG_SAVE;
    switch ((f >> 3) & 3u) {
      case 1: mt[MC_MT_STATE] = static_cast<uint8_t>(v % 24u); break;
      case 2: mtSave[MC_TS_DONE] = ngSave[MC_TS_DONE] = v & 1u; break;
      case 3: {
        mtSave[MC_TS_ERROR] = ngSave[MC_TS_ERROR] = v & 1u;
        const uint16_t n = static_cast<uint16_t>(v * 257u);
        std::memcpy(mt.get() + MC_MT_ERR + 6, &n, 2);
        std::memcpy(ng.get() + MC_NG_ERR + 6, &n, 2);
        break;
      }
      default: break;
    }
    if (f & 0x20u) {
      ng[MC_NG_TRACE_ON] = v & 1u;
      ng[MC_NG_RESET] = (v >> 1) & 1u;
      ng[MC_NG_MARK] = (v >> 2) & 1u;
    }
    mt[MC_MT_ERR] = ng[MC_NG_ERR] = (f & 0x40u) ? 1u : 0u;
    const uint8_t exec = f & 1u;
    uint16_t err = 0;
    uint8_t state = 0;
    uint8_t lock = 0;
    switch (kind) {
      case 0:
        nt.Execute = exec;
        MC_KV_NetTrace(&nt);
        err = nt.ErrorID, state = nt.state, lock = svc[MC_SVC_NET_TRACE_LOCK];
        break;
      case 1:
        ns.Enable = exec;
        MC_KV_ReadNetTraceStatus(&ns);
        err = ns.ErrorID;
        if (ns.Running > 1) fail();
        break;
      case 2:
        pt.Execute = exec;
        MC_KV_ParTrace(&pt);
        err = pt.ErrorID, state = pt.state, lock = svc[MC_SVC_PAR_TRACE_LOCK];
        break;
      case 3:
        pc.Execute = exec;
        MC_KV_ParTraceConfig(&pc);
        err = pc.ErrorID, state = pc.state, lock = svc[MC_SVC_PAR_TRACE_LOCK];
        break;
      default:
        ps.Enable = exec;
        MC_KV_ReadParTraceStatus(&ps);
        err = ps.ErrorID;
        break;
    }
    if (!known(err)) fail();
    if ((state == 0 || state == 10 || state == 40 || state == 255) && lock) fail();
    if (lock > 1) fail();
    for (const uint8_t* s : {mt.get() + MC_MT_SAVE, ng.get() + MC_NG_SAVE})
      if (s[MC_TS_NAME + 31] || s[MC_TS_DEVICE + 31]) fail();
  }
  return 0;
}
