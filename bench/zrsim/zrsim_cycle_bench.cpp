// The simulated controller's 10 ms cycle with the motion library bound, as zrsim drives
// it: three drives on one drive network at 400 us (the device-controller library as the
// drives' behaviour), the NC manager and the motion library loaded under the names they
// bind by, task class 1 at 10 ms, and an application that moves all the time (below).
// The controller is set up with the runner's own parts (its configuration reader, its
// data modules, simulated and library drives; bench/zrsim/zrsim_cycle.toml and
// three_axes.desc) in the runner's order, and booted by the loader.
//
// Path (BM_ZrsimCycle, one iteration): one 10 ms cycle of the runner's loop, that is 25
// network cycles (zr_sios_network_cycle), the class cycle in the first of them
// (zr_taskclass_cycle: the NC manager's cyclic program with the motion library's cycle
// hook, then the application's program), the runner's pumps of the background and event
// contexts, and zr_task_run_until to the next network cycle. That is the loop of a quiet
// run (-q): the runner's own per-cycle work of a talkative one (its watch of the axes and
// the diagnostic log's echo) and its keeping of the data objects once per simulated
// second (an image of the store, written only when it changed) are not the platform's
// and are left out.
//
// Floor: the same cycle with the NC manager's network-cycle task body called directly on
// this thread. Its notification is swapped for one whose start, ready and output-release
// functions are the task's steps in the task's order: the image consumer's activation,
// NcNetCyc_SIOS_CopyInput and NcNetCyc_Global_Funct at the start, then at the output
// release NcNetCyc_SIOS_CopyOutput under the data-type mutex, the ready flag and the
// cam-transfer control (the functions of the loaded Orv10man, found by their names in its
// symbol table, since the module exports only its entries). So the floor leaves out the
// task's two semaphores and its hand-overs to and from its stack, and the runner's pumps.
// Kept in both, as they cannot be called directly:
//   - the network cycle's image and frame movement and each drive node's frame step,
//     which runs the device-controller library's cyclic entry for the node (platform
//     code inside zr_sios_network_cycle, which also runs the ready tasks twice);
//   - the class cycle (zr_taskclass_cycle): its cyclic I/O copies and its dynamic
//     programs, the NC manager's cyclic program (which calls the motion library's hook)
//     and the application's, are platform calls around library calls;
//   - zr_task_run_until: the simulated clock, and the acyclic tasks that become due
//     (the NC manager's idle task, which serves the application's commands and the cam
//     downloads), which must run in the floor as well or it would do less work.
// x_floor is therefore the cost of the network-cycle task's hand-over and of the
// runner's pumps relative to everything else the 10 ms cycle does.
//
// The application (its cyclic program in class 1, the blocks of the loaded motion
// library found by name as an application finds them): powers and homes X1, X2 and X3,
// computes a cam (a rise of 30 over 40 of the master, a fall back over 40 more, a dwell
// to 90), then loops for ever: downloads the cam to X3 (alternately into places 2 and
// 3), gears X2 to X1 2:1, couples X3 to X1 by the cam, moves X1 by one cam period (90)
// at 20 units/s, ends both couplings and moves X1 and X2 back to 0.
//
// Counters: x_floor; host_allocs_per_network_cycle (operator new of the whole program,
// goal 0) and heap_allocs_per_network_cycle (the platform heap's allocations and
// reallocations), both over the timed loop; app_loops (the application's completed
// loops in the timed loop, which shows that it moved) and app_errors (0, else the run is
// refused). Path and floor alike must end every network cycle with the NC manager's
// outputs ready and released (the cycle's flags), or the run is refused.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <elf.h>
#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "config.hpp"
#include "data_modules.hpp"
#include "drives.hpp"
#include "floor_ratio.hpp"
#include "host_new_counter.hpp"
#include "nc_classes.hpp"
#include "nc_steps.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_camcoupling.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_home.h"
#include "orv10/mc/mc_move.h"
#include "orv10/nc_list.h"
#include "zr/loader.h"
#include "zr/nc.h"
#include "zr/siosnotify.h"
#include "zr/sim/anchor.h"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/heap.h"
#include "zr/sim/loader.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/sios.h"
#include "zr/sim/task.h"
#include "zr/task.h"

