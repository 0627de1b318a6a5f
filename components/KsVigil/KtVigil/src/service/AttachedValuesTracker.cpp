// Snippet loading, pattern classification and matching, the process-variable values
// and the attached value of each alarm.
#include "service/AttachedValuesTracker.hpp"
#include <algorithm>
#include <cstring>
#include <memory>
#include "kest/Log.hpp"
#include "kest/platform/ITextService.hpp"
#include "kest/pv/PvReference.hpp"
#include "service/ConfigVisitor.hpp"
#include "session/Wildcard.hpp"
#include "support/ServiceLookup.hpp"
#include "support/VigilStatus.hpp"
#include "utf8.h"

namespace kest {
namespace KsAlarm {

namespace {

// Loads snippets that bind a process variable to a key and a pattern of alarm names, and attaches
// the variables' current values to alarms. The visitors gather each snippet group and hand it to
// addPvValue, which checks the variable, picks a reader for its type and appends an attachment;
// loadFrom then merges the global attachments into global_. Configured alarms get a shared,
// counted value from getAttachments, which reads the variables each time it is attached.
// injectValues walks the attachments directly instead.
constexpr const char* LOG_SOURCE = "KsVigil";

void logWithName(int32_t status, llvm::StringRef name) {
  Log::EventRef e = Log::event(status, LOG_SOURCE);
  if (e) {
    // str() makes a NUL-terminated copy, as a StringRef may end without one.
    e->attach(name.str().c_str());
    e.send();
  }
}

// ---- process-variable values ----

// The value of one process variable, read at attach time from the address the
// transfer service reported. While the reference is not valid or not updated (the
// variable is gone, or suspended while its module is replaced) it attaches 0, FALSE
// or the empty text instead of touching the address.
class PvValue : public NamedAttachedValue {
 public:
  PvValue(llvm::StringRef key, std::unique_ptr<SafePvReference> reference)
      : NamedAttachedValue(key), reference_(static_cast<std::unique_ptr<SafePvReference>&&>(reference)) {}
  // Folds every unreadable state into a null address, so each attach_ has one case to test. The
  // state is checked at each call because a variable can go away after loading.
  void attach(KeyValueContainer& values) const override {
    const void* address = reference_->address();
    const bool readable = reference_->valid() && reference_->updated() && address != nullptr;
    attach_(values, readable ? address : nullptr);
  }

 protected:
  virtual void attach_(KeyValueContainer& values, const void* address) const = 0;
  const char* unit() const { return reference_->name(); }
  unsigned long length() const { return reference_->length(); }

