// The module loader (zr/loader.h): loads library modules with dlopen, runs their
// constructor, init and exit entries in the loader's phases, keeps them by name, enters
// them into the module store and makes independent copies under a second name.
//
// Entries are called without the loader's lock held, so an entry may load, copy or look
// up modules itself (the NC manager copies the drive-control module during its phase 0).
#include "zr/sim/loader.h"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"
#include "zr/sim/syslog.h"
#include "../symbols.hpp"
#include "guard.hpp"
#include "elf_check.hpp"
#include "missed_names.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct zr_module {
  std::string name;
  std::string path;         // the file that was loaded
  bool copy = false;        // path is a file of the scratch folder, removed at unload
  void* handle = nullptr;
  const zr_module_info* info = nullptr;
  size_t next_phase = 0;    // index into the init phases of the next init call
  std::vector<std::pair<long, long>> results;  // (phase, result) of each init call
  bool in_store = false;    // entered into the module store by the loader
};

namespace {

constexpr long kInitPhases[ZR_LOADER_INIT_PHASE_COUNT] = ZR_LOADER_INIT_PHASES;
constexpr long kExitPhases[ZR_LOADER_EXIT_PHASE_COUNT] = ZR_LOADER_EXIT_PHASES;

struct Loader {
  std::recursive_mutex lock;
  std::vector<std::unique_ptr<zr_module>> modules;  // load order
  bool booting = false;
  bool booted = false;
  size_t phase = 0;         // index of the running init phase while booting
  std::string scratch;      // folder of module copies, created on first copy
  char error[512] = {0};
  // At process exit the copies' files go with their folder; the modules stay mapped.
  ~Loader() {
    for (auto& m : modules)
      if (m->copy) unlink(m->path.c_str());
    if (!scratch.empty()) rmdir(scratch.c_str());
  }
};
Loader& loader() { static Loader l; return l; }

void set_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void set_error(const char* fmt, ...) {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> g(l.lock);
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(l.error, sizeof l.error, fmt, ap);
  va_end(ap);
}

// Names become file names of copies: letters, digits, '_', '-', '.', not starting with '.'.
bool valid_name(const char* name) {
  if (name == nullptr || *name == '\0' || *name == '.') return false;
  size_t n = std::strlen(name);
  if (n > ZR_LOADER_NAME_MAX) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

zr_module* find_locked(Loader& l, const char* name) {
  for (auto& m : l.modules)
    if (m->name == name) return m.get();
  return nullptr;
}

void call_init(zr_module* m, size_t index) {
  long phase = kInitPhases[index];
  long r = 0;
  if (m->info->init != nullptr) r = m->info->init(phase);
  std::lock_guard<std::recursive_mutex> g(loader().lock);
  m->results.emplace_back(phase, r);
  m->next_phase = index + 1;
}

// Loads `path` as module `name` (null: the record's name). `copy` marks a scratch file.
UINT load(const char* path, const char* name, bool copy, zr_module** out) {
  Loader& l = loader();
  if (out != nullptr) *out = nullptr;
  if (path == nullptr || *path == '\0' || (name != nullptr && !valid_name(name))) {
    set_error("invalid module path or name");
    return ZR_LD_ERR_PARAM;
  }
  {
    std::lock_guard<std::recursive_mutex> g(l.lock);
    if (name != nullptr && find_locked(l, name) != nullptr) {
      set_error("a module named \"%s\" is loaded already", name);
      return ZR_LD_ERR_EXISTS;
    }
  }
  if (access(path, R_OK) != 0) {
    set_error("module file not found: %s", path);
    return ZR_LD_ERR_NOTFOUND;
  }
  try {
    std::string damage;
    if (!zr::loader::elf_file_intact(path, damage)) {
      set_error("cannot load %s: damaged module file (%s)", path, damage.c_str());
      return ZR_LD_ERR_LOAD;
    }
  } catch (const std::bad_alloc&) {
    set_error("cannot load %s: out of memory", path);
    return ZR_LD_ERR_LOAD;
  }
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    set_error("cannot load %s: %s", path, why != nullptr ? why : "unknown reason");
    return ZR_LD_ERR_LOAD;
  }
  {
    std::lock_guard<std::recursive_mutex> g(l.lock);
    for (auto& m : l.modules) {
      if (m->handle == handle) {  // the same file again would share one instance
        dlclose(handle);
        set_error("%s is loaded already as \"%s\" (a second instance needs a copy)", path,
                  m->name.c_str());
        return ZR_LD_ERR_EXISTS;
      }
    }
  }
  auto* info = static_cast<const zr_module_info*>(dlsym(handle, ZR_MODULE_ENTRIES_SYMBOL));
  if (info == nullptr || (info->abi != ZR_MODULE_ABI && info->abi != ZR_MODULE_ABI_SECTIONS)) {
    dlclose(handle);
    set_error("%s is no module: it exports no %s record of ABI %u or %u", path,
              ZR_MODULE_ENTRIES_SYMBOL, ZR_MODULE_ABI, ZR_MODULE_ABI_SECTIONS);
    return ZR_LD_ERR_ABI;
  }
  const char* use = name != nullptr ? name : info->name;
  if (!valid_name(use)) {
    dlclose(handle);
    set_error("%s: invalid module name", path);
    return ZR_LD_ERR_PARAM;
  }
  zr_module* m = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(l.lock);
    if (find_locked(l, use) != nullptr) {
      dlclose(handle);
      set_error("a module named \"%s\" is loaded already", use);
      return ZR_LD_ERR_EXISTS;
    }
    // Out of host memory the module is closed again and nothing of it stays; the
    // results have room for every phase, so recording them later needs none.
    m = zr::guarded(static_cast<zr_module*>(nullptr), [&] {
      auto owned = std::make_unique<zr_module>();
      owned->name = use;
      owned->path = path;
      owned->results.reserve(ZR_LOADER_INIT_PHASE_COUNT);
      l.modules.push_back(std::move(owned));
      return l.modules.back().get();
    });
    if (m == nullptr) {
      dlclose(handle);
      set_error("%s: out of memory", path);
      return ZR_LD_ERR_LOAD;
    }
    m->copy = copy;
    m->handle = handle;
    m->info = info;
    m->next_phase = l.booting ? l.phase : 0;
  }
  if (std::strlen(use) <= ZR_MO_NAME_MAX) {
    // a record of ABI 1 ends at the revision: its section fields are not read
    // Out of host memory the module stays known to the loader only, as a long name is.
    m->in_store = zr::guarded(false, [&] {
      std::vector<zr_mo_section> sections;
      if (info->abi == ZR_MODULE_ABI_SECTIONS)
        for (UDINT i = 0; info->sections != nullptr && i < info->section_count; ++i)
          sections.push_back({info->sections[i].data, info->sections[i].length});
      return zr_mo_install(use, ZR_MO_TYPE_LIBRARY, ZR_MEM_DRAM, info->version, info->revision,
                           sections.empty() ? nullptr : sections.data(),
                           static_cast<UDINT>(sections.size())) == ZR_MO_OK;
    });
  }
  if (info->construct != nullptr) info->construct();
  bool booted;
  {
    std::lock_guard<std::recursive_mutex> g(l.lock);
    booted = l.booted;
  }
  if (booted)
    for (size_t i = m->next_phase; i < ZR_LOADER_INIT_PHASE_COUNT; ++i) call_init(m, i);
  if (out != nullptr) *out = m;
  return ZR_LD_OK;
}

