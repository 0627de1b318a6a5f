// Fuzzes the XML pull reader (a full walk over elements and attributes), the
// configuration reading with an arbitrary deployment table or configuration section,
// the drive-parameter table reader, the message-text line writer (columns, format,
// buffer length and error record from the input), an INIT parameter module's data
// section entered into a small NC list, a drive module data module sent to its drive,
// a text module (sections 1 to 4 from the input) read into the message texts and asked for a spread of numbers,
// and the two conversions of a ParID's data by an arbitrary descriptor table (records
// and structures from the input, the rest of the input as the text to write and the data
// to read).
// The first input byte selects the mode; the rest is the text or section.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "nc_config.h"
#include "nc_initpar.h"
#include "nc_mini_list.hpp"
#include "nc_msg_text.h"
#include "nc_par_desc.h"
#include "nc_xml.h"
#include "modbuild/modbuild.hpp"
#include "zr/sim/reset.h"
#include "zr/sm.h"

namespace mb = zr::modbuild;

namespace {

void walk(NC_XML_STATE* st, int depth) {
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

using MiniList = zrtest::NcMiniList;

uint16_t noteError(MC_NC_LIST*, void*, const ErrorRecord*) { return 0; }
uint32_t acceptWrite(NC_MOD*, uint16_t, const uint8_t*, uint32_t, ErrorRecord*, void*) { return 0; }

// Modes 5 to 7: the modules of the module store that the NC manager reads.
int moduleModes(uint8_t mode, const uint8_t* d, size_t n) {
  zr_platform_reset();
  NC_ZR_FUNCT f{};
  nc_zr_funct_find_module_functions(&f);
  const std::vector<uint8_t> bytes(d, d + n);
  if (mode == 5) {  // INIT parameter module data, entered into element (first byte)
    if (n < 1) return 0;
    MiniList nl;
    NC_INITPAR_CTX ctx{};
    ctx.zr_funct = &f;
    ctx.enter_err = noteError;
    ctx.objs = nl.objs;
    ctx.nobjs = 10;
    std::vector<uint8_t> sec(bytes.begin() + 1, bytes.end());
    ErrorRecord err{};
    enter_initpar_dat(&nl.list, &nl.ele[d[0] % 9], &err, sec.empty() ? nullptr : sec.data(),
                      static_cast<uint32_t>(sec.size()), "INIT1", &ctx);
    for (auto& fl : ctx.flags) SM_free(fl.copy);
    return 0;
  }
  if (mode == 6) {  // drive module data: ParID, node and data from the input
    if (n < 3) return 0;
    mb::Module m = mb::drive_data_module("dbl1", static_cast<uint16_t>(d[0] | d[1] << 8), d[2] % 8,
                                         std::vector<uint8_t>(bytes.begin() + 3, bytes.end()));
    m.install();
    MiniList nl;
    ErrorRecord err{};
    note_dbl_mod_dat(&nl.list, &f);
    transfer_dbl_mod_dat(&nl.list, &nl.mod, &err, &f, acceptWrite, nullptr);
    return 0;
  }
  // A text module: the standard header as section 0, the input split into sections 1
  // to 4 by its first three bytes (the lengths of sections 1 to 3).
  if (n < 3) return 0;
  mb::Module m = mb::text_module("etxfuzz", {}, {}, 0x50, 0x92);
  m.sections.resize(5);
  size_t at = 3;
  for (size_t i = 1; i <= 4; ++i) {
    const size_t left = n - at;
    const size_t len = i == 4 ? left : (left == 0 ? 0 : d[i - 1] % (left + 1));
    m.sections[i].b.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + len));
    at += len;
  }
  m.install();
  NC_MSG_CTX ctx{};
  nc_etx_register_builtin(&ctx);
  ctx.man_version = 0x5092;
  NC_CFG_ERR_REC se{};
  read_nc_etx_ctx(&ctx, &f, &se);
  char buf[128];
  static const uint16_t numbers[] = {32041, 32189, 1, 65535, 100, 3080};
  for (uint16_t nr : numbers) {
    MC_MSG_TEXT_REQ req{};
    req.err = {0, nr, 0};
    req.columns = 80;
    req.buf = buf;
    req.buf_len = sizeof buf;
    message_text_ctx(&ctx, &req);
  }
  for (NC_ETX_ELE* e = ctx.etx_head; e;) {
    NC_ETX_ELE* next = e->next;
    if (std::strcmp(e->name, "$$TqbEtxEn") != 0) SM_free(e);
    e = next;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 9;
  if (mode >= 5 && mode <= 7) return moduleModes(mode, data + 1, size - 1);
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
  if (mode == 8) {
    // 16 records {ParID, type, arg} and 4 structures from the input; the table holds
    // 256 structures (every structure number names one), zeros past the input's.
    constexpr uint32_t kRecs = 16, kHead = 4 * kRecs + 8 * 4;
    if (text.size() < kHead) return 0;
    const uint8_t* in = data + 1;
    std::vector<uint8_t> desc(2 + 4 * kRecs + 8 * 256, 0);
    desc[0] = kRecs;
    std::memcpy(desc.data() + 2, in, 4 * kRecs);
    std::memcpy(desc.data() + 2 + 4 * kRecs, in + 4 * kRecs, 8 * 4);
    const std::string rest(text.begin() + kHead, text.end());
    // Exactly-sized copies: the data as read from a drive (at most 6 bytes and the
    // longest structure), the text NUL-terminated as the service gives it.
    std::vector<uint8_t> rd(1020, 0);
    std::memcpy(rd.data(), rest.data(), rest.size() < rd.size() ? rest.size() : rd.size());
    char* t = new char[rest.size() + 1];
    std::memcpy(t, rest.c_str(), rest.size() + 1);
    for (uint32_t i = 0; i < kRecs; ++i) {
      const uint16_t id = static_cast<uint16_t>(desc[2 + 4 * i] | desc[3 + 4 * i] << 8);
      std::vector<uint8_t> out(1020, 0);
      uint32_t length = 0;
      nc_pd_from_text(desc.data(), id, t, out.data(), &length);
      char txt[32];
      nc_pd_to_text(desc.data(), id, rd.data(), txt, sizeof txt, &length);
      if (std::memchr(txt, 0, sizeof txt) == nullptr) __builtin_trap();
      nc_pd_copy(desc.data(), id, rd.data(), out.data(), &length);
      nc_pd_len(desc.data(), id);
    }
    delete[] t;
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
