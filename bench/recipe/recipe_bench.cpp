// The save walk of one registered structure with 1,000, 3,000, 10,000 and 100,000
// (the tree walk: 65,535) elementary
// members (DINT, REAL, USINT and INT in turn) into a parameter writer that only counts, per value:
//   BM_SaveWalk/element   the element walk over the extended element information
//   BM_SaveWalk/tree      the tree walk over PV_ninfo, PV_item and PV_xgetadr
// Each reports "x_floor", its time against a hand-written loop over the same addresses
// and types calling the same writer, and "allocs_per_value", the host allocations
// (malloc family and operator new, counted in this program) per value of the walk, and
// "ns_per_member", the walk's time per member, flat across the sizes when it grows
// linearly.
// Further:
//   BM_CsvLoad            a CSV load of 1,000, 10,000 and 100,000 variables x 10 values
//                         (parse once, rows found by parameter, each value read as a
//                         number) against a single-pass reference loader over the same
//                         bytes, with the time per value ("ns_per_value")
//   BM_SaveCryptoChain    a save's bytes through AES-256-CBC and HMAC-SHA-256 in the
//                         CSV writer's pieces against one call of each over the whole
//                         buffer ("raw_throughput_share": the chain's share of it)
//   BM_CoreCyclic/idle    RecipeCore::cyclic with nothing to do against the framework's
//                         idle block (one cycle of an idle component through the block
//                         runner), with "allocs_per_cycle"
//   BM_CoreCyclic/waiting RecipeCore::cyclic with a save waiting for its confirmation
//                         against an empty lock and unlock (what a plain core checks its
//                         state under), with "allocs_per_cycle"
// The tree walk's figure includes the simulated platform's look-up of each member by
// name, through an index of the structure's member names.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>
#include <cstring>
#include <unordered_map>
#include "floor_ratio.hpp"
#include "framework_idle_block.hpp"
#include "kest/KsRecipe/Csv/CsvRecipeCore.hpp"
#include "kest/KsRecipe/Csv/CsvRecipeFile.hpp"
#include "kest/KsRecipe/Csv/CsvWriter.hpp"
#include "kest/KsRecipe/RecipeCrypto.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/storage/MemoryStream.hpp"
#include "kv/Mutex.hpp"
#include "zr/sim/com.h"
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
  std::vector<unsigned char> memory;
  std::vector<Member> members;
};

Big& declareBig(bool extended, int members) {
  static Big big;
  big.memory.assign(static_cast<size_t>(members) * 4, 0);
  zr_platform_reset();
  if (!extended) zr_pv_set_extended(FALSE);
  kest::Internal::PveiDelegateProvider::forgetResolvedForTest();
  static const UDINT kTypes[] = {ZR_IEC_DINT, ZR_IEC_REAL, ZR_IEC_USINT, ZR_IEC_INT};
  zr_pv_type* t = zr_pv_struct("Big", members * 4);
  big.members.clear();
  for (int i = 0; i < members; ++i) {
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
  const int members = static_cast<int>(state.range(0));
  Big& big = declareBig(extended, members);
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
  if (writer.calls != static_cast<uint64_t>(members) + 4) state.SkipWithError("the walk did not report every member");
  const uint64_t before = g_allocations.load();
  double seconds = 0;
  for (auto _ : state) seconds += zrbench::timeCalls(walk, 1);
  const double values = static_cast<double>(state.iterations()) * members;
  state.counters["allocs_per_value"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) / values);
  state.SetItemsProcessed(static_cast<int64_t>(values));
  state.counters["ns_per_member"] = benchmark::Counter(seconds * 1e9 / values);
  zrbench::reportFloor(state, walk, floor, extended ? 2e-3 : 0.5, extended ? 15 : 3);
  benchmark::DoNotOptimize(writer.sum);
}

