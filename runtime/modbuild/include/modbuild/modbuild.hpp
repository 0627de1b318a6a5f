// Module builder: data modules for the module store (zr/module.h), built byte by byte
// in the formats the NC manager reads, for tests and for the runner.
//
// A Module is a name, a module type, a memory type, a version and its sections.
// nc_data_module() gives the NC data module's section 0 (64 bytes: byte 0 major
// version, byte 6 revision, byte 28 NC module type, byte 29 sub-type; the drive module
// data's ParID at 30/31 high byte first and node at 32). The typed builders fill the
// data sections of configuration modules (type 11), INIT parameter modules (12), text
// modules (13), drive module data (15) and XML tables (16, 28).
//
// parse_description() reads the small text format of the command-line tool
// (zr_modbuild); see the description at the top of src/description.cpp. It checks
// every number against its field and these limits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zr::modbuild {

constexpr uint32_t kMaxSection = 15;               // sections 0 to 15 of a description
constexpr uint32_t kMaxSectionBytes = 1u << 20;    // bytes of one section of a description
constexpr size_t kMaxModuleName = 11;              // the module store's name length

// A growing byte buffer with little- and big-endian writers.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
  Bytes& u16(uint32_t v) { u8(v); return u8(v >> 8); }
  Bytes& u32(uint32_t v) { u16(v); return u16(v >> 16); }
  Bytes& u16be(uint32_t v) { u8(v >> 8); return u8(v); }
  Bytes& u32be(uint32_t v) { u16be(v >> 16); return u16be(v); }
  Bytes& f32(float f);
  Bytes& str(const std::string& s, size_t width);   // cut or NUL-padded to width
  Bytes& raw(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
  Bytes& raw(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
  Bytes& zero(size_t n) { b.insert(b.end(), n, 0); return *this; }
  Bytes& at(size_t ofs) { if (b.size() < ofs) b.resize(ofs, 0); return *this; }
  void put_u8(size_t ofs, uint32_t v) { at(ofs + 1); b[ofs] = static_cast<uint8_t>(v); }
  void put_u16(size_t ofs, uint32_t v) { put_u8(ofs, v); put_u8(ofs + 1, v >> 8); }
  void put_u16be(size_t ofs, uint32_t v) { put_u8(ofs, v >> 8); put_u8(ofs + 1, v); }
  void put_u32(size_t ofs, uint32_t v) { put_u16(ofs, v); put_u16(ofs + 2, v >> 16); }
  size_t size() const { return b.size(); }
};

struct Module {
  std::string name;
  uint8_t mo_type = 'F';
  uint8_t mem_type = 1;
  uint8_t version = 0, revision = 0;
  std::vector<Bytes> sections;
  Bytes& section(size_t i) { if (sections.size() <= i) sections.resize(i + 1); return sections[i]; }
  // Enters the module into the platform's module store; 0 or the store's status.
  unsigned install() const;
};

// An NC data module with its 64-byte section 0 and empty sections 1 and 2.
Module nc_data_module(const std::string& name, uint8_t nc_type, uint8_t sub_type,
                      uint8_t version, uint8_t revision);

// Configuration module "orv10cfg" (type 11): section 2 header and interface tables.
struct CfgInterface {
  std::string name;
  std::vector<uint16_t> nodes;
  uint8_t task_class = 0;   // POWERLINK +32 / HXR +35
  uint8_t ext_coupling = 0; // POWERLINK +33 / HXR +34
  uint8_t cycle_mode = 0;   // POWERLINK +34
  uint16_t mem_share = 0;   // HXR +32
};
struct CfgModule {
  uint16_t mark = 0xFFFE;
  uint16_t trace_per_node = 0, trace_extra = 0, cnc_opts = 0;
  uint8_t bytes6to21[16] = {};  // offsets 6 .. 21 of the section, in order
  std::vector<CfgInterface> can, plk, hxr;
  Bytes section1;               // optional drive-parameter section
  void set(size_t ofs, uint8_t v) { if (ofs >= 6 && ofs <= 21) bytes6to21[ofs - 6] = v; }
  Bytes section2() const;
};
Module config_module(const CfgModule& cfg, uint8_t version, uint8_t revision,
                     const std::string& name = "orv10cfg");

// INIT parameter module (type 12): section 2 header and blocks.
struct InitBlock { uint16_t offset; std::vector<uint8_t> data; };
struct InitModule {
  uint8_t hw_id = 128, version = 0, revision = 0;
  uint16_t target = 0x8001;
  uint8_t if_index = 0, obj_type = 1, channel = 0, node = 0;
  std::vector<InitBlock> blocks;
  bool terminate = true;        // append the block of length 0
  Bytes section2() const;
};
Module init_module(const std::string& name, const InitModule& m);

// Text module (type 13): index tables (sections 1, 3) and texts (2, 4).
struct TextEntry { uint16_t key; std::string text; std::string info; };
Bytes text_index(const std::vector<TextEntry>& entries, Bytes& texts);  // fills both
Module text_module(const std::string& name, const std::vector<TextEntry>& errors,
                   const std::vector<TextEntry>& params, uint8_t version, uint8_t revision);

// Drive module data (type 15): download ParID and node in section 0, data in section 2.
Module drive_data_module(const std::string& name, uint16_t parid, uint8_t node,
                         const std::vector<uint8_t>& data, uint8_t version = 0, uint8_t revision = 0);

// XML table in section 2: deployment table (type 28) or drive-parameter table (16).
Module xml_module(const std::string& name, uint8_t nc_type, uint8_t sub_type,
                  const std::string& xml, uint8_t version = 0, uint8_t revision = 0);

// Reads description text into modules; false with a message naming the line.
bool parse_description(const std::string& text, std::vector<Module>& out, std::string& error);

}  // namespace zr::modbuild