namespace {

constexpr USINT kBus = 1;
constexpr uint64_t kNetUs = 400;
constexpr uint64_t kClassUs = 10000;
constexpr unsigned kNetPerClass = kClassUs / kNetUs;
const char* const kImageName = "Orv10SiosImg";  // the NC manager's image consumer
constexpr UDINT kNotifyKind = 2;                 // its notification's kind

// ---- a function of a loaded module that it does not export --------------------------

// The address of `name` in the symbol table of the loaded module `m` (its file's
// .symtab: the shared objects keep it), or nullptr.
void* moduleLocal(const zr_module* m, const char* name) {
  Dl_info info{};
  const void* entries = zr_module_symbol(m, ZR_MODULE_ENTRIES_SYMBOL);
  if (!entries || !dladdr(entries, &info) || !info.dli_fbase) return nullptr;
  std::FILE* f = std::fopen(zr_module_path(m), "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> file;
  uint8_t buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) file.insert(file.end(), buf, buf + n);
  std::fclose(f);
  if (file.size() < sizeof(Elf32_Ehdr)) return nullptr;
  const auto* eh = reinterpret_cast<const Elf32_Ehdr*>(file.data());
  if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS32 ||
      eh->e_shoff + static_cast<size_t>(eh->e_shnum) * sizeof(Elf32_Shdr) > file.size())
    return nullptr;
  const auto* sh = reinterpret_cast<const Elf32_Shdr*>(file.data() + eh->e_shoff);
  for (unsigned i = 0; i < eh->e_shnum; ++i) {
    if (sh[i].sh_type != SHT_SYMTAB || sh[i].sh_link >= eh->e_shnum) continue;
    const Elf32_Shdr& strs = sh[sh[i].sh_link];
    if (sh[i].sh_offset + sh[i].sh_size > file.size() || strs.sh_offset + strs.sh_size > file.size()) return nullptr;
    const auto* sym = reinterpret_cast<const Elf32_Sym*>(file.data() + sh[i].sh_offset);
    const char* names = reinterpret_cast<const char*>(file.data() + strs.sh_offset);
    for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf32_Sym); ++k)
      if (sym[k].st_name < strs.sh_size && sym[k].st_shndx != SHN_UNDEF &&
          std::strcmp(names + sym[k].st_name, name) == 0)
        return static_cast<uint8_t*>(info.dli_fbase) + sym[k].st_value;
  }
  return nullptr;
}

// ---- the application ----------------------------------------------------------------

struct Mc {
  void (*power)(MC_Power_typ*);
  void (*home)(MC_Home_typ*);
  void (*move_abs)(MC_MoveAbsolute_typ*);
  void (*gear_in)(MC_GearIn_typ*);
  void (*gear_out)(MC_GearOut_typ*);
  void (*calc_cam)(MC_KV_CalcCamFromSections_typ*);
  void (*download)(MC_KV_DownloadCamProfileData_typ*);
  void (*cam_in)(MC_CamIn_typ*);
  void (*cam_out)(MC_CamOut_typ*);
  void (*read_pos)(MC_ReadActualPosition_typ*);
};

template <class F>
bool bind(zr_module* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(zr_module_symbol(lib, name));
  return fn != nullptr;
}

// The application's sequence; one step per class cycle, as an IEC program calls blocks.
struct App {
  enum Step { kPower, kHome, kCalc, kDownload, kCouple, kMove, kUncouple, kBack };
  static constexpr float kPeriod = 90.0f;
  static constexpr float kVelocity = 20.0f;
  static constexpr float kAcc = 90.0f;

  Mc mc{};
  ORV10AXIS_typ* ax[3] = {};
  MC_Power_typ power[3]{};
  MC_Home_typ home[3]{};
  MC_KV_CalcCamFromSections_typ calc{};
  McCamPoint points[4]{};
  unsigned profile[(12u + 36u * 128u) / 4u]{};
  MC_KV_DownloadCamProfileData_typ download{};
  MC_GearIn_typ gear_in{};
  MC_CamIn_typ cam_in{};
  MC_MoveAbsolute_typ move1{}, move2{};
  MC_GearOut_typ gear_out{};
  MC_CamOut_typ cam_out{};
  MC_ReadActualPosition_typ pos3{};
  Step step = kPower;
  bool armed = false;  // the step's Execute inputs were taken low once
  uint64_t loops = 0, errors = 0;
  uint16_t last_error = 0;