void BM_SaveWalk_element(benchmark::State& state) { saveWalk(state, true); }
void BM_SaveWalk_tree(benchmark::State& state) { saveWalk(state, false); }
BENCHMARK(BM_SaveWalk_element)->Name("BM_SaveWalk/element")->Arg(1000)->Arg(3000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The tree walk takes a structure of at most 65535 members (PV_ninfo's 16-bit count).
BENCHMARK(BM_SaveWalk_tree)->Name("BM_SaveWalk/tree")->Arg(1000)->Arg(3000)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

// ---- CSV load ----

constexpr int kValues = 10;

std::string csvFile(int kVariables) {
  std::string text = "Parameter;Field;DataType;Value";
  for (int v = 0; v < kVariables; ++v) {
    const std::string name = "Var" + std::to_string(v);
    text += "\r\n" + name + ";$Type;STRING;PvParameter";
    for (int k = 0; k < kValues; ++k)
      text += "\r\n" + name + ";" + name + ".v[" + std::to_string(k) + "];REAL;" + std::to_string(k) + ",5";
  }
  return text;
}

// A registered parameter that takes each of its values as a number.
struct SumParameter : IParameter, IRecipeVisitor {
  std::string name_;
  double sum = 0;
  const char* name() override { return name_.c_str(); }
  bool write(StorageContext&, StatusListener&, IParameterWriter*) override { return false; }
  bool read(StorageContext&, StatusListener&, IParameterReader* reader) override {
    reader->traverse("PvParameter", *this);
    return true;
  }
  void visitValue(const char*, const char*, IParameterValue& value) override {
    double d = 0;
    if (!value.valueAsFloat(&d).failed()) sum += d;
  }
  void visitFailed(const char*, long) override {}
};

void BM_CsvLoad(benchmark::State& state) {
  const int kVariables = static_cast<int>(state.range(0));
  zr_platform_reset();
  const std::string file = csvFile(kVariables);
  std::vector<SumParameter> params(kVariables);
  for (int v = 0; v < kVariables; ++v) params[v].name_ = "Var" + std::to_string(v);
  VoidStatusListener quiet;
  auto load = [&] {
    kest::Storage::InStreamMemory in(file.data(), file.size());
    ValidationLogger logger(quiet, "r.csv");
    CsvReaderOptions o;
    o.columnSeparator = ';', o.decimalMark = ',', o.listener = &logger;
    CsvReader reader(in, o);
    CsvTable table;
    table.load(reader, file.size());
    StorageContext context("r.csv", "", false);
    CsvReadQuery query(context, quiet, table, 0);
    for (SumParameter& p : params) query.nextParameter(&p);
  };
  // The reference: one pass over the bytes, rows split at CR LF and fields at ';', the
  // value converted and added to its parameter found by name.
  std::vector<double> sums(kVariables);
  std::unordered_map<std::string, int> index;
  for (int v = 0; v < kVariables; ++v) index["Var" + std::to_string(v)] = v;
  auto reference = [&] {
    const char* p = file.data();
    const char* const end = p + file.size();
    bool first = true;
    while (p < end) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
      if (eol == nullptr) eol = end;
      const char* f[4];
      size_t n[4];
      int count = 0;
      for (const char* q = p; count < 4;) {
        const char* sep = static_cast<const char*>(std::memchr(q, ';', static_cast<size_t>(eol - q)));
        f[count] = q;
        n[count] = static_cast<size_t>((sep ? sep : eol) - q);
        ++count;
        if (sep == nullptr) break;
        q = sep + 1;
      }
      if (!first && count == 4 && !(n[1] == 5 && std::memcmp(f[1], "$Type", 5) == 0)) {
        auto it = index.find(std::string(f[0], n[0]));
        if (it != index.end()) {
          char b[32] = {};
          std::memcpy(b, f[3], n[3] < 31 ? n[3] : 31);
          if (char* c = std::strchr(b, ',')) *c = '.';
          sums[it->second] += std::strtod(b, nullptr);
        }
      }
      first = false;
      p = eol + 2;
    }
  };
  load();
  if (params[kVariables - 1].sum != 50.0) state.SkipWithError("the load did not read every value");
  double seconds = 0;
  for (auto _ : state) seconds += zrbench::timeCalls(load, 1);
  state.SetItemsProcessed(state.iterations() * kVariables * kValues);
  state.counters["ns_per_value"] =
      benchmark::Counter(seconds * 1e9 / (static_cast<double>(state.iterations()) * kVariables * kValues));
  zrbench::reportFloor(state, load, reference, 5e-3, 7);
  benchmark::DoNotOptimize(sums.data());
}
BENCHMARK(BM_CsvLoad)->ArgName("variables")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- the save's crypto chain ----

struct NullSink : kest::Storage::IOutStream {
  uint64_t bytes = 0;
  void write(const void*, unsigned long n) override { bytes += n; }
  void flush() override {}
};

void BM_SaveCryptoChain(benchmark::State& state) {
  const std::string file = csvFile(1000);
  RecipeKey key, macKey;
  key.setPassPhrase("s3cret");
  macKey.setPassPhrase("sign");
  NullSink sink;
  uint8_t mac[32];
  auto chain = [&] {
    kest::Storage::OutStreamSha256 hmac(&sink, macKey.bytes, 32);
    {
      kest::Storage::OutStreamAes aes(hmac, AES_IV, key.bytes);
      for (size_t at = 0; at < file.size(); at += 1024)
        aes.write(file.data() + at, static_cast<unsigned long>(std::min<size_t>(1024, file.size() - at)));
      aes.flush();
    }
    hmac.getResult(mac);
  };
  std::vector<uint8_t> buffer((file.size() + 15) / 16 * 16, 0);
  auto raw = [&] {
    std::memcpy(buffer.data(), file.data(), file.size());
    uint8_t iv[16];
    std::memcpy(iv, AES_IV, 16);
    kest::Crypto::Aes256Cbc(key.bytes, kest::Crypto::Aes256Cbc::Encrypt).crypt(iv, buffer.data(), buffer.data(), buffer.size());
    kest::Crypto::HmacSha256 h(macKey.bytes, 32);
    h.update(buffer.data(), buffer.size());
    h.finish(mac);
  };
  for (auto _ : state) chain();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
  const double ratio = zrbench::floorRatio(chain, raw, 5e-3, 7);
  state.counters["x_floor"] = ratio;
  state.counters["raw_throughput_share"] = ratio > 0 ? 1.0 / ratio : 0;
  benchmark::DoNotOptimize(mac[0]);
}
BENCHMARK(BM_SaveCryptoChain)->Unit(benchmark::kMillisecond);

// ---- the core's cyclic step ----

struct BenchInfo : IRecipeInfo {
  HeaderInfo in, out;
  HeaderInfo& inbound() override { return in; }
  HeaderInfo outbound() override { return out; }
  UDINT getFileSize() override { return 0; }
  void setFileSize(UDINT) override {}
  DINT getPendingSync() override { return 0; }
  void setPendingSync(DINT) override {}
  std::string getCategory() override { return ""; }
  bool getWriteHeader() override { return true; }
  void setLastLoadedRecipe(const char*) override {}
  void getLastLoadedRecipe(char* b, UDINT n) override { if (n) b[0] = 0; }
};

struct ConfirmingBlock : kest::IParameterChangeListener {
  void notifyUpdate() override {}
  bool notifySave() override { return true; }
};

void coreCyclic(benchmark::State& state, bool waiting) {
  zr_platform_reset();
  kest::IComService* com = reinterpret_cast<kest::IComService*>(static_cast<uintptr_t>(KsComHandle()));
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, "kest.Com.Factory", 0x300001u);
  auto* factory = static_cast<kest::IRegistryFactory*>(found.get());
  Tavik::Pointer<kest::IRegistry> parent, core, params;
  factory->create(parent, "Line1", 1);
  factory->create(core, "Line1.Recipe", 1);
  factory->create(params, "Line1.Params", 1);
  parent->registerService(core, nullptr);
  parent->registerService(params, nullptr);
  kest::WeakServiceRef<kest::IPVNameService> names;
  com->watch("kest.Com.PVName", KV::kServiceKind, &names);
  auto* parameterFactory = new StdParameterFactory(names);
  Tavik::Pointer<kest::IParameterFactory> factoryRef(parameterFactory);
  ConfirmingBlock block;
  parameterFactory->createService(*params, block, nullptr);
  BenchInfo info;
  auto* recipeCore = new CsvRecipeCore(core.get(), parent.get(), info, "RCP");
  Tavik::Pointer<kest::IService> coreRef(recipeCore);
  core->registerService(coreRef, nullptr);
  Internal::AsyncResultImpl result;
  if (waiting) {
    recipeCore->writeAsync(&result, "r1");
    recipeCore->cyclic("");  // the handshake: waiting for the confirmation from now on
  }
  auto cycle = [&] { recipeCore->cyclic(""); };
  KV::Core::Mutex mutex;
  auto floor = [&] {
    mutex.lock();
    mutex.unlock();
  };
  cycle();
  const uint64_t before = g_allocations.load();
  for (auto _ : state) cycle();
  state.counters["allocs_per_cycle"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
  if (waiting) {
    zrbench::reportFloor(state, cycle, floor);
  } else {
    zrbench::FrameworkIdleBlock idle;
    if (!idle.active()) {
      state.SkipWithError("the idle block did not start");
    } else {
      zrbench::reportFloor(state, cycle, [&] { idle.call(); });
    }
  }
  core->unregisterService(coreRef);
  coreRef.reset();
  recipeCore->remove();
  factoryRef.reset();
  parameterFactory->remove();
}

void BM_CoreCyclic_idle(benchmark::State& state) { coreCyclic(state, false); }
void BM_CoreCyclic_waiting(benchmark::State& state) { coreCyclic(state, true); }
BENCHMARK(BM_CoreCyclic_idle)->Name("BM_CoreCyclic/idle");
BENCHMARK(BM_CoreCyclic_waiting)->Name("BM_CoreCyclic/waiting");

}  // namespace
