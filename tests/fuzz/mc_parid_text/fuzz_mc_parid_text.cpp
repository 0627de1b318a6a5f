// Fuzzes the ParID text blocks on a hand-wired channel (the tests' ChannelRig): the input
// gives the write block's 32-byte DataText (without a NUL), the ParID descriptor the NC
// manager answers (to MC_KV_GetParIDInfo and to the type check of a binary
// MC_KV_ReadParID called beside them), and per call what the NC manager and the drive
// do: the action entry's result, the answer word, the bytes the drive's text leaves in the
// axis's text buffer, Execute and the network. After every call nothing outside the
// instances' own fields and the axis's parameter record (text buffer, ParID, answer) has
// changed, DataText is terminated within its field, and the outputs form a status; at
// the end every block comes back to idle with the parameter-list lock free.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include "mc_channel_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_cycinit.h"
#include "mc_globals.h"
#include "orv10/mc/mc_parid.h"

namespace {
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
  void fill(void* d, size_t k) {
    const size_t m = k < n ? k : n;
    std::memcpy(d, p, m);
    std::memset(static_cast<uint8_t*>(d) + m, 0, k - m);
    p += m;
    n -= m;
  }
};

Reader* in = nullptr;
uint16_t info_type, info_length;

unsigned short service(MC_NC_LIST*, void* record, uint32_t, unsigned short, unsigned short, unsigned short) {
  auto* i = static_cast<MC_PARID_INFO*>(record);
  i->type = info_type;
  i->length = info_length;
  return static_cast<unsigned short>(in->byte() % 3);
}

// The action entry: busy or taken as the input says; the ParID information request
// answers the input's descriptor at once, as the NC manager does.
unsigned short action(NC_OBJ_ELE* ele, unsigned short s, unsigned short a, unsigned short) {
  const unsigned short result = static_cast<unsigned short>(in->byte() & 1);
  if (s == 165 && a == 268 && result == 0) {
    auto* ax = static_cast<ORV10AXIS_typ*>(ele->data);
    ax->par_type = info_type;
    ax->par_type2 = info_length;
  }
  return result;
}

void answer(ORV10AXIS_typ* ax, uint16_t word) { std::memcpy(reinterpret_cast<uint8_t*>(ax) + NC_AX_SVC_ANSWER, &word, 2); }

template <class T>
struct Guarded {
  uint8_t before[16];
  T b;
  uint8_t after[16];
};

void check_guards(const uint8_t* g) {
  for (int i = 0; i < 16; ++i)
    if (g[i] != 0xA5) std::abort();
}

// The axis structure outside its parameter record (+180 .. +224) is never written.
void check_axis(const std::vector<uint8_t>& now, const std::vector<uint8_t>& was) {
  for (size_t i = 0; i < now.size(); ++i)
    if ((i < 180 || i >= 224) && i != NC_AX_NET_UP && now[i] != was[i]) {
      std::fprintf(stderr, "axis byte %zu written\n", i);
      std::abort();
    }
}