  bool init() {
    zr_module* lib = zr_module_find("orv10_mc");
    if (!lib) return false;
    bool ok = bind(lib, "MC_Power", mc.power) && bind(lib, "MC_Home", mc.home) &&
              bind(lib, "MC_MoveAbsolute", mc.move_abs) && bind(lib, "MC_GearIn", mc.gear_in) &&
              bind(lib, "MC_GearOut", mc.gear_out) && bind(lib, "MC_KV_CalcCamFromSections", mc.calc_cam) &&
              bind(lib, "MC_KV_DownloadCamProfileData", mc.download) && bind(lib, "MC_CamIn", mc.cam_in) &&
              bind(lib, "MC_CamOut", mc.cam_out) && bind(lib, "MC_ReadActualPosition", mc.read_pos);
    static const char* const names[3] = {"X1", "X2", "X3"};
    for (int i = 0; ok && i < 3; ++i) {
      UDINT adr = 0;
      ok = ncaccess(0, names[i], &adr) == 0 && adr != 0;
      ax[i] = reinterpret_cast<ORV10AXIS_typ*>(static_cast<uintptr_t>(adr));
    }
    return ok;
  }

  bool fail(uint16_t id) {
    ++errors;
    last_error = id;
    return false;
  }
  template <class B>
  static void run(void (*fn)(B*), B& b, bool execute) {
    b.Execute = execute;
    fn(&b);
  }
  // The step's blocks with Execute low once (a new edge for each loop), then high.
  template <class B>
  bool edge(void (*fn)(B*), B& b) {
    run(fn, b, armed);
    return armed;
  }
  void next(Step s) {
    step = s;
    armed = false;
  }

  void cycle() {
    for (int i = 0; i < 3; ++i) {  // the axes stay switched on
      power[i].Axis = ax[i];
      power[i].Enable = 1;
      mc.power(&power[i]);
      if (power[i].Error) fail(power[i].ErrorID);
    }
    pos3.Axis = ax[2];
    pos3.Enable = 1;
    mc.read_pos(&pos3);
    const bool was_armed = armed;
    switch (step) {
      case kPower:
        if (power[0].Status && power[1].Status && power[2].Status) next(kHome);
        return;
      case kHome: {
        bool done = true;
        for (int i = 0; i < 3; ++i) {
          home[i].Axis = ax[i];
          home[i].HomingMode = 1;  // where it stands
          home[i].Execute = 1;
          mc.home(&home[i]);
          if (home[i].Error) fail(home[i].ErrorID);
          done = done && home[i].Done;
        }
        if (done) next(kCalc);
        return;
      }
      case kCalc:
        std::memset(points, 0, sizeof points);
        points[0].law = 4;  // polynomial of degree 5
        points[1].master = 40.0f, points[1].slave = 30.0f, points[1].law = 4;
        points[2].master = 80.0f, points[2].law = 1;  // a straight line, start and end equal: the dwell
        points[3].master = kPeriod, points[3].law = 0;  // the end
        calc.Points = static_cast<UDINT>(reinterpret_cast<uintptr_t>(points));
        calc.DataAddress = static_cast<UDINT>(reinterpret_cast<uintptr_t>(profile));
        calc.Execute = 1;
        mc.calc_cam(&calc);
        if (calc.Error) fail(calc.ErrorID);
        if (calc.Done) next(kDownload);
        return;
      case kDownload:
        download.Axis = ax[2];
        download.DataAddress = static_cast<UDINT>(reinterpret_cast<uintptr_t>(profile));
        download.Index = static_cast<uint16_t>(2u + (loops & 1u));
        download.Periodic = 1;
        edge(mc.download, download);
        if (download.Error) fail(download.ErrorID);
        if (was_armed && download.Done) next(kCouple);
        break;
      case kCouple:
        gear_in.Master = ax[0];
        gear_in.Slave = ax[1];
        gear_in.RatioNumerator = 2;
        gear_in.RatioDenominator = 1;
        gear_in.Acceleration = 100.0f;
        cam_in.Master = ax[0];
        cam_in.Slave = ax[2];
        cam_in.MasterScaling = cam_in.SlaveScaling = 1000.0f;
        if (!armed) cam_in.SlaveOffset = pos3.Position;  // the cam starts where X3 stands
        cam_in.MasterOffset = 0.0f;  // and where X1 stands
        cam_in.StartMode = 0;
        cam_in.CamTableID = download.Index;
        edge(mc.gear_in, gear_in);
        edge(mc.cam_in, cam_in);
        if (gear_in.Error) fail(gear_in.ErrorID);
        if (cam_in.Error) fail(cam_in.ErrorID);
        if (was_armed && gear_in.InGear && cam_in.InSync) next(kMove);
        break;
      case kMove:
        mc.gear_in(&gear_in);
        mc.cam_in(&cam_in);
        move1.Axis = ax[0];
        move1.Position = kPeriod;
        move1.Velocity = kVelocity;
        move1.Acceleration = move1.Deceleration = kAcc;
        edge(mc.move_abs, move1);
        if (move1.Error) fail(move1.ErrorID);
        if (was_armed && move1.Done) next(kUncouple);
        break;
      case kUncouple:
        gear_out.Axis = ax[1];
        cam_out.Axis = ax[2];
        edge(mc.gear_out, gear_out);
        edge(mc.cam_out, cam_out);
        if (gear_out.Error) fail(gear_out.ErrorID);
        if (cam_out.Error) fail(cam_out.ErrorID);
        if (was_armed && gear_out.Done && cam_out.Done) {
          run(mc.gear_in, gear_in, false);
          run(mc.cam_in, cam_in, false);
          next(kBack);
        }
        break;
      case kBack:
        move1.Position = move2.Position = 0.0f;
        move2.Axis = ax[1];
        move2.Velocity = 2 * kVelocity;
        move2.Acceleration = move2.Deceleration = 2 * kAcc;
        edge(mc.move_abs, move1);
        edge(mc.move_abs, move2);
        if (move1.Error) fail(move1.ErrorID);
        if (move2.Error) fail(move2.ErrorID);
        if (was_armed && move1.Done && move2.Done) {
          ++loops;
          next(kDownload);
        }
        break;
    }
    if (!was_armed) armed = true;
  }
};