 private:
  std::unique_ptr<SafePvReference> reference_;
};

// Copying the bytes makes no demand on the alignment or declared type of the variable's memory.
// The caller has already ruled out null.
template <class T>
T readAs(const void* address) {
  T v;
  std::memcpy(&v, address, sizeof(T));
  return v;
}

class BooleanPvValue final : public PvValue {
 public:
  using PvValue::PvValue;
  void attach_(KeyValueContainer& values, const void* a) const override {
    // The byte is read as a number, so every value but 0 is TRUE, 2 as well.
    values.attachBoolean(name().c_str(), a != nullptr && readAs<uint8_t>(a) != 0);
  }
};

// T carries the variable's width and sign: the byte 0xC8 read as int8_t attaches -56, while
// UInt32PvValue<uint8_t> attaches 200.
template <class T>
class Int32PvValue final : public PvValue {
 public:
  using PvValue::PvValue;
  void attach_(KeyValueContainer& values, const void* a) const override {
    const long v = a != nullptr ? static_cast<long>(readAs<T>(a)) : 0L;
    values.attachUnitValue(name().c_str(), v, unit());
  }
};

// Kept apart from the signed reader because 4294967295 does not fit a 32-bit long.
template <class T>
class UInt32PvValue final : public PvValue {
 public:
  using PvValue::PvValue;
  void attach_(KeyValueContainer& values, const void* a) const override {
    const unsigned long v = a != nullptr ? static_cast<unsigned long>(readAs<T>(a)) : 0UL;
    values.attachUnitValue(name().c_str(), v, unit());
  }
};

// Widening a float to double is exact, so REAL and LREAL can share one 64-bit attachment.
template <class T>
class Float64PvValue final : public PvValue {
 public:
  using PvValue::PvValue;
  void attach_(KeyValueContainer& values, const void* a) const override {
    const double v = a != nullptr ? static_cast<double>(readAs<T>(a)) : 0.0;
    values.attachUnitValue(name().c_str(), v, unit());
  }
};

// The bytes up to the first NUL, at most the variable's size less 1.
class StringPvValue final : public PvValue {
 public:
  using PvValue::PvValue;
  void attach_(KeyValueContainer& values, const void* a) const override {
    llvm::StringRef text;
    // A size of 81 gives a bound of 80 bytes, and text without a NUL inside it is cut there. The
    // size is tested first because length() - 1 would wrap round at 0.
    if (a != nullptr && length() > 0) {
      const char* p = static_cast<const char*>(a);
      const size_t bound = length() - 1;
      const void* nul = std::memchr(p, 0, bound);
      text = llvm::StringRef(p, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - p) : bound);
    }
    values.append(name(), Variant(text.data(), static_cast<uint32_t>(text.size())), llvm::StringRef());
  }
};

// The 16-bit units up to the first 0, at most half the size less 1, as UTF-8 written
// straight into the container's entry.
class WideStringPvValue final : public PvValue {
 public:
  using PvValue::PvValue;
  void attach_(KeyValueContainer& values, const void* a) const override {
    const uint16_t* units = static_cast<const uint16_t*>(a);
    // A size of 22 bytes gives 10 units, the last being kept for the terminator. A null address or
    // a size below 2 gives 0, so nothing is copied and the empty text is attached.
    const size_t bound = a != nullptr && length() >= 2 ? length() / 2 - 1 : 0;
    // Copy the units once, so the length measured and the bytes written agree even
    // while the task that owns the variable writes it.
    uint16_t local[256];
    std::vector<uint16_t> heap;
    uint16_t* copy = local;
    // Only a bound over 256 units costs a heap allocation.
    if (bound > 256) {
      heap.resize(bound);
      copy = heap.data();
    }
    if (bound > 0) std::memcpy(copy, units, bound * sizeof(uint16_t));
    // The first pass only measures, so that key and text can go into one block of the container.
    const size_t n = wideToUtf8(copy, bound, nullptr, 0);
    const uint32_t size = KeyValueContainer::alignedSize(name().size(), n, 0);
    if (size == 0) return;
    void* room = values.alloc_(size);
    if (room == nullptr) return;
    auto* e = static_cast<KeyValueContainer::Entry*>(room);
    // Key bytes and then text bytes follow the entry header, and the entry points into its own
    // block. With the key "Temp" and the single unit 0x00E9, the text starts at offset 4, is 2
    // bytes long, and the empty unit points at offset 6.
    char* p = reinterpret_cast<char*>(e + 1);
    std::memcpy(p, name().data(), name().size());
    e->key = p;
    e->keyLength = static_cast<uint32_t>(name().size());
    p += name().size();
    wideToUtf8(copy, bound, p, n);
    e->value = Variant(p, static_cast<uint32_t>(n));
    e->unit = p + n;
    e->unitLength = 0;
    // Linked last, once every field is set.
    values.link_(e);
  }
};

}  // namespace

Ref<NamedAttachedValue> makePvValue(llvm::StringRef key, std::unique_ptr<SafePvReference> r) {
  using P = std::unique_ptr<SafePvReference>;
  // The type is read before the reference moves into the new value. r must not be null; for an
  // unsupported type it is destroyed on return.
  switch (r->type()) {
    case ZR_IEC_BOOL: return Ref<NamedAttachedValue>(new BooleanPvValue(key, static_cast<P&&>(r)));
    case ZR_IEC_SINT: return Ref<NamedAttachedValue>(new Int32PvValue<int8_t>(key, static_cast<P&&>(r)));
    case ZR_IEC_INT: return Ref<NamedAttachedValue>(new Int32PvValue<int16_t>(key, static_cast<P&&>(r)));
    case ZR_IEC_DINT: return Ref<NamedAttachedValue>(new Int32PvValue<int32_t>(key, static_cast<P&&>(r)));
    case ZR_IEC_USINT: return Ref<NamedAttachedValue>(new UInt32PvValue<uint8_t>(key, static_cast<P&&>(r)));
    case ZR_IEC_UINT: return Ref<NamedAttachedValue>(new UInt32PvValue<uint16_t>(key, static_cast<P&&>(r)));
    case ZR_IEC_UDINT: return Ref<NamedAttachedValue>(new UInt32PvValue<uint32_t>(key, static_cast<P&&>(r)));
    case ZR_IEC_REAL: return Ref<NamedAttachedValue>(new Float64PvValue<float>(key, static_cast<P&&>(r)));
    case ZR_IEC_LREAL: return Ref<NamedAttachedValue>(new Float64PvValue<double>(key, static_cast<P&&>(r)));
    case ZR_IEC_STRING: return Ref<NamedAttachedValue>(new StringPvValue(key, static_cast<P&&>(r)));
    case ZR_IEC_WSTRING: return Ref<NamedAttachedValue>(new WideStringPvValue(key, static_cast<P&&>(r)));
    default: return Ref<NamedAttachedValue>();
  }
}

namespace {

// ---- snippet visitors ----

class SnippetVisitor;

class SnippetValueVisitor final : public ExtendedConfigVisitorBase {
 public:
  // Holds references to the enclosing SnippetVisitor's fields, so it must not outlive that
  // visitor.
  SnippetValueVisitor(int32_t& type, std::string& pv) : type_(type), pv_(pv) {}
  bool property(IConfigProperty& p) override {
    const llvm::StringRef key(p.name() != nullptr ? p.name() : "");
    if (key == "Type") type_ = p.getInt32(0);
    else if (key == "PV") pv_ = p.getText("") != nullptr ? p.getText("") : "";
    return true;
  }

