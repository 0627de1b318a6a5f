// Password keys and the remanent account file.
// KeyDerivation: StdPassword::generateKey with the default 600,000 rounds, with the time
// of one derivation in ms
// (counter "ms_per_key"), against mbedtls_pkcs5_pbkdf2_hmac of the same password, salt
// and iteration count as its floor ("x_floor").
// RecordPersist: persistBuffer of one 116-byte account record and the background pass
// that writes it (the saver copies the record, opens the file, writes the record at its
// place, closes), against its floor: the same done plainly with the same file library
// calls (the record copied, FileOpen, FileWrite of its 116 bytes at its place,
// FileClose, each polled to its end), as every save of a record must open and close the
// file.
#include <benchmark/benchmark.h>
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "record_file.hpp"
#include "kest/user/PasswordKey.hpp"
#include "kest/user/RemData.hpp"
#include "zr/file.h"
#include "zr/secret.h"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

namespace {

using kest::User::PasswordKey;
using kest::User::StdPassword;

void KeyDerivation(benchmark::State& state) {
  zr_platform_reset();
  PasswordKey key{};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    StdPassword::generateKey("Pw123-secret", "operator", StdPassword::kDefaultIterations, key);
    benchmark::DoNotOptimize(key);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  state.counters["ms_per_key"] = benchmark::Counter(ms / static_cast<double>(state.iterations()));

  unsigned char salt[32 + 8];
  zrSecretRead(salt);
  std::memcpy(salt + 32, "operator", 8);
  mbedtls_md_context_t md;
  mbedtls_md_init(&md);
  mbedtls_md_setup(&md, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1);
  unsigned char raw[16];
  zrbench::reportFloor(
      state,
      [&] {
        StdPassword::generateKey("Pw123-secret", "operator", StdPassword::kDefaultIterations, key);
        benchmark::DoNotOptimize(key);
      },
      [&] {
        mbedtls_pkcs5_pbkdf2_hmac(&md, reinterpret_cast<const unsigned char*>("Pw123-secret"), 12, salt, sizeof salt,
                                  StdPassword::kDefaultIterations, sizeof raw, raw);
        benchmark::DoNotOptimize(raw);
      },
      2.0, 3);
  mbedtls_md_free(&md);
}
BENCHMARK(KeyDerivation)->Unit(benchmark::kMillisecond);

void RecordPersist(benchmark::State& state) {
  zr_platform_reset();
  char templ[] = "/tmp/bench_warden_XXXXXX";
  if (mkdtemp(templ) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  zr_file_device_set("KsUserRemData", templ);
  kest::User::RemDataMgr rem;
  rem.initialize("UsrMgmt.bin", "KsUserRemData");
  unsigned char* data = rem.createBuffer("bob", 2, 104);
  const zrbench::HeapCounter heap;
  for (auto _ : state) {
    data[1] = static_cast<unsigned char>(data[1] + 1);
    rem.persistBuffer(data);
    zr_com_pump_background();
  }
  heap.report(state);

  unsigned char record[116] = {};
  unsigned char copy[116];
  zrbench::reportFloor(
      state,
      [&] {
        rem.persistBuffer(data);
        zr_com_pump_background();
      },
      [&] {
        std::memcpy(copy, record, sizeof copy);
        benchmark::DoNotOptimize(wardenbench::saveRecord("KsUserRemData", "UsrMgmt.bin", 12, copy, sizeof copy));
      });
  std::string cmd = std::string("rm -rf '") + templ + "'";
  if (std::system(cmd.c_str()) != 0) state.SkipWithError("temporary folder not removed");
}
BENCHMARK(RecordPersist);

}  // namespace
