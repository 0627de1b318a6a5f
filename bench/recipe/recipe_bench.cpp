// The save walk of one registered structure with 10,000 elementary members (DINT, REAL,
// USINT and INT in turn) into a parameter writer that only counts, per value:
//   BM_SaveWalk/element   the element walk over the extended element information
//   BM_SaveWalk/tree      the tree walk over PV_ninfo, PV_item and PV_xgetadr
// Each reports "x_floor", its time against a hand-written loop over the same addresses
// and types calling the same writer, and "allocs_per_value", the host allocations
// (malloc family and operator new, counted in this program) per value of the walk.
// The tree walk's figure includes the simulated platform's look-up of each member by
// name, which searches the structure's members in order.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>
#include "floor_ratio.hpp"
#include "kest/KsRecipe/ParameterRegistry.hpp"
#include "kest/KsRecipe/PvAccess/PvSystem.hpp"
#include "kest/KsRecipe/TypedValues.hpp"
#include "kest/pv/PvAccess.hpp"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

// Every host allocation of the process is counted.
namespace {
std::atomic<uint64_t> g_allocations{0};
}
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
void* malloc(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
void* operator new(size_t n) {
  void* p = malloc(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {

using namespace kest::KsRecipe;  // NOLINT

constexpr int kMembers = 10000;

struct Member {
  std::string name;
  UDINT type;
  UDINT address;
};

// Counts the calls and folds the values, so that nothing is optimised away.
struct CountingWriter : IParameterWriter {
  uint64_t calls = 0, sum = 0;
  bool addNamedInt32(const char*, const char*, long v) override { return add(static_cast<uint64_t>(v)); }
  bool addNamedUInt32(const char*, const char*, unsigned long v) override { return add(v); }
  bool addNamedBoolean(const char*, const char*, bool v) override { return add(v); }
  bool addNamedFloat(const char*, const char*, double v) override { return add(static_cast<uint64_t>(v)); }
  bool addNamedString(const char*, const char*, const char* v) override { return add(v[0]); }
  bool beginStructure(const char*) override { return add(0); }
  bool endStructure() override { return add(0); }
  bool beginParameter(const char*, const char*) override { return add(0); }
  bool endParameter() override { return add(0); }
  bool add(uint64_t v) {
    ++calls;
    sum += v;
    return true;
  }
};

struct Big {
  std::vector<unsigned char> memory = std::vector<unsigned char>(kMembers * 4);
  std::vector<Member> members;
};

Big& declareBig(bool extended) {
  static Big big;
  zr_platform_reset();
  if (!extended) zr_pv_set_extended(FALSE);
  kest::Internal::PveiDelegateProvider::forgetResolvedForTest();
  static const UDINT kTypes[] = {ZR_IEC_DINT, ZR_IEC_REAL, ZR_IEC_USINT, ZR_IEC_INT};
  zr_pv_type* t = zr_pv_struct("Big", kMembers * 4);
  big.members.clear();
  for (int i = 0; i < kMembers; ++i) {
    const std::string name = "m" + std::to_string(i);
    const UDINT type = kTypes[i % 4];
    zr_pv_member(t, name.c_str(), static_cast<UDINT>(i * 4), zr_pv_basic(type));
    big.members.push_back({name, type, static_cast<UDINT>(reinterpret_cast<uintptr_t>(&big.memory[i * 4]))});
    big.memory[i * 4] = static_cast<unsigned char>(i);
  }
  zr_pv_declare("Big", big.memory.data(), t);
  return big;
}

void saveWalk(benchmark::State& state, bool extended) {
  Big& big = declareBig(extended);
  PvNamedParameter parameter("Big", "");
  StorageContext context("r.csv", "", true);
  VoidStatusListener listener;
  CountingWriter writer;
  auto walk = [&] { parameter.write(context, listener, &writer); };
  auto floor = [&] {
    writer.beginParameter("Big", "PvParameter");
    writer.beginStructure("Big");
    for (const Member& m : big.members)
      RecipeWriter::writeSimpleValue(writer, m.name.c_str(), m.type, m.address, 4);
    writer.endStructure();
    writer.endParameter();
  };
  walk();
  if (writer.calls != kMembers + 4) state.SkipWithError("the walk did not report every member");
  const uint64_t before = g_allocations.load();
  for (auto _ : state) walk();
  const double values = static_cast<double>(state.iterations()) * kMembers;
  state.counters["allocs_per_value"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) / values);
  state.SetItemsProcessed(static_cast<int64_t>(values));
  zrbench::reportFloor(state, walk, floor, extended ? 2e-3 : 0.5, extended ? 15 : 3);
  benchmark::DoNotOptimize(writer.sum);
}

void BM_SaveWalk_element(benchmark::State& state) { saveWalk(state, true); }
void BM_SaveWalk_tree(benchmark::State& state) { saveWalk(state, false); }
BENCHMARK(BM_SaveWalk_element)->Name("BM_SaveWalk/element")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWalk_tree)->Name("BM_SaveWalk/tree")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
