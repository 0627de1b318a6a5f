// A hand-built NC list for the INIT parameter and drive module data readers: one
// POWERLINK module (interface 0, node 3) with its nine elements (three axes, three
// virtual axes, three module objects) and their structures, with room for the readers'
// per-object records.
#pragma once
#include <cstring>
#include <vector>
#include "nc_initpar.h"

namespace zrtest {

struct NcMiniList {
  MC_NC_LIST list{};
  NC_MOD mod{};
  NC_OBJ_ELE ele[9]{};
  std::vector<std::vector<uint8_t>> data;
  NC_INITPAR_OBJ objs[10]{};
  NcMiniList() {
    list.version = 0x5092;
    list.module_count = 1;
    list.element_count = 10;
    list.first_module = &mod;
    list.first_element = ele;
    mod.kind = NC_MOD_KIND_PLK;
    mod.node = 3;
    mod.if_index = 0;
    mod.first_ele = ele;
    data.resize(9, std::vector<uint8_t>(NC_AXIS_SIZE));
    for (int i = 0; i < 9; ++i) {
      ele[i].obj_type = i < 3 ? NC_OBJ_AXIS : i < 6 ? NC_OBJ_V_AXIS : NC_OBJ_MODULE;
      ele[i].index = static_cast<uint16_t>(i % 3);
      ele[i].data = data[i].data();
      uint16_t size = i < 6 ? NC_AXIS_SIZE : NC_MODOBJ_SIZE_WORD;
      std::memcpy(data[i].data() + 4, &size, 2);
    }
  }
  // Names the axes X1 .. X3 and the virtual axes V1 .. V3 (byte 28 of their data records)
  // and counts only the nine elements, for code that looks objects up by name over the
  // list's elements.
  void name_axes() {
    list.element_count = 9;
    for (int i = 0; i < 6; ++i) {
      char* name = reinterpret_cast<char*>(data[i].data()) + 28;
      std::memset(name, 0, 48);
      name[0] = i < 3 ? 'X' : 'V';
      name[1] = static_cast<char>('1' + i % 3);
    }
  }
  NcMiniList(const NcMiniList&) = delete;
  NcMiniList& operator=(const NcMiniList&) = delete;
};

}  // namespace zrtest
