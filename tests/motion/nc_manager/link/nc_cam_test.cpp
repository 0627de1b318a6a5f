// The segments of a parallel cam-profile download: ParIDs, head (the index, the length and
// six zero bytes, as the idle task's download sends them), lengths, and a last
// segment that takes only the bytes left (the data lie in a block of exactly their
// length, so a read past it is caught by the sanitizer build).
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "link/nc_cam.h"

namespace {
struct Segment { uint16_t par_id; uint32_t taken; };
}

TEST(NcCam, DownloadIsCutIntoSegments) {
  const struct { uint32_t length; std::vector<Segment> segments; } cases[] = {
      {600, {{432, 240}, {1070, 252}, {1071, 108}}},
      {240, {{432, 240}}},
      {492, {{432, 240}, {1071, 252}}},
      {100, {{432, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::unique_ptr<uint8_t[]> data(new uint8_t[c.length]);
    for (uint32_t i = 0; i < c.length; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    uint8_t db[36] = {};
    std::memcpy(db + 12, &c.length, 4);
    const uint16_t index = 9;
    std::memcpy(db + 32, &index, 2);
    uint8_t xfer[24] = {};
    std::memcpy(xfer + 12, &c.length, 4);
    const uint32_t adr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.get()));
    std::memcpy(xfer + 16, &adr, 4);
    uint32_t sent = 0;
    for (size_t s = 0; s < c.segments.size(); ++s) {
      uint8_t frame[256];
      std::memset(frame, 0xEE, sizeof frame);
      const uint32_t taken = nc_cam_segment(frame, xfer, db, s == 0);
      uint16_t par_id;
      std::memcpy(&par_id, frame + 2, 2);
      EXPECT_EQ(par_id, c.segments[s].par_id) << s;
      EXPECT_EQ(taken, c.segments[s].taken) << s;
      const uint8_t* d = frame + 4;
      if (s == 0) {
        EXPECT_EQ(d[0] | d[1] << 8, 9);
        uint32_t total;
        std::memcpy(&total, d + 2, 4);
        EXPECT_EQ(total, c.length);
        for (int i = 6; i < 12; ++i) EXPECT_EQ(d[i], 0u) << "six zero bytes behind the length";
        d += 12;
      }
      EXPECT_EQ(std::memcmp(d, data.get() + sent, taken), 0) << s;
      for (const uint8_t* p = d + taken; p < frame + 4 + 252; ++p) ASSERT_EQ(*p, 0u) << "zero behind the data";
      sent += taken;
    }
    uint32_t left;
    std::memcpy(&left, xfer + 12, 4);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(sent, c.length);
  }
}
