// The data blocks of the boot personality (zr/sim/drive_blocks.h) and the segment reader
// it shares with the hardware information's order texts: a block read hands out its
// bytes in segments, a block write collects them and is logged whole.
#pragma once
#include "zr/sim/drive.h"
#include "zr/sim/drive_blocks.h"
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace zr::drive {

// The bytes of a block being read, handed out one segment per request.
struct SegmentReader {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  bool open = false;
  void start(std::vector<uint8_t> b) { bytes = std::move(b); pos = 0; open = true; }
  // The next segment: 6 bytes in a cyclic frame, up to a whole acyclic answer; zeros
  // behind the end; the last one (1061) closes the block.
  UINT next(const zr_drive_node_view* v, UINT id, USINT* data, UINT* len);
};

class DataBlocks {
 public:
  void set(UINT par_id, const uint8_t* data, size_t length) { blocks_[par_id].assign(data, data + length); }
  const std::vector<uint8_t>* get(UINT par_id) const;
  bool knows(UINT par_id) const { return blocks_.count(par_id) != 0; }
  // A read of a block's ParID: its length, the block opened for segments.
  UINT open_read(UINT par_id, USINT* data, UINT* len);
  SegmentReader& reader() { return reader_; }
  // A write of a block's ParID: its length, or a header (u16 index, u32 length, 6
  // reserved bytes) with the first bytes of the block behind it.
  UINT open_write(UINT par_id, const USINT* data, UINT len);
  bool writing() const { return writing_; }
  // 1070 or 1071 of the open block write.
  UINT segment(UINT id, const USINT* data, UINT len);
  void abort() { writing_ = false; }

  struct Written { ZR_DRIVE_BLOCK_WRITE info; std::vector<uint8_t> data; };
  const std::deque<Written>& written() const { return log_; }
  // Forgets the logged block writes (an open one stays, for its segments to come).
  void clear_written() { log_.erase(log_.begin(), writing_ ? log_.end() - 1 : log_.end()); }

 private:
  void take(const USINT* data, UINT len);  // bytes of the open block write
  void finish();                           // the open block write is complete
  std::map<UINT, std::vector<uint8_t>> blocks_;
  SegmentReader reader_;
  bool writing_ = false;
  std::deque<Written> log_;  // the last kLogMax block writes, the open one last
};

}  // namespace zr::drive
