// "kest.Faceplate": library initialisation, connections of block instances under
// their instance names (recorded, refusable), and the writers with which a block's
// handler describes its interface and values: each writes one element into the
// answer ("Member", "Field", "Enum", "Error", "Value") with text attributes. A call that
// the host has no memory left to record or to connect is refused (ZR_COM_ERR_REFUSED) and
// changes nothing.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "com/platform_service.hpp"
#include "com/recorded_calls.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "copy_text.hpp"
#include "guard.hpp"

namespace zr::com {

namespace {

// Guards both the call record and the connection map, so a call's check, its change and its record
// form one step. The mutex is not recursive: code already holding it must use the record's
// addLocked and clearLocked. It is allocated once and never destroyed, so it stays usable while
// other statics are torn down.
std::mutex& fpLock() { static auto* m = new std::mutex; return *m; }
RecordedCalls<zr_faceplate_call>& calls() {
  static auto* r = new RecordedCalls<zr_faceplate_call>(fpLock());
  return *r;
}
// Keys are copies of the callers' names. std::less<> lets count() and find() compare a const char*
// directly, so only emplace() allocates. The connect argument is not kept here, only in the call
// record.
std::map<std::string, kest::FaceplateHandler, std::less<>>& connections() {
  static auto* m = new std::map<std::string, kest::FaceplateHandler, std::less<>>;
  return *m;
}

// Called with fpLock() held; answers `status`, or ZR_COM_ERR_REFUSED when the record
// cannot be kept.
int32_t record(zr_faceplate_kind kind, const char* a, const char* b, uint32_t handler, uint32_t arg, int32_t status) {
  // The slot is taken before anything is written, so running out of memory turns the answer into a
  // refusal whatever `status` was. Callers compare the answer with their own status to notice
  // this.
  zr_faceplate_call* slot = zr::guarded(static_cast<zr_faceplate_call*>(nullptr), [] { return &calls().addLocked(); });
  if (slot == nullptr) return ZR_COM_ERR_REFUSED;
  zr_faceplate_call& c = *slot;
  c.kind = kind;
  zr::copyText(c.a, sizeof c.a, a);
  zr::copyText(c.b, sizeof c.b, b);
  c.handler = handler;
  c.argument = arg;
  c.status = status;
  return status;
}

// When beginElement fails, its status is the answer and neither attributes nor endElement follow.
// A null value is written as an empty attribute, so the attribute itself is still present.
int32_t element(kest::IDataWriter& w, const char* kind, std::initializer_list<std::pair<const char*, const char*>> attrs) {
  int32_t st = w.beginElement(kind);
  if (st < 0) return st;
  for (auto& a : attrs) w.addAttribute(a.first, a.second ? a.second : "");
  return w.endElement();
}

class Faceplate final : public PlatformService<kest::IFaceplateService> {
 public:
  Faceplate() : PlatformService("kest.Faceplate") {}

  int32_t initLibrary(const char* a, const char* b) override {
    std::lock_guard<std::mutex> g(fpLock());
    // Null is tested first, so a call with a null argument does not consult the fault point.
    // Refused calls are recorded too, with their status.
    int32_t st = (a == nullptr || b == nullptr) ? ZR_COM_ERR_NULL
                 : zr_fault_hit("faceplate.initLibrary") ? ZR_COM_ERR_REFUSED : 0;
    return record(ZR_FACEPLATE_INIT, a, b, 0, 0, st);
  }
  // The checks run in order and the first failure wins: null or empty name or null handler,
  // injected fault, name already connected. A second connect under the same name gives
  // ZR_COM_ERR_NAME and leaves the first handler in place.
  int32_t connect(const char* name, kest::FaceplateHandler handler, uint32_t argument) override {
    std::lock_guard<std::mutex> g(fpLock());
    int32_t st = 0;
    if (name == nullptr || name[0] == '\0' || handler == nullptr) st = ZR_COM_ERR_NULL;
    else if (zr_fault_hit("faceplate.connect")) st = ZR_COM_ERR_REFUSED;
    else if (connections().count(name)) st = ZR_COM_ERR_NAME;
    // end() means nothing was inserted; it also serves as the fallback when emplace runs out of
    // memory.
    auto made = connections().end();
    if (st == 0) {
      made = zr::guarded(connections().end(), [&] { return connections().emplace(name, handler).first; });
      if (made == connections().end()) st = ZR_COM_ERR_REFUSED;
    }
    // On a 64-bit host only the low 32 bits of the handler's address are recorded.
    const int32_t answer = record(ZR_FACEPLATE_CONNECT, name, nullptr,
                                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handler)), argument, st);
    if (answer != st && made != connections().end()) connections().erase(made);  // not recorded: not connected
    return answer;
  }
  int32_t disconnect(const char* name) override {
    std::lock_guard<std::mutex> g(fpLock());
    int32_t st = 0;
    if (name == nullptr) st = ZR_COM_ERR_NULL;
    else if (zr_fault_hit("faceplate.disconnect")) st = ZR_COM_ERR_REFUSED;
    // A null name must not reach find(), which would compare it as a string.
    auto it = name == nullptr ? connections().end() : connections().find(name);
    if (st == 0 && it == connections().end()) st = ZR_COM_ERR_NOT_FOUND;
    const int32_t answer = record(ZR_FACEPLATE_DISCONNECT, name, nullptr, 0, 0, st);
    // An answer of 0 implies that `it` is a real entry. If the record could not be kept, the
    // answer is a refusal and the connection stays.
    if (answer == 0) connections().erase(it);
    return answer;
  }

