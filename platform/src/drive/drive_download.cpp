// The system-module download of a simulated drive (drive_download.hpp): block write,
// burn and the module that the next reset brings up.
#include "drive/drive_download.hpp"
#include "zr/sim/drive.h"
#include <algorithm>
#include <cstring>

namespace zr::drive {
namespace {

constexpr UINT kErrUnknown = 1;
constexpr UINT kBurnBusy = 1, kBurnDone = 16, kBurnIncomplete = 0x81;
constexpr size_t kHeader = 40;  // the module header up to the offset of section 1

uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

bool SysModDownload::write(UINT id, const USINT* data, UINT len, const ZR_DRIVE_BOOT_CFG& cfg, uint64_t now,
                           UINT* result) {
  *result = 0;
  switch (id) {
    case 1001: case 1002: {
      if (len != 4) return false;  // not the start of a block write
      UDINT length = 0;
      std::memcpy(&length, data, 4);
      if (length > ZR_DRIVE_SYSMOD_MAX) {
        *result = ZR_DRIVE_ERR_REFUSED;  // more than the drive holds: nothing opened
        return true;
      }
      length_ = length;
      open_ = true;
      complete_ = false;
      par_id_ = id;
      image_.clear();
      image_.reserve(length_ + 252u);
      return true;
    }
    case 1070: case 1071:
      if (!open_) return false;  // the segments of another block write
      image_.insert(image_.end(), data, data + len);
      ++segments_;
      if (id == 1071) {
        open_ = false;
        complete_ = image_.size() >= length_;
      }
      return true;
    case 1053:
      if (par_id_ == 0) return false;  // no system module came down since power-on
      if (len != 0) {
        *result = kErrUnknown;
        return true;
      }
      ++burns_;
      burned_ = true;
      burn_done_ = now + cfg.burn_us;
      burn_result_ = !complete_ ? kBurnIncomplete : cfg.burn_result ? cfg.burn_result : kBurnDone;
      if (burn_result_ == kBurnDone) {
        module_ = BurnedModule{};
        module_.par_id = par_id_;
        module_.length = length_;
        if (image_.size() >= kHeader) {
          const uint32_t s0 = be32(&image_[32]);
          if (s0 <= image_.size() && image_.size() - s0 >= 12) {
            module_.version = static_cast<UINT>(image_[s0] << 8 | image_[s0 + 6]);
            std::memcpy(module_.stamp, &image_[s0 + 7], 5);
          }
        }
      }
      return true;
    default: return false;
  }
}

bool SysModDownload::burn_status(uint64_t now, UINT* status) const {
  if (!burned_) return false;
  *status = now < burn_done_ ? kBurnBusy : burn_result_;
  return true;
}

bool SysModDownload::take_burned(BurnedModule& out) {
  const bool ok = burned_ && burn_result_ == kBurnDone;
  if (ok) out = module_;
  burned_ = false;
  open_ = false;
  return ok;
}

void SysModDownload::info(ZR_DRIVE_DOWNLOAD* out, void* image, UDINT size) const {
  if (out) {
    *out = ZR_DRIVE_DOWNLOAD{};
    out->par_id = par_id_;
    out->length = length_;
    out->received = static_cast<UDINT>(image_.size());
    out->segments = segments_;
    out->burns = burns_;
  }
  if (image && size && !image_.empty()) std::memcpy(image, image_.data(), std::min<size_t>(size, image_.size()));
}

}  // namespace zr::drive
