// The download of drive system modules over simulated drives with a boot loader: a boot
// loader replaced through the network initialisation, the cases that download nothing or
// fail a drive, the faults of the data module, the images read into descriptors, all
// drives of a basis initialisation side by side and by broadcast, and the pacing of the
// broadcasts on the simulated clock.
#include <gtest/gtest.h>
#include "boot/nc_boot_acyc.h"
#include "boot/nc_sysmod.h"
#include "nc_boot_fixture.hpp"
#include "nc_sysmod_image.hpp"
#include "syslog_logged.hpp"
#include "config/nc_config.h"
#include "zr/sim/syslog.h"

namespace {

using zrtest::SysMod;
using Ids = std::vector<uint16_t>;
using Cfg = std::function<void(ZR_DRIVE_BOOT_CFG&)>;
using Bytes = std::vector<uint8_t>;

class NcSysmod : public ::testing::Test, protected NcBootFixture {
 protected:
  void TearDown() override {
    zr_platform_reset();
    c = TestConfig{};
  }
  // The manager's module functions and its microsecond clock, as the start-up finds them.
  void platform_functions() {
    ASSERT_EQ(nc_zr_funct_find_module_functions(&l->zr_funct), 0u);
    UDINT a = 0;
    ASSERT_EQ(SystemGotSearch("_siosGetTimeUsec", &a, nullptr, 0), 0);
    l->zr_funct.pSiosGetTimeUsec = reinterpret_cast<void*>(static_cast<uintptr_t>(a));
  }
  void boot_one(Cfg cfg, bool reset_after_download = true) {
    c.sec.skip_reset_check = reset_after_download;
    build_boot(cfg);
    platform_functions();
  }
  unsigned run(ErrorRecord* out) {
    ErrorRecord err{};
    unsigned r = 99;
    idle([&] { r = NetworkInit(l, m, &err, 0); });
    *out = err;
    return r;
  }
  static ZR_DRIVE_DOWNLOAD received(USINT node, Bytes* image = nullptr) {
    ZR_DRIVE_DOWNLOAD d{};
    Bytes buf(4096);
    zr_drive_boot_download(kBus, node, &d, buf.data(), static_cast<UDINT>(buf.size()));
    if (image) *image = Bytes(buf.begin(), buf.begin() + std::min<size_t>(d.received, buf.size()));
    return d;
  }
  // Acyclic writes (ParID and data length) the drive received since the log was cleared.
  std::vector<std::pair<uint16_t, uint16_t>> writes(USINT node) const {
    std::vector<std::pair<uint16_t, uint16_t>> v;
    for (UDINT i = 0; i < zr_drive_log_count(kBus, node); ++i) {
      ZR_DRIVE_LOG g{};
      if (zr_drive_log_get(kBus, node, i, &g) && g.transport != ZR_DRIVE_CYCLIC && g.service == 1)
        v.emplace_back(g.par_id, g.length);
    }
    return v;
  }
  // The three warnings of a boot loader that is not replaced, with the node number.
  static unsigned too_low_warnings(UDINT node) {
    unsigned n = 0;
    for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
      zr_syslog_entry e{};
      zr_syslog_get(i, &e);
      const std::string t = e.text;
      n += e.number == NC_LOG_WARN && e.cls == 2 && e.info == node &&
           (t == "ORVANT NodeNr (see Bin.Data)" || t == "NCBSL version is too low" || t == "Transfer will not be executed");
    }
    return n;
  }
  // An error of the manager's own (the simulated drive answers no hardware information,
  // whose reads leave the drive's error 2 in the objects).
  static bool manager_error(const NC_OBJ_ELE* e) {
    for (const ErrorRecord& r : errors(e))
      if (r.Number >= 32000) return true;
    return false;
  }
  static bool has_error(const NC_OBJ_ELE* e, uint16_t number, uint32_t info) {
    for (const ErrorRecord& r : errors(e))
      if (r.Number == number && r.Info == info) return true;
    return false;
  }
};

