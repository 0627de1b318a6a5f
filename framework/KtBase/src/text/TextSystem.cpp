// The text system: service look-up, the combined "namespace/id" form, and the three
// destinations wrapped as observers of the text service.
#include "kest/text/TextSystem.hpp"
#include <atomic>
#include <cstring>
#include "kest/ExitList.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/Service.hpp"

namespace kest {

namespace {

// Fetches and formats texts through the text service and delivers them into a char array, a
// std::string or a SmallVector. Each public call wraps its destination in an observer on the stack
// and goes through getText_ or format_, which add the language from options_ and call the service;
// the service answers through onText. The observer holds only a reference to the destination, so
// it is valid just for the length of the call. A process-wide instance is created on first use and
// deleted at exit.
class ArrayDestinationObserver final : public ITextObserver {
 public:
  explicit ArrayDestinationObserver(llvm::MutableArrayRef<char> dst) : dst_(dst) {}
  void onText(const char* text, uint32_t length) override {
    if (dst_.empty()) return;
    // One place is kept for the terminator: a 10-character text in an array of 8 leaves 7
    // characters and the zero. The empty array is turned away first because size() - 1 would wrap
    // to a huge value.
    const size_t n = length < dst_.size() - 1 ? length : dst_.size() - 1;
    if (n) std::memcpy(dst_.data(), text, n);
    dst_[n] = '\0';
  }

 private:
  llvm::MutableArrayRef<char> dst_;
};

class StringDestinationObserver final : public ITextObserver {
 public:
  explicit StringDestinationObserver(std::string& dst) : dst_(dst) {}
  // assign replaces earlier content, so after several calls the last text stands; null text leaves
  // an empty string.
  void onText(const char* text, uint32_t length) override { dst_.assign(text ? text : "", text ? length : 0); }

 private:
  std::string& dst_;
};

class SmallVectorDestinationObserver final : public ITextObserver {
 public:
  explicit SmallVectorDestinationObserver(llvm::SmallVectorImpl<char>& dst) : dst_(dst) {}
  // No terminator is added, so the size of the vector is the length of the text.
  void onText(const char* text, uint32_t length) override {
    dst_.clear();
    if (text) dst_.append(text, text + length);
  }

 private:
  llvm::SmallVectorImpl<char>& dst_;
};

Tavik::Pointer<ITextService> lookUp() {
  IComService* com = kestCom::tryGetSafe();
  if (!com) return Tavik::Pointer<ITextService>();
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, "kest.Com.Text", KV::kServiceKind);
  return serviceCast<ITextService>(found);
}

std::atomic<TextSystem*> g_current{nullptr};

// The exchange clears the pointer before the delete. References handed out by current() end here.
void destroyCurrent() { delete g_current.exchange(nullptr); }

uint32_t len(llvm::StringRef s) { return static_cast<uint32_t>(s.size()); }

}  // namespace

// The look-up happens once, at construction. getText_ and format_ do not repeat it; without a
// service they answer SERVICE_NOT_FOUND and leave the destination untouched.
TextSystem::TextSystem() : service_(lookUp()) {}
TextSystem::TextSystem(const TextOptions& options) : service_(lookUp()), options_(options) {}
TextSystem::TextSystem(ITextService* service, const TextOptions& options) : service_(service), options_(options) {}

TextSystem& TextSystem::current() {
  TextSystem* ts = g_current.load(std::memory_order_acquire);
  if (ts) return *ts;
  auto* fresh = new TextSystem();
  // Several threads may each build an instance, but only one exchange succeeds, and that thread
  // alone registers the clean-up. For the others the failed exchange loads the winner's pointer
  // into ts, so they delete their own copy and return the winner.
  if (g_current.compare_exchange_strong(ts, fresh, std::memory_order_acq_rel)) {
    kest_atexit(&destroyCurrent);
    return *fresh;
  }
  delete fresh;
  return *ts;
}

Status TextSystem::getText_(llvm::StringRef ns, llvm::StringRef id, ITextObserver& observer) {
  if (!service_) return Code::SERVICE_NOT_FOUND;
  // An empty namespace means that id holds the combined form, split at the last slash:
  // "web/menu/start" gives "web/menu" and "start". "start", "/start" and "web/" are refused. With
  // a namespace given, slashes in id stay part of it.
  if (ns.empty()) {
    const size_t slash = id.rfind('/');
    if (slash == llvm::StringRef::npos || slash == 0 || slash + 1 == id.size()) return Code::NULL_ARGUMENT;
    // ns must be cut out before id is overwritten, since both are views into the same text.
    ns = id.substr(0, slash);
    id = id.substr(slash + 1);
  }
  const llvm::StringRef language = options_.getLanguage();
  return service_->getText(ns.data(), len(ns), id.data(), len(id), language.data(), len(language), observer);
}

Status TextSystem::format_(llvm::StringRef text, ITextObserver& observer, ITextArgumentProvider* provider) {
  if (!service_) return Code::SERVICE_NOT_FOUND;
  const llvm::StringRef language = options_.getLanguage();
  if (!provider) return service_->formatText(text.data(), len(text), language.data(), len(language), observer);
  // Only this path, taken when there is a provider, passes a measurement system; 0 is sent when
  // the options set none.
  return service_->formatWithUnits(text.data(), len(text), language.data(), len(language),
                                   options_.measSystemUsed() ? options_.getMeasSystem() : 0u, observer, *provider);
}

Status TextSystem::getText(llvm::StringRef ns, llvm::StringRef id, llvm::MutableArrayRef<char> destination) {
  ArrayDestinationObserver o(destination);
  return getText_(ns, id, o);
}
Status TextSystem::getText(llvm::StringRef ns, llvm::StringRef id, std::string& destination) {
  StringDestinationObserver o(destination);
  return getText_(ns, id, o);
}
Status TextSystem::getText(llvm::StringRef ns, llvm::StringRef id, llvm::SmallVectorImpl<char>& destination) {
  SmallVectorDestinationObserver o(destination);
  return getText_(ns, id, o);
}

Status TextSystem::formatText(llvm::StringRef text, llvm::MutableArrayRef<char> destination) {
  ArrayDestinationObserver o(destination);
  return format_(text, o, nullptr);
}
Status TextSystem::formatText(llvm::StringRef text, std::string& destination) {
  StringDestinationObserver o(destination);
  return format_(text, o, nullptr);
}
Status TextSystem::formatText(llvm::StringRef text, llvm::SmallVectorImpl<char>& destination) {
  SmallVectorDestinationObserver o(destination);
  return format_(text, o, nullptr);
}
Status TextSystem::formatText(llvm::StringRef text, std::string& destination, ITextArgumentProvider& provider) {
  StringDestinationObserver o(destination);
  return format_(text, o, &provider);
}
Status TextSystem::formatText(llvm::StringRef text, llvm::SmallVectorImpl<char>& destination,
                              ITextArgumentProvider& provider) {
  SmallVectorDestinationObserver o(destination);
  return format_(text, o, &provider);
}

}  // namespace kest
