// The boot personality of a simulated network drive (zr/sim/drive_boot.h): boot loader
// and operating system, identification and module data, general status and
// synchronisation, in front of whatever behaviour the node had before.
#include "drive/drive_blocks.hpp"
#include "drive/drive_download.hpp"
#include "plk/drive_node.hpp"
#include "plk/plk_net.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/drive_blocks.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/drive_hwinfo.h"
#include "zr/sim/reset.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zr::drive {
namespace {

constexpr UINT kErrUnknown = 1, kErrAbsent = 2, kErrOpen = 8;
constexpr uint32_t kSyncBit = 1u << 20;
constexpr unsigned kSectionOfs = 29;
constexpr uint32_t kTraceMaxLength = 8192;  // ParID 144 until written
// The hardware information's ParIDs.
constexpr UINT kHwSelect = 10240, kHwLastEprom = 10312, kHwPowerStages = 1162, kHwSlots = 1170;
constexpr UINT kHwOrderText = 1171, kHwMotorData = 1547;
constexpr size_t kHwOrderLen = 18, kHwSerialLen = 16, kHwMotorLen = 48;
// "Status: General bits": homing active (a homing's result is the behaviour's home-valid
// word, 466, which the personality leaves alone).
constexpr UINT kGenHoming = 0x80u;

class BootDrive {
 public:
  BootDrive(zr::plk::NodeRec& rec, const ZR_DRIVE_BOOT_CFG& cfg)
      : rec_(rec), cfg_(cfg), inner_(rec.drive.behaviour), boot_(cfg.boot_state) {
    if (boot_ == 32) started_ = 1;  // running since power-on: enabled and synchronous
  }

  UINT read(zr_drive_node_view* v, USINT ch, UINT id, USINT* data, UINT* len, UDINT* info) {
    const uint64_t now = v->now_us;
    switch (id) {
      case 1052: return put16(data, len, static_cast<uint16_t>(boot_));
      case 178: {
        uint32_t s = 0x01u;
        if (boot_ == 32 && started_ > 1 && now < started_ + cfg_.par_enable_us) s |= 0x30u;
        return put32(data, len, s | homing_bits(v, ch));
      }
      case 1054: {
        UINT s = cfg_.burn_status;
        download_.burn_status(now, &s);
        return put16(data, len, static_cast<uint16_t>(s));
      }
      case 1438:
        if (cfg_.no_ident) return kErrUnknown;
        if (!block_.empty()) return kErrOpen;
        block_ = ident_block();
        offset_ = 0;
        return put32(data, len, static_cast<uint32_t>(block_.size()));
      case 1001: case 1002: {
        if (id == 1002 && cfg_.no_os) return kErrAbsent;
        selected_ = id;
        return put32(data, len, id == 1001 ? cfg_.bsl_length : cfg_.os_length);
      }
      case 1010: return put16(data, len, static_cast<uint16_t>(selected_ == 1001 ? cfg_.bsl_version : cfg_.os_version));
      case 1011: {
        std::memcpy(data, selected_ == 1001 ? bsl_stamp_ : os_stamp_, 5);
        *len = 5;
        return 0;
      }
      case 1064:
        if (block_.empty()) return behind_read(v, ch, id, data, len, info, 0);
        return put32(data, len, static_cast<uint32_t>(block_.size() > offset_ ? block_.size() - offset_ : 0));
      case 1060: case 1061: {
        if (block_.empty() && blocks_.reader().open) return blocks_.reader().next(v, id, data, len);
        if (block_.empty() && seg_.open) return seg_.next(v, id, data, len);
        // Segments of another block (a data block, an order text) are the behaviour's.
        if (block_.empty()) return behind_read(v, ch, id, data, len, info, kErrAbsent);
        const size_t left = block_.size() > offset_ ? block_.size() - offset_ : 0;
        const size_t n = std::min<size_t>(left, ZR_DRIVE_DATA_MAX);
        std::memcpy(data, block_.data() + offset_, n);
        *len = static_cast<UINT>(n);
        offset_ += n;
        if (id == 1061 || offset_ >= block_.size()) block_.clear();
        return 0;
      }
      default: {
        if (blocks_.knows(id)) {
          seg_.open = false;
          return blocks_.open_read(id, data, len);
        }
        if (hw_on_ && hw_par(id)) {
          const UINT h = hw_read(ch, id, data, len, info);
          if (h != kErrUnknown || !inner_.read || id == kHwOrderText || id == kHwMotorData) return h;
        }
        const UINT r = inner_.read ? inner_.read(inner_.ctx, v, ch, id, data, len, info) : kErrUnknown;
        return r == kErrUnknown ? kept_read(ch, id, data, len, r) : r;
      }
    }
  }