const std::string& scratch_dir() {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> g(l.lock);
  if (l.scratch.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/zrloader-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) l.scratch = buf.data();
  }
  return l.scratch;
}

bool copy_file(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  unlink(to.c_str());
  int outfd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  bool ok = outfd >= 0;
  char buf[65536];
  while (ok) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) { if (errno == EINTR) continue; ok = false; break; }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(outfd, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false; else done += w;
    }
  }
  if (outfd >= 0 && close(outfd) != 0) ok = false;
  close(in);
  if (!ok) unlink(to.c_str());
  return ok;
}

// Exit entries, then out of the module store and the process; the record is freed.
// An exit entry may poll for work of the background context in a busy loop bounded by
// the microsecond counter: while it runs, the communication service's contexts run on
// their own threads and the clock follows the host's, so that both make progress.
void unload(zr_module* m) {
  if (m->info->exit != nullptr) {
    const bool threaded = zr_com_is_threaded() != FALSE;
    const bool realtime = zr_clock_is_realtime() != FALSE;
    if (!threaded) zr_com_set_threaded(TRUE);
    if (!realtime) zr_clock_set_realtime(TRUE);
    for (long phase : kExitPhases) m->info->exit(phase);
    if (!realtime) zr_clock_set_realtime(FALSE);
    if (!threaded) zr_com_set_threaded(FALSE);
  }
  if (m->in_store) zr_mo_remove(m->name.c_str());
  // Weak references of blocks the application never stopped go with the code.
  zr_com_forget_module(m->info);
  dlclose(m->handle);
  if (m->copy) unlink(m->path.c_str());
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> g(l.lock);
  for (auto it = l.modules.begin(); it != l.modules.end(); ++it)
    if (it->get() == m) { l.modules.erase(it); break; }
}

UINT copy_by_name(const char* name, const char* new_name) {
  return zr_module_copy(name, new_name, nullptr);
}

// A reset shuts the loader down (before the platform's core state is booted, which
// drops what the exit entries leave in the system logger or among the fault points).
void reset_loader() {
  if (zr_module_count() == 0) return;
  zr_loader_shutdown();
}

struct Init {
  Init() {
    zr_platform_on_reset(&reset_loader, -100);
    zr_sym_register_default("_CopyKvmModuleByName", reinterpret_cast<void*>(&copy_by_name));
  }
} g_init;

}  // namespace

