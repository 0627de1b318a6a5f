// CRC-32 throughput: the framework's CRC (64-byte folding where the processor has it,
// and its table path alone) against zlib's crc32 on the alarm history's 256-byte
// sectors and on 1 MiB. Both must give the same value; a
// mismatch aborts the benchmark with an error. The framework's runs report zlib as their
// floor ("x_floor": framework time / zlib time). BM_Crc32_Zlib is that floor itself, the
// raw library call, so it reports no x_floor.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <cstdint>
#include <vector>
#include "floor_ratio.hpp"
#include "kest/storage/Crc32.hpp"

namespace {

const std::vector<unsigned char>& data(size_t n) {
  static std::vector<unsigned char> v;
  if (v.size() < n) {
    v.resize(n);
    uint32_t x = 0x9E3779B9u;
    for (auto& b : v) { x ^= x << 13; x ^= x >> 17; x ^= x << 5; b = static_cast<unsigned char>(x); }
  }
  return v;
}

uint32_t framework(const unsigned char* p, size_t n) {
  kest::Storage::Internal::Crc32 crc;
  crc.calcData(p, n);
  return crc.checksum();
}

uint32_t zlibCrc(const unsigned char* p, size_t n) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

template <uint32_t (*Fn)(const unsigned char*, size_t)>
void run(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const unsigned char* p = data(n).data();
  if (framework(p, n) != zlibCrc(p, n)) {
    state.SkipWithError("CRC-32 differs from zlib");
    return;
  }
  for (auto _ : state) {
    uint32_t c = Fn(p, n);
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
  if (Fn != zlibCrc)
    zrbench::reportFloor(
        state, [&] { benchmark::DoNotOptimize(Fn(p, n)); }, [&] { benchmark::DoNotOptimize(zlibCrc(p, n)); });
}

void BM_Crc32_Framework(benchmark::State& s) { run<framework>(s); }
void BM_Crc32_FrameworkTables(benchmark::State& s) {
  const bool old = kest::Storage::Internal::crc32UseCarrylessMultiply(false);
  run<framework>(s);
  kest::Storage::Internal::crc32UseCarrylessMultiply(old);
}
void BM_Crc32_Zlib(benchmark::State& s) { run<zlibCrc>(s); }

}  // namespace

BENCHMARK(BM_Crc32_Framework)->Arg(256)->Arg(1 << 20);
BENCHMARK(BM_Crc32_FrameworkTables)->Arg(256)->Arg(1 << 20);
BENCHMARK(BM_Crc32_Zlib)->Arg(256)->Arg(1 << 20);