  // The homing bit of "Status: General bits" from the behaviour behind: 0x80 while it
  // homes (its own 178). Bit 0x200 of 178 is the NC manager's "end without marking the
  // group" after its controller group's lists, never a homing result.
  UINT homing_bits(zr_drive_node_view* v, USINT ch) {
    if (!inner_.read || boot_ != 32) return 0;
    USINT d[ZR_DRIVE_DATA_MAX] = {0};
    UINT n = 0;
    UDINT info = 0;
    if (inner_.read(inner_.ctx, v, ch, 178, d, &n, &info) == 0 && n >= 1) return d[0] & kGenHoming;
    return 0;
  }

  UINT write(zr_drive_node_view* v, USINT ch, UINT id, const USINT* data, UINT len, UDINT* info) {
    const uint64_t now = v->now_us;
    if (blocks_.writing() && (id == 1070 || id == 1071)) return blocks_.segment(id, data, len);
    UINT answer = 0;
    if (download_.write(id, data, len, cfg_, now, &answer)) return answer;
    switch (id) {
      case 1050:
        ++resets_;
        restart(now, cfg_.reset_to, 4);
        // the behaviour behind restarts too (what it keeps, such as an absolute encoder's
        // count, is its own); its answer is the boot loader's
        if (inner_.write) (void)inner_.write(inner_.ctx, v, ch, id, data, len, info);
        *info = 0;
        if (cfg_.lose_reset_answer && rec_.drive.lose[ZR_DRIVE_LOSE_ANSWER] < ZR_DRIVE_FOREVER - 1)
          ++rec_.drive.lose[ZR_DRIVE_LOSE_ANSWER];  // a silent drive stays silent
        return 0;
      case 1051:
        if (len < 1 || data[0] != 24) return kErrUnknown;
        ++starts_;
        restart(now, 32, cfg_.state_after);
        return 0;
      case 1013:
        if (cfg_.refuse_section) return kErrUnknown;
        if (!block_.empty()) return kErrOpen;
        block_.assign(kSectionOfs + 6, 0);
        block_[kSectionOfs] = cfg_.drive_id;
        block_[kSectionOfs + 3] = cfg_.hw_version;
        offset_ = 0;
        return 0;
      case 1063: {
        if (block_.empty()) {
          const UINT r = inner_.write ? inner_.write(inner_.ctx, v, ch, id, data, len, info) : kErrUnknown;
          if (r != kErrUnknown) return r;
        }
        uint32_t o = 0;
        std::memcpy(&o, data, std::min<UINT>(len, 4));
        offset_ = o;
        return 0;
      }
      case 1062: case 1072: {
        const bool own = !block_.empty() || seg_.open || blocks_.reader().open || (id == 1072 && blocks_.writing());
        if (id == 1072) {
          download_.abort();
          blocks_.abort();
        }
        seg_.open = false;
        blocks_.reader().open = false;
        block_.clear();
        if (own) return 0;
        const UINT r = inner_.write ? inner_.write(inner_.ctx, v, ch, id, data, len, info) : kErrUnknown;
        return r == kErrUnknown ? 0 : r;
      }
      default: {
        if (blocks_.knows(id)) return blocks_.open_write(id, data, len);
        if (hw_on_ && id == kHwSelect && len >= 2) {
          hw_selected_ = static_cast<UINT>(data[0] | data[1] << 8);  // a cyclic frame carries 6 bytes
          // the drive's behaviour selects as well: it answers the values not given here
          if (inner_.write) (void)inner_.write(inner_.ctx, v, ch, id, data, len, info);
          return 0;
        }
        const UINT r = inner_.write ? inner_.write(inner_.ctx, v, ch, id, data, len, info) : kErrUnknown;
        return r == kErrUnknown ? kept_write(ch, id, data, len, r) : r;
      }
    }
  }

