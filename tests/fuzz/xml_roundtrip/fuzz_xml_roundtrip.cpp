// Fuzzes the XML service's load, save and reload: a text that loads is saved; the saved
// text loads again, and saving that gives the same text (save -> load -> save is
// identical), also when the text goes through a file on a device and back; a text that
// does not load leaves the document as it was. Every answer is a status, never an
// exception, and no document, file handle or temporary file stays behind.
#include <sys/stat.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "com_access.hpp"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/xml.h"

namespace {

struct Text final : kest::IDataTextSink {
  void put(const void* data, unsigned long length) override { text.append(static_cast<const char*>(data), length); }
  std::string text;
};

std::string saved(kest::IData& doc) {
  Text t;
  if (doc.saveText(t) != 0) std::abort();
  return t.text;
}

kest::IDataService* g_xml = nullptr;

void boot() {
  zr_platform_reset();
  static std::string dir;
  if (dir.empty()) {  // a folder of the run's own working folder
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) std::abort();
    dir = std::string(cwd) + "/xml_device";
    mkdir(dir.c_str(), 0755);
  }
  if (zr_file_device_set("FUZZ", dir.c_str()) != 0) std::abort();
  g_xml = zrtest::findAs<kest::IDataService>("kest.Com.XML").get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned runs = 0;
  if (runs++ % 256 == 0) boot();
  {
    Tavik::Pointer<kest::IData> doc;
    if (g_xml->create(doc, "Before") != 0 || !doc) std::abort();
    const std::string before = saved(*doc);
    const int32_t st = doc->loadText(reinterpret_cast<const char*>(data), static_cast<unsigned long>(size));
    if (st != 0) {
      if (st != ZR_XML_ERR_PARSE) std::abort();
      if (saved(*doc) != before) std::abort();  // a failed load changes nothing
      return 0;
    }
    const std::string first = saved(*doc);
    Tavik::Pointer<kest::IData> again;
    if (g_xml->create(again, nullptr) != 0) std::abort();
    if (again->loadText(first.data(), static_cast<unsigned long>(first.size())) != 0) std::abort();
    if (saved(*again) != first) std::abort();
    // Through a file: saved, loaded into a fresh document, saved again.
    if (doc->save("f.xml", "FUZZ") != 0) std::abort();
    Tavik::Pointer<kest::IData> loaded;
    if (g_xml->create(loaded, nullptr) != 0) std::abort();
    if (loaded->load("f.xml", "FUZZ") != 0) std::abort();
    if (saved(*loaded) != first) std::abort();
    if (zr_file_open_handles() != 0) std::abort();
  }
  if (zr_xml_live_documents() != 0) std::abort();
  return 0;
}
