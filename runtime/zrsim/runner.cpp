// The runner's run: set-up in an order that checks everything before anything is
// started or written, then the cycle loop on the simulated clock (see runner.hpp).
#include "runner.hpp"
#include "web.hpp"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <set>
#include <vector>
#include "kest/Library.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/loader.h"
#include "zr/sim/plk.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"
#include "users.hpp"
#include "zr/secret.h"
#include "zr/sim/secret.h"
#include "zr/sim/sios.h"
#include "zr/sim/syslog.h"
#include "zr/sim/task.h"
#include "zrsim/app.h"
#include "data_modules.hpp"
#include "data_objects.hpp"
#include "drives.hpp"
#include "nc_classes.hpp"
#include "watch.hpp"

namespace zrsim {

namespace {

volatile std::sig_atomic_t g_stop = 0;

std::string resolve(const std::string& dir, const std::string& file) {
  if (file.empty() || file[0] == '/' || dir.empty()) return file;
  return dir + "/" + file;
}

bool makeDirs(const std::string& path) {
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) part += path[i];
  }
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The real path of an existing file or folder; empty when it cannot be resolved.
std::string realPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

bool inside(const std::string& path, const std::string& base) {
  return path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                          (base == "/" || path[base.size()] == '/'));
}

// Creates the device folder `folder` below the data directory `data` step by step. Each
// step that exists already (a folder or a symbolic link) must resolve inside the data
// directory, so nothing is created or used outside it. Empty when done, else why not.
std::string deviceFolder(const std::string& data, const std::string& folder) {
  if (!makeDirs(data)) return "cannot create the data directory " + data;
  const std::string base = realPath(data);
  if (base.empty()) return "cannot resolve the data directory " + data;
  std::string at = base;
  size_t from = 0;
  while (from < folder.size()) {
    size_t slash = folder.find('/', from);
    if (slash == std::string::npos) slash = folder.size();
    const std::string part = folder.substr(from, slash - from);
    from = slash + 1;
    if (part.empty() || part == ".") continue;
    const std::string next = at + "/" + part;
    if (mkdir(next.c_str(), 0755) != 0 && errno != EEXIST) return "cannot create the folder " + next;
    const std::string real = realPath(next);
    if (real.empty() || !inside(real, base))
      return "folder " + next + " resolves outside the data directory " + base;
    struct stat st{};
    if (stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return next + " is no folder";
    at = real;
  }
  return "";
}

const char* typeName(UDINT t) {
  switch (t) {
    case ZR_IEC_BOOL: return "BOOL";
    case ZR_IEC_SINT: return "SINT";
    case ZR_IEC_INT: return "INT";
    case ZR_IEC_DINT: return "DINT";
    case ZR_IEC_USINT: return "USINT";
    case ZR_IEC_UINT: return "UINT";
    case ZR_IEC_UDINT: return "UDINT";
    case ZR_IEC_REAL: return "REAL";
    case ZR_IEC_LREAL: return "LREAL";
    case ZR_IEC_STRING: return "STRING";
    case ZR_IEC_TIME: return "TIME";
    default: return "this type";
  }
}

// The address of a declared variable with its type code, length and element count;
// nullptr when there is no such variable.
void* variableAt(const std::string& name, UDINT& type, UDINT& length, UINT& dim) {
  UDINT address = 0;
  type = length = 0;
  dim = 0;
  if (PV_ninfo(name.c_str(), &type, &length, &dim) != 0 ||
      PV_xgetadr(name.c_str(), &address, &length) != 0)
    return nullptr;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

// Writes a start value into an elementary variable; false with `why` when it does not fit.
bool writeValue(const std::string& name, const Value& v, std::string& why) {
  UDINT type, length;
  UINT dim;
  void* p = variableAt(name, type, length, dim);
  if (p == nullptr) {
    why = "unknown variable";
    return false;
  }
  if (type == 0 || dim != 1) {
    why = "start values are given to elementary variables (or their elements) only";
    return false;
  }
  auto integer = [&](int64_t lo, int64_t hi, int64_t& out) {
    if (const bool* b = std::get_if<bool>(&v)) { out = *b ? 1 : 0; return lo <= out && out <= hi; }
    const int64_t* i = std::get_if<int64_t>(&v);
    if (i == nullptr || *i < lo || *i > hi) return false;
    out = *i;
    return true;
  };
  int64_t i = 0;
  bool ok = true;
  auto store = [&](int64_t lo, int64_t hi, size_t bytes) {
    ok = integer(lo, hi, i);
    if (ok) std::memcpy(p, &i, bytes);  // little-endian: the low bytes of the value
  };
  switch (type) {
    case ZR_IEC_BOOL: store(0, 1, 1); break;
    case ZR_IEC_SINT: store(INT8_MIN, INT8_MAX, 1); break;
    case ZR_IEC_USINT: case ZR_IEC_BYTE: store(0, UINT8_MAX, 1); break;
    case ZR_IEC_INT: store(INT16_MIN, INT16_MAX, 2); break;
    case ZR_IEC_UINT: case ZR_IEC_WORD: store(0, UINT16_MAX, 2); break;
    case ZR_IEC_DINT: case ZR_IEC_TIME: store(INT32_MIN, INT32_MAX, 4); break;
    case ZR_IEC_UDINT: case ZR_IEC_DWORD: case ZR_IEC_DATE_AND_TIME: store(0, UINT32_MAX, 4); break;
    case ZR_IEC_LINT: store(INT64_MIN, INT64_MAX, 8); break;
    case ZR_IEC_REAL: case ZR_IEC_LREAL: {
      double d;
      if (const double* x = std::get_if<double>(&v)) d = *x;
      else if (const int64_t* n = std::get_if<int64_t>(&v)) d = static_cast<double>(*n);
      else { ok = false; break; }
      if (type == ZR_IEC_REAL) { float f = static_cast<float>(d); std::memcpy(p, &f, 4); }
      else std::memcpy(p, &d, 8);
      break;
    }
    case ZR_IEC_STRING: {
      const std::string* s = std::get_if<std::string>(&v);
      if (s == nullptr || s->size() + 1 > length || s->find('\0') != std::string::npos) {
        ok = false;
        break;
      }
      std::memset(p, 0, length);
      std::memcpy(p, s->data(), s->size());
      break;
    }
    default:
      why = std::string("no start values for variables of type code ") + std::to_string(type);
      return false;
  }
  if (!ok) {
    why = std::string("the value does not fit a ") + typeName(type) +
          (type == ZR_IEC_STRING ? "[" + std::to_string(length - 1) + "]" : "");
    return false;
  }
  return true;
}

std::string formatValue(const std::string& name) {
  UDINT type, length;
  UINT dim;
  const void* p = variableAt(name, type, length, dim);
  if (p == nullptr) return "(unknown)";
  char buf[64];
  if (dim != 1) return "(" + std::to_string(dim) + " elements)";
  switch (type) {
    case ZR_IEC_BOOL: return *static_cast<const uint8_t*>(p) ? "TRUE" : "FALSE";
    case ZR_IEC_SINT: return std::to_string(*static_cast<const int8_t*>(p));
    case ZR_IEC_USINT: case ZR_IEC_BYTE: return std::to_string(*static_cast<const uint8_t*>(p));
    case ZR_IEC_INT: return std::to_string(*static_cast<const int16_t*>(p));
    case ZR_IEC_UINT: case ZR_IEC_WORD: return std::to_string(*static_cast<const uint16_t*>(p));
    case ZR_IEC_DINT: case ZR_IEC_TIME: return std::to_string(*static_cast<const int32_t*>(p));
    case ZR_IEC_UDINT: case ZR_IEC_DWORD: case ZR_IEC_DATE_AND_TIME:
      return std::to_string(*static_cast<const uint32_t*>(p));
    case ZR_IEC_LINT: { int64_t v; std::memcpy(&v, p, 8); return std::to_string(v); }
    case ZR_IEC_REAL: { float f; std::memcpy(&f, p, 4); std::snprintf(buf, sizeof buf, "%g", f); return buf; }
    case ZR_IEC_LREAL: { double d; std::memcpy(&d, p, 8); std::snprintf(buf, sizeof buf, "%.17g", d); return buf; }
    case ZR_IEC_STRING: {
      const char* s = static_cast<const char*>(p);
      return "\"" + std::string(s, strnlen(s, length)) + "\"";
    }
    default: return "(type code " + std::to_string(type) + ")";
  }
}

const zr_pv_type* typeOf(const zr_app_variable& v) {
  if (v.type != nullptr) return v.type();
  const zr_pv_type* t = v.iec_type == ZR_IEC_STRING    ? zr_pv_string(v.chars)
                        : v.iec_type == ZR_IEC_WSTRING ? zr_pv_wstring(v.chars)
                                                       : zr_pv_basic(v.iec_type);
  if (t != nullptr && v.elements != 0)
    t = zr_pv_array(t, 0, static_cast<DINT>(v.elements) - 1);
  return t;
}

// The component libraries of the PC simulation target end an uncaught exception in the
// framework's handler (fatal error 9130), installed for the run; the ARM build, whose one
// component library is KsCom, keeps the standard runtime's handler (its terminate
// message, then an abort).
class TerminateHandlerScope {
 public:
#if ZR_TARGET_ARM
  TerminateHandlerScope() : previous_(std::get_terminate()) {}
#else
  TerminateHandlerScope() : previous_(std::set_terminate(kest::Internal::terminateHandler)) {}
#endif
  ~TerminateHandlerScope() { std::set_terminate(previous_); }
  TerminateHandlerScope(const TerminateHandlerScope&) = delete;
  TerminateHandlerScope& operator=(const TerminateHandlerScope&) = delete;

 private:
  std::terminate_handler previous_;
};

// A dynamic cyclic program calling the application's cyclic program of its class.
void runApplicationProgram(void* fn) { reinterpret_cast<zr_app_cyclic_fn>(fn)(); }

class Run {
 public:
  Run(const Config& c, const Options& o, std::ostream& out, std::ostream& err)
      : c_(c), o_(o), out_(out), err_(err) {}

  // Nothing that the modules throw leaves the run: an exception that escapes a
  // library's entry, block or job ends in the target's terminate handler (above), as on
  // the controller (terminate is called while the exception is the current one, so the
  // handler can name it); the caller's handler comes back after.
  int go() {
    TerminateHandlerScope terminate;
    try {
      return runChecked();
    } catch (...) {
      std::terminate();
    }
  }

 private:
  int runChecked() {
    g_stop = 0;
    zr_platform_reset();
    int r = setUp();
    if (r != kExitOk) {
      zr_platform_reset();  // unloads what was loaded; nothing ran
      return r;
    }
    r = cycle();
    zr_loader_shutdown();
    printDiagnostics();
    if (o_.verbosity >= 1) out_ << "zrsim: unloaded all modules\n";
    keepObjects(true);
    zr_syslog_set_echo(FALSE);
    zr_platform_reset();
    return r;
  }

  int error(const std::string& what) {
    err_ << "zrsim: " << what << "\n";
    return kExitConfig;
  }

  // A library without "targets" is built for every target.
  static bool builtHere(const ModuleSpec& m) {
#if ZR_TARGET_ARM
    const char* here = "arm";
#else
    const char* here = "i386";
#endif
    if (m.targets.empty()) return true;
    for (const std::string& t : m.targets)
      if (t == here) return true;
    return false;
  }

  int load(const ModuleSpec& m, const char* kind) {
    std::string path = resolve(o_.modules, m.file);
    UINT s = zr_module_load(path.c_str(), m.name.c_str(), nullptr);
    if (s == ZR_LD_ERR_NOTFOUND)
      return error(std::string(kind) + " module \"" + m.name + "\": file not found: " + path);
    if (s != ZR_LD_OK)
      return error(std::string(kind) + " module \"" + m.name + "\": " + zr_loader_error());
    if (o_.verbosity >= 1) out_ << "zrsim: loaded " << kind << " module " << m.name << " (" << path << ")\n";
    return kExitOk;
  }

  // The simulated drive networks, in place before any library starts.
  int networks() {
    for (const DriveNetworkSpec& d : c_.drive_networks) {
      const ZR_PLK_IF_CFG cfg{d.name.c_str(), static_cast<USINT>(d.bus), d.cycle_us, d.protocol_version,
                              d.mux_prescale, 0};
      if (zr_plk_add_interface(&cfg) != 0) return error("drive network " + d.name + " cannot be set up");
      for (unsigned n : d.nodes)
        if (zr_plk_add_node(static_cast<USINT>(d.bus), static_cast<USINT>(n), FALSE) != 0)
          return error("drive network " + d.name + ": node " + std::to_string(n) + " cannot be set up");
      if (o_.verbosity >= 1)
        out_ << "zrsim: drive network " << d.name << " on bus " << d.bus << " with " << d.nodes.size() << " nodes\n";
    }
    std::string why;
    if (!installSimulatedDrives(c_.simulated_drives, why)) return error(why);
    if (o_.verbosity >= 1 && !c_.simulated_drives.empty())
      out_ << "zrsim: " << c_.simulated_drives.size() << " simulated drives with boot loader and operating system\n";
    return kExitOk;
  }

  // The device secret from its file, before any library starts; the bytes are given to
  // the platform and wiped here, never printed.
  int secret(const std::string& data) {
    if (c_.secret_file.empty()) {
      if (c_.users.empty()) return kExitOk;
      if (!makeDirs(data)) return error("data directory " + data + " cannot be made");
      const std::string why = dataSecret(data);
      return why.empty() ? kExitOk : error(why);
    }
    std::FILE* f = std::fopen(c_.secret_file.c_str(), "rb");
    if (f == nullptr) return error("device secret file " + c_.secret_file + ": cannot be read");
    USINT bytes[ZR_SECRET_SIZE + 1];
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (n == ZR_SECRET_SIZE) zr_secret_set(bytes);
    volatile USINT* wipe = bytes;
    for (size_t i = 0; i < sizeof bytes; ++i) wipe[i] = 0;
    if (n != ZR_SECRET_SIZE)
      return error("device secret file " + c_.secret_file + ": must hold exactly " +
                   std::to_string(ZR_SECRET_SIZE) + " bytes");
    return kExitOk;
  }

  // The configuration's data modules, built and installed before any library starts.
  int dataModules() {
    const size_t slash = c_.source.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : c_.source.substr(0, slash);
    std::string why;
    if (!installDataModules(c_.data_modules, dir, why)) return error("data modules: " + why);
    if (o_.verbosity >= 1 && !c_.data_modules.empty())
      out_ << "zrsim: installed the data modules of " << c_.data_modules.size() << " description files\n";
    return kExitOk;
  }

  // The data objects of the last run, before any library starts; a file that cannot be
  // used is reported and the run starts without it.
  void restoreObjects(const std::string& data) {
    data_ = data;
    objects_ = data + "/" + kDataObjectsFile;
    unsigned restored = 0;
    if (std::string why = restoreDataObjects(objects_, restored); !why.empty()) err_ << "zrsim: " << why << "\n";
    if (o_.verbosity >= 1 && restored != 0)
      out_ << "zrsim: restored " << restored << " data objects from " << objects_ << "\n";
  }
  // Every data object, once per simulated second while they change (so a killed runner
  // loses at most that second) and once the libraries are unloaded, for the next run.
  void keepObjects(bool at_end) {
    if (objects_.empty()) return;
    unsigned kept = 0;
    if (!makeDirs(data_)) {
      if (at_end || !keep_failed_)
        err_ << "zrsim: data directory " << data_ << " cannot be made: the data objects are not kept\n";
      keep_failed_ = true;
      return;
    }
    if (std::string why = keepDataObjects(objects_, kept, &kept_check_); !why.empty()) {
      if (at_end || !keep_failed_) err_ << "zrsim: " << why << "\n";
      keep_failed_ = true;
    } else if (at_end && o_.verbosity >= 1 && kept != 0) {
      out_ << "zrsim: kept " << kept << " data objects in " << objects_ << "\n";
    }
  }

  int setUp() {
    std::string data = !o_.data.empty() ? o_.data : !c_.data.empty() ? c_.data : "zrsim-data";
    if (data[0] != '/') {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd) != nullptr) data = std::string(cwd) + "/" + data;
    }
    if (int r = secret(data)) return r;
    if (int r = networks()) return r;
    if (std::string why = loadConfigurations(c_); !why.empty()) return error(why);
    if (std::string why = seedUsers(c_); !why.empty()) return error(why);
    if (int r = dataModules()) return r;
    restoreObjects(data);
    for (const ModuleSpec& m : c_.libraries)
      if (builtHere(m))
        if (int r = load(m, "library")) return r;
    if (std::string why; !installLibraryDrives(c_.simulated_drives, why)) return error(why);
    if (int r = load(c_.application, "application")) return r;
    zr_module* am = zr_module_find(c_.application.name.c_str());
    app_ = static_cast<const zr_app_info*>(zr_module_symbol(am, ZR_APP_ENTRIES_SYMBOL));
    if (app_ == nullptr || app_->abi != ZR_APP_ABI)
      return error("application module \"" + c_.application.name + "\" exports no " +
                   ZR_APP_ENTRIES_SYMBOL + " record of ABI " + std::to_string(ZR_APP_ABI));
    for (UDINT i = 0; i < app_->variable_count; ++i) {
      const zr_app_variable& v = app_->variables[i];
      const char* name = v.name != nullptr ? v.name : "";
      const zr_pv_type* t = v.address != nullptr ? typeOf(v) : nullptr;
      UINT s = t != nullptr ? zr_pv_declare(name, v.address, t) : ZR_PV_ERR_ARGUMENT;
      if (s != 0)
        return error("application variable \"" + std::string(name) + "\" cannot be declared (" +
                     (s == ZR_PV_ERR_EXISTS ? "the name is in use" : "bad name, address or type") +
                     ")");
    }
    for (const auto& [name, value] : c_.variables) {
      std::string why;
      if (!writeValue(name, value, why))
        return error(c_.source + ": start value of \"" + name + "\": " + why);
    }
    for (const std::string& name : c_.report) {
      UDINT type, length;
      UINT dim;
      if (PV_ninfo(name.c_str(), &type, &length, &dim) != 0)
        return error(c_.source + ": report of \"" + name + "\": unknown variable");
    }
    // A class's tolerance is its own cycle, 0 for a class of a device-controller
    // interface, unless given.
    const std::set<unsigned> hxr = installedDeviceControllerClasses();
    for (const auto& [k, ms] : c_.tasks) {
      uint32_t tolerance_us = hxr.count(k) ? 0u : ms * 1000u;
      for (const auto& [tk, us] : c_.tolerances)
        if (tk == k) tolerance_us = us;
      if (zr_taskclass_configure(static_cast<USINT>(k), ms * 1000u, tolerance_us) != 0)
        return error("task class " + std::to_string(k) + " cannot be configured");
      if (o_.verbosity >= 1)
        out_ << "zrsim: task class " << k << ": cycle " << ms * 1000u << " us, tolerance " << tolerance_us << " us\n";
    }
    std::vector<std::pair<std::string, std::string>> devices = c_.devices;
    if (devices.empty()) devices.emplace_back("USER", "USER");
    for (const auto& [device, folder] : devices) {
      std::string dir = data + "/" + folder;
      const std::string why = deviceFolder(data, folder);
      if (!why.empty()) return error("device " + device + ": " + why);
      if (zr_file_device_set(device.c_str(), dir.c_str()) != 0)
        return error("device " + device + " cannot be declared on " + dir);
      if (o_.verbosity >= 1) out_ << "zrsim: device " << device << " -> " << dir << "\n";
    }
    return kExitOk;
  }

  int cycle() {
    if (o_.verbosity >= 2) zr_syslog_set_echo(TRUE);
    zr_loader_boot();
    if (o_.verbosity >= 1) out_ << "zrsim: booted (init phases 0 and 1 of " << zr_module_count() << " modules)\n";
    MotionWatch watch(c_, out_);
    const bool watching = o_.verbosity >= 1;
    if (watching) watch.booted();
    if (o_.web_port)
      if (std::string why = startWeb(static_cast<uint16_t>(*o_.web_port), out_); !why.empty()) return error(why);
    if (app_->init != nullptr) {
      long r = app_->init();
      if (r != 0) {
        err_ << "zrsim: the application's init answered " << r << "; nothing was cycled\n";
        return kExitInit;
      }
    }
    // Every configured task class is cycled by the platform's class step, which wakes
    // the class's subscribers and then runs its dynamic programs; the application's
    // cyclic program of a class is one of them, so it runs as a program of its class
    // after the tasks woken by the cycle. The fastest class with a program of the
    // application counts the cycles.
    struct Cls { unsigned k; uint64_t cycle_us; uint64_t due; bool app; };
    std::vector<Cls> classes;
    for (unsigned k = 1; k <= ZR_APP_TASK_CLASSES; ++k) {
      UDINT us = 0;
      if (GetTaskclassCycleTime(static_cast<USINT>(k), &us) != 0 || us == 0) continue;
      const bool app = app_->cyclic[k - 1] != nullptr;
      if (app) {
        UDINT h = 0;
        if (_cypCreateDynamicProg(static_cast<USINT>(k), &runApplicationProgram,
                                  reinterpret_cast<void*>(app_->cyclic[k - 1]), &h) != 0) {
          err_ << "zrsim: the application's program of task class " << k << " cannot be installed\n";
          return kExitInit;
        }
      }
      classes.push_back({k, us, 0, app});
    }
    uint64_t base_us = 10000;
    unsigned base_k = 0;
    for (const Cls& c : classes)
      if (c.app && (base_k == 0 || c.cycle_us < base_us)) base_us = c.cycle_us, base_k = c.k;
    if (base_k == 0) base_k = 1;
    uint64_t max_cycles = o_.cycles ? *o_.cycles : c_.cycles ? *c_.cycles : 0;
    uint64_t max_us = (o_.time_ms ? *o_.time_ms : c_.time_ms ? *c_.time_ms : 0) * 1000u;
    // No bound given anywhere: 100 cycles (real time: until interrupted); a bound of 0
    // given on purpose means none.
    const bool given = o_.cycles || o_.time_ms || c_.cycles || c_.time_ms;
    if (!given && !o_.realtime) max_cycles = 100;
    if (o_.verbosity >= 1) {
      out_ << "zrsim: running";
      if (max_cycles != 0) out_ << " " << max_cycles << " cycles";
      if (max_us != 0) out_ << (max_cycles != 0 ? " or" : "") << " " << max_us / 1000 << " ms";
      if (max_cycles == 0 && max_us == 0) out_ << " until interrupted";
      out_ << " of task class " << base_k << " (" << base_us / 1000.0 << " ms)"
           << (o_.realtime ? " in real time" : "") << "\n";
    }
    // Every drive network runs its network cycle at the start of each of its cycles, as
    // the controller's synchronous I/O does, once a library subscribed to it.
    struct Net { USINT bus; uint64_t cycle_us; uint64_t due; };
    std::vector<Net> nets;
    for (const DriveNetworkSpec& d : c_.drive_networks)
      if (d.cycle_us != 0) nets.push_back({static_cast<USINT>(d.bus), d.cycle_us, 0});
    const uint64_t start = zr_clock_now_us();
    const auto host_start = std::chrono::steady_clock::now();
    uint64_t t = 0, cycles = 0, keep_due = kKeepEveryUs;
    while (g_stop == 0 && (max_cycles == 0 || cycles < max_cycles) && (max_us == 0 || t < max_us)) {
      bool counted = false;
      for (Net& n : nets)
        if (n.due <= t) {
          if (zr_sios_notification_count() != 0) zr_sios_network_cycle(n.bus);
          n.due += n.cycle_us;
        }
      for (Cls& c : classes)
        if (c.due <= t) {
          zr_taskclass_cycle(static_cast<USINT>(c.k));
          c.due += c.cycle_us;
          counted |= c.k == base_k;
        }
      zr_com_pump_background();
      zr_com_pump_events();
      if (counted || classes.empty()) {
        ++cycles;
        if (o_.verbosity >= 3) out_ << "zrsim: cycle " << cycles << " at " << t / 1000.0 << " ms\n";
        if (watching) watch.cycle();
        printDiagnostics();
      }
      uint64_t next = classes.empty() ? t + base_us : UINT64_MAX;
      for (const Cls& c : classes) next = std::min(next, c.due);
      for (const Net& n : nets) next = std::min(next, n.due);
      zr_task_run_until(start + next);
      t = next;
      if (t >= keep_due) {  // the data objects, while they change
        keepObjects(false);
        keep_due = t + kKeepEveryUs;
      }
      if (o_.realtime) std::this_thread::sleep_until(host_start + std::chrono::microseconds(t));
    }
    if (app_->exit != nullptr) app_->exit();
    zr_com_pump_all(16);
    printDiagnostics();
    if (o_.verbosity >= 1)
      out_ << "zrsim: " << (g_stop != 0 ? "interrupted" : "stopped") << " after " << cycles
           << " cycles, " << t / 1000.0 << " ms simulated\n";
    for (const std::string& name : c_.report) out_ << name << " = " << formatValue(name) << "\n";
    return kExitOk;
  }

  void printDiagnostics() {
    if (o_.verbosity < 2) return;
    uint32_t n = zr_diag_count();
    if (n < diag_seen_) diag_seen_ = 0;
    for (; diag_seen_ < n; ++diag_seen_) {
      zr_diag_record r{};
      if (!zr_diag_get(diag_seen_, &r)) continue;
      char status[16];
      std::snprintf(status, sizeof status, "0x%08" PRIX32, static_cast<uint32_t>(r.status));
      out_ << "diag " << status << " " << r.source;
      for (uint32_t i = 0; i < std::min<uint32_t>(r.arg_count, ZR_DIAG_MAX_ARGS); ++i) {
        const zr_diag_arg& a = r.args[i];
        out_ << (i == 0 ? ": " : ", ");
        switch (a.kind) {
          case ZR_DIAG_ARG_INT: out_ << a.i; break;
          case ZR_DIAG_ARG_UINT: out_ << a.u; break;
          case ZR_DIAG_ARG_DOUBLE: out_ << a.d; break;
          case ZR_DIAG_ARG_TEXT: out_ << a.text; break;
          case ZR_DIAG_ARG_QUANTITY: out_ << a.d << " " << a.text; break;
        }
      }
      out_ << "\n";
    }
  }

  const Config& c_;
  const Options& o_;
  std::ostream& out_;
  std::ostream& err_;
  const zr_app_info* app_ = nullptr;
  uint32_t diag_seen_ = 0;
  std::string data_;     // the data directory of this run
  std::string objects_;  // the data objects' file of this run (empty: none kept)
  uint32_t kept_check_ = 0;  // the check sum of the file last written
  bool keep_failed_ = false;  // a failed keep is reported once while the run goes on
  // How often the data objects are written while the run changes them: each simulated second.
  static constexpr uint64_t kKeepEveryUs = 1000000;
};

}  // namespace

void requestStop() { g_stop = 1; }

int run(const Config& config, const Options& options, std::ostream& out, std::ostream& err) {
  Run r(config, options, out, err);
  return r.go();
}

}  // namespace zrsim
