// Importing one configuration file of N elements ("Comp0" ... , the whole
// configuration, no component) with one section of 50 properties each (integers,
// reals, texts and Booleans): time per import of the parsed document at three sizes,
// with the time per element as a counter ("per_element"; the import grows linearly when
// it stays flat), and the same with the file loaded from a device first (bytes per
// second of file text). The floor ("x_floor") walks the same parsed text with pugixml,
// converts each property's value by its type and inserts it into a std::map; from the
// device, the floor also reads the file (fopen and fread of the whole file) and parses
// it with pugixml first.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include "floor_ratio.hpp"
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

// One converted property of the floor.
struct FloorValue {
  int kind = 0;  // 0 integer, 1 real, 2 text, 3 Boolean
  long long i = 0;
  double d = 0;
  std::string s;
};

// The floor: every property of the parsed text converted by its type and inserted
// under "element/group/property".
size_t walkAndInsert(const pugi::xml_document& xml, std::map<std::string, FloorValue>& out) {
  out.clear();
  std::string key;
  for (pugi::xml_node e : xml.child("Configuration").children("Element")) {
    for (pugi::xml_node g : e.children("Group")) {
      for (pugi::xml_node p : g.children("Property")) {
        key.assign(e.attribute("ID").value()).append("/").append(g.attribute("ID").value()).append("/");
        key.append(p.attribute("ID").value());
        const char* type = p.attribute("DataType").value();
        const char* value = p.attribute("Value").value();
        FloorValue v;
        if (std::strcmp(type, "REAL") == 0) {
          v.kind = 1;
          v.d = std::strtod(value, nullptr);
        } else if (std::strcmp(type, "STRING") == 0) {
          v.kind = 2;
          v.s = value;
        } else if (std::strcmp(type, "BOOL") == 0) {
          v.kind = 3;
          v.i = std::strcmp(value, "0") != 0 && std::strcmp(value, "FALSE") != 0;
        } else {
          v.i = std::strtoll(value, nullptr, 10);
        }
        out[key] = std::move(v);
      }
    }
  }
  return out.size();
}

void BM_ImportElementsOf50Properties(benchmark::State& state) {
  zr_platform_reset();
  const int elements = static_cast<int>(state.range(0));
  const std::string text = makeFile(elements, 50);
  Tavik::Pointer<kest::IData> doc;
  xmlService()->create(doc, "Configuration");
  if (doc->loadText(text.data(), static_cast<unsigned long>(text.size())) < 0) {
    state.SkipWithError("file text does not parse");
    return;
  }
  auto import = [&] {
    const int32_t st = kest::ConfigManager::importDocument(*doc, Tavik::Pointer<kest::IRegistry>(), false);
    benchmark::DoNotOptimize(st);
  };
  for (auto _ : state) import();
  state.counters["properties"] = 50.0 * elements;
  state.counters["per_element"] = benchmark::Counter(static_cast<double>(state.iterations()) * elements,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * 50 * elements);

  pugi::xml_document xml;
  std::map<std::string, FloorValue> floorMap;
  if (!xml.load_buffer(text.data(), text.size())) {
    state.SkipWithError("the floor's parse failed");
    return;
  }
  if (walkAndInsert(xml, floorMap) != static_cast<size_t>(50) * elements) {
    state.SkipWithError("the floor did not see every property");
    return;
  }
  zrbench::reportFloor(
      state, import, [&] { benchmark::DoNotOptimize(walkAndInsert(xml, floorMap)); }, 2e-3,
      elements >= 10000 ? 3 : 9);
}
BENCHMARK(BM_ImportElementsOf50Properties)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadAndImportFromDevice(benchmark::State& state) {
  zr_platform_reset();
  char templ[] = "/tmp/kscom_bench_XXXXXX";
  if (mkdtemp(templ) == nullptr || zr_file_device_set("USER", templ) != 0) {
    state.SkipWithError("no scratch device");
    return;
  }
  const std::string text = makeFile(1000, 50);
  const std::string path = std::string(templ) + "/cfg.xml";
  std::ofstream(path) << text;
  auto load = [] {
    const int32_t st = kest::ConfigManager::loadConfig("cfg.xml", "USER", Tavik::Pointer<kest::IRegistry>(), false);
    benchmark::DoNotOptimize(st);
  };
  for (auto _ : state) load();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  std::map<std::string, FloorValue> floorMap;
  std::string read;
  auto plain = [&] {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return size_t{0};
    std::fseek(f, 0, SEEK_END);
    read.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const size_t got = std::fread(&read[0], 1, read.size(), f);
    std::fclose(f);
    pugi::xml_document xml;
    if (got != read.size() || !xml.load_buffer(read.data(), read.size())) return size_t{0};
    return walkAndInsert(xml, floorMap);
  };
  if (plain() != size_t{50} * 1000) {
    state.SkipWithError("the floor did not see every property");
  } else {
    zrbench::reportFloor(state, load, [&] { benchmark::DoNotOptimize(plain()); }, 2e-3, 5);
  }
  std::remove(path.c_str());
  std::remove(templ);
}
BENCHMARK(BM_LoadAndImportFromDevice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