 private:
  int32_t& type_;
  std::string& pv_;
};

class SnippetVisitor final : public ExtendedConfigVisitorBase {
 public:
  explicit SnippetVisitor(AttachedValuesTracker& tracker) : tracker_(tracker) {}
  VisitorRef enterGroup(const char* name) override {
    if (llvm::StringRef(name) == "Value") return VisitorRef(new SnippetValueVisitor(type_, pv_));
    return VisitorRef();
  }
  bool property(IConfigProperty& p) override {
    const llvm::StringRef key(p.name() != nullptr ? p.name() : "");
    const char* text = p.getText("");
    if (key == "Key") key_ = text != nullptr ? text : "";
    else if (key == "Alarm") alarm_ = text != nullptr ? text : "";
    return true;
  }
  bool leaveGroup() override {
    // Decided when the group ends, so the properties and the Value group may come in any order. A
    // snippet without a key, a variable or type 1 is dropped silently; an empty Alarm is passed
    // on, since the empty pattern has its own meaning.
    if (type_ == 1 && !key_.empty() && !pv_.empty()) tracker_.addPvValue(alarm_, key_, pv_);
    return true;
  }

 private:
  AttachedValuesTracker& tracker_;
  std::string key_;
  std::string alarm_;
  std::string pv_;
  int32_t type_ = 0;
};

class DetectVisitor final : public ExtendedConfigVisitorBase {
 public:
  explicit DetectVisitor(AttachedValuesTracker& tracker) : tracker_(tracker) {}
  bool property(IConfigProperty& p) override {
    if (llvm::StringRef(p.name() != nullptr ? p.name() : "") == "Language") {
      // The presence of the property switches detection on, even with an empty text.
      const char* text = p.getText("");
      tracker_.setDetection(true, text != nullptr ? text : "");
      seen_ = true;
    }
    return true;
  }
  bool leaveGroup() override {
    // A group without Language switches detection off, even if an earlier one had switched it on.
    if (!seen_) tracker_.setDetection(false, "");
    return true;
  }

 private:
  AttachedValuesTracker& tracker_;
  bool seen_ = false;
};

class SnippetsConfigVisitor final : public ExtendedConfigVisitorBase {
 public:
  explicit SnippetsConfigVisitor(AttachedValuesTracker& tracker) : tracker_(tracker) {}
  VisitorRef enterGroup(const char* name) override {
    // Any other group is a snippet, whatever its name. Empty patterns are classified by the
    // detection state at the time they are added, so for them an AutoDetect group counts only if
    // it is visited first.
    if (llvm::StringRef(name) == "AutoDetect") return VisitorRef(new DetectVisitor(tracker_));
    return VisitorRef(new SnippetVisitor(tracker_));
  }

 private:
  AttachedValuesTracker& tracker_;
};

// ---- auto-detection ----

// Collects the values of the attachments that the message names as arguments.
class AttachedValuesCollector final : public ITextArgumentProvider {
 public:
  AttachedValuesCollector(const AttachedValuesTracker& tracker, std::vector<Ref<AttachedValue>>& list)
      : tracker_(tracker), list_(list) {}
  void onArgument(const char* name, uint32_t length, ITextArgument& argument) override {
    bool found = false;
    NamedAttachedValue* v = tracker_.getAttachment_(llvm::StringRef(name, length), found);
    // A message that names an argument twice still gets its value once; unknown names are skipped.
    if (found && std::find(list_.begin(), list_.end(), Ref<AttachedValue>(v)) == list_.end())
      list_.push_back(Ref<AttachedValue>(v));
    // The formatted text is thrown away, so no argument needs a real value.
    argument.setNone();
  }

