// ncalloc_hw by request kind (service code, NC list, axis of the last module, network
// globals, refusal) over a list of 32 drives, and EnterErrorRecord into an object whose
// FIFO is kept from filling, with and without the global-variables critical section.
// Floors ("x_floor"):
// - ncalloc_hw: the answer (status and address) as plainly as the request needs it: a
//   constant answer (the service codes, the NC list, the network globals) from a switch
//   on the request's words and an array of the service codes' answers; an axis or frame
//   counter of one of the 32 nodes found in a hashed table of those requests, with the
//   same marking of an axis object as allocated;
// - EnterErrorRecord: the record, with the platform clock's time, pushed into a plain
//   ring of the FIFO's 20 entries and the error class counted, under a host mutex when
//   the case works under the global-variables section (so the section's own cost shows).
#include <benchmark/benchmark.h>
#include <mutex>
#include <unordered_map>
#include "floor_ratio.hpp"
#include "startup/nc_alloc.h"
#include "nc_errrec.h"
#include "startup/nc_list_init.h"
#include "nc_test_config.hpp"
#include "nc_util.h"
#include "zr/sim/rtk.h"
#include "zr/sim/reset.h"

namespace {
struct Fixture {
  TestConfig c;
  MC_NC_LIST* l = nullptr;
  Fixture() {
    zr_platform_reset();
    std::initializer_list<uint16_t> nodes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                             12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                             23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    c.plk_if("IF1", nodes);
    c.object("X32", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, 32, 0);
    l = nc_list_alloc(c.finish(10000), 0x5092, nullptr);
  }
};

Fixture& fx() {
  static Fixture f;
  return f;
}

uint64_t requestKey(uint16_t mod, uint16_t ch, uint16_t type, uint16_t idx) {
  return (uint64_t{mod} << 48) | (uint64_t{ch} << 32) | (uint32_t{type} << 16) | idx;
}

// The floor's table: every request the list answers, with its answer.
class AnswerTable {
 public:
  explicit AnswerTable(MC_NC_LIST* l) {
    for (uint16_t code = 0xFFF1; code != 0; ++code) add(l, 0x8000, 0xFFFF, 0xFFFF, code);
    add(l, 0x8000, 1, 12, 1);
    for (uint16_t node = 1; node <= 32; ++node) {
      add(l, 0x8001, node, 1, 1);
      add(l, 0x8001, node, 272, 0);
    }
  }
  unsigned short answer(uint16_t mod, uint16_t ch, uint16_t type, uint16_t idx, uint32_t* adr) const {
    *adr = 0;
    auto it = answers_.find(requestKey(mod, ch, type, idx));
    if (it == answers_.end()) return NC_ALLOC_NOT_FOUND;
    *adr = it->second.address;
    if (NC_OBJ_ELE* e = it->second.element) {
      e->enable_bits |= NC_ENABLE_ALLOCATED;
      if (!(e->enable_bits & NC_ENABLE_LINK_HELD)) e->cmd_enabled = 1;
    }
    return it->second.status;
  }

 private:
  struct Answer {
    unsigned short status;
    uint32_t address;
    NC_OBJ_ELE* element;  // the object an axis request marks
  };
  void add(MC_NC_LIST* l, uint16_t mod, uint16_t ch, uint16_t type, uint16_t idx) {
    uint32_t adr = 0;
    const unsigned short status = ncalloc_hw(mod, ch, type, idx, &adr, l);
    if (status == NC_ALLOC_NOT_FOUND) return;
    NC_OBJ_ELE* element = nullptr;
    for (NC_MOD* m = l->first_module; m && type == NC_OBJ_AXIS; m = m->next)
      for (unsigned i = 0; i < NC_ELE_PER_MODULE && m->first_ele; ++i)
        if (reinterpret_cast<uintptr_t>(m->first_ele[i].data) == adr) element = &m->first_ele[i];
    answers_[requestKey(mod, ch, type, idx)] = Answer{status, adr, element};
  }
  struct KeyHash {  // all four request words spread over the 32-bit hash
    size_t operator()(uint64_t k) const { return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> 32); }
  };
  std::unordered_map<uint64_t, Answer, KeyHash> answers_;
};

// The floor's answers: the manager's constant answers by switch and array, the others
// from the hashed table.
class PlainAnswers {
 public:
  explicit PlainAnswers(MC_NC_LIST* l) : table_(l) {
    for (uint16_t code = 0xFFF1; code != 0; ++code)
      service_[code - 0xFFF1].status = ncalloc_hw(0x8000, 0xFFFF, 0xFFFF, code, &service_[code - 0xFFF1].address, l);
    globals_.status = ncalloc_hw(0x8000, 1, 12, 1, &globals_.address, l);
  }
  unsigned short answer(uint16_t mod, uint16_t ch, uint16_t type, uint16_t idx, uint32_t* adr) const {
    if (mod != 0x8000) return table_.answer(mod, ch, type, idx, adr);
    const Constant* c = nullptr;
    switch (ch) {
      case 0xFFFF:
        if (type == 0xFFFF && idx >= 0xFFF1) c = &service_[idx - 0xFFF1];
        break;
      case 1:
        if (type == 12 && idx == 1) c = &globals_;
        break;
      default:
        break;
    }
    *adr = c ? c->address : 0;
    return c ? c->status : static_cast<unsigned short>(NC_ALLOC_NOT_FOUND);
  }

