// Fuzzes the application records that the parameter-list, parameter-table and sequence
// blocks hand to the drive. The input's first byte picks the block (MC_KV_InitParList,
// MC_KV_ReadParList, MC_KV_InitParTabObj, MC_KV_DownloadParSequ, MC_KV_InitParSequ) and
// a sequence place already downloaded; the next 40 bytes are the parameter descriptor
// (or the first 14 the table's name, no terminator required), each in a heap block of
// exactly its size so that a read past it is caught; the rest gives per call a flag byte
// (Execute, the NC manager's outcome: list accepted or rejected, download done or
// failed, the status word). After every call ErrorID is one of the blocks' numbers and
// no lock is held by an idle block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include "core/mc_channel_rig.hpp"
#include "orv10/mc/mc_drive.h"

namespace {
void fail() { __builtin_trap(); }
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29200: case 29208: case 29217: case 29251: case 29252: case 29253: case 29254: case 29257:
    case 29260: case 29261: case 29265: case 29489: case 29490:
      return true;
    default:
      return false;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  mctest::ChannelRig rig;
  const unsigned kind = data[0] % 5u;
  rig.mcmod(0)->seqSizes[(data[0] >> 3) % 10u] = 1;
  const size_t take = size - 1 < 40 ? size - 1 : 40;
  std::unique_ptr<uint8_t[]> desc(new uint8_t[40]);
  std::memset(desc.get(), 0, 40);
  std::memcpy(desc.get(), data + 1, take);
  std::unique_ptr<char[]> name(new char[14]);
  std::memcpy(name.get(), desc.get(), 14);
  const uint8_t* flags = data + 1 + take;
  const size_t calls = size - 1 - take;
  MC_KV_InitParList_typ l{};
  MC_KV_InitParTabObj_typ t{};
  MC_KV_DownloadParSequ_typ s{};
  const auto* d = reinterpret_cast<const MC_PAR_DESCRIPTOR_typ*>(desc.get());
  l.Axis = t.Axis = s.Axis = rig.ax(0);
  l.DataAddress = s.DataAddress = d;
  std::memcpy(t.ObjectName, name.get(), 14);
  for (size_t i = 0; i < calls + 1; ++i) {
    const uint8_t f = i < calls ? flags[i] : 0;
    const uint8_t exec = i < calls ? (f & 1u) : 1u;
    uint16_t err = 0;
    uint8_t state = 0;
    switch (kind) {
      case 0: case 1:
        l.Execute = exec;
        kind ? MC_KV_ReadParList(&l) : MC_KV_InitParList(&l);
        err = l.ErrorID;
        state = l.state;
        break;
      case 2:
        t.Execute = exec;
        MC_KV_InitParTabObj(&t);
        err = t.ErrorID;
        state = t.state;
        if (t.name[12] || t.name[13] || rig.obj(0)->downloadReq.name[11]) fail();
        break;
      default:
        s.Execute = exec;
        kind == 3 ? MC_KV_DownloadParSequ(&s) : MC_KV_InitParSequ(&s);
        err = s.ErrorID;
        state = s.state;
        break;
    }
    if (!known(err)) fail();
    if (state == 0 && (rig.obj(0)->parListLock.lock || rig.obj(0)->downloadSema.lock)) fail();
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    MC_DOWNLOAD_REQ& q = rig.obj(0)->downloadReq;
    switch ((f >> 1) & 7u) {
      case 1: h.transferred = 1; h.accepted = 1; break;
      case 2: h.rejected = 1; break;
      case 3: q.done = 1; q.res4 = 1; q.status = static_cast<int32_t>(f) * 7; break;
      case 4: q.error = 1; break;
      default: break;
    }
  }
  return 0;
}