  void cycle(zr_drive_node_view* v) {
    const bool sync = boot_ == 32 && (started_ == 1 || (started_ > 1 && v->now_us >= started_ + cfg_.sync_us));
    for (unsigned c = 0; c < kChannels; ++c) v->status[c] = sync ? (v->status[c] | kSyncBit) : (v->status[c] & ~kSyncBit);
    if (inner_.cycle) inner_.cycle(inner_.ctx, v);
  }

  // A read of the behaviour behind; `unknown` when it does not know the ParID.
  UINT behind_read(zr_drive_node_view* v, USINT ch, UINT id, USINT* data, UINT* len, UDINT* info, UINT unknown) {
    const UINT r = inner_.read ? inner_.read(inner_.ctx, v, ch, id, data, len, info) : kErrUnknown;
    if (r != kErrUnknown) return r;
    if (unknown == 0) return put32(data, len, 0);
    *info = 0;
    return unknown;
  }

  // The hardware information (zr/sim/drive_hwinfo.h).
  void hw_value(UINT component, UINT par_id, uint32_t value) { hw_on_ = true; hw_[component].v[par_id] = value; }
  void hw_order(UINT component, const char* order) { hw_on_ = true; hw_[component].order = order ? order : ""; }
  void hw_clear(UINT component) { hw_on_ = true; hw_[component] = HwComp{}; }
  void hw_motor(unsigned ch, const char* serial, const char* order) {
    hw_on_ = true;
    motor_serial_[ch] = serial ? serial : "";
    motor_order_[ch] = order ? order : "";
  }

  DataBlocks& blocks() { return blocks_; }
  UINT boot() const { return boot_; }
  const ZR_DRIVE_BEHAVIOUR& inner() const { return inner_; }
  UDINT resets() const { return resets_; }
  UDINT starts() const { return starts_; }
  const SysModDownload& download() const { return download_; }

