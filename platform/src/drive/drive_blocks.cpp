// The data blocks of the boot personality (see drive_blocks.hpp).
#include "drive/drive_blocks.hpp"
#include <algorithm>
#include <cstring>

namespace zr::drive {
namespace {
constexpr size_t kLogMax = 64;
constexpr size_t kCyclicSegment = 6;
constexpr UINT kHeader = 12;  // u16 index, u32 length, 6 reserved bytes
}  // namespace

UINT SegmentReader::next(const zr_drive_node_view* v, UINT id, USINT* data, UINT* len) {
  const size_t n = v->transport == ZR_DRIVE_CYCLIC ? kCyclicSegment : ZR_DRIVE_DATA_MAX;
  std::memset(data, 0, n);
  for (size_t i = 0; i < n && pos < bytes.size(); ++i) data[i] = bytes[pos++];
  *len = static_cast<UINT>(v->transport == ZR_DRIVE_CYCLIC ? n : std::max<size_t>(1, std::min(n, bytes.size())));
  if (id == 1061) open = false;
  return 0;
}

const std::vector<uint8_t>* DataBlocks::get(UINT par_id) const {
  auto it = blocks_.find(par_id);
  return it == blocks_.end() ? nullptr : &it->second;
}

UINT DataBlocks::open_read(UINT par_id, USINT* data, UINT* len) {
  const std::vector<uint8_t>& b = blocks_[par_id];
  reader_.start(b);
  const uint32_t n = static_cast<uint32_t>(b.size());
  std::memcpy(data, &n, 4);
  *len = 4;
  return 0;
}

UINT DataBlocks::open_write(UINT par_id, const USINT* data, UINT len) {
  uint32_t n = 0;
  if (len == 4) std::memcpy(&n, data, 4);
  else if (len >= kHeader) std::memcpy(&n, data + 2, 4);
  else return ZR_DRIVE_ERR_REFUSED;
  if (n > ZR_DRIVE_BLOCK_MAX) return ZR_DRIVE_ERR_REFUSED;  // more than the drive holds: nothing opened
  if (log_.size() == kLogMax) log_.pop_front();
  log_.push_back(Written{ZR_DRIVE_BLOCK_WRITE{par_id, n, 0, 0, FALSE}, {}});
  writing_ = true;
  if (len == 4) return 0;
  take(data + kHeader, len - kHeader);
  if (log_.back().data.size() >= n) finish();  // the whole block came with its header
  return 0;
}

void DataBlocks::take(const USINT* data, UINT len) {
  Written& w = log_.back();
  w.data.insert(w.data.end(), data, data + len);
  w.info.received = static_cast<UDINT>(w.data.size());
}

void DataBlocks::finish() {
  Written& w = log_.back();
  writing_ = false;
  w.info.complete = TRUE;
  std::vector<uint8_t>& b = blocks_[w.info.par_id];
  b.assign(w.data.begin(), w.data.begin() + std::min<size_t>(w.data.size(), w.info.length));
  b.resize(w.info.length, 0);
}

UINT DataBlocks::segment(UINT id, const USINT* data, UINT len) {
  take(data, len);
  ++log_.back().info.segments;
  if (id == 1071) finish();
  return 0;
}

}  // namespace zr::drive