  int32_t writeMember(kest::IDataWriter& w, const char* name, const char* type, const char* kind, uint32_t flag,
                      const char* text) override {
    // The largest value, 4294967295, needs 10 digits and the terminator, so 16 bytes are enough.
    char f[16];
    std::snprintf(f, sizeof f, "%u", static_cast<unsigned>(flag));
    return element(w, "Member", {{"ID", name}, {"DT", type}, {"Kind", kind}, {"Flag", f}, {"Text", text}});
  }
  int32_t writeField(kest::IDataWriter& w, const char* name, const char* type, const char* fallback,
                     const char* text) override {
    return element(w, "Field", {{"ID", name}, {"DT", type}, {"Default", fallback}, {"Text", text}});
  }
  int32_t writeEnumerator(kest::IDataWriter& w, const char* name, const char* value, const char* text) override {
    return element(w, "Enum", {{"ID", name}, {"Value", value}, {"Text", text}});
  }
  int32_t writeError(kest::IDataWriter& w, const char* text, const char* detail) override {
    return element(w, "Error", {{"Text", text}, {"Detail", detail}});
  }
  int32_t writeText(kest::IDataWriter& w, const char* name, const char* value) override {
    return element(w, "Value", {{"ID", name}, {"V", value}});
  }
  int32_t writeInt(kest::IDataWriter& w, const char* name, int32_t value) override {
    char v[16];
    std::snprintf(v, sizeof v, "%d", static_cast<int>(value));
    return element(w, "Value", {{"ID", name}, {"V", v}});
  }
  int32_t writeUint(kest::IDataWriter& w, const char* name, uint32_t value) override {
    char v[16];
    std::snprintf(v, sizeof v, "%u", static_cast<unsigned>(value));
    return element(w, "Value", {{"ID", name}, {"V", v}});
  }
  int32_t writeReal(kest::IDataWriter& w, const char* name, double value) override {
    char v[32];
    // Nine significant digits: 1234567.8912 is written as 1234567.89.
    std::snprintf(v, sizeof v, "%.9g", value);
    return element(w, "Value", {{"ID", name}, {"V", v}});
  }
  int32_t writeBool(kest::IDataWriter& w, const char* name, bool value) override {
    return element(w, "Value", {{"ID", name}, {"V", value ? "1" : "0"}});
  }
  // Writes no "V" at all, which keeps an absent value distinct from a null text, since writeText
  // gives that an empty "V".
  int32_t writeAbsent(kest::IDataWriter& w, const char* name) override {
    return element(w, "Value", {{"ID", name}, {"Absent", "1"}});
  }
};

Faceplate& faceplate() { static Faceplate* f = new Faceplate; return *f; }
void resetFaceplate() {
  std::lock_guard<std::mutex> g(fpLock());
  calls().clearLocked();
  connections().clear();
}
// Runs during static initialisation; faceplate() builds the service on first use, so it exists by
// the time it is published.
const bool g_published = publish(&faceplate(), resetFaceplate, 70);

}  // namespace
}  // namespace zr::com

using namespace zr::com;

extern "C" {
uint32_t zr_faceplate_count(void) { return calls().count(); }
BOOL zr_faceplate_get(uint32_t i, zr_faceplate_call* out) { return calls().get(i, out); }
uint32_t zr_faceplate_connections(void) {
  std::lock_guard<std::mutex> g(fpLock());
  return static_cast<uint32_t>(connections().size());
}
}