 private:
  void restart(uint64_t now, UINT to, UINT then) {
    BurnedModule mod;
    if (download_.take_burned(mod) && !cfg_.keep_old_module) {
      const bool bsl = mod.par_id == 1001;
      (bsl ? cfg_.bsl_length : cfg_.os_length) = mod.length;
      (bsl ? cfg_.bsl_version : cfg_.os_version) = mod.version;
      std::memcpy(bsl ? bsl_stamp_ : os_stamp_, mod.stamp, 5);
    }
    boot_ = to;
    started_ = to == 32 ? std::max<uint64_t>(now, 2) : 0;
    block_.clear();
    rec_.state = zr::plk::StateSchedule{2, then, now + std::max<UDINT>(cfg_.reset_us, 1)};
  }
  std::vector<uint8_t> ident_block() const {
    std::vector<uint8_t> b(28, 0);
    b[0] = cfg_.drive_id;
    b[1] = cfg_.hw_version;
    auto sys = [&](size_t at, UDINT length, UINT version, const uint8_t* stamp) {
      std::memcpy(&b[at], &length, 4);
      const uint16_t v = static_cast<uint16_t>(version);
      std::memcpy(&b[at + 4], &v, 2);
      std::memcpy(&b[at + 6], stamp, 5);
    };
    sys(4, cfg_.os_length, cfg_.os_version, os_stamp_);
    sys(16, cfg_.bsl_length, cfg_.bsl_version, bsl_stamp_);
    return b;
  }
  // The operating system's own defaults that the behaviour behind does not know.
  static UINT kept_length(UINT id) {
    switch (id) {
      case 144: case 626: case 189: case 1179: return 4;
      case 110: return 2;
      default: return 0;
    }
  }
  UINT kept_read(USINT ch, UINT id, USINT* data, UINT* len, UINT unknown) {
    const UINT n = kept_length(id);
    if (!n || ch >= kChannels) return unknown;
    auto it = kept_.find(id * kChannels + ch);
    uint32_t v = it != kept_.end() ? it->second : (id == 144 ? kTraceMaxLength : 0);
    std::memcpy(data, &v, n);
    *len = n;
    return 0;
  }
  UINT kept_write(USINT ch, UINT id, const USINT* data, UINT len, UINT unknown) {
    const UINT n = kept_length(id);
    if (!n || ch >= kChannels) return unknown;
    uint32_t v = 0;
    std::memcpy(&v, data, std::min(n, len));
    kept_[id * kChannels + ch] = v;
    return 0;
  }
  static bool hw_par(UINT id) {
    return (id >= kHwSelect && id <= kHwLastEprom) || id == kHwPowerStages || id == kHwSlots || id == kHwOrderText ||
           id == kHwMotorData;
  }
  // A read of the hardware information: a value not given answers error 1 (the read then
  // goes to the drive's behaviour, but for the order text and the motor data).
  UINT hw_read(USINT ch, UINT id, USINT* data, UINT* len, UDINT* info) {
    *info = 0;
    if (ch >= kChannels) return kErrUnknown;
    if (id == kHwOrderText || id == kHwMotorData) {
      std::vector<uint8_t> b(id == kHwOrderText ? kHwOrderLen : kHwMotorLen, 0);
      if (id == kHwOrderText) {
        const std::string& t = hw_[hw_selected_].order;
        std::memcpy(b.data(), t.data(), std::min(t.size(), b.size()));
      } else {
        std::memcpy(b.data(), motor_serial_[ch].data(), std::min<size_t>(motor_serial_[ch].size(), kHwSerialLen));
        std::memcpy(b.data() + kHwSerialLen, motor_order_[ch].data(),
                    std::min<size_t>(motor_order_[ch].size(), kHwMotorLen - kHwSerialLen));
      }
      const uint32_t n = static_cast<uint32_t>(b.size());
      seg_.start(std::move(b));
      blocks_.reader().open = false;
      return put32(data, len, n);
    }
    auto c = hw_.find(hw_selected_);
    if (c == hw_.end()) return kErrUnknown;
    auto it = c->second.v.find(id);
    if (it == c->second.v.end()) return kErrUnknown;
    std::memcpy(data, &it->second, 4);
    *len = (id == kHwPowerStages || id == kHwSlots) ? 1 : 4;
    return 0;
  }
  static UINT put16(USINT* d, UINT* len, uint16_t v) { std::memcpy(d, &v, 2); *len = 2; return 0; }
  static UINT put32(USINT* d, UINT* len, uint32_t v) { std::memcpy(d, &v, 4); *len = 4; return 0; }