 private:
  struct Constant {
    unsigned short status = NC_ALLOC_NOT_FOUND;
    uint32_t address = 0;
  };
  AnswerTable table_;
  Constant service_[15];
  Constant globals_;
};

void BM_ncalloc(benchmark::State& st, uint16_t mod, uint16_t ch, uint16_t type, uint16_t idx) {
  MC_NC_LIST* l = fx().l;
  uint32_t adr = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(ncalloc_hw(mod, ch, type, idx, &adr, l));
    benchmark::DoNotOptimize(adr);
  }
  static const PlainAnswers table(l);
  uint32_t plain = 0;
  const unsigned short status = ncalloc_hw(mod, ch, type, idx, &adr, l);
  if (table.answer(mod, ch, type, idx, &plain) != status || plain != adr) {
    st.SkipWithError("the table answers otherwise");
    return;
  }
  zrbench::reportFloor(
      st,
      [&] {
        benchmark::DoNotOptimize(ncalloc_hw(mod, ch, type, idx, &adr, l));
        benchmark::DoNotOptimize(adr);
      },
      [&] {
        benchmark::DoNotOptimize(table.answer(mod, ch, type, idx, &plain));
        benchmark::DoNotOptimize(plain);
      });
}
BENCHMARK_CAPTURE(BM_ncalloc, service_EnterErrorRecord, 0x8000, 0xFFFF, 0xFFFF, 0xFFF5);
BENCHMARK_CAPTURE(BM_ncalloc, nc_list, 0x8000, 0xFFFF, 0xFFFF, 0xFFFF);
BENCHMARK_CAPTURE(BM_ncalloc, net_globals, 0x8000, 1, 12, 1);
BENCHMARK_CAPTURE(BM_ncalloc, axis_of_node_32, 0x8001, 32, 1, 1);
BENCHMARK_CAPTURE(BM_ncalloc, frame_counter_node_32, 0x8001, 32, 272, 0);
BENCHMARK_CAPTURE(BM_ncalloc, refused_no_module, 0x8001, 200, 1, 1);

void BM_EnterErrorRecord(benchmark::State& st) {
  MC_NC_LIST* l = fx().l;
  const bool locked = st.range(0) != 0;
  if (locked && !l->cs_glvar) RtkCreateCriticalSection("Orv10GlVarCritS", &l->cs_glvar);
  NC_MOD* m = l->first_module;
  while (m->next) m = m->next;
  NC_OBJ_ELE* e = &m->first_ele[0];
  auto* ax = static_cast<ORV10AXIS_typ*>(e->data);
  const ErrorRecord rec{0, 29210, 1};
  unsigned n = 0;
  auto acknowledge = [&] {
    nc_fifo_init(&e->err_fifo.hdr, NC_ERR_FIFO_ENTRY_SIZE, NC_ERR_FIFO_ENTRIES);
    std::memset(ax->err.counts, 0, sizeof ax->err.counts);
  };
  for (auto _ : st) {
    benchmark::DoNotOptimize(EnterErrorRecord(l, ax, &rec));
    if (++n == 16) {  // acknowledge everything, outside the measurement
      st.PauseTiming();
      acknowledge();
      n = 0;
      st.ResumeTiming();
    }
  }
  // In the ratio the acknowledging is part of both sides: once every 16 records.
  struct Ring {
    NC_ERR_FIFO_ENTRY entries[NC_ERR_FIFO_ENTRIES];
    unsigned wr = 0, rd = 0;
    uint8_t counts[3] = {0, 0, 0};
  };
  static Ring ring;
  static std::mutex ringLock;
  unsigned j = 0, k = 0;
  zrbench::reportFloor(
      st,
      [&] {
        benchmark::DoNotOptimize(EnterErrorRecord(l, ax, &rec));
        if (++j == 16) {
          acknowledge();
          j = 0;
        }
      },
      [&] {
        uint32_t t0 = 0, t1 = 0;
        if (l->zr_funct.pSiosClockGetTime) l->zr_funct.pSiosClockGetTime(&t0, &t1);
        if (locked) ringLock.lock();
        const unsigned next = (ring.wr + 1) % NC_ERR_FIFO_ENTRIES;
        if (next != ring.rd) {
          ring.entries[ring.wr] = NC_ERR_FIFO_ENTRY{rec, {t0, t1}};
          ring.wr = next;
          uint8_t& c = ring.counts[nc_err_class(rec.Number)];
          if (c < 0xFF) ++c;
        }
        if (locked) ringLock.unlock();
        benchmark::DoNotOptimize(ring);
        if (++k == 16) {
          ring.wr = ring.rd = 0;
          std::memset(ring.counts, 0, sizeof ring.counts);
          k = 0;
        }
      });
}
BENCHMARK(BM_EnterErrorRecord)->Arg(0)->Arg(1)->ArgName("critical_section");
}  // namespace