TEST_F(NcSysmod, OddBootLoaderIsReplacedThroughTheNetworkInitialisation) {
  boot_one([](ZR_DRIVE_BOOT_CFG& b) { b.bsl_version = 0x0207; });
  SysMod bsl;
  bsl.version = 0x0204;
  bsl.length = 600;
  const Bytes image = zrtest::sysmod_image(bsl);
  ASSERT_EQ(zrtest::install_sysmod("orv10bsl", image), 0u);
  zr_drive_log_clear(kBus, kNode);

  ErrorRecord err{};
  ASSERT_EQ(run(&err), 0u) << err.Number;
  EXPECT_EQ(m->net_phase, 90u);
  EXPECT_EQ(events(NC_EV_NET_PHASE), (std::vector<uint8_t>{20, 10, 30, 50, 60, 70, 80, 90}))
      << "phase 30 while the boot loader goes down";

  const auto w = writes(kNode);
  const auto open = std::find(w.begin(), w.end(), std::make_pair(uint16_t{1001}, uint16_t{4}));
  ASSERT_NE(open, w.end()) << "the block write opened with the length";
  const std::vector<std::pair<uint16_t, uint16_t>> data(open, open + 5);
  EXPECT_EQ(data, (std::vector<std::pair<uint16_t, uint16_t>>{{1001, 4}, {1070, 252}, {1070, 252}, {1071, 96}, {1053, 0}}))
      << "two full segments, the last one with the 96 bytes left, then the burn";
  Bytes got;
  const ZR_DRIVE_DOWNLOAD d = received(kNode, &got);
  EXPECT_EQ(d.par_id, 1001u);
  EXPECT_EQ(d.length, 600u);
  EXPECT_EQ(d.segments, 3u);
  ASSERT_EQ(got.size(), 600u) << "the drive received exactly the module";
  EXPECT_TRUE(std::equal(image.begin(), image.end(), got.begin())) << "the module as it is";

  EXPECT_EQ(zr_drive_boot_resets(kBus, kNode), 2u) << "reset before and after the download";
  const NC_BOOT_MOD* b = nc_boot(m);
  EXPECT_EQ(b->bsl.version, 0x0204u) << "read back after the reset";
  EXPECT_EQ(b->bsl.length, 600u);
  EXPECT_EQ(std::memcmp(b->bsl.stamp, bsl.stamp, 5), 0);
  EXPECT_EQ(b->dl.err.Number, 0u);
  EXPECT_FALSE(manager_error(ax_ele));
  EXPECT_EQ(zr_mo_attach_balance(), 0) << "the data module detached again";
}