  zr::plk::NodeRec& rec_;
  ZR_DRIVE_BOOT_CFG cfg_;
  ZR_DRIVE_BEHAVIOUR inner_;
  UINT boot_;
  uint64_t started_ = 0;  // 0 not running, 1 since power-on, else the start's time
  UINT selected_ = 1002;
  std::vector<uint8_t> block_;
  size_t offset_ = 0;
  UDINT resets_ = 0, starts_ = 0;
  std::map<UINT, uint32_t> kept_;  // ParID x channels + channel
  uint8_t bsl_stamp_[5] = {26, 12, 27, 10, 30}, os_stamp_[5] = {26, 12, 27, 10, 30};
  SysModDownload download_;
  struct HwComp { std::map<UINT, uint32_t> v; std::string order; };
  bool hw_on_ = false;
  std::map<UINT, HwComp> hw_;  // 0 the drive, k + 2 the card in slot k
  UINT hw_selected_ = 0;
  std::string motor_serial_[kChannels], motor_order_[kChannels];
  SegmentReader seg_;  // the order text or motor data block being read
  DataBlocks blocks_;
};

std::map<zr::plk::NodeRec*, std::shared_ptr<BootDrive>>& boots() {
  static std::map<zr::plk::NodeRec*, std::shared_ptr<BootDrive>> m;
  return m;
}

UINT boot_read(void* c, zr_drive_node_view* v, USINT ch, UINT id, USINT* d, UINT* l, UDINT* i) {
  return static_cast<BootDrive*>(c)->read(v, ch, id, d, l, i);
}
UINT boot_write(void* c, zr_drive_node_view* v, USINT ch, UINT id, const USINT* d, UINT l, UDINT* i) {
  return static_cast<BootDrive*>(c)->write(v, ch, id, d, l, i);
}
void boot_cycle(void* c, zr_drive_node_view* v) { static_cast<BootDrive*>(c)->cycle(v); }

// The personalities go with the network at a platform reset.
void reset_boots() {
  std::lock_guard<zr::plk::NetLock> g(zr::plk::lock());
  boots().clear();
}
struct ResetHook {
  ResetHook() { zr_platform_on_reset(&reset_boots, 19); }
} reset_hook;

// The answer of a control whose node has no boot personality, or that was refused.
UINT no_boot() { return zr::plk::NetLock::held_here() ? ZR_DRIVE_ERR_IN_CALLBACK : PL_ERR_NAME; }
template <class F> UDINT with_boot(USINT bus, USINT n, F f) {
  if (zr::plk::refuse_in_callback("a zr_drive_boot, zr_drive_hw or zr_drive_block control")) return 0;
  std::lock_guard<zr::plk::NetLock> g(zr::plk::lock());
  zr::plk::NodeRec* nd = zr::plk::node(bus, n);
  if (!nd) return 0;
  auto it = boots().find(nd);
  return it == boots().end() ? 0 : f(*it->second);
}

}  // namespace
}  // namespace zr::drive

