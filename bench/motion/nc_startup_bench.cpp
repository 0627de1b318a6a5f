// Benchmarks of the NC manager's start-up:
// - the list building of phase 0 for 64 drives (configuration and deployment reading, NC
//   list construction, device-controller records, INIT parameters) against the same
//   work written plainly (x_floor): the deployment text parsed with pugixml and every
//   attribute of every object read (the reading's floor below), then the list's block of
//   the same size taken cleared and one record of every deployment object written into
//   it (its name, type, node and channel); "x_reading" is its time against the
//   manager's own configuration reading alone, the reading's share of the phase (a part
//   of the work, not a floor);
// - the deployment reading for 253 nodes x 9 objects and for 10 objects, with the time
//   per object ("s_per_object"). Floor ("x_floor"): the same deployment text parsed with
//   pugixml and every attribute of every object read (bench/support/deployment_xml_floor.hpp,
//   bench_nc_config's floor too);
//   "x_growth" is the time per object at this size against that at 10 objects (1 when
//   the checks grow linearly with the objects).
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "config/nc_config.h"
#include "config/nc_initpar.h"
#include "deployment_xml_floor.hpp"
#include "floor_ratio.hpp"
#include "modbuild/modbuild.hpp"
#include "nc_errrec.h"
#include "startup/nc_list_init.h"
#include "net/nc_hxr.h"
#include "zr/sim/reset.h"
#include "zr/sm.h"

namespace mb = zr::modbuild;

namespace {

std::string object(const char* type, const std::string& name, unsigned node, unsigned channel) {
  return "<NcObject Name=\"" + name + "\" Type=\"" + type +
         "\" InterfaceName=\"IF1\" InterfaceType=\"Powerlink\" NodeNumber=\"" + std::to_string(node) +
         "\" Channel=\"" + std::to_string(channel) + "\"/>";
}

// The configuration with one POWERLINK interface and `objects` deployment entries over
// `nodes` nodes (axes, virtual axes and module objects, three channels each).
std::string install(unsigned nodes, unsigned objects) {
  zr_platform_reset();
  mb::CfgModule c;
  c.trace_per_node = 10;
  c.set(6, 1);
  c.plk.push_back({"IF1", {}});
  mb::config_module(c, 0x50, 0x92).install();
  static const char* const types[3] = {"ncAXIS", "ncV_AXIS", "ncMODULE"};
  std::string xml = "<NcDeployment>";
  for (unsigned i = 0; i < objects; ++i) {
    const unsigned node = 1 + i / 9 % nodes, kind = i % 9 / 3, channel = 1 + i % 3;
    xml += object(types[kind], "O" + std::to_string(i), node, channel);
  }
  xml += "</NcDeployment>";
  mb::xml_module("ORV10MAP", 28, 128, xml).install();
  return xml;
}

struct Reader {
  NC_ZR_FUNCT f{};
  NC_MOD_PROPS man{};
  NC_CFG_INFO info{};
  Reader() {
    nc_zr_funct_find_module_functions(&f);
    man.version = 0x5092;
  }
  uint32_t read() {
    std::memset(&info, 0, sizeof info);
    info.zr_funct = &f;
    uint8_t* copy = nullptr;
    uint32_t len = 0;
    NC_CFG_ERR_REC err{};
    return read_nc_cfg(&man, &copy, &err, &info, &len);
  }
};

void BM_Phase0ListBuilding64Drives(benchmark::State& state) {
  const std::string xml = install(64, 64);
  Reader r;
  auto build = [&] {
    r.read();
    unsigned lerr = 0;
    MC_NC_LIST* l = nc_list_alloc(&r.info, 0x5092, &lerr);
    NC_LIST_LAYOUT lay;
    nc_list_layout(&r.info, &lay);
    nc_hxr_init_records(l, &r.info, reinterpret_cast<uint8_t*>(l) + lay.hxr_area);
    std::vector<NC_INITPAR_OBJ> objs(l->element_count + 1u);
    NC_INITPAR_CTX ctx{};
    ctx.zr_funct = &r.f;
    ctx.enter_err = EnterErrorRecord;
    ctx.objs = objs.data();
    ctx.nobjs = static_cast<uint32_t>(objs.size());
    read_initpar_mod(l, &ctx);
    nc_obj_init_after_read_initpar_mod(l);
    benchmark::DoNotOptimize(l->module_count);
    SM_free(l);
    nc_cfg_free(&r.info);
  };
  auto floor = [&] {
    r.read();
    benchmark::DoNotOptimize(r.info.depl_count);
    nc_cfg_free(&r.info);
  };
  r.read();
  NC_LIST_LAYOUT lay;
  nc_list_layout(&r.info, &lay);
  const size_t listSize = lay.size;
  nc_cfg_free(&r.info);
  struct Record {  // one deployment object's record, written plainly
    char name[33];
    uint16_t type, node, channel;
  };
  auto plain = [&] {
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size());
    auto* block = static_cast<uint8_t*>(std::calloc(1, listSize));
    if (!block) return;
    auto* rec = reinterpret_cast<Record*>(block);
    size_t n = 0;
    for (pugi::xml_node o : doc.child("NcDeployment").children()) {
      if ((n + 1) * sizeof(Record) > listSize) break;
      Record& e = rec[n++];
      std::strncpy(e.name, o.attribute("Name").value(), sizeof e.name - 1);
      e.type = static_cast<uint16_t>(std::strlen(o.attribute("Type").value()));
      e.node = static_cast<uint16_t>(std::strtol(o.attribute("NodeNumber").value(), nullptr, 10));
      e.channel = static_cast<uint16_t>(std::strtol(o.attribute("Channel").value(), nullptr, 10));
      for (pugi::xml_attribute a : o.attributes()) e.type = static_cast<uint16_t>(e.type + *a.name());
    }
    benchmark::DoNotOptimize(block);
    std::free(block);
  };
  for (auto _ : state) build();
  zrbench::reportFloor(state, build, plain);
  state.counters["x_reading"] = benchmark::Counter(zrbench::floorRatio(build, floor));
}
BENCHMARK(BM_Phase0ListBuilding64Drives)->Unit(benchmark::kMicrosecond);