TEST_F(NcSysmod, CasesOfOneDrive) {
  struct Row {
    const char* what;
    uint16_t on_drive, in_module;  // boot-loader versions; module 0: no "orv10bsl"
    Cfg cfg;
    bool reset_after_download;
    uint16_t number;               // the network initialisation's error
    uint32_t info;
    UDINT segments, resets;
    unsigned warnings;
    std::function<void()> fault = [] {};  // put on the drive before the initialisation
  };
  auto refuse = [](UINT par_id) { return [par_id] { zr_drive_error(kBus, kNode, par_id, 5, 0, TRUE); }; };
  const Row rows[] = {
      {"no orv10bsl", 0x0207, 0, [](ZR_DRIVE_BOOT_CFG&) {}, true, 0, 0, 0, 1, 0},
      {"even boot loader above the module's", 0x0206, 0x0204, [](ZR_DRIVE_BOOT_CFG&) {}, true, 0, 0, 0, 1, 3},
      {"equal module", 0x0204, 0x0204, [](ZR_DRIVE_BOOT_CFG& b) { b.bsl_length = 600; }, true, 0, 0, 0, 1, 0},
      {"burn status 0x80", 0x0207, 0x0204, [](ZR_DRIVE_BOOT_CFG& b) { b.burn_result = 0x80; }, true,
       NC_ERR_DL_BURN, 128, 3, 1, 0},
      {"software reset after download off", 0x0207, 0x0204, [](ZR_DRIVE_BOOT_CFG&) {}, false,
       NC_ERR_RESTART_AFTER_DL, 0, 3, 1, 0},
      {"read back the older way", 0x0207, 0x0204, [](ZR_DRIVE_BOOT_CFG& b) { b.no_ident = 1; }, true, 0, 0, 3, 2, 0},
      {"block write refused", 0x0207, 0x0204, [](ZR_DRIVE_BOOT_CFG&) {}, true, NC_ERR_DL_OPEN, 0, 0, 1, 0, refuse(1001)},
      {"segment refused", 0x0207, 0x0204, [](ZR_DRIVE_BOOT_CFG&) {}, true, NC_ERR_DL_RESPONSE, 0, 0, 1, 0, refuse(1070)},
      {"burn refused", 0x0207, 0x0204, [](ZR_DRIVE_BOOT_CFG&) {}, true, NC_ERR_DL_BURN_CMD, 0, 3, 1, 0, refuse(1053)},
      {"burn status refused", 0x0207, 0x0204, [](ZR_DRIVE_BOOT_CFG&) {}, true, NC_ERR_DL_BURN_READ, 0, 3, 1, 0,
       refuse(1054)},
      {"module reads back different after the reset", 0x0207, 0x0204,
       [](ZR_DRIVE_BOOT_CFG& b) { b.keep_old_module = TRUE; }, true, NC_ERR_DL_DIFFERENT, 0, 3, 2, 0},
      {"burn never ends", 0x0207, 0x0204, [](ZR_DRIVE_BOOT_CFG& b) { b.burn_us = 200'000'000; }, true,
       NC_ERR_DL_BURN_TIMEOUT, 1, 3, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boot_one(
        [&](ZR_DRIVE_BOOT_CFG& b) {
          row.cfg(b);
          b.bsl_version = row.on_drive;
        },
        row.reset_after_download);
    SysMod bsl;
    bsl.version = row.in_module;
    const uint8_t drive_stamp[5] = {26, 12, 27, 10, 30};  // the simulated drive's
    std::memcpy(bsl.stamp, drive_stamp, 5);
    if (row.on_drive != row.in_module) bsl.stamp[4] = 0;
    if (row.in_module) {
      ASSERT_EQ(zrtest::install_sysmod("orv10bsl", zrtest::sysmod_image(bsl)), 0u);
    }
    row.fault();
    zr_syslog_clear();
    nc_boot(m)->dl.err.Number = NC_ERR_DL_BURN_CMD;  // left by an earlier transfer: fails nothing now
    ErrorRecord err{};
    const unsigned r = run(&err);
    EXPECT_EQ(r, row.number ? 1u : 0u);
    EXPECT_EQ(err.Number, row.number);
    EXPECT_EQ(err.Info, row.info);
    EXPECT_EQ(nc_boot(m)->dl.err.Number, row.number);
    EXPECT_EQ(received(kNode).segments, row.segments);
    EXPECT_EQ(zr_drive_boot_resets(kBus, kNode), row.resets) << "a failed drive is not reset again";
    EXPECT_EQ(too_low_warnings(kNode), row.warnings);
    if (row.number) {
      EXPECT_TRUE(has_error(ax_ele, row.number, row.info)) << "the error reaches the objects";
      if (row.number == NC_ERR_DL_OPEN || row.number == NC_ERR_DL_RESPONSE) {
        EXPECT_TRUE(has_error(ax_ele, 5, 0)) << "and so does the drive's answer that caused it";
      }
      EXPECT_EQ(writes(kNode).back().first, NC_PAR_WRITE_ABORT) << "the block write of a marked drive is given up";
      EXPECT_NE(m->net_phase, 90u);
    } else {
      EXPECT_EQ(m->net_phase, 90u);
      EXPECT_FALSE(manager_error(ax_ele));
    }
    TearDown();
  }
}

TEST_F(NcSysmod, FaultsOfTheDataModuleReachEveryDrive) {
  struct Row {
    const char* what;
    const char* name;
    std::function<Bytes()> image;
    uint16_t number;
    const char* logged;
  };
  const Row rows[] = {
      {"neither wrapper nor system module", "orv10bsl",
       [] {
         Bytes v = zrtest::sysmod_image(SysMod{});
         v[2] = 'X';
         return v;
       },
       NC_ERR_DL_NCBSL_TYPE, "NCBSL 'orv10bsl': Error occured"},
      {"wrapper of a wrapper", "orv10sys",
       [] { return zrtest::sysmod_wrapper(zrtest::sysmod_wrapper(zrtest::sysmod_image(SysMod{}))); },
       NC_ERR_DL_NCSYS_TYPE, "NCSYS 'orv10sys': Error occured"},
      {"operating system of another version", "orv10sys",
       [] {
         SysMod s;
         s.version = 0x5102;
         return zrtest::sysmod_image(s);
       },
       NC_ERR_DL_NCSYS_VERSION, "NCSYS 'orv10sys': Error occured"},
      {"module shorter than its header says", "orv10bsl",
       [] {
         SysMod s;
         s.version = 0x0204;
         Bytes v = zrtest::sysmod_image(s);
         zrtest::put_be32(v, 14, 900);
         return v;
       },
       NC_ERR_DL_NCBSL_READ, "NCBSL 'orv10bsl': Error occured"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boot_one([](ZR_DRIVE_BOOT_CFG& b) {
      b.bsl_version = 0x0207;
      b.os_version = 0x5093;
    });
    ASSERT_EQ(zrtest::install_sysmod(row.name, row.image()), 0u);
    zr_syslog_clear();
    ErrorRecord err{};
    EXPECT_EQ(run(&err), 1u);
    EXPECT_EQ(err.Number, row.number);
    EXPECT_TRUE(zrtest::logged(row.logged));
    EXPECT_EQ(m->auto_init_off, 1u) << "the automatic initialisation is switched off";
    EXPECT_TRUE(has_error(ax_ele, row.number, 0));
    EXPECT_EQ(zr_drive_boot_resets(kBus, kNode), 1u);
    TearDown();
  }
}

TEST_F(NcSysmod, ImagesIntoDescriptors) {
  SysMod a, b2;
  a.version = 0x0204, a.length = 300, a.ids = 0x14, a.hw = 0x02;
  b2.version = 0x0205, b2.length = 700, b2.ids = 255, b2.single_id = 9, b2.hw = 0x3F;
  const Bytes pa = zrtest::sysmod_image(a), pb = zrtest::sysmod_image(b2, 1);
  struct Row {
    const char* what;
    Bytes image;
    std::vector<NC_SYSMOD_DESC> expect;  // offset, length, ParID, version and the ranges
  };
  auto desc = [](uint32_t ofs, const SysMod& s, uint8_t lo, uint8_t hi, uint8_t hlo, uint8_t hhi) {
    NC_SYSMOD_DESC d{};
    d.offset = ofs;
    d.length = s.length;
    d.par_id = s.par_id;
    d.version = s.version;
    d.id_lo = lo, d.id_hi = hi, d.hw_lo = hlo, d.hw_hi = hhi;
    return d;
  };
  const Row rows[] = {
      {"one module", pa, {desc(0, a, 1, 4, 0, 2)}},
      {"wrapper", zrtest::sysmod_wrapper(pa), {desc(zrtest::kSysModHeader, a, 1, 4, 0, 2)}},
      {"container of two", zrtest::sysmod_container({pa, pb}, 0x0204),
       {desc(zrtest::kSysModBody, a, 1, 4, 0, 2), desc(zrtest::kSysModBody + 300, b2, 9, 9, 3, 15)}},
      {"wrapped container", zrtest::sysmod_wrapper(zrtest::sysmod_container({pb}, 0x0204)),
       {desc(zrtest::kSysModHeader + zrtest::kSysModBody, b2, 9, 9, 3, 15)}},
      {"container whose second module is cut", [&] {
         Bytes v = zrtest::sysmod_container({pa, pb}, 0x0204);
         v.resize(zrtest::kSysModBody + 300 + 20);
         return v;
       }(), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    build(false);
    platform_functions();
    ASSERT_EQ(zrtest::install_sysmod("orv10bsl", row.image), 0u);
    NC_SYSMOD_LIST* x = nc_sysmod_list(l);
    NC_MOD_PROPS p{};
    get_ncmod_properties_by_name(&l->zr_funct, "orv10bsl", &p);
    ASSERT_EQ(l->zr_funct.pMoAttach(p.handle), 0u);
    x->reader = NC_SYSMOD_READER{l->zr_funct.pMoReadS, p.handle, nullptr, static_cast<uint32_t>(row.image.size())};
    init_ncsysmod(l, "orv10bsl", 1);
    EXPECT_EQ(x->err.Number, 0u);
    ASSERT_EQ(x->count, row.expect.size());
    for (size_t i = 0; i < row.expect.size(); ++i) {
      const NC_SYSMOD_DESC& g = x->desc[i];
      const NC_SYSMOD_DESC& e = row.expect[i];
      EXPECT_EQ(g.offset, e.offset) << i;
      EXPECT_EQ(g.length, e.length) << i;
      EXPECT_EQ(g.par_id, e.par_id) << i;
      EXPECT_EQ(g.version, e.version) << i;
      EXPECT_EQ((std::vector<int>{g.id_lo, g.id_hi, g.hw_lo, g.hw_hi}), (std::vector<int>{e.id_lo, e.id_hi, e.hw_lo, e.hw_hi}))
          << i;
    }
    EXPECT_EQ(nc_boot_list(l)->sysmod_flags & 1u, 1u) << "the boot loaders were read";
    clear_ncsysmod_struct(l);
    l->zr_funct.pMoDetach(p.handle);
    TearDown();
  }
}

class NcSysmodBasis : public NcSysmod {
 protected:
  void two(std::function<void(ZR_DRIVE_BOOT_CFG&)> second = [](ZR_DRIVE_BOOT_CFG&) {}) {
    c.sec.skip_reset_check = 1;
    c.sec.sysmod_bcast = 1;
    build_two();
    platform_functions();
    ZR_DRIVE_BOOT_CFG b2;
    zr_drive_boot_defaults(&b2);
    second(b2);
    zr_drive_boot_on(kBus, 2, &b2);
  }
  void basis() {
    idle([&] {
      BasisInitExecute(l, 10);
      BasisInitEpilogue(l, 10);
    });
  }
};

TEST_F(NcSysmodBasis, FailedDriveIsSkippedTheOtherGoesOn) {
  two([](ZR_DRIVE_BOOT_CFG& b) { b.burn_result = 0x80; });
  SysMod os;
  os.version = 0x5093;
  os.par_id = 1002;
  os.length = 1000;
  ASSERT_EQ(zrtest::install_sysmod("orv10sys", zrtest::sysmod_image(os)), 0u);
  basis();
  EXPECT_EQ(m->net_phase, 90u);
  EXPECT_EQ(nc_boot(m)->os.version, 0x5093u);
  EXPECT_EQ(m2->netinit_err.Number, 0xFFFFu) << "the download has reported its own error";
  EXPECT_EQ(nc_boot(m2)->dl.err.Number, NC_ERR_DL_BURN);
  EXPECT_EQ(nc_boot(m2)->dl.err.Info, 0x80u);
  EXPECT_NE(m2->net_phase, 90u);
  EXPECT_EQ(zr_drive_boot_starts(kBus, 2), 0u);
}

TEST_F(NcSysmodBasis, OperatingSystemByBroadcastUnlessADriveCannotTakeIt) {
  for (const uint8_t second_id : {uint8_t{4}, uint8_t{1}}) {
    SCOPED_TRACE(second_id);
    two([&](ZR_DRIVE_BOOT_CFG& b) { b.drive_id = second_id; });
    SysMod os;
    os.version = 0x5093;
    os.par_id = 1002;
    os.length = 1000;  // three full segments and 244 bytes
    const Bytes image = zrtest::sysmod_image(os);
    ASSERT_EQ(zrtest::install_sysmod("orv10sys", image), 0u);
    basis();
    const bool broadcast = second_id != 1;
    EXPECT_EQ(zr_plk_frame_count(kBus, ZR_PLK_BROADCAST), broadcast ? 3u : 0u);
    for (NC_MOD* x : {m, m2}) {
      SCOPED_TRACE(x->node);
      EXPECT_EQ(x->net_phase, 90u);
      EXPECT_EQ(nc_boot(x)->os.version, 0x5093u);
      Bytes got;
      const ZR_DRIVE_DOWNLOAD d = received(x->node, &got);
      EXPECT_EQ(d.segments, 4u);
      EXPECT_TRUE(std::equal(image.begin(), image.end(), got.begin()));
      UDINT by_broadcast = 0;
      std::vector<uint64_t> sent_at;
      for (UDINT i = 0; i < zr_drive_log_count(kBus, x->node); ++i) {
        ZR_DRIVE_LOG g{};
        if (zr_drive_log_get(kBus, x->node, i, &g) && g.transport == ZR_DRIVE_BROADCAST) {
          ++by_broadcast;
          sent_at.push_back(g.time_us);
        }
      }
      EXPECT_EQ(by_broadcast, broadcast ? 3u : 0u);
      for (size_t i = 1; i < sent_at.size(); ++i)
        EXPECT_GE(sent_at[i] - sent_at[i - 1], 1000u) << "a broadcast only once the channel is free again";
    }
    TearDown();
  }
}

TEST_F(NcSysmod, BroadcastsArePacedByTheCycleAndTheFreeChannel) {
  struct Row {
    UDINT cycle_us, busy_us;
    uint32_t first_ok_us;  // after the last broadcast
  };
  const Row rows[] = {
      {400, 100, 800},    // two cycles after the last one
      {400, 700, 1100},   // one cycle after the channel became free
      {300, 100, 800},    // the cycle counts as at least 400 us
      {1000, 100, 100},   // from 800 us on only the free channel counts
      {1000, 1500, 1500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cycle_us * 10000 + row.busy_us);
    build(false);
    platform_functions();
    zr_plk_set_broadcast_busy(kBus, row.busy_us);
    NC_SYSMOD_BCAST bc{};
    bc.cycle_us = row.cycle_us;
    bc.ident = zr_plk_ident(kBus, 255);
    bc.plk = &plk;
    const uint8_t frame[8] = {0, 1, 0x2E, 0x04, 1, 2, 3, 4};
    UDINT sent = 0;
    ASSERT_EQ(plAcycWrite(bcast, frame, sizeof frame, &sent), 0u);
    bc.last_us = static_cast<uint32_t>(zr_clock_now_us());
    uint32_t waited = 0;
    while (!ncsys_dl_broadcast_next_requ_ok_PlkIf(l, &bc) && waited < 10000) {
      zr_clock_advance_us(50);
      waited += 50;
    }
    EXPECT_EQ(waited, row.first_ok_us);
    TearDown();
  }
}

}  // namespace