extern "C" {
void zr_drive_boot_defaults(ZR_DRIVE_BOOT_CFG* c) {
  if (!c) return;
  *c = ZR_DRIVE_BOOT_CFG{};
  c->boot_state = 32;
  c->drive_id = 4;
  c->hw_version = 1;
  c->os_version = c->bsl_version = 0x5092;
  c->os_length = 0x40000;
  c->bsl_length = 0x8000;
  c->reset_to = 16;
  c->state_after = 5;
  c->reset_us = 20000;
  c->par_enable_us = 50000;
  c->sync_us = 30000;
  c->burn_us = 1000000;
  c->burn_result = 16;
}

UINT zr_drive_boot_on(USINT bus, USINT n, const ZR_DRIVE_BOOT_CFG* cfg) {
  if (zr::plk::refuse_in_callback(__func__)) return ZR_DRIVE_ERR_IN_CALLBACK;
  using namespace zr::drive;
  std::lock_guard<zr::plk::NetLock> g(zr::plk::lock());
  zr::plk::NodeRec* nd = zr::plk::node(bus, n);
  if (!nd) return PL_ERR_NAME;
  ZR_DRIVE_BOOT_CFG c;
  zr_drive_boot_defaults(&c);
  if (cfg) c = *cfg;
  // A second personality replaces the first in front of the same behaviour.
  auto old = boots().find(nd);
  if (old != boots().end()) nd->drive.behaviour = old->second->inner();
  auto b = std::make_shared<BootDrive>(*nd, c);
  boots()[nd] = b;
  nd->drive.behaviour = ZR_DRIVE_BEHAVIOUR{&boot_read, &boot_write, &boot_cycle, b.get()};
  nd->state = zr::plk::StateSchedule{static_cast<UINT>(c.boot_state == 32 ? c.state_after : 4u), 5, 0};
  return 0;
}

UINT zr_drive_boot_state(USINT bus, USINT n) {
  return static_cast<UINT>(zr::drive::with_boot(bus, n, [](zr::drive::BootDrive& b) { return static_cast<UDINT>(b.boot()); }));
}
UDINT zr_drive_boot_resets(USINT bus, USINT n) {
  return zr::drive::with_boot(bus, n, [](zr::drive::BootDrive& b) { return b.resets(); });
}
UDINT zr_drive_boot_starts(USINT bus, USINT n) {
  return zr::drive::with_boot(bus, n, [](zr::drive::BootDrive& b) { return b.starts(); });
}
UINT zr_drive_boot_download(USINT bus, USINT n, ZR_DRIVE_DOWNLOAD* info, void* image, UDINT size) {
  const UDINT found = zr::drive::with_boot(bus, n, [&](zr::drive::BootDrive& b) {
    b.download().info(info, image, size);
    return UDINT{1};
  });
  return found ? 0u : zr::drive::no_boot();
}

UINT zr_drive_hw_value(USINT bus, USINT n, UINT component, UINT par_id, UDINT value) {
  return zr::drive::with_boot(bus, n, [&](zr::drive::BootDrive& b) { b.hw_value(component, par_id, value); return UDINT{1}; })
             ? 0u : zr::drive::no_boot();
}
UINT zr_drive_hw_order(USINT bus, USINT n, UINT component, const char* order) {
  return zr::drive::with_boot(bus, n, [&](zr::drive::BootDrive& b) { b.hw_order(component, order); return UDINT{1}; })
             ? 0u : zr::drive::no_boot();
}
UINT zr_drive_hw_clear(USINT bus, USINT n, UINT component) {
  return zr::drive::with_boot(bus, n, [&](zr::drive::BootDrive& b) { b.hw_clear(component); return UDINT{1}; })
             ? 0u : zr::drive::no_boot();
}
UINT zr_drive_hw_motor(USINT bus, USINT n, USINT channel, const char* serial, const char* order) {
  if (channel >= zr::drive::kChannels) return PL_ERR_NAME;
  return zr::drive::with_boot(bus, n, [&](zr::drive::BootDrive& b) { b.hw_motor(channel, serial, order); return UDINT{1}; })
             ? 0u : zr::drive::no_boot();
}

UINT zr_drive_block_set(USINT bus, USINT n, UINT par_id, const void* data, UDINT length) {
  if (length && !data) return PL_ERR_NAME;
  return zr::drive::with_boot(bus, n, [&](zr::drive::BootDrive& b) {
           b.blocks().set(par_id, static_cast<const uint8_t*>(data), length);
           return UDINT{1};
         }) ? 0u : zr::drive::no_boot();
}
UINT zr_drive_block_get(USINT bus, USINT n, UINT par_id, void* data, UDINT size, UDINT* length) {
  return zr::drive::with_boot(bus, n, [&](zr::drive::BootDrive& b) {
           const std::vector<uint8_t>* v = b.blocks().get(par_id);
           if (!v) return UDINT{0};
           if (data) std::memcpy(data, v->data(), std::min<size_t>(size, v->size()));
           if (length) *length = static_cast<UDINT>(v->size());
           return UDINT{1};
         }) ? 0u : zr::drive::no_boot();
}
UDINT zr_drive_block_write_count(USINT bus, USINT n) {
  return zr::drive::with_boot(bus, n, [](zr::drive::BootDrive& b) { return static_cast<UDINT>(b.blocks().written().size()); });
}
UINT zr_drive_block_write_get(USINT bus, USINT n, UDINT index, ZR_DRIVE_BLOCK_WRITE* entry, void* data, UDINT size) {
  return zr::drive::with_boot(bus, n, [&](zr::drive::BootDrive& b) {
           const auto& w = b.blocks().written();
           if (index >= w.size()) return UDINT{0};
           if (entry) *entry = w[index].info;
           if (data) std::memcpy(data, w[index].data.data(), std::min<size_t>(size, w[index].data.size()));
           return UDINT{1};
         }) ? 0u : zr::drive::no_boot();
}
UINT zr_drive_block_write_clear(USINT bus, USINT n) {
  return zr::drive::with_boot(bus, n, [](zr::drive::BootDrive& b) { b.blocks().clear_written(); return UDINT{1}; })
             ? 0u : zr::drive::no_boot();
}
}
