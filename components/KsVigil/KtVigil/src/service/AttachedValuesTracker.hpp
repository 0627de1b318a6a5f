// The snippets of one alarm system (section "kest.Vigil.Core.Snippets"): each names a
// process variable, the key under which its value is attached to an alarm, and a
// pattern of alarm names it applies to. The tracker answers which attached value
// belongs to a configured alarm (asked once per alarm while the definitions load) and
// injects the matching values into the container of an alarm without definition.
// With "AutoDetect" it also finds the snippets that a configured alarm's message text
// names as arguments, formatting the message in the detection language.
//
// Patterns: "" none, "*" all, no "*" exact, "Text*" prefix, "*Text" suffix, "*Text*"
// contains, anything else a wildcard pattern; all byte-wise and case-sensitive. A
// snippet whose pattern is "*" (or empty while auto-detection is off) is global: it
// applies to every configured alarm, merged into one list value.
//
// The tracker is written only while its core is created (background context) and only
// read afterwards, so it has no lock. Attached values are shared and counted.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "kest/Status.hpp"
#include "kest/platform/IConfig.hpp"
#include "kest/pv/PvReference.hpp"
#include "llvm/ADT/StringRef.h"
#include "session/AttachedValue.hpp"
#include "session/KeyValueContainer.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

// An attached value with the name under which it attaches (a snippet's key).
class NamedAttachedValue : public AttachedValue {
 public:
  explicit NamedAttachedValue(llvm::StringRef name) : name_(name.str()) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Attaches each of its values in order; its own name is empty.
class AttachedValuesListValue final : public NamedAttachedValue {
 public:
  explicit AttachedValuesListValue(std::vector<Ref<AttachedValue>> values)
      : NamedAttachedValue(""), values_(static_cast<std::vector<Ref<AttachedValue>>&&>(values)) {}
  void attach(KeyValueContainer& values) const override;
  const std::vector<Ref<AttachedValue>>& values() const { return values_; }

 private:
  std::vector<Ref<AttachedValue>> values_;
};

namespace MatchKind {
enum Enum : uint32_t { NONE = 0, ALL = 1, EXACT = 2, PREFIX = 3, SUFFIX = 4, CONTAINS = 5, WILDCARD = 6 };
}

struct SnippetPattern {
  uint32_t kind = MatchKind::NONE;
  std::string text;  // what the kind compares with
  bool global = false;
};

// How a pattern is read (auto-detection decides whether the empty pattern is global).
SnippetPattern classifySnippetPattern(llvm::StringRef pattern, bool autoDetect);
// Whether an alarm name matches a pattern of kinds 1 to 6 (false for the others).
bool matchesSnippetPattern(const SnippetPattern& pattern, llvm::StringRef name);

class AttachedValuesTracker {
 public:
  struct Attachment {
    SnippetPattern pattern;
    Ref<NamedAttachedValue> value;
  };

  AttachedValuesTracker() = default;
  AttachedValuesTracker(const AttachedValuesTracker&) = delete;
  AttachedValuesTracker& operator=(const AttachedValuesTracker&) = delete;

  // Appends the snippets of the group the reader stands in; 0.
  Status loadFrom(IConfigReader& reader);
  // Creates the variable's value and appends it under the pattern; nothing when the
  // variable does not exist (logged) or its type has no reader (logged).
  void addPvValue(llvm::StringRef pattern, llvm::StringRef key, llvm::StringRef pvName);
  // Attaches every value whose pattern matches the name (kind 0 always).
  void injectValues(llvm::StringRef alarmName, KeyValueContainer& values) const;
  // The attached value of a configured alarm; may be empty.
  Ref<AttachedValue> getAttachments(llvm::StringRef alarmName, llvm::StringRef message) const;
  // The value of the first non-global attachment whose key is `key`, or null.
  NamedAttachedValue* getAttachment_(llvm::StringRef key, bool& found) const;

  bool empty() const { return attachments_.empty(); }
  const std::vector<Attachment>& attachments() const { return attachments_; }
  bool autoDetect() const { return autoDetect_; }
  const std::string& detectionLanguage() const { return language_; }
  const Ref<AttachedValue>& globalValue() const { return global_; }

  // Used by the snippet visitors.
  void setDetection(bool on, llvm::StringRef language) {
    autoDetect_ = on;
    language_ = language.str();
  }
  void rebuildGlobal_();

 private:
  std::vector<Attachment> attachments_;
  bool autoDetect_ = false;
  std::string language_;
  Ref<AttachedValue> global_;
};

// The value of a registered variable reference by its type (BOOL, SINT to UDINT, REAL,
// LREAL, STRING, WSTRING), attached under `key`; empty for another type. It reads only
// while the reference is valid and updated, else it attaches 0, FALSE or "".
Ref<NamedAttachedValue> makePvValue(llvm::StringRef key, std::unique_ptr<SafePvReference> reference);

// The text of a WSTRING variable as UTF-8: the 16-bit units up to the first 0, at most
// `units`, a pair of surrogates as one character and every other surrogate, as every
// unit that is not a character, as U+FFFD. Returns the UTF-8 length; writes at most
// `size` bytes to `out` (null: measure only).
size_t wideToUtf8(const uint16_t* text, size_t units, char* out, size_t size);

}  // namespace KsAlarm
}  // namespace kest