void BM_DeploymentReadingPerObject(benchmark::State& state) {
  const unsigned objects = static_cast<unsigned>(state.range(0));
  const std::string xml = install(253, objects);
  Reader r;
  auto path = [&] {
    r.read();
    benchmark::DoNotOptimize(r.info.depl_count);
    nc_cfg_free(&r.info);
  };
  for (auto _ : state) path();
  state.counters["objects"] = objects;
  state.counters["s_per_object"] = benchmark::Counter(
      static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The floor: the same reading of 10 objects; x_floor compares the time per object.
  Reader small;
  auto tenObjects = [&] {
    small.read();
    benchmark::DoNotOptimize(small.info.depl_count);
    nc_cfg_free(&small.info);
  };
  std::vector<double> big, little;
  for (int round = 0; round < 5; ++round) {
    install(253, objects);
    big.push_back(zrbench::timeCalls(path, 3) / 3 / objects);
    install(253, 10);
    little.push_back(zrbench::timeCalls(tenObjects, 30) / 30 / 10);
  }
  std::nth_element(big.begin(), big.begin() + 2, big.end());
  std::nth_element(little.begin(), little.begin() + 2, little.end());
  state.counters["x_growth"] = benchmark::Counter(little[2] > 0 ? big[2] / little[2] : 0);
  install(253, objects);
  zrbench::reportFloor(state, path, [&] { zrbench::readDeploymentWithXmlLibrary(xml); });
}
BENCHMARK(BM_DeploymentReadingPerObject)->Arg(10)->Arg(253 * 9)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
