// The stream files of zr/cfile.h over the file library's devices: the names resolved
// and confined by the file library, the open streams kept so that a stale handle is
// refused and a reset closes what is left open.
#include "zr/cfile.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "file/file_paths.hpp"
#include "file/file_stream.hpp"
#include "symbols.hpp"
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {
std::mutex g_lock;
std::set<std::FILE*> g_streams;

// "r", "w" or "a", then at most one "b" and one "+".
bool validMode(const char* mode) {
  if (!mode || !mode[0] || !std::strchr("rwa", mode[0])) return false;
  bool b = false, plus = false;
  for (const char* p = mode + 1; *p; ++p) {
    bool& seen = *p == 'b' ? b : plus;
    if ((*p != 'b' && *p != '+') || seen) return false;
    seen = true;
  }
  return true;
}

void resetStreams() {
  std::lock_guard<std::mutex> g(g_lock);
  for (std::FILE* f : g_streams) std::fclose(f);
  g_streams.clear();
}

struct Boot {
  Boot() {
    zr_platform_on_reset(&resetStreams, 50);
    zr_sym_register_default("_fopen", reinterpret_cast<void*>(&_fopen));
    zr_sym_register_default("_fclose", reinterpret_cast<void*>(&_fclose));
  }
} g_boot;
}  // namespace

std::FILE* zr::file::host_stream(void* handle) {
  std::lock_guard<std::mutex> g(g_lock);
  auto* f = static_cast<std::FILE*>(handle);
  return g_streams.count(f) ? f : nullptr;
}

extern "C" {
void* _fopen(const char* name, const char* mode) {
  if (!name || !validMode(mode)) return nullptr;
  const char* colon = std::strchr(name, ':');
  if (!colon || colon == name) return nullptr;
  const std::string device(name, colon);
  const char* rest = colon + 1;
  if (*rest == '\\' || *rest == '/') ++rest;
  std::string path;
  if (zr::file::host_path(device.c_str(), rest, path) != 0) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return nullptr;
  std::lock_guard<std::mutex> g(g_lock);
  g_streams.insert(f);
  return f;
}

int _fclose(void* file) {
  auto* f = static_cast<std::FILE*>(file);
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_streams.erase(f)) return -1;
  }
  return std::fclose(f) == 0 ? 0 : -1;
}

UDINT zr_file_open_streams(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return static_cast<UDINT>(g_streams.size());
}
}
