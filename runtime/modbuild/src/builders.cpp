// The typed module builders of modbuild/modbuild.hpp: byte layouts of the NC data modules.
#include "modbuild/modbuild.hpp"
#include "zr/sim/module.h"
#include <cstring>

namespace zr::modbuild {

// Copies the bit pattern, low byte first: 1.0f becomes 00 00 80 3F.
Bytes& Bytes::f32(float f) { uint32_t v; std::memcpy(&v, &f, 4); return u32(v); }
// Appends exactly width bytes. "abcd" in width 3 gives "abc" with no NUL, so a text that fills the
// field is unterminated.
Bytes& Bytes::str(const std::string& s, size_t width) {
  size_t n = s.size() < width ? s.size() : width;
  b.insert(b.end(), s.begin(), s.begin() + static_cast<long>(n));
  return zero(width - n);
}

unsigned Module::install() const {
  std::vector<zr_mo_section> secs;
  // The store gets pointers into the section buffers, not copies, and a section's number is its
  // place in the list. Empty sections are therefore passed too.
  for (const Bytes& s : sections) secs.push_back({s.b.data(), static_cast<UDINT>(s.b.size())});
  return zr_mo_install(name.c_str(), mo_type, mem_type, version, revision, secs.data(),
                       static_cast<UDINT>(secs.size()));
}

Module nc_data_module(const std::string& name, uint8_t nc_type, uint8_t sub_type,
                      uint8_t version, uint8_t revision) {
  Module m;
  m.name = name; m.version = version; m.revision = revision;
  Bytes& h = m.section(0);
  h.zero(64);
  h.put_u8(0, version);
  h.put_u8(6, revision);
  h.put_u8(28, nc_type);
  h.put_u8(29, sub_type);
  // Creates sections 1 and 2. This may move the section list, so h must not be used after it.
  m.section(2);
  return m;
}

// Writes exactly max words, with 0 for unused places and entries beyond max dropped, so the
// records keep their fixed size.
static void nodes(Bytes& o, const std::vector<uint16_t>& list, size_t max) {
  for (size_t i = 0; i < max; ++i) o.u16(i < list.size() ? list[i] : 0);
}

Bytes CfgModule::section2() const {
  Bytes o;
  o.u16(mark).u16(trace_per_node).u16(trace_extra);
  for (uint8_t v : bytes6to21) o.u8(v);
  // The CAN count lands at offset 27 and its records start at 28. Each table is three zero bytes,
  // a count and its records, so with one CAN record the next count is at 28 + 104 + 3 = 135.
  o.zero(2).u16(cnc_opts).zero(1).u8(static_cast<uint32_t>(can.size()));
  for (const auto& r : can) {                       // 104 bytes
    o.str(r.name, 33).u8(0).zero(6);
    nodes(o, r.nodes, 32);
  }
  o.zero(3).u8(static_cast<uint32_t>(plk.size()));
  for (const auto& r : plk) {                       // 544 bytes
    o.str(r.name, 32).u8(r.task_class).u8(r.ext_coupling).u8(r.cycle_mode).zero(1).u8(0).zero(1);
    nodes(o, r.nodes, 253);
  }
  o.zero(3).u8(static_cast<uint32_t>(hxr.size()));
  for (const auto& r : hxr) {                       // 440 bytes
    // Here ext_coupling comes before task_class, the reverse of the POWERLINK record above.
    o.str(r.name, 32).u16(r.mem_share).u8(r.ext_coupling).u8(r.task_class).zero(3).u8(0);
    nodes(o, r.nodes, 200);
  }
  return o;
}

Module config_module(const CfgModule& cfg, uint8_t version, uint8_t revision, const std::string& name) {
  Module m = nc_data_module(name, 11, 0, version, revision);
  m.section(1) = cfg.section1;
  m.section(2) = cfg.section2();
  return m;
}

Bytes InitModule::section2() const {
  Bytes o;
  o.u16(12);  // first block at 4 + 12 = 16
  o.zero(2).u8(hw_id).zero(1).u8(version).u8(revision).u16(target).u8(if_index).zero(1)
      .u8(obj_type).u8(channel).u8(node).zero(1);
  // Each block is length, offset and data without padding, so 3 data bytes take 7 bytes and the
  // next block follows at once.
  for (const auto& blk : blocks) {
    o.u16(static_cast<uint32_t>(blk.data.size())).u16(blk.offset).raw(blk.data);
  }
  if (terminate) o.u16(0).u16(0);
  return o;
}

Module init_module(const std::string& name, const InitModule& im) {
  // Version and revision go into section 0 here and again into the section 2 header.
  Module m = nc_data_module(name, 12, 0, im.version, im.revision);
  m.section(2) = im.section2();
  return m;
}

Bytes text_index(const std::vector<TextEntry>& entries, Bytes& texts) {
  Bytes idx;
  Bytes recs;
  for (const auto& e : entries) {
    uint32_t ofs = static_cast<uint32_t>(texts.size());
    texts.raw(e.text).u8(0);
    uint32_t info = 0;
    if (!e.info.empty()) {
      // Counted from the start of the entry's own text. "ab" with info "x" at offset 0 stores 3,
      // and the next entry starts at 5. A real distance is at least 1, so 0 can stand for no info;
      // a distance over 255 does not fit the byte and is stored as 0 too.
      info = static_cast<uint32_t>(e.text.size() + 1);
      texts.raw(e.info).u8(0);
    }
    recs.u16(e.key).u8(ofs).u8(ofs >> 8).u8(ofs >> 16).u8(info > 255 ? 0 : info);
  }
  // Written after the loop because the total text size is known only then. The 6-byte header is
  // followed by 6-byte records.
  idx.u16(static_cast<uint32_t>(entries.size())).u32(static_cast<uint32_t>(texts.size()));
  idx.raw(recs.b);
  return idx;
}

Module text_module(const std::string& name, const std::vector<TextEntry>& errors,
                   const std::vector<TextEntry>& params, uint8_t version, uint8_t revision) {
  Module m = nc_data_module(name, 13, 128, version, revision);
  Bytes etxt, ptxt;
  // Fills etxt as well, so it has to run before section 2 takes its copy.
  m.section(1) = text_index(errors, etxt);
  m.section(2) = etxt;
  m.section(3) = text_index(params, ptxt);
  m.section(4) = ptxt;
  return m;
}

Module drive_data_module(const std::string& name, uint16_t parid, uint8_t node,
                         const std::vector<uint8_t>& data, uint8_t version, uint8_t revision) {
  Module m = nc_data_module(name, 15, 128, version, revision);
  // Overwrites bytes inside the 64-byte header, high byte first: 0x1234 puts 12 at 30 and 34 at
  // 31.
  m.section(0).put_u16be(30, parid);
  m.section(0).put_u8(32, node);
  m.section(2).raw(data);
  return m;
}

Module xml_module(const std::string& name, uint8_t nc_type, uint8_t sub_type,
                  const std::string& xml, uint8_t version, uint8_t revision) {
  Module m = nc_data_module(name, nc_type, sub_type, version, revision);
  // The text goes in without a closing NUL, so its end is known only from the section's length.
  m.section(2).raw(xml);
  return m;
}

}  // namespace zr::modbuild
