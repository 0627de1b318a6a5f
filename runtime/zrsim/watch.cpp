// The runner's watch over the motion family (see watch.hpp). It reads the deployment
// table in the module store (each axis's name, interface and INIT parameter module) and
// what the NC manager publishes: its list through the allocation service, the deployment
// records with each axis element, and each element's error FIFO, whose write position
// moves on with every error entered.
#include "watch.hpp"
#include "config.hpp"
#include <cstddef>
#include <cstring>
#include <strings.h>
#include "orv10/nc_list.h"
#include "zr/module.h"
#include "zr/nc.h"
#include "zr/sim/loader.h"
#include "zr/sim/nc.h"

namespace zrsim {

namespace {
constexpr const char* kManager = "orv10man";      // the NC manager's module name
constexpr const char* kMotionLibrary = "orv10_mc"; // the name the NC manager binds
constexpr const char* kMotionBlock = "MC_Power";   // a block only the motion library has
constexpr UINT kGlobal = 0x8000u, kAny = 0xFFFFu, kServices = 0xFFFFu;
constexpr UINT kListCode = 0xFFFFu, kTextCode = 0xFFF8u;  // the list, its formatter

// The deployment record of one NC object, as the NC manager keeps it (100 bytes each).
struct TextRef {
  const char* ptr;
  uint32_t len;
  std::string str() const { return ptr != nullptr ? std::string(ptr, len) : std::string(); }
};
struct DeploymentRecord {
  int16_t if_type;   // +0 0 CAN, 1 POWERLINK, 129 HXR
  uint16_t if_index; // +2
  uint16_t node;     // +4
  uint16_t obj_type; // +6
  uint8_t res8[8];
  TextRef name;      // +16
  TextRef if_name;   // +24
  TextRef init_par;  // +32 its INIT parameter module
  uint8_t res40[48];
  NC_OBJ_ELE* ele;   // +88
  uint8_t res92[8];
};
static_assert(sizeof(DeploymentRecord) == 100, "a deployment record is 100 bytes");
static_assert(offsetof(DeploymentRecord, init_par) == 32 && offsetof(DeploymentRecord, ele) == 88,
              "deployment record layout");

// The formatter's request (the NC manager's text request, 44 bytes).
struct TextRequest {
  uint8_t res0[4];
  uint16_t par_id, number;
  uint32_t info;
  uint16_t lines, status, format, columns;
  char element[12];
  uint16_t buf_len, res34;
  char* buf;
  const void* other;
};
static_assert(offsetof(TextRequest, buf) == 36 && sizeof(TextRequest) == 44, "text request layout");
using TextFn = unsigned short (*)(MC_NC_LIST*, void*, unsigned short);

MC_NC_LIST* ncList() {
  UDINT a = 0;
  if (ncalloc(kGlobal, kAny, kServices, kListCode, &a) != 0) return nullptr;
  return reinterpret_cast<MC_NC_LIST*>(static_cast<uintptr_t>(a));
}

// The loaded module whose name is `name` exactly, found without a look-up by name (a
// look-up that misses would count as a name a module looks for).
const zr_module* loaded(const char* name) {
  for (UDINT i = 0; i < zr_module_count(); ++i)
    if (std::strcmp(zr_module_name(zr_module_at(i)), name) == 0) return zr_module_at(i);
  return nullptr;
}

// Whether the module store holds a module of that name, walked without a look-up by name.
bool stored(const std::string& name) {
  UDINT h = 0;
  for (UINT st = _moGetFirst(&h); st == ZR_MO_OK; st = _moGetNext(h, &h)) {
    const char* n = nullptr;
    if (_moGetNameRef(h, &n) == ZR_MO_OK && n != nullptr && name == n) return true;
  }
  return false;
}

// The value of attribute `key` in one XML element's text (its line ends made blanks), or
// empty.
std::string attribute(const std::string& element, const std::string& key) {
  const std::string open = " " + key + "=\"";
  size_t at = element.find(open);
  if (at == std::string::npos) return {};
  at += open.size();
  const size_t end = element.find('"', at);
  return end == std::string::npos ? std::string() : element.substr(at, end - at);
}
}  // namespace

std::vector<DeployedAxis> deployedAxes() {
  std::vector<DeployedAxis> axes;
  UDINT h = 0;
  for (UINT st = _moGetFirst(&h); st == ZR_MO_OK; st = _moGetNext(h, &h)) {
    for (UDINT sec = 0; sec < 4; ++sec) {
      UDINT ofs = 0, len = 0, base = 0;
      if (_moOffset(h, sec, &ofs, &len) != ZR_MO_OK || len == 0 || _moGetModulePtr(h, &base) != ZR_MO_OK) continue;
      const std::string text(reinterpret_cast<const char*>(static_cast<uintptr_t>(base + ofs)), len);
      if (text.find("<NcDeployment") == std::string::npos) continue;
      for (size_t at = text.find("<NcObject"); at != std::string::npos; at = text.find("<NcObject", at + 1)) {
        const size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        std::string element = text.substr(at, end - at);
        for (char& c : element)
          if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        if (attribute(element, "Type") != "ncAXIS") continue;
        axes.push_back({attribute(element, "Name"), attribute(element, "InterfaceName"),
                        attribute(element, "InterfaceType"), attribute(element, "InitParameterModule")});
      }
    }
  }
  return axes;
}

namespace {
// The formatter's lines for one record; empty without an NC manager.
std::vector<std::string> formatted(uint16_t number, uint32_t info, uint16_t par_id) {
  MC_NC_LIST* list = ncList();
  UDINT a = 0;
  if (list == nullptr || ncalloc(kGlobal, kAny, kServices, kTextCode, &a) != 0 || a == 0) return {};
  constexpr uint16_t kColumns = 120, kLines = 4;
  char buf[kColumns * kLines];
  TextRequest r{};
  r.par_id = par_id;
  r.number = number;
  r.info = info;
  r.format = 1;  // each line ends with a NUL
  r.columns = kColumns;
  r.buf_len = sizeof buf;
  r.buf = buf;
  reinterpret_cast<TextFn>(static_cast<uintptr_t>(a))(list, &r, 0);
  if (r.status == 3 && r.lines == 0) return {std::string(buf, strnlen(buf, sizeof buf))};
  std::vector<std::string> lines;
  for (uint16_t i = 0; i < r.lines && i < kLines; ++i) {
    const char* line = buf + i * kColumns;
    std::string s(line, strnlen(line, kColumns));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty()) lines.push_back(s);
  }
  return lines;
}
}  // namespace

