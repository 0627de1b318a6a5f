// Fuzzes the logger faceplate's request reader. The first byte chooses the query (the
// two the faceplate knows, none, or the rest of the input as its text) and which of the
// instance's references are connected; the next bytes fill the instance and its screen
// record as they lie in memory (texts without their terminator included), the
// references set apart. The answer opens and ends its elements in pairs and every text
// it writes is terminated within its field (at most 255 characters; an unknown query
// is named in the answer as it was asked).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "KsComLogger.h"
#include "kest/platform/IDataWriter.hpp"
#include "query_reader.hpp"
#include "zr/sim/reset.h"

namespace kest {
void webServiceFBKsComLoggerUI(IDataReader* request, IDataWriter& answer, IDataReader& query, uint32_t argument);
}

namespace {

using Query = zrtest::QueryReader;

class Balance final : public kest::IDataWriter {
 public:
  int32_t beginElement(const char* name) override {
    check(name);
    ++depth;
    return 0;
  }
  int32_t endElement() override {
    if (--depth < 0) std::abort();
    return 0;
  }
  int32_t addAttribute(const char* name, const char* value) override {
    check(name);
    check(value);
    if (std::strlen(value) > 255 && std::strcmp(value, echo) != 0) std::abort();
    return 0;
  }
  int32_t addAttributeInt(const char* name, int32_t) override { check(name); return 0; }
  int32_t addAttributeUint(const char* name, uint32_t) override { check(name); return 0; }
  long depth = 0;
  const char* echo = "";

 private:
  static void check(const char* text) {
    if (text == nullptr) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static bool booted = false;
  if (!booted) {
    zr_platform_reset();
    booted = true;
  }
  KsComLoggerUI_typ fb;
  KsComLoggerUIConnectType ui;
  KsComIdentType link;
  const size_t a = size - 1 < sizeof fb ? size - 1 : sizeof fb;
  std::memset(&fb, 0x5A, sizeof fb);
  std::memcpy(&fb, data + 1, a);
  std::memset(&ui, 0xA5, sizeof ui);
  if (size - 1 > a) std::memcpy(&ui, data + 1 + a, size - 1 - a < sizeof ui ? size - 1 - a : sizeof ui);
  std::memset(&link, 0x11, sizeof link);
  fb.KsLink = (data[0] & 4) != 0 ? &link : nullptr;
  fb.UIConnect = (data[0] & 8) != 0 ? &ui : nullptr;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* value = nullptr;
  switch (data[0] & 3) {
    case 0: value = "FBcyclic"; break;
    case 1: value = "FBinit"; break;
    case 2: value = text.c_str(); break;
    default: break;
  }
  Query query(value);
  Balance answer;
  if (value != nullptr) answer.echo = value;
  const uint32_t argument = (data[0] & 16) != 0 ? 0u : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&fb));
  kest::webServiceFBKsComLoggerUI(nullptr, answer, query, argument);
  if (answer.depth != 0) std::abort();
  return 0;
}
