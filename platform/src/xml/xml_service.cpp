// The XML data service "kest.Com.XML": a platform service of the communication service
// that creates documents (xml_document.hpp). It holds no documents itself: each belongs
// to the pointers that hold it.
#include <exception>
#include "../com/platform_service.hpp"
#include "xml_document.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/xml.h"
#include "zr/types.h"

namespace zr::xml {
namespace {

class XmlService final : public zr::com::PlatformService<kest::IDataServiceV1, kest::IDataService> {
 public:
  XmlService() : PlatformService("kest.Com.XML") {}
  int32_t create(Tavik::Pointer<kest::IData>& out, const char* root) override {
    out = nullptr;
    if (zr_fault_hit("xml.create")) return ZR_XML_ERR_REFUSED;
    const char* name = root != nullptr && *root != '\0' ? root : "Data";
    if (!validName(name)) return ZR_XML_ERR_ARG;
    Document* doc = nullptr;
    try {
      doc = new Document(name);
    } catch (const std::exception&) {
      return ZR_XML_ERR_REFUSED;
    }
    out = doc;
    return 0;
  }
};

XmlService& service() {
  static XmlService s;
  return s;
}

const bool g_published = zr::com::publish(&service(), nullptr, 50);

}  // namespace
}  // namespace zr::xml

extern "C" ZR_API uint32_t zr_xml_live_documents(void) { return zr::xml::Document::live(); }