std::string motionErrorText(uint16_t number, uint32_t info, uint16_t par_id) {
  // the text and its information line first, the parameter's name after them
  std::string text;
  for (const std::string& line : formatted(number, info, 0)) text += (text.empty() ? "" : "; ") + line;
  if (par_id != 0 && !text.empty()) {
    const std::vector<std::string> with = formatted(number, info, par_id);
    if (with.size() > 1) text += " (" + with.front() + ")";
  }
  return text;
}

void MotionWatch::once(const std::string& key, const std::string& line) {
  if (said_.insert(key).second) out_ << "zrsim: " << line << "\n";
}

void MotionWatch::booted() {
  names();
  deployment();
  if (loaded(kManager) != nullptr && ncList() == nullptr)
    once("manager down", "the NC manager is loaded but did not build its NC objects (its start-up errors show "
                         "with -v), so no axis is handed out");
  if (loaded(kManager) == nullptr || loaded(kMotionLibrary) != nullptr) return;
  for (UDINT i = 0; i < zr_module_count(); ++i) {
    const zr_module* m = zr_module_at(i);
    if (zr_module_symbol(m, kMotionBlock) == nullptr) continue;
    once(std::string("no motion library ") + zr_module_name(m),
         std::string("warning: the NC manager started without the motion library: it binds \"") +
             kMotionLibrary + "\", and the motion library is loaded as \"" + zr_module_name(m) +
             "\" (its axes keep PLCopen state 0); name the library \"" + kMotionLibrary +
             "\" in the configuration");
  }
}

