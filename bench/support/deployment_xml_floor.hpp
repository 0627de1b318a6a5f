// The floor of reading an NC deployment table: the same document parsed by the XML
// library (pugixml) and every attribute of every object read as a number, the least a
// reader of the table does. Shared by the configuration reader's benchmark and the NC
// manager's start-up benchmark, which both compare their reading with it.
#pragma once
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>

namespace zrbench {

inline void readDeploymentWithXmlLibrary(const std::string& xml) {
  pugi::xml_document doc;
  doc.load_buffer(xml.data(), xml.size());
  long sum = 0;
  for (pugi::xml_node o : doc.child("NcDeployment").children())
    for (pugi::xml_attribute a : o.attributes()) sum += std::strtol(a.value(), nullptr, 10) + *a.name();
  benchmark::DoNotOptimize(sum);
}

}  // namespace zrbench
