// Writes the communication service's dump (see com_dump.hpp) through the platform's
// XML data service.
#include "kscom_support/com_dump.hpp"
#include <mutex>
#include "com/model.hpp"
#include "zr/clock.h"
#include "zr/fault.h"
#include "zr/xml.h"

namespace zr::kscom {

int32_t writeComDump(const char* file, const char* device) {
  if (zr_fault_hit("com.dumpWrite")) return static_cast<int32_t>(0xC0007532u);
  kest::IService* s = zr::com::mainRegistry().serviceNamed("kest.Com.XML");
  if (s == nullptr || !s->hasInterface(kest::IDataService::id_)) return static_cast<int32_t>(0xC0007534u);
  Tavik::Pointer<kest::IData> doc;
  int32_t st = static_cast<kest::IDataService*>(s)->create(doc, "ComDump");
  if (st < 0) return st;
  if (!doc) return ZR_XML_ERR_REFUSED;
  kest::IDataNodeWriter& w = doc->writer();
  w.addAttributeUint("Time", clock_ms());
  {
    std::lock_guard<std::recursive_mutex> g(zr::com::modelLock());
    for (zr::com::Registry* r : {&zr::com::mainRegistry(), &zr::com::defaultRegistry()}) {
      w.beginElement("Registry");
      r->dumpInfo(w);
      w.endElement();
    }
  }
  return doc->save(file, device);
}

}  // namespace zr::kscom
