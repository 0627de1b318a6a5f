// Reading the configuration module with a deployment table of N NC objects (axes on
// N/3 drives, three channels each) at sizes 16 ... 720, with the time per object as a
// counter ("per_object"; flat when the reading grows linearly). The floor ("x_floor")
// parses the same deployment text with pugixml and reads every attribute of it.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include "deployment_xml_floor.hpp"
#include "floor_ratio.hpp"
#include "nc_config.h"
#include "modbuild/modbuild.hpp"
#include "zr/sim/reset.h"

namespace mb = zr::modbuild;

static void BM_ReadDeploymentTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  zr_platform_reset();
  mb::CfgModule c;
  c.trace_per_node = 10;
  c.plk.push_back({"IF1", {}});
  mb::config_module(c, 0x50, 0x92).install();
  std::string xml = "<NcDeployment>";
  for (int i = 0; i < n; ++i) {
    xml += "<NcObject Name=\"Axis" + std::to_string(i) + "\" Type=\"" + (i % 2 ? "ncV_AXIS" : "ncAXIS") +
           "\" InterfaceName=\"IF1\" InterfaceType=\"Powerlink\" NodeNumber=\"" + std::to_string(1 + i / 3) +
           "\" Channel=\"" + std::to_string(1 + i % 3) + "\" InitParameterModule=\"INIT" + std::to_string(i) + "\"/>\n";
  }
  xml += "</NcDeployment>";
  mb::xml_module("ORV10MAP", 28, 128, xml).install();
  NC_ZR_FUNCT f{};
  nc_zr_funct_find_module_functions(&f);
  NC_MOD_PROPS man{};
  man.version = 0x5092;
  bool read = true;
  auto readAll = [&] {
    NC_CFG_INFO info{};
    info.zr_funct = &f;
    uint8_t* copy;
    uint32_t len;
    NC_CFG_ERR_REC err{};
    uint32_t r = read_nc_cfg(&man, &copy, &err, &info, &len);
    if (r != 0 || info.depl_count != n) read = false;
    benchmark::DoNotOptimize(info.depl);
    nc_cfg_free(&info);
  };
  for (auto _ : state) readAll();
  if (!read) {
    state.SkipWithError("configuration not read");
    return;
  }
  state.counters["objects"] = n;
  state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  zrbench::reportFloor(state, readAll, [&] { zrbench::readDeploymentWithXmlLibrary(xml); });
}
BENCHMARK(BM_ReadDeploymentTable)->Arg(16)->Arg(256)->Arg(720)->Unit(benchmark::kMicrosecond);
