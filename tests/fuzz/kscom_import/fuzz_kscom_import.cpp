// Fuzzes the configuration import with arbitrary files. The first input byte selects
// the importing component (none, "Line1" with its child "Axis1") and the scope; the
// rest is the file's text, loaded through the XML service and walked by the import
// into the configuration service. The platform is booted afresh every 64 inputs so
// that imported configurations do not pile up.
#include <cstddef>
#include <cstdint>
#include "ConfigImport.hpp"
#include "com_access.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"
#include "zr/sim/xml.h"

namespace {

kest::IRegistry* g_line = nullptr;
unsigned g_runs = 0;

void boot() {
  zr_platform_reset();
  auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<kest::IRegistry> line, axis;
  factory->create(line, "Line1", 1);
  factory->create(axis, "Axis1", 1);
  GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(line.get()), nullptr);
  line->registerService(Tavik::Pointer<kest::IService>(axis.get()), nullptr);
  g_line = line.get();
  zr_config_load_text("[Line1/Settings]\nSpeed : REAL = 1.5\n[Line1/Alarms]\nOld/\nOld/ID : UDINT = 1\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (g_runs++ % 64 == 0) boot();
  auto xml = zrtest::findAs<kest::IDataService>("kest.Com.XML");
  Tavik::Pointer<kest::IData> doc;
  if (xml->create(doc, "Configuration") < 0 || !doc) return 0;
  if (doc->loadText(reinterpret_cast<const char*>(data + 1), static_cast<unsigned long>(size - 1)) < 0) return 0;
  Tavik::Pointer<kest::IRegistry> registry;
  if (data[0] & 1) registry = g_line;
  kest::ConfigManager::importDocument(*doc, registry, (data[0] & 2) != 0);
  zr_diag_clear();
  return 0;
}
