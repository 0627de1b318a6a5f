// Configuration fixtures: the line format of zr/com.h read into the configuration
// tree and written out of it, so tests can load a component's configuration from a
// file and compare what was written.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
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
      default: return false;
    }
  }
  return true;
}

std::string escape(const std::string& in) {
  std::string out;
  for (char c : in) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

bool validName(const std::string& n) {
  return !n.empty() && n.find_first_of("/:=") == std::string::npos && trim(n) == n;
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
    std::string name = trim(t.substr(1, eq - 1)), type = trim(t.substr(eq + 1));
    if (name.empty() || name.find('/') != std::string::npos) return false;
    configurationNamed(name).type = type;
    return true;
  }
  if (t[0] == '[') {
    if (t.back() != ']') return false;
    std::string inner = t.substr(1, t.size() - 2);
    size_t slash = inner.find('/');
    if (slash == std::string::npos) return false;
    std::string cfg = inner.substr(0, slash), sec = inner.substr(slash + 1);
    if (cfg.empty() || sec.empty()) return false;
    section = configurationNamed(cfg).sectionCreate(sec);
    return true;
  }
  if (!section) return false;
  size_t colon = line.find(':');
  if (colon == std::string::npos) {
    if (t.back() != '/') return false;
    for (auto& part : splitPath(t.c_str()))
      if (!validName(part)) return false;
    return resolve(section, t.c_str(), true) != nullptr;
  }
  std::string key = trim(line.substr(0, colon));
  std::string rest = line.substr(colon + 1);
  size_t eq = rest.find('=');
  if (eq == std::string::npos) return false;
  uint32_t type = typeCode(trim(rest.substr(0, eq)));
  if (type == 0) return false;
  std::string value = rest.substr(eq + 1);
  if (!value.empty() && value[0] == ' ') value.erase(0, 1);
  std::string text;
  if (!unescape(value, text)) return false;
  std::vector<std::string> parts = splitPath(key.c_str());
  if (parts.empty() || key.back() == '/') return false;
  for (auto& part : parts)
    if (!validName(part)) return false;
  NodePtr at = section;
  for (size_t i = 0; i + 1 < parts.size(); ++i) at = resolve(at, parts[i].c_str(), true);
  NodePtr p = at->itemCreate(parts.back(), false);
  p->type = type;
  p->value = text;
  return true;
}

void dumpNode(const Node& n, const std::string& prefix, std::ostringstream& out) {
  for (auto& i : n.items) {
    if (i->group) {
      std::string path = prefix + i->name + "/";
      out << path << "\n";
      dumpNode(*i, path, out);
    } else {
      const char* type = (i->type >= 1 && i->type <= 11) ? kTypeNames[i->type] : "STRING";
      out << prefix << i->name << " : " << type << " = " << escape(i->value) << "\n";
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
      if (!c->type.empty()) out << "@" << c->name << " = " << c->type << "\n";
      for (auto& s : c->sections) {
        out << "[" << c->name << "/" << s.first << "]\n";
        dumpNode(*s.second, "", out);
      }
    }
  }
  std::string text = out.str();
  if (buf != nullptr && size > 0) zr::copyText(buf, size, text);
  return static_cast<uint32_t>(text.size());
}

}  // extern "C"