extern "C" {

UINT zr_module_load(const char* path, const char* name, zr_module** out) {
  if (zr_fault_hit("loader.load")) {
    if (out != nullptr) *out = nullptr;
    set_error("loading %s refused (fault point loader.load)", path != nullptr ? path : "");
    return ZR_LD_ERR_LOAD;
  }
  return load(path, name, false, out);
}

UINT zr_module_copy(const char* name, const char* new_name, zr_module** out) {
  if (out != nullptr) *out = nullptr;
  if (!valid_name(name) || !valid_name(new_name)) {
    set_error("invalid module name");
    return ZR_LD_ERR_PARAM;
  }
  std::string from;
  {
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> g(l.lock);
    zr_module* src = find_locked(l, name);
    if (src == nullptr) {
      set_error("no module named \"%s\" is loaded", name);
      return ZR_LD_ERR_NOTFOUND;
    }
    if (find_locked(l, new_name) != nullptr) {
      set_error("a module named \"%s\" is loaded already", new_name);
      return ZR_LD_ERR_EXISTS;
    }
    if (!zr::guarded(false, [&] { from = src->path; return true; })) {
      set_error("cannot copy module \"%s\": out of memory", name);
      return ZR_LD_ERR_COPY;
    }
  }
  std::string to;
  const UINT copied = zr::guarded(static_cast<UINT>(ZR_LD_ERR_COPY), [&]() -> UINT {
    const std::string& dir = scratch_dir();
    if (zr_fault_hit("loader.copy") || dir.empty()) {
      set_error("cannot copy module \"%s\" as \"%s\"", name, new_name);
      return ZR_LD_ERR_COPY;
    }
    to = dir + "/" + new_name + ".so";
    if (!copy_file(from, to)) {
      set_error("cannot copy %s to %s: %s", from.c_str(), to.c_str(), std::strerror(errno));
      unlink(to.c_str());
      return ZR_LD_ERR_COPY;
    }
    return ZR_LD_OK;
  });
  if (copied != ZR_LD_OK) return copied;
  UINT r = load(to.c_str(), new_name, true, out);
  if (r != ZR_LD_OK) unlink(to.c_str());
  return r;
}

UINT zr_module_unload(const char* name) {
  zr_module* m = name != nullptr ? zr_module_find(name) : nullptr;
  if (m == nullptr) return ZR_LD_ERR_NOTFOUND;
  unload(m);
  return ZR_LD_OK;
}

void zr_loader_boot(void) {
  Loader& l = loader();
  {
    std::lock_guard<std::recursive_mutex> g(l.lock);
    if (l.booted || l.booting) return;
    l.booting = true;
  }
  for (size_t p = 0; p < ZR_LOADER_INIT_PHASE_COUNT; ++p) {
    {
      std::lock_guard<std::recursive_mutex> g(l.lock);
      l.phase = p;
    }
    // Phase-major, in load order; modules added by an entry join at the end.
    for (size_t i = 0;; ++i) {
      zr_module* m;
      {
        std::lock_guard<std::recursive_mutex> g(l.lock);
        if (i >= l.modules.size()) break;
        m = l.modules[i].get();
        if (m->next_phase != p) continue;
      }
      call_init(m, p);
    }
  }
  std::lock_guard<std::recursive_mutex> g(l.lock);
  l.booting = false;
  l.booted = true;
}

void zr_loader_shutdown(void) {
  Loader& l = loader();
  for (;;) {
    zr_module* m;
    {
      std::lock_guard<std::recursive_mutex> g(l.lock);
      if (l.modules.empty()) break;
      m = l.modules.back().get();
    }
    unload(m);
  }
  std::lock_guard<std::recursive_mutex> g(l.lock);
  l.booted = false;
  l.booting = false;
  l.phase = 0;
  l.error[0] = '\0';
}

zr_module* zr_module_find(const char* name) {
  if (name == nullptr) return nullptr;
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> g(l.lock);
  zr_module* m = find_locked(l, name);
  if (m == nullptr) zr::ld::note_missed(name);
  return m;
}

UDINT zr_module_count(void) {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> g(l.lock);
  return static_cast<UDINT>(l.modules.size());
}

zr_module* zr_module_at(UDINT i) {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> g(l.lock);
  return i < l.modules.size() ? l.modules[i].get() : nullptr;
}

const char* zr_module_name(const zr_module* m) { return m != nullptr ? m->name.c_str() : ""; }
const char* zr_module_path(const zr_module* m) { return m != nullptr ? m->path.c_str() : ""; }
const zr_module_info* zr_module_entries_of(const zr_module* m) {
  return m != nullptr ? m->info : nullptr;
}

void* zr_module_symbol(const zr_module* m, const char* symbol) {
  if (m == nullptr || symbol == nullptr) return nullptr;
  return dlsym(m->handle, symbol);
}

long zr_module_init_result(const zr_module* m, long phase) {
  if (m == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> g(loader().lock);
  for (auto& r : m->results)
    if (r.first == phase) return r.second;
  return 0;
}

BOOL zr_module_initialised(const zr_module* m) {
  if (m == nullptr) return FALSE;
  std::lock_guard<std::recursive_mutex> g(loader().lock);
  return m->next_phase >= ZR_LOADER_INIT_PHASE_COUNT ? TRUE : FALSE;
}

const char* zr_loader_error(void) { return loader().error; }

}  // extern "C"
