// The module description format of the module builder.
//
//   # comment                              (blank lines and comments are ignored)
//   module <name> <kind> [version=<major>.<revision>] [subtype=<n>] [memtype=<n>]
//     kinds: config (type 11), init (12), text (13), drive (15), partab (16), depl (28), raw
//   config:  trace_per_node <n> | trace_extra <n> | cnc_opts <n> | byte <offset 6..21> <n>
//            can|plk|hxr <name> nodes=<n>,<n>... [tc=<n>] [ext=<n>] [mode=<n>] [share=<n>]
//   init:    hwid|target|if|objtype|channel|node <n>;  block <offset> u8|u16|u32|real <v>...
//            noterminator            (leave out the closing block of length 0)
//   text:    error <number> "<text>" ["<information text>"];  param <id> "<name>"
//   drive:   parid <n> | node <n> | data <byte>... | fill <count> <byte>
//   partab, depl: the lines between "xml" and "endxml" are the section's text
//   any:     section <n> then u8|u16|u32|u16be|u32be <v>... or str "<text>" <width>
//            header <offset> u8|u16|u16be <v>     (writes into section 0)
// Numbers are decimal or 0x-hexadecimal digits and must fit their field (a u8 value
// 0..255 and so on); a section is numbered 0 to kMaxSection and holds at most
// kMaxSectionBytes; a module name is 1 to 11 letters, digits or '_'. A faulty line is
// answered "line N: ..." and nothing is built.
#include "modbuild/modbuild.hpp"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zr::modbuild {
namespace {

bool tokenize(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string tok;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        tok += line[i++];
      }
      if (i >= line.size()) return false;
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
    }
    out.push_back(tok);
  }
  return true;
}

// Decimal or 0x-hexadecimal digits only (no blank, no sign), at most `max`.
bool num(const std::string& s, uint32_t& v, uint32_t max = UINT32_MAX) {
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const uint32_t base = hex ? 16u : 10u;
  size_t i = hex ? 2 : 0;
  if (i >= s.size()) return false;
  uint64_t r = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    r = r * base + d;
    if (r > max) return false;
  }
  v = static_cast<uint32_t>(r);
  return true;
}

bool real(const std::string& s, float& v) {
  if (s.empty() || s[0] == ' ' || s[0] == '\t') return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtof(s.c_str(), &end);
  return *end == '\0' && errno == 0 && std::isfinite(v);
}