App g_app;
void appProgram(void*) { g_app.cycle(); }

// ---- the controller -----------------------------------------------------------------

// The NC manager's network-cycle steps, of the loaded module.
struct NetCycSteps {
  void (*copy_input)(MC_NC_LIST*) = nullptr;
  void (*global)(MC_NC_LIST*, uint8_t) = nullptr;
  void (*copy_output)(MC_NC_LIST*) = nullptr;
  void (*start_cb)(void*) = nullptr;
  UDINT (*ready_cb)(void*) = nullptr;
  UDINT (*relout_cb)(void*) = nullptr;
  void** cam_transfer_control = nullptr;  // the slot of nc_cyc_entries
};

struct Controller {
  std::string why;  // empty when booted
  MC_NC_LIST* nc = nullptr;
  NetCycSteps steps;
  uint64_t start = 0, t = 0;  // the run's start and the simulated time since then [us]
  bool floor_notes = false;   // the floor's notification is in place
  UDINT faults = 0;           // a network cycle's outputs were late or not released

  Controller() { boot(); }
  void boot() {
    zr_platform_reset();
    zrsim::Config c;
    std::string text;
    const std::string dir = ZRSIM_BENCH_DIR;
    if (std::FILE* f = std::fopen((dir + "/zrsim_cycle.toml").c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
      std::fclose(f);
    }
    if (!zrsim::parseConfig(text, dir + "/zrsim_cycle.toml", c, why)) return;
    // the runner's set-up, in its order: networks and simulated drives, data modules,
    // libraries, library drives, task classes; then the loader's boot
    for (const zrsim::DriveNetworkSpec& d : c.drive_networks) {
      const ZR_PLK_IF_CFG cfg{d.name.c_str(), static_cast<USINT>(d.bus), d.cycle_us, d.protocol_version,
                              d.mux_prescale, 0};
      if (zr_plk_add_interface(&cfg) != 0) return void(why = "network");
      for (unsigned n : d.nodes)
        if (zr_plk_add_node(static_cast<USINT>(d.bus), static_cast<USINT>(n), FALSE) != 0) return void(why = "node");
    }
    if (!zrsim::installSimulatedDrives(c.simulated_drives, why)) return;
    if (!zrsim::installDataModules(c.data_modules, dir, why)) return;
    for (const zrsim::ModuleSpec& m : c.libraries)
      if (zr_module_load((std::string(ZR_BUILD_DIR) + "/" + m.file).c_str(), m.name.c_str(), nullptr) != ZR_LD_OK)
        return void(why = m.name + ": " + zr_loader_error());
    if (!zrsim::installLibraryDrives(c.simulated_drives, why)) return;
    const std::set<unsigned> hxr = zrsim::installedDeviceControllerClasses();
    for (const auto& [k, ms] : c.tasks)
      if (zr_taskclass_configure(static_cast<USINT>(k), ms * 1000u, hxr.count(k) ? 0u : ms * 1000u) != 0)
        return void(why = "task class");
    zr_loader_boot();
    const auto* ele = reinterpret_cast<const nc_list_ele*>(static_cast<uintptr_t>(zr_anchor_first_element()));
    nc = ele ? static_cast<MC_NC_LIST*>(ele->nc_list) : nullptr;
    if (!nc || nc->startup_err)
      return void(why = "the NC manager did not start (start-up error " + std::to_string(nc ? nc->startup_err : 0) +
                        ")");
    if (!g_app.init()) return void(why = "the motion library's blocks or the axes were not found");
    UDINT prog = 0;
    if (_cypCreateDynamicProg(1, &appProgram, nullptr, &prog) != 0) return void(why = "the application's program");
    zr_module* man = zr_module_find("orv10man");
    steps.copy_input = reinterpret_cast<void (*)(MC_NC_LIST*)>(moduleLocal(man, "NcNetCyc_SIOS_CopyInput"));
    steps.global = reinterpret_cast<void (*)(MC_NC_LIST*, uint8_t)>(moduleLocal(man, "NcNetCyc_Global_Funct"));
    steps.copy_output = reinterpret_cast<void (*)(MC_NC_LIST*)>(moduleLocal(man, "NcNetCyc_SIOS_CopyOutput"));
    steps.start_cb = reinterpret_cast<void (*)(void*)>(moduleLocal(man, "NcNetCyc_SIOS_StartCB"));
    steps.ready_cb = reinterpret_cast<UDINT (*)(void*)>(moduleLocal(man, "NcNetCyc_SIOS_ReadyCB"));
    steps.relout_cb = reinterpret_cast<UDINT (*)(void*)>(moduleLocal(man, "NcNetCyc_SIOS_RelOutCB"));
    auto* entries = static_cast<uint8_t*>(moduleLocal(man, "nc_cyc_entries"));
    if (!steps.copy_input || !steps.global || !steps.copy_output || !steps.start_cb || !steps.ready_cb ||
        !steps.relout_cb || !entries)
      return void(why = "the NC manager's network-cycle steps were not found in Orv10man's symbol table");
    steps.cam_transfer_control = reinterpret_cast<void**>(entries + kCamTransferSlot);
    start = zr_clock_now_us();
  }
  ~Controller() {
    usePath();
    zr_loader_shutdown();
    zr_platform_reset();
  }

  // The slot of the cam-transfer control in nc_cyc_entries (nc_steps.h).
  static const size_t kCamTransferSlot;

  // One 10 ms cycle of the runner's loop: 25 network cycles, the class cycle in the first.
  void cycle(bool pumps) {
    for (unsigned i = 0; i < kNetPerClass; ++i) {
      if (zr_sios_notification_count() != 0)
        faults |= zr_sios_network_cycle(kBus) & (ZR_SIOS_CYCLE_LATE | ZR_SIOS_CYCLE_RELEASE);
      if (i == 0) zr_taskclass_cycle(1);
      if (pumps) {
        zr_com_pump_background();
        zr_com_pump_events();
      }
      t += kNetUs;
      zr_task_run_until(start + t);
    }
  }

  // The NC manager's own notification (its task's start, ready and release functions).
  void usePath() {
    if (!floor_notes) return;
    _siosUnsubscribeNotification(nc->netcyc_handle);
    nc->netcyc_handle = subscribe(reinterpret_cast<ZR_SIOS_START_FN>(steps.start_cb),
                                  reinterpret_cast<ZR_SIOS_READY_FN>(steps.ready_cb),
                                  reinterpret_cast<ZR_SIOS_RELOUT_FN>(steps.relout_cb));
    floor_notes = false;
  }
  // The floor's notification: the task's steps called directly.
  void useFloor() {
    if (floor_notes) return;
    _siosUnsubscribeNotification(nc->netcyc_handle);
    nc->netcyc_handle = subscribe(&floorStart, &floorReady, &floorRelease);
    floor_notes = true;
  }
  UDINT subscribe(ZR_SIOS_START_FN s, ZR_SIOS_READY_FN r, ZR_SIOS_RELOUT_FN o) {
    const UDINT h = _siosSubscribeNotification(kImageName, kNotifyKind, s, nc, r, nc, o, nc, 1);
    _siosActivateNotification(h);
    return h;
  }

  static Controller* self;
  static void floorStart(void* arg) {
    auto* l = static_cast<MC_NC_LIST*>(arg);
    reinterpret_cast<UDINT (*)(ZR_IMG_CONSUMER*)>(l->zr_funct.pImgConsumerAct)(
        static_cast<ZR_IMG_CONSUMER*>(l->sios_consumer));
    l->sios_ready = 0;
    self->steps.copy_input(l);
    self->steps.global(l, 0);
  }
  static UDINT floorReady(void* arg) { return static_cast<MC_NC_LIST*>(arg)->sios_ready; }
  static UDINT floorRelease(void* arg) {
    auto* l = static_cast<MC_NC_LIST*>(arg);
    reinterpret_cast<void (*)(void)>(l->zr_funct.pSiosTakeDataTypeMutex)();
    self->steps.copy_output(l);
    reinterpret_cast<void (*)(void)>(l->zr_funct.pSiosReleaseDataTypeMutex)();
    l->sios_ready = 1;
    if (auto fn = reinterpret_cast<void (*)(MC_NC_LIST*)>(*self->steps.cam_transfer_control)) fn(l);
    return 1;
  }
};
Controller* Controller::self = nullptr;
const size_t Controller::kCamTransferSlot = offsetof(NC_CYC_ENTRIES, cam_transfer_control);

void BM_ZrsimCycle(benchmark::State& state) {
  // One controller for the program: the benchmark's runs go on with it (a booted NC
  // manager keeps kernel objects that a second boot in the same process finds).
  static Controller c;
  Controller::self = &c;
  if (!c.why.empty()) return state.SkipWithError(c.why.c_str());
  // to a moving application: the axes up, switched on, homed, the cam computed
  for (int i = 0; i < 3000 && g_app.step < App::kMove && g_app.errors == 0; ++i) c.cycle(true);
  if (g_app.errors != 0 || g_app.step < App::kMove) {
    static char text[96];
    std::snprintf(text, sizeof text, "the application did not start moving (step %d, %llu errors, last ErrorID %u)",
                  static_cast<int>(g_app.step), static_cast<unsigned long long>(g_app.errors), g_app.last_error);
    return state.SkipWithError(text);
  }
  if (c.nc->netcyc_handle == 0 || zr_sios_notification_count() != 1)
    return state.SkipWithError("the NC manager's network-cycle task is not installed");
  const uint64_t loops = g_app.loops;
  const uint64_t news = zrbench::hostNewCalls();
  const zr_heap_stats heap = zr_heap_get_stats();
  for (auto _ : state) c.cycle(true);
  const double net_cycles = static_cast<double>(state.iterations()) * kNetPerClass;
  const zr_heap_stats heap_after = zr_heap_get_stats();
  state.counters["host_allocs_per_network_cycle"] =
      benchmark::Counter(static_cast<double>(zrbench::hostNewCalls() - news) / net_cycles);
  state.counters["heap_allocs_per_network_cycle"] = benchmark::Counter(
      static_cast<double>((heap_after.allocs - heap.allocs) + (heap_after.reallocs - heap.reallocs)) / net_cycles);
  state.counters["app_loops"] = benchmark::Counter(static_cast<double>(g_app.loops - loops));
  zrbench::reportFloor(
      state,
      [&] {
        c.usePath();
        c.cycle(true);
      },
      [&] {
        c.useFloor();
        c.cycle(false);
      },
      20e-3, 9);
  c.usePath();
  for (int i = 0; i < 3; ++i) c.cycle(true);  // the path's task carries on where the floor left
  state.counters["app_errors"] = benchmark::Counter(static_cast<double>(g_app.errors));
  if (c.faults != 0) return state.SkipWithError("a network cycle's outputs were late or not released");
  if (g_app.errors != 0) {
    static char text[64];
    std::snprintf(text, sizeof text, "the application failed (last ErrorID %u)", g_app.last_error);
    state.SkipWithError(text);
  }
}
BENCHMARK(BM_ZrsimCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
