// Test helpers: the NC manager's drive fixture with the platform's network drive on its
// node (the boot personality with its data blocks, zr/sim/drive_blocks.h, in front of
// the ParID store of the manager's catalogue), the module functions looked up, and the
// node's requests and block writes read back as the drive received them.
#pragma once
#include "boot/nc_boot_acyc.h"
#include "nc_drive_fixture.hpp"
#include "startup/nc_startup.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_blocks.h"
#include "zr/sim/drive_boot.h"
#include <cstring>
#include <initializer_list>
#include <vector>

struct NcBlockDriveFixture : NcDriveFixture {
  // A request as the node's log keeps it: its first bytes (at most 8) and its length.
  struct Req {
    uint8_t service;
    uint16_t par;
    uint16_t length;
    std::vector<uint8_t> head;
  };
  ErrorRecord err{};
  uint8_t* axb = nullptr;

  // Builds the list and puts the drive on the node with the ParIDs that the manager
  // writes as data blocks; false when a look-up failed.
  bool build_with_drive(std::initializer_list<uint16_t> blocks) {
    build();
    if (InitZrFunct(&l->zr_funct) != 0 || nc_read_ncda_fun(l) != 0) return false;
    if (zr_drive_boot_on(kBus, kNode, nullptr) != 0) return false;
    for (uint16_t par : blocks) block(par, {});
    axb = reinterpret_cast<uint8_t*>(ax);
    return true;
  }
  // What a data block of the drive holds (it is read as its length, then segments).
  void block(uint16_t par, const std::vector<uint8_t>& bytes) {
    zr_drive_block_set(kBus, kNode, par, bytes.data(), static_cast<UDINT>(bytes.size()));
  }
  // The drive's value of a parameter of the store (channel 0).
  void value(uint16_t par, const std::vector<uint8_t>& bytes) {
    zr_drive_store_put(kBus, kNode, 0, par, bytes.data(), static_cast<UINT>(bytes.size()));
  }
  // The drive refuses the next request of the ParID with this error.
  void refuse_once(uint16_t par, uint16_t number) { zr_drive_error(kBus, kNode, par, number, 0, FALSE); }
  void clear_log() {
    zr_drive_log_clear(kBus, kNode);
    zr_drive_block_write_clear(kBus, kNode);
  }
  std::vector<Req> log() const {
    std::vector<Req> v;
    ZR_DRIVE_LOG e{};
    for (UDINT i = 0; zr_drive_log_get(kBus, kNode, i, &e); ++i)
      v.push_back({e.service, static_cast<uint16_t>(e.par_id), static_cast<uint16_t>(e.length),
                   std::vector<uint8_t>(e.data, e.data + (e.length < 8 ? e.length : 8))});
    return v;
  }
  std::vector<uint16_t> pars() const {
    std::vector<uint16_t> v;
    for (const Req& r : log()) v.push_back(r.par);
    return v;
  }
  std::vector<Req> writes() const {
    std::vector<Req> w;
    for (const Req& r : log())
      if (r.service == 1) w.push_back(r);
    return w;
  }
  // What the block writes the drive received carried, one after the other; the count of
  // block writes into `count` (may be null).
  std::vector<uint8_t> received(size_t* count = nullptr) const {
    std::vector<uint8_t> all;
    const UDINT n = zr_drive_block_write_count(kBus, kNode);
    for (UDINT i = 0; i < n; ++i) {
      ZR_DRIVE_BLOCK_WRITE w{};
      zr_drive_block_write_get(kBus, kNode, i, &w, nullptr, 0);
      std::vector<uint8_t> d(w.received);
      zr_drive_block_write_get(kBus, kNode, i, &w, d.data(), w.received);
      all.insert(all.end(), d.begin(), d.end());
    }
    if (count) *count = n;
    return all;
  }
  // What the module made in module memory (installed data modules among it) is given
  // back before the process ends.
  ~NcBlockDriveFixture() { zr_platform_reset(); }
};
