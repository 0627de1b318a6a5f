// The error FIFO (alone, and read as the error record 183) and parameter sequences:
// decoding, download by 544 in segments, the runner's cycles, its stop at a refusal.
#include "hxr_rig.hpp"
#include "hxr_fifo.h"
#include "hxr_sequ.h"

namespace {

// An error FIFO on its own, with no instance around it. hxr_fifo_init is handed the address of
// status, and later calls pass only f, so the FIFO changes status through that pointer. A copied
// Fifo would therefore still act on the status word of the original.
struct Fifo {
  uint32_t status = 0;
  HxrErrFifo f{};
  Fifo() { hxr_fifo_init(&f, &status, HXR_ST_ERROR, HXR_ST_WARNING); }
  void put(uint16_t n, uint32_t info) { write_error_fifo(&f, n, &info); }
  // Reading returns nothing itself: the entry taken out is left in last_number and last_info, and
  // an empty FIFO leaves 0 in both.
  std::pair<uint32_t, uint32_t> get() {
    read_error_fifo(&f);
    return {f.last_number, f.last_info};
  }
};

// Numbers 101 to 117 go in. 101 to 115 are kept, 116 is replaced by number 1001 but keeps its
// information 16, and 117 leaves no trace. Reading must give them back oldest first.
TEST(HxrFifo, SixteenErrorsKeepFifteenAndTheOverflowEntry) {
  Fifo q;
  for (uint32_t i = 1; i <= 17; ++i) q.put(static_cast<uint16_t>(100 + i), i);
  for (uint32_t i = 1; i <= 15; ++i) EXPECT_EQ(q.get(), std::make_pair(100 + i, i));
  EXPECT_EQ(q.get(), std::make_pair(1001u, 16u)) << "the 16th entry, its information kept";
  EXPECT_EQ(q.status, 0u) << "all read";
  EXPECT_EQ(q.get(), std::make_pair(0u, 0u)) << "the 17th was dropped";
  q.put(200, 1);
  EXPECT_EQ(q.get(), std::make_pair(200u, 1u)) << "entries are taken again after the read";
}

// Warnings that overflow: the overflow entry is an error and counted as one, so the
// warning count returns to 0 and no count goes negative.
TEST(HxrFifo, OverflowOfWarningsCountsTheOverflowEntryAsAnError) {
  Fifo q;
  // Bit 15 of the number makes an entry a warning: 0x8001 here and 0x9000 below count as warnings,
  // 7 as an error. Of the 16 puts, 15 stay warnings and the last becomes the overflow entry.
  for (uint32_t i = 0; i < 16; ++i) q.put(0x8001, i);
  EXPECT_EQ(q.status, HXR_ST_WARNING | HXR_ST_ERROR);
  EXPECT_EQ(q.f.warning_count, 15);
  EXPECT_EQ(q.f.error_count, 1);
  for (int i = 0; i < 16; ++i) q.get();
  EXPECT_EQ(q.f.warning_count, 0);
  EXPECT_EQ(q.f.error_count, 0);
  EXPECT_EQ(q.status, 0u);
  // One read more than there are entries, to show that the error count stops at 0 and does not
  // become -1.
  EXPECT_EQ(q.get(), std::make_pair(0u, 0u));
  EXPECT_EQ(q.f.error_count, 0);
}

// One error and one warning are queued, so each read removes the last entry of its kind and must
// clear that status bit alone. The start value 0x5 works only because it shares no bit with the
// two flags.
TEST(HxrFifo, ReadingClearsOnlyTheKindThatIsGone) {
  Fifo q;
  q.status = 0x5;  // other bits of the status word stay
  q.put(7, 0);
  q.put(0x9000, 0);
  EXPECT_EQ(q.status, 0x5u | HXR_ST_ERROR | HXR_ST_WARNING);
  EXPECT_EQ(q.get().first, 7u);
  EXPECT_EQ(q.status, 0x5u | HXR_ST_WARNING);
  EXPECT_EQ(q.get().first, 0x9000u);
  EXPECT_EQ(q.status, 0x5u);
  q.f.error_count = 3;  // whatever the counts say, an empty read clears both kinds
  q.status |= HXR_ST_ERROR | HXR_ST_WARNING;
  q.get();
  EXPECT_EQ(q.status, 0x5u);
  EXPECT_EQ(q.f.error_count, 0);
}

class HxrFifoRecord : public HxrRig {};

TEST_F(HxrFifoRecord, TheErrorRecordAnswersNumberAndInformation) {
  ASSERT_EQ(start(), 0u);
  // pmod_write_error_fifo gets the instance but no axis, so the axis whose FIFO takes the entry is
  // chosen beforehand through glax.
  inst->glax = ax();
  const uint32_t info = 0x01020304;
  pmod_write_error_fifo(inst.get(), 1234, &info);
  EXPECT_EQ(buffers[0].resp.status & HXR_ST_ERROR, 0u) << "shown from the next cycle's end";
  cycle();
  EXPECT_EQ(buffers[0].resp.status & HXR_ST_ERROR, HXR_ST_ERROR);
  // Reading 183 takes the entry out of the FIFO: bytes 0 and 1 hold the number, bytes 2 to 5 the
  // information. The error bit is already gone in the response of the same cycle.
  const HxrAnswer a = cyc_read(183);
  ASSERT_FALSE(a.error());
  EXPECT_EQ(a.data[0] | a.data[1] << 8, 1234);
  EXPECT_EQ(a.u32(2), info);
  EXPECT_EQ(buffers[0].resp.status & HXR_ST_ERROR, 0u);
  // 180 still answers 1234 although the entry has been taken, while a second read of 183 finds the
  // FIFO empty and gives six zero bytes.
  EXPECT_EQ(cyc_read(180).u32() & 0xFFFF, 1234u);
  const HxrAnswer empty = cyc_read(183);
  EXPECT_EQ(std::vector<uint8_t>(empty.data.begin(), empty.data.begin() + 6), std::vector<uint8_t>(6, 0));
}

// ---- sequences ----

std::vector<uint8_t> entry(uint16_t id, uint32_t v) {
  // A short entry is six bytes, the ParID and then the value, both low byte first: entry(584, 1)
  // gives 48 02 01 00 00 00 in hexadecimal.
  std::vector<uint8_t> e = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
  for (int i = 0; i < 4; ++i) e.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return e;
}

// The entries start at offsets 0, 6 and 18, and the two stray bytes at 24 make 26 in all. A long
// entry at 18 would need 12 bytes and end at 30, so the decoder has to fall back to the short form
// there instead of reading on.
TEST(HxrSeq, DecoderStaysWithinTheSequence) {
  // short, long (marker 0 0, two more bytes, two unused), short whose marker lies past the end
  std::vector<uint8_t> d = entry(584, 1);
  std::vector<uint8_t> l = entry(1000, 0x04030201);
  // The marker stands where the ParID of a following entry would be, so two zero bytes there turn
  // the six bytes before them into a long entry. The 0xEE bytes fill it up to 12 and must not
  // appear in the decoded data.
  l.insert(l.end(), {0, 0, 5, 6, 0xEE, 0xEE});
  d.insert(d.end(), l.begin(), l.end());
  std::vector<uint8_t> t = entry(585, 9);
  d.insert(d.end(), t.begin(), t.end());
  d.insert(d.end(), {0, 0});  // a marker, but the long entry would pass the end
  HxrSequEntry e;
  ASSERT_EQ(hxr_sequ_decode(d.data(), static_cast<uint32_t>(d.size()), 0, &e), 1);
  EXPECT_EQ(e.par_id, 584u);
  EXPECT_EQ(e.length, 6u);
  ASSERT_EQ(hxr_sequ_decode(d.data(), static_cast<uint32_t>(d.size()), 6, &e), 1);
  EXPECT_EQ(e.par_id, 1000u);
  EXPECT_EQ(e.length, 12u);
  EXPECT_EQ(std::vector<uint8_t>(e.data, e.data + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(hxr_sequ_decode(d.data(), static_cast<uint32_t>(d.size()), 18, &e), 1);
  EXPECT_EQ(e.par_id, 585u);
  EXPECT_EQ(e.length, 6u) << "the marker past the end counts as absent";
  EXPECT_EQ(hxr_sequ_decode(d.data(), static_cast<uint32_t>(d.size()), 24, &e), 0) << "two bytes are no entry";
}

class HxrSeqRun : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(), 0u);
  }
  // 544 with the index and the length, then 6-byte segments: which ParIDs carried them.
  std::vector<uint16_t> download(uint16_t index, const std::vector<uint8_t>& bytes, uint16_t* last_error = nullptr) {
    std::vector<uint16_t> ids;
    // Bytes 0 and 1 carry the index, bytes 2 to 5 the total length in bytes. The high index byte
    // is fixed at 0, so this helper serves indices up to 255.
    uint8_t head[6] = {static_cast<uint8_t>(index), 0};
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    std::memcpy(head + 2, &n, 4);
    EXPECT_FALSE(cyc(544, true, head, 6).error());
    for (size_t at = 0; at < bytes.size(); at += 6) {
      // 1071 marks the last segment and 1070 the ones before it. With 18 bytes, 12 and then 6
      // remain after the first two segments, so the third goes out as 1071; a length divisible by
      // 6 needs no empty closing segment.
      const uint16_t id = bytes.size() - at <= 6 ? 1071 : 1070;
      const HxrAnswer a = cyc(id, true, bytes.data() + at, std::min<size_t>(6, bytes.size() - at));
      // Overwritten by each segment, so the caller ends up with the answer to the last one, 0 if
      // it was accepted.
      if (last_error) *last_error = a.error() ? a.number() : 0;
      ids.push_back(id);
    }
    return ids;
  }
  static std::vector<uint8_t> seq(std::initializer_list<std::pair<uint16_t, uint32_t>> entries) {
    std::vector<uint8_t> v;
    for (const auto& e : entries) {
      const auto b = entry(e.first, e.second);
      v.insert(v.end(), b.begin(), b.end());
    }
    return v;
  }
};

