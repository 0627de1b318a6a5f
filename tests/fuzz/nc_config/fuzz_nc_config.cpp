// Fuzzes the XML pull reader (a full walk over elements and attributes), the
// configuration reading with an arbitrary deployment table or configuration section,
// the drive-parameter table reader, and the message-text line writer (columns, format,
// buffer length and error record from the input).
// The first input byte selects the mode; the rest is the text or section.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include "nc_config.h"
#include "nc_initpar.h"
#include "nc_msg_text.h"
#include "nc_xml.h"
#include "modbuild/modbuild.hpp"
#include "zr/sim/reset.h"

namespace mb = zr::modbuild;

static void walk(NC_XML_STATE* st, int depth) {
  char name[16], value[8];
  for (int n = 0; n < 64; ++n) {
    if (nc_xmlElOpenNext_GetName(st, name, sizeof name) != 0) return;
    uint32_t len; const char* pos;
    for (int a = 0; a < 64 && nc_xmlAttrNext_GetData(st, name, sizeof name, value, sizeof value, &len, &pos) == 0; ++a) {}
    nc_xmlElAct_PtrAfterLineEnd(st);
    if (depth < 8) walk(st, depth + 1);
    if (nc_xmlElClose(st) != 0) return;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 5;
  // Exactly-sized copies so that any read past the end is seen by the sanitizer.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode == 0) {
    char* buf = new char[text.size() ? text.size() : 1];
    std::memcpy(buf, text.data(), text.size());
    NC_XML_STATE st;
    nc_xmlMemOpen(buf, static_cast<uint32_t>(text.size()), &st, sizeof st);
    walk(&st, 0);
    delete[] buf;
    return 0;
  }
  if (mode == 4) {
    if (text.size() < 12) return 0;
    static NC_MSG_CTX ctx;
    if (!ctx.err_desc) nc_etx_register_builtin(&ctx);
    const uint8_t* d = data + 1;
    uint16_t len = static_cast<uint16_t>((d[0] | d[1] << 8) % 2048);
    MC_MSG_TEXT_REQ req{};
    req.columns = static_cast<uint16_t>(d[2] | d[3] << 8);
    req.format = d[4] & 7;
    req.err.par_id = static_cast<uint16_t>(d[5] | d[6] << 8);
    std::memcpy(&req.err.info, d + 7, 4);
    static const uint16_t numbers[] = {32041, 32046, 32099, 32107, 32189, 32191, 32231, 64009, 65535, 1};
    req.err.nr = numbers[d[11] % 10];
    char* buf = new char[len ? len : 1];
    req.buf = len ? buf : nullptr;
    req.buf_len = len;
    message_text_export_ctx(&ctx, &req, 0);
    delete[] buf;
    return 0;
  }
  if (mode == 3) {
    char* buf = new char[text.size() ? text.size() : 1];
    std::memcpy(buf, text.data(), text.size());
    NC_ORV_PAR_READER r;
    ErrorRecord e{};
    if (init_xml_orv_par(buf, static_cast<uint32_t>(text.size()), &e, &r) == 0)
      for (int i = 0; i < 4096 && rd_next_xml_orv_par(&r, &e) == 1; ++i) {}
    delete[] buf;
    return 0;
  }
  zr_platform_reset();
  NC_ZR_FUNCT f{};
  nc_zr_funct_find_module_functions(&f);
  NC_CFG_INFO info{};
  info.zr_funct = &f;
  NC_MOD_PROPS man{};
  man.version = 0x5092;
  if (mode == 1) {
    mb::CfgModule c;
    c.set(7, 1);
    c.plk.push_back({"IF1", {3, 1}});
    c.hxr.push_back({"H1", {2}});
    mb::config_module(c, 0x50, 0x92).install();
    mb::xml_module("ORV10MAP", 28, 128, text).install();
  } else {
    mb::Module m = mb::config_module(mb::CfgModule{}, 0x50, 0x92);
    m.section(2).b.assign(text.begin(), text.end());
    m.install();
    mb::xml_module("ORV10MAP", 28, 128,
                   "<NcDeployment><NcObject Name=\"X1\" Type=\"ncAXIS\" InterfaceName=\"IF1\" "
                   "InterfaceType=\"Powerlink\" NodeNumber=\"1\"/></NcDeployment>").install();
  }
  uint8_t* copy = nullptr;
  uint32_t len = 0;
  NC_CFG_ERR_REC err{};
  read_nc_cfg(&man, &copy, &err, &info, &len);
  nc_cfg_free(&info);
  return 0;
}
