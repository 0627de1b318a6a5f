// Configuration fixtures: the line format of zr/com.h read into the configuration
// tree and written out of it, so tests can load a component's configuration from a
// file and compare what was written.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>
#include "com/config_tree.hpp"
#include "kest/platform/IConfig.hpp"
#include "zr/sim/com.h"
#include "copy_text.hpp"

namespace zr::com::config {

namespace {

const char* const kTypeNames[] = {nullptr, "BOOL", "SINT", "INT", "DINT", "USINT", "UINT",
                                  "UDINT", "REAL", "LREAL", "STRING", "WSTRING"};

uint32_t typeCode(const std::string& name) {
  for (uint32_t i = 1; i < sizeof kTypeNames / sizeof kTypeNames[0]; ++i)
    if (name == kTypeNames[i]) return i;
  return 0;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\\", "\n", "\t" and "\xHH" (any byte) in values and names.
bool unescape(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'x': {
        const int hi = i + 2 < in.size() ? hexDigit(in[i + 1]) : -1;
        const int lo = hi >= 0 ? hexDigit(in[i + 2]) : -1;
        if (lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

void hexEscape(unsigned char c, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

std::string escape(const std::string& in) {
  std::string out;
  for (char c : in) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) hexEscape(static_cast<unsigned char>(c), out);
    else out += c;
  }
  return out;
}

// A name of a configuration, section, group or property as a line holds it: the bytes
// that would end or change the line's meaning are escaped (separators, line ends,
// blanks at either end that reading trims, and at the start of a line a '#', '[' or
// '@' that would make it a comment, section or type line), so every name reads back
// as it was.
std::string escapeName(const std::string& in, bool lineStart = false) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    const bool edge = i == 0 || i + 1 == in.size();
    if (c == '\\') out += "\\\\";
    else if (c < 0x20 || c == 0x7F || c == '/' || c == ':' || c == '=' ||
             (lineStart && i == 0 && (c == '#' || c == '[' || c == '@')) || (edge && c == ' '))
      hexEscape(c, out);
    else out += static_cast<char>(c);
  }
  return out;
}

// One name part as written (no separators, no surrounding blanks) into the name.
bool readName(const std::string& raw, std::string& name) {
  if (raw.empty() || raw.find_first_of("/:=") != std::string::npos || trim(raw) != raw) return false;
  return unescape(raw, name) && !name.empty();
}

// One line into the tree; false when it is faulty. `section` is the open section.
bool loadLine(const std::string& raw, NodePtr& section) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string t = trim(line);
  if (t.empty() || t[0] == '#') return true;
  if (t[0] == '@') {
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    std::string name, type;
    if (!readName(trim(t.substr(1, eq - 1)), name)) return false;
    const std::string rawType = trim(t.substr(eq + 1));
    if (!rawType.empty() && !readName(rawType, type)) return false;
    configurationNamed(name).type = type;
    return true;
  }
  if (t[0] == '[') {
    if (t.back() != ']') return false;
    std::string inner = t.substr(1, t.size() - 2);
    size_t slash = inner.find('/');
    if (slash == std::string::npos) return false;
    std::string cfg, sec;
    if (!readName(inner.substr(0, slash), cfg) || !readName(inner.substr(slash + 1), sec)) return false;
    section = configurationNamed(cfg).sectionCreate(sec);
    return true;
  }
  if (!section) return false;
  size_t colon = line.find(':');
  std::vector<std::string> parts;
  auto names = [&parts](const std::string& path) {
    std::vector<std::string> raw = splitPath(path.c_str());
    parts.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
      if (!readName(raw[i], parts[i])) return false;
    return !parts.empty();
  };
  if (colon == std::string::npos) {
    if (t.back() != '/' || !names(t)) return false;
    NodePtr at = section;
    for (const std::string& part : parts) at = at->itemCreate(part, true);
    return true;
  }
  std::string key = trim(line.substr(0, colon));
  std::string rest = line.substr(colon + 1);
  size_t eq = rest.find('=');
  if (eq == std::string::npos) return false;
  const std::string typeWord = trim(rest.substr(0, eq));
  if (typeWord == "GROUP") {
    // "Group/Sub/ : GROUP = TypeName": a group of a given type.
    std::string typeName;
    if (key.empty() || key.back() != '/' || !names(key) || !unescape(trim(rest.substr(eq + 1)), typeName)) return false;
    NodePtr at = section;
    for (const std::string& part : parts) at = at->itemCreate(part, true);
    at->groupType = typeName;
    return true;
  }
  uint32_t type = typeCode(typeWord);
  if (type == 0) return false;
  std::string value = rest.substr(eq + 1);
  if (!value.empty() && value[0] == ' ') value.erase(0, 1);
  std::string text;
  if (!unescape(value, text)) return false;
  if (key.empty() || key.back() == '/' || !names(key)) return false;
  NodePtr at = section;
  for (size_t i = 0; i + 1 < parts.size(); ++i) at = at->itemCreate(parts[i], true);
  NodePtr p = at->itemCreate(parts.back(), false);
  p->type = type;
  p->value = text;
  return true;
}

// The items below a section, depth first: a line for each property and each empty
// group, with its whole path. A group that holds something is named by the lines of
// what it holds (reading creates it there, in the same place among its siblings), so
// the text grows with the number of items times their depth, not with its square.
void dumpSection(const Node& section, std::ostringstream& out) {
  std::string path;  // the open groups' escaped names, each closed by '/'
  std::vector<std::pair<const Node*, size_t>> open{{&section, 0}};
  std::vector<size_t> lengths;  // path length before each open group below the section
  while (!open.empty()) {
    auto& [node, next] = open.back();
    if (next == node->items.size()) {
      open.pop_back();
      if (!lengths.empty()) {
        path.resize(lengths.back());
        lengths.pop_back();
      }
      continue;
    }
    const Node& i = *node->items[next++];
    if (i.group) {
      lengths.push_back(path.size());
      path += escapeName(i.name, path.empty());
      path += '/';
      if (!i.groupType.empty()) out << path << " : GROUP = " << escape(i.groupType) << "\n";
      else if (i.items.empty()) out << path << "\n";
      open.emplace_back(&i, 0);
    } else {
      const char* type = (i.type >= 1 && i.type <= 11) ? kTypeNames[i.type] : "STRING";
      out << path << escapeName(i.name, path.empty()) << " : " << type << " = " << escape(i.value) << "\n";
    }
  }
}

}  // namespace

}  // namespace zr::com::config

