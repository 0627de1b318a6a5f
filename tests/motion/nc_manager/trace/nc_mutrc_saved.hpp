// What a multi-axis trace leaves behind, for its tests: a simulated drive channel's
// recorded block and the bytes of a saved NC data module of type 31.
#pragma once
#include <cstdint>
#include <vector>
#include "config/nc_config.h"
#include "orv10/nc_list.h"
#include "trace/nc_mutrc.h"
#include "zr/sim/drive_trace.h"

inline std::vector<uint8_t> drive_block(USINT bus, USINT node, USINT channel) {
  std::vector<uint8_t> b(zr_drive_trace_length(bus, node, channel));
  zr_drive_trace_block(bus, node, channel, b.data(), static_cast<UDINT>(b.size()));
  return b;
}

// Header and blocks of the saved module of that name (empty when there is none).
inline std::vector<uint8_t> saved_trace(MC_NC_LIST* l, const char* name) {
  const uint8_t* sec = nullptr;
  uint32_t len = 0;
  NC_CFG_ERR_REC err{};
  NC_MOD_PROPS p{};
  if (search_nc_mod(&l->zr_funct, name, MUTRC_NC_DATMOD_TYPE, &err, 2, &sec, &len, &p) != 0 || !sec) return {};
  return std::vector<uint8_t>(sec, sec + len);
}
