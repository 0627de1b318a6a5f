// INIT parameter modules for the load and save tests: one drive's NC list (with the
// module functions, so that modules install) and a builder of INIT parameter sections
// and of installed modules.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <utility>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"
#include "data/nc_initpar_load.h"
#include "nc_drive_fixture.hpp"
#include "startup/nc_idle_task.h"
#include "startup/nc_startup.h"

// The data-module builder (data/nc_datmod.h, whose date record clashes with the
// descriptor header that the drive fixture includes).
extern "C" unsigned ncdatmod_create(MC_NC_LIST* list, const uint8_t type_rec[12], const char* name, uint32_t hdr_len,
                                    const void* hdr, uint32_t data_len, const void* data, uint32_t* data_adr,
                                    uint32_t* ident, ErrorRecord* err, uint16_t version, uint8_t mem_type);

struct NcInitParFixture : NcDriveFixture {
  void build_initpar() {
    build(false);
    ASSERT_EQ(InitZrFunct(&l->zr_funct), 0u);
  }
  // Section 2 with the blocks {length, axis offset}, each block's data 0x11, 0x22, ...;
  // the identification names interface 1, channel 0, node 1.
  std::vector<uint8_t> section(uint8_t obj_type, const std::vector<std::pair<uint16_t, uint16_t>>& blocks) {
    std::vector<uint8_t> s(16, 0);
    s[0] = 12;  // the first block 12 bytes behind byte 4
    s[4] = 128;
    s[6] = static_cast<uint8_t>(l->version >> 8);
    s[7] = static_cast<uint8_t>(l->version);
    s[10] = 1;
    s[12] = obj_type;
    s[13] = 0;
    s[14] = 1;
    for (auto& b : blocks) {
      s.insert(s.end(), {static_cast<uint8_t>(b.first), static_cast<uint8_t>(b.first >> 8),
                         static_cast<uint8_t>(b.second), static_cast<uint8_t>(b.second >> 8)});
      for (uint16_t i = 0; i < b.first; ++i) s.push_back(static_cast<uint8_t>(0x11 * (i + 1)));
    }
    s.insert(s.end(), {0, 0, 0, 0});
    return s;
  }
  // Installs a data module of the NC type with `sec` as its section 2; its address.
  uint32_t module(const char* name, uint8_t nc_type, const std::vector<uint8_t>& sec) {
    const uint8_t type_rec[12] = {nc_type, 0x80};
    uint32_t adr = 0, ident = 0;
    ErrorRecord err{};
    EXPECT_EQ(ncdatmod_create(l, type_rec, name, static_cast<uint32_t>(sec.size()), sec.data(), 0, nullptr, &adr,
                              &ident, &err, l->version, 65),
              0u)
        << err.Number;
    return adr - 88;
  }
  // Idle message `code` for the axis with the module name in its status record.
  void post(uint32_t code, const char* name) {
    std::memset(axis() + 152, 0, 20);
    std::strncpy(reinterpret_cast<char*>(axis() + 152 + NC_IPR_NAME), name, NC_IPR_NAME_SIZE);
    ax_ele->cmd_end = 1;
    const NC_IDLE_MSG msg = {code, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m)),
                             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ax_ele)), 0};
    nc_idle_dispatch(l, &msg);
    EXPECT_EQ(ax_ele->cmd_end, 2u) << name;
  }
  uint8_t* axis() { return static_cast<uint8_t*>(ax_ele->data); }
};