TEST_F(HxrSeqRun, ThreeEntriesInThreeCyclesWithAlternatingPhase) {
  EXPECT_EQ(download(3, seq({{584, 11}, {585, 22}, {587, 0x40400000}})), (std::vector<uint16_t>{1070, 1070, 1071}));
  // Indices count from 1 on the channel and from 0 in the array: index 3 lies in sequ[2].
  EXPECT_EQ(ax()->sequ[2].length, 18u);
  // The runner is entered by the answer to 752 and runs its first step in that cycle.
  std::vector<int> phases = {ax()->runner.phase};  // the phase each entry is decoded in
  std::vector<bool> done;
  std::vector<int32_t> written;
  ASSERT_FALSE(cyc_write<uint16_t>(752, 3).error());
  for (int i = 0; i < 3; ++i) {
    // No cycle for i = 0, because the write of 752 has already run the first entry. An extra one
    // would shift every expected value by one entry.
    if (i) cycle();
    // The phase seen after a step is the one the next entry will be decoded in, so nothing is
    // recorded after the third and last entry.
    if (i < 2) phases.push_back(ax()->runner.phase);
    done.push_back((ax()->status_cyc & HXR_ST_SEQU) != 0);
    // The sum shows which entries have run: 11 after the first, 11 + 22 = 33 after the second, and
    // unchanged after the third, which writes 587.
    written.push_back(ax()->pv.p584 + ax()->pv.p585);
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(done, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(written, (std::vector<int32_t>{11, 33, 33}));
  EXPECT_EQ(cyc_read(584).u32(), 11u);
  EXPECT_EQ(cyc_read(585).u32(), 22u);
  EXPECT_EQ(ax()->pv.p587, 3.0f);
  EXPECT_EQ(ax()->runner.index, 0u);
  EXPECT_EQ(buffers[0].resp.status & HXR_ST_SEQU, HXR_ST_SEQU) << "in the status bits of the response";
}

TEST_F(HxrSeqRun, ARefusedEntryStopsTheSequence) {
  download(2, seq({{584, 1}, {113, 5} /* read only */, {585, 3}}));
  ASSERT_FALSE(cyc_write<uint16_t>(752, 2).error());
  // More cycles than the sequence has entries, so 585 staying at 0 shows a stop and not a runner
  // that is merely late.
  cycle(4);
  EXPECT_EQ(ax()->pv.p584, 1);
  EXPECT_EQ(ax()->pv.p585, 0) << "the third entry is not written";
  EXPECT_EQ(ax()->status_cyc & HXR_ST_SEQU, 0u);
  EXPECT_EQ(ax()->runner.index, 0u);
  inst->glax = ax();
  read_error_fifo(&ax()->fifo);
  EXPECT_EQ(ax()->fifo.last_number, 7402u);
  // One entry was written before the refusal at index 2, which gives 1 + 131072 = 131073.
  EXPECT_EQ(ax()->fifo.last_info, 1u + 65536u * 2u) << "count of written entries + 65536 x index";
  // The FIFO returns the oldest entry first, so 7402 was entered ahead of number 3.
  read_error_fifo(&ax()->fifo);
  EXPECT_EQ(ax()->fifo.last_number, 3u);
}

TEST_F(HxrSeqRun, StartAndDownloadRefusals) {
  // Indices 1 to 10 are valid. Outside them the information names the limit that was passed, 1 for
  // index 0 and 10 for index 11; index 5 is in range but nothing was downloaded to it.
  const struct { uint16_t index; uint16_t error; uint32_t info; } starts[] = {{0, 53, 1}, {11, 41, 10}, {5, 7404, 0}};
  for (const auto& s : starts) {
    const HxrAnswer a = cyc_write<uint16_t>(752, s.index);
    ASSERT_TRUE(a.error()) << s.index;
    EXPECT_EQ(a.number(), s.error) << s.index;
    EXPECT_EQ(a.info(), s.info) << s.index;
  }
  const HxrAnswer none = cyc_read(750);
  EXPECT_EQ(none.number(), 5300u) << "no data at the current index";

  std::vector<uint8_t> many;
  // Ten entries take ten cycles at one per cycle, long enough for the second start and the two
  // requests of the new download to meet a running sequence.
  for (int i = 0; i < 10; ++i) {
    const auto e = entry(584, static_cast<uint32_t>(i));
    many.insert(many.end(), e.begin(), e.end());
  }
  download(3, many);
  ASSERT_FALSE(cyc_write<uint16_t>(752, 3).error());
  EXPECT_EQ(cyc_write<uint16_t>(752, 3).number(), 7403u) << "still running";
  uint16_t err = 0;
  download(3, seq({{585, 1}}), &err);
  EXPECT_EQ(err, 7403u) << "downloading the running sequence, at the last segment";
  EXPECT_EQ(ax()->sequ[2].length, 60u) << "the running data stay";
  // Runs the remaining entries to the end; the last one writes 9, which proves that the refused
  // download did not disturb them.
  cycle(12);
  EXPECT_EQ(ax()->pv.p584, 9);
}

}  // namespace
