// Writes the communication service's dump (see com_dump.hpp) through the platform's
// XML data service.
#include "com/com_dump.hpp"
#include <mutex>
#include "com/model.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/xml.h"

namespace zr::com {

// Checks for the XML service before asking it for a document, fills that document in memory, and
// calls save last, so each earlier refusal returns without a save.
int32_t writeComDump(const char* file, const char* device) {
  if (zr_fault_hit("com.dumpWrite")) return ZR_COM_ERR_REFUSED;
  kest::IService* s = mainRegistry().serviceNamed("kest.Com.XML");
  if (s == nullptr || !s->hasInterface(kest::IDataService::id_)) return ZR_COM_ERR_NOT_FOUND;
  Tavik::Pointer<kest::IData> doc;
  int32_t st = static_cast<kest::IDataService*>(s)->create(doc, "ComDump");
  if (st < 0) return st;
  if (!doc) return ZR_XML_ERR_REFUSED;
  kest::IDataNodeWriter& w = doc->writer();
  w.addAttributeUint("Time", clock_ms());
  {
    // Both trees are written under one hold of the lock, so they show the same moment; it is
    // released before save.
    std::lock_guard<std::recursive_mutex> g(modelLock());
    for (Registry* r : {&mainRegistry(), &defaultRegistry()}) {
      w.beginElement("Registry");
      r->dumpInfo(w);
      w.endElement();
    }
  }
  return doc->save(file, device);
}

}  // namespace zr::com