// Module names as the module store keeps them: 1 to 11 letters, digits or '_'.
bool moduleName(const std::string& s) {
  if (s.empty() || s.size() > kMaxModuleName) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The largest value of a value type's width; 0 for an unknown type.
uint32_t widthMax(const std::string& type) {
  if (type == "u8") return 0xFFu;
  if (type == "u16" || type == "u16be") return 0xFFFFu;
  if (type == "u32" || type == "u32be") return UINT32_MAX;
  return 0;
}

struct Builder {
  std::string kind;
  Module m;
  CfgModule cfg;
  InitModule init;
  std::vector<TextEntry> errors, params;
  uint16_t parid = 0; uint8_t node = 0; std::vector<uint8_t> data;
  std::string xml;
  uint8_t subtype = 0; bool subtype_set = false;
  int raw_section = -1;                        // index into raw of the open section
  std::vector<std::pair<size_t, Bytes>> raw;   // per section, bytes appended after the typed content
  std::vector<std::vector<std::string>> headers;

  bool finish(Module& out, std::string& err) {
    uint8_t v = m.version, r = m.revision;
    if (kind == "config") out = config_module(cfg, v, r, m.name);
    else if (kind == "init") { init.version = v; init.revision = r; out = init_module(m.name, init); }
    else if (kind == "text") out = text_module(m.name, errors, params, v, r);
    else if (kind == "drive") out = drive_data_module(m.name, parid, node, data, v, r);
    else if (kind == "partab") out = xml_module(m.name, 16, subtype_set ? subtype : 128, xml, v, r);
    else if (kind == "depl") out = xml_module(m.name, 28, subtype_set ? subtype : 128, xml, v, r);
    else if (kind == "raw") { out = m; }
    else { err = "unknown module kind '" + kind + "'"; return false; }
    if (subtype_set && kind != "raw" && !out.sections.empty()) out.section(0).put_u8(29, subtype);
    out.mem_type = m.mem_type;
    for (auto& [sec, bytes] : raw) {
      if (out.section(sec).size() + bytes.size() > kMaxSectionBytes) {
        err = "section " + std::to_string(sec) + " would exceed " + std::to_string(kMaxSectionBytes) + " bytes";
        return false;
      }
      out.section(sec).raw(bytes.b);
    }
    for (auto& h : headers) {
      uint32_t ofs, val;
      const uint32_t width = h.size() == 4 && h[2] == "u8" ? 1u : 2u;
      if (h.size() != 4 || !num(h[1], ofs, kMaxSectionBytes - width) || !num(h[3], val, widthMax(h[2]))) {
        err = "bad header line (offset 0 to " + std::to_string(kMaxSectionBytes - 2) + ", a value of its type)";
        return false;
      }
      if (h[2] == "u8") out.section(0).put_u8(ofs, val);
      else if (h[2] == "u16") out.section(0).put_u16(ofs, val);
      else if (h[2] == "u16be") out.section(0).put_u16be(ofs, val);
      else { err = "bad header type '" + h[2] + "'"; return false; }
    }
    return true;
  }
};

bool write_values(Bytes& o, const std::vector<std::string>& t, size_t from, const std::string& type) {
  for (size_t i = from; i < t.size(); ++i) {
    if (o.size() + 4 > kMaxSectionBytes) return false;
    if (type == "real") {
      float f;
      if (!real(t[i], f)) return false;
      o.f32(f);
      continue;
    }
    uint32_t v;
    if (widthMax(type) == 0 || !num(t[i], v, widthMax(type))) return false;
    if (type == "u8") o.u8(v);
    else if (type == "u16") o.u16(v);
    else if (type == "u32") o.u32(v);
    else if (type == "u16be") o.u16be(v);
    else if (type == "u32be") o.u32be(v);
    else return false;
  }
  return true;
}

bool iface(CfgModule& cfg, const std::vector<std::string>& t) {
  if (t.size() < 2) return false;
  CfgInterface r;
  r.name = t[1];
  for (size_t i = 2; i < t.size(); ++i) {
    size_t eq = t[i].find('=');
    if (eq == std::string::npos) return false;
    std::string k = t[i].substr(0, eq), val = t[i].substr(eq + 1);
    uint32_t v;
    if (k == "nodes") {
      std::stringstream ss(val); std::string item;
      while (std::getline(ss, item, ',')) { if (!num(item, v, 0xFFFFu)) return false; r.nodes.push_back(static_cast<uint16_t>(v)); }
      continue;
    }
    if (!num(val, v, k == "share" ? 0xFFFFu : 0xFFu)) return false;
    if (k == "tc") r.task_class = static_cast<uint8_t>(v);
    else if (k == "ext") r.ext_coupling = static_cast<uint8_t>(v);
    else if (k == "mode") r.cycle_mode = static_cast<uint8_t>(v);
    else if (k == "share") r.mem_share = static_cast<uint16_t>(v);
    else return false;
  }
  (t[0] == "can" ? cfg.can : t[0] == "plk" ? cfg.plk : cfg.hxr).push_back(r);
  return true;
}

bool content(Builder& b, const std::vector<std::string>& t) {
  const std::string& k = t[0];
  uint32_t v = 0;
  if (k == "section") {
    if (t.size() != 2 || !num(t[1], v, kMaxSection)) return false;
    // Appends to one section stay one run of bytes, so its limit holds for them all.
    b.raw_section = -1;
    for (size_t i = 0; i < b.raw.size(); ++i)
      if (b.raw[i].first == v) b.raw_section = static_cast<int>(i);
    if (b.raw_section < 0) {
      b.raw_section = static_cast<int>(b.raw.size());
      b.raw.push_back({v, Bytes{}});
    }
    return true;
  }
  if (k == "header") {
    uint32_t ofs;
    const uint32_t width = t.size() == 4 && t[2] == "u8" ? 1u : 2u;
    if (t.size() != 4 || (t[2] != "u8" && t[2] != "u16" && t[2] != "u16be") ||
        !num(t[1], ofs, kMaxSectionBytes - width) || !num(t[3], v, widthMax(t[2])))
      return false;
    b.headers.push_back(t);
    return true;
  }
  if (b.raw_section >= 0 && (k == "u8" || k == "u16" || k == "u32" || k == "u16be" || k == "u32be" || k == "real"))
    return write_values(b.raw[b.raw_section].second, t, 1, k);
  if (b.raw_section >= 0 && k == "str") {
    Bytes& o = b.raw[b.raw_section].second;
    if (t.size() != 3 || !num(t[2], v, kMaxSectionBytes - static_cast<uint32_t>(o.size()))) return false;
    o.str(t[1], v);
    return true;
  }
  if (b.kind == "config") {
    if (k == "can" || k == "plk" || k == "hxr") return iface(b.cfg, t);
    if (t.size() == 2 && num(t[1], v, 0xFFFFu)) {
      if (k == "trace_per_node") { b.cfg.trace_per_node = static_cast<uint16_t>(v); return true; }
      if (k == "trace_extra") { b.cfg.trace_extra = static_cast<uint16_t>(v); return true; }
      if (k == "cnc_opts") { b.cfg.cnc_opts = static_cast<uint16_t>(v); return true; }
      if (k == "mark") { b.cfg.mark = static_cast<uint16_t>(v); return true; }
    }
    uint32_t ofs;
    if (k == "byte" && t.size() == 3 && num(t[1], ofs) && num(t[2], v, 0xFFu) && ofs >= 6 && ofs <= 21) { b.cfg.set(ofs, static_cast<uint8_t>(v)); return true; }
    return false;
  }
  if (b.kind == "init") {
    if (k == "noterminator") { b.init.terminate = false; return true; }
    if (k == "block") {
      uint32_t ofs;
      if (t.size() < 4 || !num(t[1], ofs, 0xFFFFu)) return false;
      Bytes d;
      if (!write_values(d, t, 3, t[2])) return false;
      b.init.blocks.push_back({static_cast<uint16_t>(ofs), d.b});
      return true;
    }
    if (t.size() != 2 || !num(t[1], v, k == "target" ? 0xFFFFu : 0xFFu)) return false;
    if (k == "hwid") b.init.hw_id = static_cast<uint8_t>(v);
    else if (k == "target") b.init.target = static_cast<uint16_t>(v);
    else if (k == "if") b.init.if_index = static_cast<uint8_t>(v);
    else if (k == "objtype") b.init.obj_type = static_cast<uint8_t>(v);
    else if (k == "channel") b.init.channel = static_cast<uint8_t>(v);
    else if (k == "node") b.init.node = static_cast<uint8_t>(v);
    else return false;
    return true;
  }
  if (b.kind == "text") {
    if ((k == "error" || k == "param") && t.size() >= 3 && t.size() <= 4 && num(t[1], v, 0xFFFFu)) {
      TextEntry e{static_cast<uint16_t>(v), t[2], t.size() == 4 ? t[3] : std::string()};
      (k == "error" ? b.errors : b.params).push_back(e);
      return true;
    }
    return false;
  }
  if (b.kind == "drive") {
    if (k == "parid" && t.size() == 2 && num(t[1], v, 0xFFFFu)) { b.parid = static_cast<uint16_t>(v); return true; }
    if (k == "node" && t.size() == 2 && num(t[1], v, 0xFFu)) { b.node = static_cast<uint8_t>(v); return true; }
    if (k == "data") {
      for (size_t i = 1; i < t.size(); ++i) {
        if (!num(t[i], v, 0xFFu) || b.data.size() >= kMaxSectionBytes) return false;
        b.data.push_back(static_cast<uint8_t>(v));
      }
      return true;
    }
    uint32_t n;
    if (k == "fill" && t.size() == 3 && num(t[1], n, kMaxSectionBytes - static_cast<uint32_t>(b.data.size())) &&
        num(t[2], v, 0xFFu)) {
      b.data.insert(b.data.end(), n, static_cast<uint8_t>(v));
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace

bool parse_description(const std::string& text, std::vector<Module>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int lineno = 0;
  Builder* cur = nullptr;
  std::vector<Builder> builders;
  bool in_xml = false;
  std::vector<std::string> t;
  auto fail = [&](const std::string& msg) { error = "line " + std::to_string(lineno) + ": " + msg; return false; };
  while (std::getline(in, line)) {
    ++lineno;
    if (in_xml) {
      std::vector<std::string> tt;
      if (tokenize(line, tt) && tt.size() == 1 && tt[0] == "endxml") { in_xml = false; continue; }
      cur->xml += line;
      cur->xml += '\n';
      continue;
    }
    if (!tokenize(line, t)) return fail("unterminated quote");
    if (t.empty()) continue;
    if (t[0] == "module") {
      if (t.size() < 3) return fail("module <name> <kind> expected");
      builders.emplace_back();
      cur = &builders.back();
      if (!moduleName(t[1]))
        return fail("module name '" + t[1] + "' must be 1 to " + std::to_string(kMaxModuleName) +
                    " letters, digits or '_'");
      cur->m.name = t[1];
      cur->kind = t[2];
      for (size_t i = 3; i < t.size(); ++i) {
        size_t eq = t[i].find('=');
        if (eq == std::string::npos) return fail("key=value expected: " + t[i]);
        std::string k = t[i].substr(0, eq), val = t[i].substr(eq + 1);
        uint32_t v = 0, r = 0;
        if (k == "version") {
          size_t dot = val.find('.');
          if (dot != std::string::npos) {
            if (!num(val.substr(0, dot), v, 0xFFu) || !num(val.substr(dot + 1), r, 0xFFu)) return fail("bad version");
          } else {
            if (!num(val, v, 0xFFFFu)) return fail("bad version");
            r = v & 0xFF; v >>= 8;
          }
          cur->m.version = static_cast<uint8_t>(v); cur->m.revision = static_cast<uint8_t>(r);
        } else if (k == "subtype" || k == "memtype" || k == "motype") {
          if (!num(val, v, 0xFFu)) return fail(k + " must be 0 to 255");
          if (k == "subtype") { cur->subtype = static_cast<uint8_t>(v); cur->subtype_set = true; }
          else if (k == "memtype") cur->m.mem_type = static_cast<uint8_t>(v);
          else cur->m.mo_type = static_cast<uint8_t>(v);
        } else {
          return fail("unknown key " + k);
        }
      }
      continue;
    }
    if (!cur) return fail("content before the first module line");
    if (t[0] == "xml" && t.size() == 1 && (cur->kind == "depl" || cur->kind == "partab")) { in_xml = true; continue; }
    if (!content(*cur, t)) return fail("cannot read '" + line + "'");
  }
  if (in_xml) return fail("xml without endxml");
  for (Builder& b : builders) {
    Module m;
    if (!b.finish(m, error)) { error = b.m.name + ": " + error; return false; }
    out.push_back(std::move(m));
  }
  return true;
}

}  // namespace zr::modbuild
