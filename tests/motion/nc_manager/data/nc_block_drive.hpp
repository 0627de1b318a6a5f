// Test helpers: a drive behaviour that keeps data blocks per ParID (a write opens with the
// length and takes segments, a read answers the length and hands out segments of 252
// bytes), answers ordinary reads from a table of values, refuses a ParID's next request
// with a given error once, and logs every request it receives; the NC manager's drive
// fixture with that drive on its node and the module functions looked up.
#pragma once
#include "boot/nc_boot_acyc.h"
#include "nc_drive_fixture.hpp"
#include "startup/nc_startup.h"
#include "zr/sim/drive.h"
#include <cstring>
#include <map>
#include <vector>

struct BlockDrive {
  struct Req { uint8_t service; uint16_t par; std::vector<uint8_t> data; };
  std::vector<Req> log;
  std::map<uint16_t, std::vector<uint8_t>> blocks;  // read as their length, then segments
  std::map<uint16_t, std::vector<uint8_t>> values;  // read as they stand (at most 6 bytes)
  std::map<uint16_t, uint16_t> refuse_once;  // ParID -> error number of its next request
  std::vector<uint8_t> reading;
  size_t read_pos = 0;

  UINT refused(uint16_t par) {
    auto it = refuse_once.find(par);
    if (it == refuse_once.end()) return 0;
    const UINT n = it->second;
    refuse_once.erase(it);
    return n;
  }
  static UINT rd(void* ctx, zr_drive_node_view*, USINT, UINT par, USINT* data, UINT* len, UDINT* info) {
    auto* d = static_cast<BlockDrive*>(ctx);
    d->log.push_back({0, static_cast<uint16_t>(par), {}});
    *info = 0;
    if (UINT n = d->refused(static_cast<uint16_t>(par))) return n;
    if (par == NC_PAR_SEG_READ || par == NC_PAR_SEG_READ_LAST) {
      std::memset(data, 0, NC_SEG_MAX);
      for (unsigned i = 0; i < NC_SEG_MAX && d->read_pos < d->reading.size(); ++i) data[i] = d->reading[d->read_pos++];
      *len = NC_SEG_MAX;
      return 0;
    }
    auto v = d->values.find(static_cast<uint16_t>(par));
    if (v != d->values.end()) {
      std::memset(data, 0, 6);
      std::memcpy(data, v->second.data(), v->second.size() < 6 ? v->second.size() : 6);
      *len = static_cast<UINT>(v->second.size());
      return 0;
    }
    auto it = d->blocks.find(static_cast<uint16_t>(par));
    if (it == d->blocks.end()) return 1;
    d->reading = it->second;
    d->read_pos = 0;
    const uint32_t n = static_cast<uint32_t>(it->second.size());
    std::memcpy(data, &n, 4);
    *len = 4;
    return 0;
  }
  static UINT wr(void* ctx, zr_drive_node_view*, USINT, UINT par, const USINT* data, UINT len, UDINT* info) {
    auto* d = static_cast<BlockDrive*>(ctx);
    d->log.push_back({1, static_cast<uint16_t>(par), std::vector<uint8_t>(data, data + len)});
    *info = 0;
    return d->refused(static_cast<uint16_t>(par));
  }
  std::vector<uint16_t> pars() const {
    std::vector<uint16_t> v;
    for (const Req& r : log) v.push_back(r.par);
    return v;
  }
};

struct NcBlockDriveFixture : NcDriveFixture {
  BlockDrive drive;
  ErrorRecord err{};
  uint8_t* axb = nullptr;
  // Builds the list and puts the drive on the node; false when a look-up failed.
  bool build_with_drive() {
    build();
    if (InitZrFunct(&l->zr_funct) != 0 || nc_read_ncda_fun(l) != 0) return false;
    ZR_DRIVE_BEHAVIOUR b{&BlockDrive::rd, &BlockDrive::wr, nullptr, &drive};
    zr_drive_set_behaviour(kBus, kNode, &b);
    axb = reinterpret_cast<uint8_t*>(ax);
    return true;
  }
  // What the test made in module memory (installed data modules among it) is given back
  // before the process ends.
  ~NcBlockDriveFixture() { zr_platform_reset(); }
};