 private:
  const AttachedValuesTracker& tracker_;
  std::vector<Ref<AttachedValue>>& list_;
};

// Formatting is run only for the argument names it reports, so the text itself is dropped.
class DummyTextObserver final : public ITextObserver {
 public:
  void onText(const char*, uint32_t) override {}
};

// Compares object identity: two snippets with the same key are different values and both stay.
bool contains(const std::vector<Ref<AttachedValue>>& list, const AttachedValue* v) {
  for (const Ref<AttachedValue>& r : list)
    if (r.get() == v) return true;
  return false;
}

}  // namespace

// An element may itself be a list, such as the global one that getAttachments adds, and is then
// attached in turn.
void AttachedValuesListValue::attach(KeyValueContainer& values) const {
  for (const Ref<AttachedValue>& v : values_) v->attach(values);
}

SnippetPattern classifySnippetPattern(llvm::StringRef pattern, bool autoDetect) {
  SnippetPattern p;
  // Decided apart from the kind: an empty pattern with detection off is global yet has kind NONE.
  p.global = pattern == "*" || (pattern.empty() && !autoDetect);
  const size_t first = pattern.find('*');
  // The order of the tests matters: the empty pattern has no star and would otherwise be EXACT,
  // and "*" would be PREFIX with an empty text. "Pump*" gives PREFIX with Pump, "*Temp*" CONTAINS
  // with Temp, and "Pump*On" WILDCARD with the whole pattern. "**" gives CONTAINS with an empty
  // text, which every name contains, but it is not global. "Pump?" has no star, so it is EXACT and
  // the question mark is literal.
  if (pattern.empty()) {
    p.kind = MatchKind::NONE;
  } else if (first == llvm::StringRef::npos) {
    p.kind = MatchKind::EXACT;
    p.text = pattern.str();
  } else if (pattern == "*") {
    p.kind = MatchKind::ALL;
    p.text = pattern.str();
  } else if (first == pattern.size() - 1) {
    p.kind = MatchKind::PREFIX;
    p.text = pattern.substr(0, first).str();
  } else if (first == 0 && pattern.find('*', 1) == llvm::StringRef::npos) {
    p.kind = MatchKind::SUFFIX;
    p.text = pattern.substr(1).str();
  } else if (first == 0 && pattern.find('*', 1) == pattern.size() - 1) {
    p.kind = MatchKind::CONTAINS;
    p.text = pattern.substr(1, pattern.size() - 2).str();
  } else {
    p.kind = MatchKind::WILDCARD;
    p.text = pattern.str();
  }
  return p;
}

// NONE matches nothing here; the callers decide for themselves what an empty pattern means.
bool matchesSnippetPattern(const SnippetPattern& p, llvm::StringRef name) {
  switch (p.kind) {
    case MatchKind::ALL: return true;
    case MatchKind::EXACT: return name == p.text;
    case MatchKind::PREFIX: return name.startswith(p.text);
    case MatchKind::SUFFIX: return name.endswith(p.text);
    case MatchKind::CONTAINS: return name.find(p.text) != llvm::StringRef::npos;
    case MatchKind::WILDCARD: return isWildcardMatch(name, p.text);
    default: return false;
  }
}

Status AttachedValuesTracker::loadFrom(IConfigReader& reader) {
  {
    ConfigVisitor visitor(VisitorRef(new SnippetsConfigVisitor(*this)));
    reader.visit(visitor);  // its status plays no part
  }
  // Built once after the visit, from all attachments including those of an earlier load;
  // addPvValue alone does not update it.
  rebuildGlobal_();
  return 0;
}

void AttachedValuesTracker::rebuildGlobal_() {
  // Cleared first, so that without global attachments it ends up empty. A new list is built
  // instead of changing the old one, which others may still hold.
  global_.reset();
  std::vector<Ref<AttachedValue>> globals;
  for (const Attachment& a : attachments_)
    if (a.pattern.global && !contains(globals, a.value.get())) globals.push_back(Ref<AttachedValue>(a.value.get()));
  if (!globals.empty()) global_ = Ref<AttachedValue>(new AttachedValuesListValue(static_cast<std::vector<Ref<AttachedValue>>&&>(globals)));
}

void AttachedValuesTracker::addPvValue(llvm::StringRef pattern, llvm::StringRef key, llvm::StringRef pvName) {
  std::unique_ptr<SafePvReference> reference(new SafePvReference(pvName, PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID));
  if (!reference->valid()) {
    logWithName(VigilStatus::PV_NOT_AVAILABLE, pvName);
    return;
  }
  // The reference moves into the value here, so the failure below can use only pvName.
  Ref<NamedAttachedValue> value = makePvValue(key, static_cast<std::unique_ptr<SafePvReference>&&>(reference));
  if (!value) {
    logWithName(VigilStatus::PV_TYPE_UNSUPPORTED, pvName);
    return;
  }
  // Takes autoDetect_ as it is now; a later setDetection does not classify the pattern again.
  attachments_.push_back(Attachment{classifySnippetPattern(pattern, autoDetect_), static_cast<Ref<NamedAttachedValue>&&>(value)});
}

void AttachedValuesTracker::injectValues(llvm::StringRef alarmName, KeyValueContainer& values) const {
  for (const Attachment& a : attachments_) {
    const uint32_t kind = a.pattern.kind;
    // NONE lies outside this range, so a snippet with an empty pattern attaches to every name,
    // with or without detection. Global ones need no case of their own, since "*" matches too.
    const bool patterned = kind >= MatchKind::ALL && kind <= MatchKind::WILDCARD;
    if (!patterned || matchesSnippetPattern(a.pattern, alarmName)) a.value->attach(values);
  }
}

// The first in load order wins when keys repeat. Globals are passed over because they reach
// configured alarms through global_. The returned pointer is borrowed from the attachment.
NamedAttachedValue* AttachedValuesTracker::getAttachment_(llvm::StringRef key, bool& found) const {
  for (const Attachment& a : attachments_) {
    if (!a.pattern.global && a.value->name() == key) {
      found = true;
      return a.value.get();
    }
  }
  found = false;
  return nullptr;
}

// The result holds the values named by the message, then the pattern matches in load order, then
// the global list; a value found both ways appears once.
Ref<AttachedValue> AttachedValuesTracker::getAttachments(llvm::StringRef alarmName, llvm::StringRef message) const {
  std::vector<Ref<AttachedValue>> list;
  if (autoDetect_) {
    Tavik::Pointer<ITextService> texts = lookupService<ITextService>("kest.Com.Text");
    // Without the text service detection finds nothing, and the pattern matching below still runs.
    if (texts) {
      AttachedValuesCollector collector(*this, list);
      DummyTextObserver observer;
      texts->formatWithArguments(message.data(), static_cast<uint32_t>(message.size()), language_.data(),
                                 static_cast<uint32_t>(language_.size()), observer, collector);
    }
  }
  for (const Attachment& a : attachments_) {
    if (a.pattern.global) continue;
    const uint32_t kind = a.pattern.kind;
    const bool patterned = kind >= MatchKind::ALL && kind <= MatchKind::WILDCARD;
    // With detection on, a snippet with an empty pattern takes part only if the message names its
    // key.
    const bool take = patterned ? matchesSnippetPattern(a.pattern, alarmName) : !autoDetect_;
    if (take && !contains(list, a.value.get())) list.push_back(Ref<AttachedValue>(a.value.get()));
  }
  // A list is built only when needed. No match returns the shared global_, which may be empty; one
  // match without globals returns the value itself; one match with globals gives a list of two,
  // the value and the global list.
  if (list.empty()) return global_;
  if (list.size() == 1 && !global_) return list.front();
  if (global_ && !contains(list, global_.get())) list.push_back(global_);
  return Ref<AttachedValue>(new AttachedValuesListValue(static_cast<std::vector<Ref<AttachedValue>>&&>(list)));
}

size_t wideToUtf8(const uint16_t* text, size_t units, char* out, size_t size) {
  size_t n = 0;
  char buffer[4];
  for (size_t i = 0; i < units && text[i] != 0; ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate counts only with its low half inside the bound.
      if (i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // The pair 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, 4 bytes in UTF-8. The
        // extra step of i consumes the low half.
        cp = 0x10000u + ((cp - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
        ++i;
      } else {
        // Only this unit is replaced and the next is read on its own: 0xD800 0x0041 gives U+FFFD
        // and A, 4 bytes in all.
        cp = 0xFFFD;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    char* end = utf8::append(cp, buffer);
    const size_t len = static_cast<size_t>(end - buffer);
    if (out != nullptr) {
      // Stops before a character that does not fit whole, so the output never ends in a partial
      // sequence.
      if (n + len > size) break;
      std::memcpy(out + n, buffer, len);
    }
    n += len;
  }
  return n;
}

}  // namespace KsAlarm
}  // namespace kest