using namespace zr::com::config;

extern "C" {

int32_t zr_config_load_text(const char* text) {
  if (text == nullptr) return ZR_COM_ERR_NULL;
  std::lock_guard<std::recursive_mutex> g(lock());
  std::istringstream in(text);
  std::string line;
  NodePtr section;
  int32_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!loadLine(line, section)) return number;
  }
  return 0;
}

int32_t zr_config_load_file(const char* path) {
  if (path == nullptr) return ZR_COM_ERR_NULL;
  std::ifstream f(path, std::ios::binary);
  if (!f) return ZR_COM_ERR_NOT_FOUND;
  std::ostringstream s;
  s << f.rdbuf();
  return zr_config_load_text(s.str().c_str());
}

uint32_t zr_config_dump_text(char* buf, uint32_t size) {
  std::ostringstream out;
  {
    std::lock_guard<std::recursive_mutex> g(lock());
    for (auto& c : configurations()) {
      if (!c->type.empty()) out << "@" << escapeName(c->name) << " = " << escapeName(c->type) << "\n";
      for (auto& s : c->sections) {
        out << "[" << escapeName(c->name) << "/" << escapeName(s.first) << "]\n";
        dumpSection(*s.second, out);
      }
    }
  }
  std::string text = out.str();
  if (buf != nullptr && size > 0) zr::copyText(buf, size, text);
  return static_cast<uint32_t>(text.size());
}

}  // extern "C"