template <class T>
void check_status(const T& b) {
  if (b.Done && (b.Busy || b.Error)) std::abort();
  if (b.Error != (b.ErrorID != 0)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  in = &r;
  mctest::ChannelRig rig;
  rig.mod.action_slot = reinterpret_cast<void*>(&action);
  const NC_PAR_STRUCT_FN saved = p_McNcaction_pParStruct;
  p_McNcaction_pParStruct = &service;
  ORV10AXIS_typ* ax = rig.ax(0);
  auto wt = std::make_unique<Guarded<MC_KV_WriteParIDText_typ>>();
  auto rt = std::make_unique<Guarded<MC_KV_ReadParIDText_typ>>();
  auto gi = std::make_unique<Guarded<MC_KV_GetParIDInfo_typ>>();
  auto rb = std::make_unique<Guarded<MC_KV_ReadParID_typ>>();
  auto value = std::make_unique<Guarded<uint32_t>>();  // the binary read's variable: the NC manager's to write
  for (auto* g : {wt->before, wt->after, rt->before, rt->after, gi->before, gi->after, rb->before, rb->after,
                  value->before, value->after})
    std::memset(g, 0xA5, 16);
  rb->b = {};
  value->b = 0;
  rb->b.Axis = ax;
  rb->b.DataAddress = &value->b;
  wt->b = {};
  rt->b = {};
  gi->b = {};
  wt->b.Axis = rt->b.Axis = ax;
  wt->b.ParID = r.word();
  rt->b.ParID = r.word();
  gi->b.ParID = r.word();
  rb->b.ParID = r.word();
  rb->b.DataType = r.word();
  r.fill(wt->b.DataText, sizeof wt->b.DataText);
  for (char& c : wt->b.DataText)
    if (c == '\0') c = 1;  // a text without NUL
  info_type = r.word();
  info_length = r.word();
  std::vector<uint8_t> was(rig.axes[0].data);
  for (int k = 0; k < 64 && r.n; ++k) {
    const uint8_t what = r.byte();
    if (what & 0x80) {  // the drive answered: the text it left and the answer word
      r.fill(ax->par_record, sizeof ax->par_record);
      const uint8_t a = r.byte();
      answer(ax, a < 64 ? wt->b.ParID : a < 128 ? rt->b.ParID : a < 192 ? 0xFFFF : r.word());
    }
    rig.axes[0].put8(NC_AX_NET_UP, (what & 0x40) ? 0 : 1);
    wt->b.Execute = (what >> 1) & 1;
    rt->b.Execute = (what >> 2) & 1;
    gi->b.Execute = (what >> 3) & 1;
    rb->b.Execute = (what >> 4) & 1;
    switch (what & 1) {
      case 0: MC_KV_WriteParIDText(&wt->b); break;
      default: MC_KV_ReadParIDText(&rt->b); break;
    }
    MC_KV_GetParIDInfo(&gi->b);
    if (what & 0x20) MC_KV_ReadParID(&rb->b);
    for (auto* g : {wt->before, wt->after, rt->before, rt->after, gi->before, gi->after, rb->before, rb->after,
                    value->before, value->after})
      check_guards(g);
    if (value->b != 0) std::abort();
    if (std::memchr(rt->b.DataText, '\0', sizeof rt->b.DataText) == nullptr) std::abort();
    check_axis(rig.axes[0].data, was);
    check_status(wt->b);
    check_status(rt->b);
    check_status(gi->b);
    check_status(rb->b);
  }
  // the end: the network up, every command taken and answered, Execute low
  r.n = 0;
  rig.axes[0].put8(NC_AX_NET_UP, 1);
  wt->b.Execute = rt->b.Execute = gi->b.Execute = rb->b.Execute = 0;
  for (int k = 0; k < 6; ++k) {
    // the NC manager answers a ParID 0 with its error
    if (wt->b.state == 3) answer(ax, wt->b.parId ? wt->b.parId : 0xFFFF);
    MC_KV_WriteParIDText(&wt->b);
    if (rt->b.state == 3) answer(ax, rt->b.parId ? rt->b.parId : 0xFFFF);
    MC_KV_ReadParIDText(&rt->b);
    if (rb->b.state == 3) answer(ax, rb->b.parId ? rb->b.parId : 0xFFFF);
    MC_KV_ReadParID(&rb->b);
    MC_KV_GetParIDInfo(&gi->b);
  }
  if (wt->b.state || rt->b.state || gi->b.state || rb->b.state) std::abort();
  if (rb->b.Busy || rb->b.Done || rb->b.Error) std::abort();
  if (wt->b.Busy || wt->b.Done || wt->b.Error || rt->b.Busy || rt->b.Done || rt->b.Error) std::abort();
  if (gi->b.Busy || gi->b.Done || gi->b.Error) std::abort();
  if (rig.obj(0)->parListLock.lock != 0) std::abort();
  p_McNcaction_pParStruct = saved;
  in = nullptr;
  return 0;
}
