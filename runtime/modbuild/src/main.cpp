// zr_modbuild: builds data modules from description files (modbuild/modbuild.hpp) and writes
// each section as <dir>/<module>.s<n>.bin, or checks them (no --out).
// Usage: zr_modbuild [--out DIR] FILE...
#include "modbuild/modbuild.hpp"
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  std::string out_dir;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out_dir = argv[++i];
    else files.push_back(a);
  }
  if (files.empty()) { std::fprintf(stderr, "usage: zr_modbuild [--out DIR] FILE...\n"); return 2; }
  for (const auto& f : files) {
    std::ifstream in(f);
    if (!in) { std::fprintf(stderr, "%s: cannot open\n", f.c_str()); return 1; }
    std::stringstream ss; ss << in.rdbuf();
    std::vector<zr::modbuild::Module> mods;
    std::string err;
    if (!zr::modbuild::parse_description(ss.str(), mods, err)) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), err.c_str());
      return 1;
    }
    for (const auto& m : mods) {
      std::printf("%s: version 0x%02X%02X,", m.name.c_str(), m.version, m.revision);
      for (size_t s = 0; s < m.sections.size(); ++s) {
        std::printf(" s%zu=%zu", s, m.sections[s].size());
        if (!out_dir.empty()) {
          std::string path = out_dir + "/" + m.name + ".s" + std::to_string(s) + ".bin";
          std::ofstream o(path, std::ios::binary);
          o.write(reinterpret_cast<const char*>(m.sections[s].b.data()), static_cast<std::streamsize>(m.sections[s].size()));
          if (!o) { std::fprintf(stderr, "%s: cannot write\n", path.c_str()); return 1; }
        }
      }
      std::printf(" bytes\n");
    }
  }
  return 0;
}
