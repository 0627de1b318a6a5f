// The history's area as its storage writes it, noting where it is written while a copy
// of it is taken piece by piece (the export's replay copy, history/HistoryService.cpp):
// at the end the copy reads the noted ranges again, so that it holds one image of the
// area at that moment although records went on between its pieces. The ranges are
// noted into room reserved when the watch starts; a write that finds no room marks the
// watch overflowed (the copy is then taken whole), so a record never allocates.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>
#include "history/RandomAccessArea.hpp"

namespace kest {
namespace KsAlarm {

class WatchedArea final : public IRandomAccessArea {
 public:
  struct Range {
    uint32_t offset;
    uint32_t length;
  };
  static constexpr size_t RANGES = 4096;

  explicit WatchedArea(std::unique_ptr<IRandomAccessArea> inner) : inner_(std::move(inner)) {}
  uint32_t size() const override { return inner_->size(); }
  Status write(const void* bytes, uint32_t length, uint32_t offset) override {
    const Status st = inner_->write(bytes, length, offset);
    if (watching_) note_(offset, length);
    return st;
  }
  Status read(void* destination, uint32_t length, uint32_t offset) override {
    return inner_->read(destination, length, offset);
  }

  // Starts noting the writes (the caller holds the history's lock); false when another
  // copy watches already or the room for the ranges cannot be had.
  bool watch() {
    if (watching_) return false;
    written_.clear();
    overflowed_ = false;
    if (written_.capacity() < RANGES) {
      std::vector<Range> room;
      try {
        room.reserve(RANGES);
      } catch (const std::bad_alloc&) {
        return false;
      }
      written_.swap(room);
    }
    watching_ = true;
    return true;
  }
  // Stops noting; the ranges written since watch() (adjacent writes joined), and
  // whether some went unnoted.
  const std::vector<Range>& stop(bool& overflowed) {
    watching_ = false;
    overflowed = overflowed_;
    return written_;
  }

 private:
  // A write that touches or continues one of the last few ranges widens it (the
  // storage appends its entries one after the other and rewrites a few fixed sectors),
  // so that the ranges stay few.
  void note_(uint32_t offset, uint32_t length) {
    const size_t n = written_.size();
    for (size_t k = n; k > 0 && k + 8 > n; --k) {
      Range& r = written_[k - 1];
      if (offset > r.offset + r.length || offset + length < r.offset) continue;
      const uint32_t end = std::max(r.offset + r.length, offset + length);
      r.offset = std::min(r.offset, offset);
      r.length = end - r.offset;
      return;
    }
    if (n < written_.capacity()) written_.push_back({offset, length});
    else overflowed_ = true;
  }

  std::unique_ptr<IRandomAccessArea> inner_;
  std::vector<Range> written_;
  bool watching_ = false;
  bool overflowed_ = false;
};

}  // namespace KsAlarm
}  // namespace kest