// A name some module looked for and missed that differs only by case from a loaded
// module's name.
void MotionWatch::names() {
  for (; missed_seen_ < zr_module_missed_count(); ++missed_seen_) {
    const char* wanted = zr_module_missed(missed_seen_);
    for (UDINT i = 0; wanted != nullptr && i < zr_module_count(); ++i) {
      const char* name = zr_module_name(zr_module_at(i));
      if (strcasecmp(name, wanted) != 0 || std::strcmp(name, wanted) == 0) continue;
      once(std::string("case ") + name + " " + wanted,
           std::string("warning: library \"") + name + "\" is loaded under a name that differs only by case from \"" +
               wanted + "\", which a loaded module looks for (names compare with case)");
    }
  }
}

// The axes of the deployment table whose INIT parameter module is not in the module
// store, or whose POWERLINK interface no [[drive_network]] configures: each can only wait.
void MotionWatch::deployment() {
  for (const DeployedAxis& a : deployedAxes()) {
    if (!a.init_module.empty() && !stored(a.init_module)) {
      no_init_.insert(a.name);
      once("init " + a.name, a.name + " waits: its INIT parameter module \"" + a.init_module +
                                 "\" is not loaded, so the axis is not initialised (MC_Power waits)");
    }
    if (strcasecmp(a.if_type.c_str(), "Powerlink") != 0) continue;
    bool configured = false;
    for (const DriveNetworkSpec& n : c_.drive_networks) configured |= n.name == a.if_name;
    if (!configured)
      once("if " + a.name, a.name + " waits: its interface " + a.if_name +
                               " is configured by no [[drive_network]], so no drive answers on it");
  }
}

void MotionWatch::noManager() {
  const char* axis = zr_nc_unanswered();
  if (axis == nullptr || loaded(kManager) != nullptr) return;
  once("no manager", std::string(axis) + " waits: no NC manager is loaded (no library \"" + kManager +
                         "\"), so no axis is handed out");
}

void MotionWatch::axes() {
  MC_NC_LIST* list = ncList();
  if (list == nullptr) return;
  if (reinterpret_cast<uintptr_t>(list) != list_) {  // a new list: its FIFOs start anew
    list_ = reinterpret_cast<uintptr_t>(list);
    fifo_.clear();
  }
  const auto* d = static_cast<const DeploymentRecord*>(list->depl);
  for (int32_t i = 0; d != nullptr && i < list->depl_count; ++i) {
    const DeploymentRecord& r = d[i];
    if (r.obj_type != NC_OBJ_AXIS) continue;
    const std::string name = r.name.str();
    const NC_OBJ_ELE* e = r.ele;
    if (e == nullptr) continue;
    const auto* axis = static_cast<const ORV10AXIS_typ*>(e->data);
    if (axis != nullptr && e->ready && no_init_.count(name) == 0 && (axis->limits[0] == 0.0f || axis->limits[1] == 0.0f))
      once("speed " + name, name + ": a speed limit of its INIT parameters is 0 (offset " +
                                (axis->limits[0] == 0.0f ? "376, positive" : "380, negative") +
                                " direction), so a move in that direction never starts");
    const NC_FIFO_HDR& h = e->err_fifo.hdr;
    if (h.entry_size != sizeof(NC_ERR_FIFO_ENTRY) || h.end > sizeof(NC_ERR_FIFO)) continue;
    auto [at, fresh] = fifo_.try_emplace(name, static_cast<uint16_t>(NC_FIFO_HDR_SIZE));
    (void)fresh;
    uint16_t& pos = at->second;
    for (unsigned n = 0; pos != h.wr && n < NC_ERR_FIFO_ENTRIES; ++n) {
      const auto* entry = reinterpret_cast<const NC_ERR_FIFO_ENTRY*>(
          reinterpret_cast<const uint8_t*>(&e->err_fifo) + pos);
      const ErrorRecord rec = entry->rec;
      const std::string text = motionErrorText(rec.Number, rec.Info, rec.ParID);
      out_ << name << " error " << rec.Number << ": " << (text.empty() ? "(no text)" : text) << "\n";
      pos = static_cast<uint16_t>(pos + h.entry_size);
      if (pos + h.entry_size > h.end) pos = NC_FIFO_HDR_SIZE;
    }
    pos = h.wr;
  }
}

void MotionWatch::cycle() {
  names();
  noManager();
  axes();
}

}  // namespace zrsim
