// Importing one configuration file of 1,000 elements ("Comp0" ... "Comp999", the whole
// configuration, no component) with one section of 50 properties each (integers,
// reals, texts and Booleans): time per import of the parsed document, and the same
// with the file loaded from a device first (bytes per second of file text).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include "ConfigImport.hpp"
#include "kest/platform/ComEntry.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/xml.h"

namespace {

std::string makeFile(int elements, int properties) {
  static const char* const kTypes[] = {"DINT", "REAL", "STRING", "BOOL", "UDINT"};
  std::string s = "<Configuration><Version ID=\"1\"/>";
  for (int e = 0; e < elements; ++e) {
    s += "<Element ID=\"Comp" + std::to_string(e) + "\"><Group ID=\"Settings\">";
    for (int p = 0; p < properties; ++p) {
      const char* type = kTypes[p % 5];
      s += "<Property ID=\"P" + std::to_string(p) + "\" DataType=\"" + type + "\" Value=\"" +
           std::to_string(p * 7 + e) + "\"/>";
    }
    s += "</Group></Element>";
  }
  return s + "</Configuration>";
}

kest::IDataService* xmlService() {
  Tavik::Pointer<KV::IAbstractService> s;
  GetServiceRegistry()->find(s, "kest.Com.XML", KV::kServiceKind);
  return static_cast<kest::IDataService*>(s.get());
}

void BM_Import1000ElementsOf50Properties(benchmark::State& state) {
  zr_platform_reset();
  const std::string text = makeFile(1000, 50);
  Tavik::Pointer<kest::IData> doc;
  xmlService()->create(doc, "Configuration");
  if (doc->loadText(text.data(), static_cast<unsigned long>(text.size())) < 0) {
    state.SkipWithError("file text does not parse");
    return;
  }
  for (auto _ : state) {
    const int32_t st = kest::ConfigManager::importDocument(*doc, Tavik::Pointer<kest::IRegistry>(), false);
    benchmark::DoNotOptimize(st);
  }
  state.counters["properties"] = 50000;
  state.SetItemsProcessed(state.iterations() * 50000);
}
BENCHMARK(BM_Import1000ElementsOf50Properties)->Unit(benchmark::kMillisecond);

void BM_LoadAndImportFromDevice(benchmark::State& state) {
  zr_platform_reset();
  char templ[] = "/tmp/kscom_bench_XXXXXX";
  if (mkdtemp(templ) == nullptr || zr_file_device_set("USER", templ) != 0) {
    state.SkipWithError("no scratch device");
    return;
  }
  const std::string text = makeFile(1000, 50);
  std::ofstream(std::string(templ) + "/cfg.xml") << text;
  for (auto _ : state) {
    const int32_t st = kest::ConfigManager::loadConfig("cfg.xml", "USER", Tavik::Pointer<kest::IRegistry>(), false);
    benchmark::DoNotOptimize(st);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  std::remove((std::string(templ) + "/cfg.xml").c_str());
  std::remove(templ);
}
BENCHMARK(BM_LoadAndImportFromDevice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
