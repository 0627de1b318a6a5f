// The library singleton behind KsLibrary: load (version report, library service,
// setup callback), unload (exit callback, unload report, exit list, unregistration),
// the library information record and the uncaught-exception handler.
#include "kest/Library.hpp"
#include <cxxabi.h>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>
#include "kest/ExitList.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "kest/platform/IKitfoldService.hpp"
#include "kest/Log.hpp"
#include "kv/System.hpp"
#include "zr/syslog.h"

namespace kest {
namespace Internal {
namespace {

constexpr long kPhaseInit = 1, kPhaseInitLate = 32768, kPhaseExitIgnored = 2;
constexpr uint32_t kExitCallbackBoundUs = 5000000u;
constexpr unsigned kFatalUncaught = 9130;

class LibraryServiceImpl : public ServiceBase<ILibraryService> {
 public:
  LibraryServiceImpl(const char* name, const KsLibraryInfo* info) : ServiceBase(name), info_(info) {}

  // Lives until the module is unloaded: remove only reports the count.
  int32_t remove() override { return count_.load(); }
  void gcovFlush() override {}
  void dumpInfo(IDataWriter& w) override {
    w.beginElement("BaseInfo");
    w.addAttribute("Name", getInstanceName());
    w.addAttributeUint("Classification", getClassification());
    w.addAttributeUint("UID", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    w.addAttributeInt("RefCnt", count_.load());
    if (info_ != nullptr) {
      w.beginElement("LibraryInfo");
      w.addAttribute("Name", info_->name());
      w.addAttribute("Version", info_->version());
      uint32_t n = info_->propertyCount();
      if (n > 0) {
        w.beginElement("Properties");
        for (uint32_t i = 0; i < n; ++i) {
          w.beginElement("Property");
          w.addAttribute("Name", info_->property(i).name());
          w.addAttribute("Value", info_->property(i).value());
          w.endElement();
        }
        w.endElement();
      }
      w.endElement();
    }
    w.endElement();
  }

 private:
  const KsLibraryInfo* info_;
};

// The library service lives until the module is unloaded: the module's static
// destruction (dlclose, or the end of a program the framework is linked into) deletes
// it, so nothing the module made outlives its code.
struct KsLibraryImpl {
  ~KsLibraryImpl() {
    delete service;
    service = nullptr;
  }
  LibraryServiceImpl* service = nullptr;
  bool faceplateDone = false;
  const KsLibraryInfo* info = nullptr;
  const char* name = nullptr;
  IKitfoldService* kitfold = nullptr;  // found once, kept without a count
};

// In the module's own static storage, so it goes with the module.
KsLibraryImpl& impl() {
  static KsLibraryImpl l;
  return l;
}

IKitfoldService* kitfold(IComService* com) {
  KsLibraryImpl& l = impl();
  if (l.kitfold == nullptr && com != nullptr) {
    Tavik::Pointer<KV::IAbstractService> found;
    com->findService(found, "kest.Kitfold", KV::kServiceKind);
    l.kitfold = serviceCast<IKitfoldService>(found).get();
  }
  return l.kitfold;
}

uint32_t versionEventId(const char* package) {
  if (std::strcmp(package, "kestServices") == 0 || std::strcmp(package, "kest") == 0) return 0x40900407u;
  if (std::strcmp(package, "kestLegacy") == 0) return 0x4090040Fu;
  if (std::strcmp(package, "kestControl") == 0) return 0x40900410u;
  return 0;
}

void logLibraryDetails(const KsLibraryInfo& info) {
  std::string text = "<Version:";
  text += info.version();
  text += ">";
  for (uint32_t i = 0, n = info.propertyCount(); i < n; ++i) {
    text += "<";
    text += info.property(i).name();
    text += ":";
    text += info.property(i).value();
    text += ">";
  }
  Log::debug(info.name(), "%s", text.c_str());
}

void versionReport(IComService* com) {
  const KsLibraryInfo* info = impl().info;
  if (info == nullptr) return;
  uint32_t id = versionEventId(info->tpName());
  if (id == 0) {
    logLibraryDetails(*info);
    return;
  }
  if (IKitfoldService* k = kitfold(com)) {
    k->versionEvent(info->tpName(), info->tpVersion(), id, "$kest");
    if (k->registerLibrary(info->tpName(), info->name(), info->version()) < 0) logLibraryDetails(*info);
  }
}

alignas(KsLibraryInfo) unsigned char g_infoStorage[sizeof(KsLibraryInfo)];

}  // namespace

LibraryInfoRecord::LibraryInfoRecord(const char* const (&texts)[kTexts])
    : words_{kLibraryInfoRevision, 1, 2, 3, 4, 2, 7, 5, 6, 7, 8} {
  uint32_t pos = 0;
  for (uint32_t i = 0; i < kTexts; ++i) {
    const char* text = texts[i] != nullptr ? texts[i] : "";
    uint32_t len = static_cast<uint32_t>(std::strlen(text));
    if (pos + len + 1 > sizeof texts_) len = 0;  // a record without room keeps the text empty
    std::memcpy(texts_ + pos, len > 0 ? text : "", len);
    texts_[pos + len] = '\0';
    entries_[i].offset = static_cast<uint32_t>(reinterpret_cast<const char*>(texts_ + pos) -
                                               reinterpret_cast<const char*>(&entries_[i]));
    entries_[i].length = len;
    pos += len + 1;
  }
  registerLibraryInfo(entries_, words_);
}

void registerLibraryInfo(const StringArrayData* strings, const uint32_t* words) {
  impl().info = new (g_infoStorage) KsLibraryInfo(strings, words);
}

void terminateHandler() {
  std::string text;
  std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    text.assign(KsLibrary::getName(), 0, 99);
    text += ": Terminate called without active exception";
  } else {
    text = KsLibrary::getName();
    text += ": ";
    int status = 0;
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    text += (status == 0 && readable != nullptr) ? readable : type->name();
    std::free(readable);
    if (text.size() > 255) text.resize(255);
  }
  ERRxfatal(kFatalUncaught, 0, text.c_str());
}

}  // namespace Internal

// ---- information record ----

bool KsLibraryInfo::valid_() const {
  if (strings_ == nullptr || words_ == nullptr) return false;
  if (words_[0] == Internal::kLibraryInfoRevision) return true;
  if (!revisionLogged_) {
    revisionLogged_ = true;
    Log::EventRef e = Log::event(Code::LIBRARY_INFO_REVISION, "kest.Library");
    if (e) {
      e->attach(static_cast<unsigned long>(Internal::kLibraryInfoRevision));
      e->attach(static_cast<unsigned long>(words_[0]));
      e.send();
    }
  }
  return false;
}

const char* KsLibraryInfo::string_(uint32_t index) const {
  const Internal::StringArrayData& entry = strings_[index];
  if (entry.length == 0) return "";
  return reinterpret_cast<const char*>(&entry) + entry.offset;
}

const char* KsLibraryInfo::text_(uint32_t word) const { return valid_() ? string_(words_[word]) : ""; }

const char* KsLibraryInfo::propertyText_(uint32_t n, uint32_t which) const {
  if (!valid_() || n >= words_[5]) return "";
  return string_(words_[words_[6] + 2 * n + which]);
}

const char* KsLibraryProperty::name() const { return info_->propertyText_(index_, 0); }
const char* KsLibraryProperty::value() const { return info_->propertyText_(index_, 1); }

// ---- KsLibrary ----

using Internal::impl;

Status KsLibrary::init(long phase, const char* name, SetupFunction setup) {
  if (name == nullptr) return Code::NULL_ARGUMENT;
  if (KV::Core::IsServiceMode()) return Code::OK;
  Internal::KsLibraryImpl& l = impl();
  l.name = name;
  if (phase != Internal::kPhaseInit && phase != Internal::kPhaseInitLate) return Code::OK;

  IComService* com = kestCom::tryGet();
  Internal::versionReport(com);

  // A library started again in the same process (the simulation) drops the service
  // of its previous run when nobody holds it any more.
  if (l.service != nullptr && l.service->referenceCount() <= 0) delete l.service;
  l.service = new Internal::LibraryServiceImpl(name, l.info);

  if (com != nullptr) com->registerService(Tavik::Pointer<IService>(l.service), nullptr);
  if (setup != nullptr) setup(com, l.service);
  return Code::OK;
}

Status KsLibrary::exit(long phase, ExitFunction exitFn) {
  if (phase == Internal::kPhaseExitIgnored) return Code::OK;
  Internal::KsLibraryImpl& l = impl();
  IComService* com = kestCom::tryGetSafe();

  if (exitFn != nullptr) {
    const uint32_t start = KV::Core::GetUsecCounter();
    while (!exitFn(com)) {
      if (KV::Core::GetUsecCounter() - start > Internal::kExitCallbackBoundUs) break;
    }
  }
  if (l.info != nullptr && com != nullptr) {
    if (IKitfoldService* k = Internal::kitfold(com)) k->libraryUnloaded(l.info->name());
  }
  kest_finalize();
  if (l.service != nullptr) {
    if (com != nullptr) com->unregisterService(Tavik::Pointer<IService>(l.service));
    l.service->remove();
  }
  return Code::OK;
}

ILibraryService* KsLibrary::getHandle() { return impl().service; }
const KsLibraryInfo* KsLibrary::getInfo() { return impl().info; }

const char* KsLibrary::getName() {
  Internal::KsLibraryImpl& l = impl();
  if (l.name != nullptr) return l.name;
  if (l.info != nullptr && l.info->name()[0] != '\0') return l.info->name();
  return "kest.Library";
}

int32_t KsLibrary::incrementReferenceCount() {
  Internal::KsLibraryImpl& l = impl();
  return l.service != nullptr ? l.service->acquire() : -1;
}

int32_t KsLibrary::decrementReferenceCount() {
  Internal::KsLibraryImpl& l = impl();
  return l.service != nullptr ? l.service->release() : -1;
}

Status KsLibrary::initFaceplate(long phase, const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return Code::NULL_ARGUMENT;
  Internal::KsLibraryImpl& l = impl();
  if (l.faceplateDone) return Code::OK;
  if (phase != 0 && phase != Internal::kPhaseInit && phase != Internal::kPhaseInitLate) return Code::OK;
  IComService* com = kestCom::tryGet();
  if (com == nullptr) return Code::COM_NOT_AVAILABLE;
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, "kest.Faceplate", KV::kServiceKind);
  Tavik::Pointer<IFaceplateService> faceplate = serviceCast<IFaceplateService>(found);
  if (!faceplate) return Code::OK;
  int32_t st = faceplate->initLibrary(a, b);
  if (st < 0) {
    Log::EventRef e = Log::event(st, Code::FACEPLATE_INIT_REFUSED, getName());
    e.send();
  }
  l.faceplateDone = true;
  return Code::OK;
}

}  // namespace kest
