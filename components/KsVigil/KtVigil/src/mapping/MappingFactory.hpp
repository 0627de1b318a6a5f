// Reading a core's mapping section "kest.Vigil.Core" into mapping tables:
//
//   Mapping/[i]/Alarm          name pattern, optionally "#" and a monitoring kind word
//   Mapping/[i]/[j]/...        the actions of that mapping (Type, Name, Reaction)
//   BySeverity/[i]/Severity    "lowest..highest" or one severity, optionally "#" and a kind
//   BySeverity/[i]/[j]/...     its actions
//   Default/[j]/...            the default list
//
// Kind words: "Low" 1, "High" 2, "LowLow" 4, "HighHigh" 8; another word is logged once
// when read and the mapping applies to every kind. Severities are unsigned 32-bit
// numbers in decimal, or hexadecimal after "0x", binary after "0b", octal after "0o"
// or a leading "0". Elements with an empty pattern or an unreadable range, and actions
// without their required key, are left out silently.
//
// The core's adapter makes a fresh factory for every load; the factory hands each table
// over once and deletes what it still holds when it goes.
#pragma once
#include <cstdint>
#include <string>
#include "kest/platform/IConfig.hpp"
#include "llvm/ADT/StringRef.h"
#include "mapping/Mapping.hpp"

namespace kest {
namespace KsAlarm {

// The keys of one action group as they are visited; the value of a key replaces the
// one kept before.
class ActionVisitor {
 public:
  bool property(IConfigProperty& property);
  // The action of the kept keys (or null); the keys are emptied.
  Action* createAndClear();

 private:
  std::string type_;
  std::string name_;
  std::string reaction_;
};

// The monitoring kind of a "#" word; false for a word that is not one of the four
// (and not empty), which counts as every kind.
bool monitoringKindOf(llvm::StringRef word, uint32_t& kind);
// One severity number; false when it is empty, not a number or beyond 32 bits.
bool parseSeverity(llvm::StringRef text, uint32_t& value);
// "a..b", "a.." or "a"; false when a number cannot be read.
bool parseSeverityRange(llvm::StringRef text, uint32_t& lowest, uint32_t& highest);

// The visitor of the element list of "Mapping" or "BySeverity": each element's key
// text ("Alarm" or "Severity") and its action groups, committed when it ends.
class MappingElementVisitor : public IConfigVisitor {
 public:
  explicit MappingElementVisitor(const char* key) : key_(key) {}
  bool enterGroup(const char* name) override;
  bool leaveGroup() override;
  bool property(IConfigProperty& property) override;

 protected:
  // Takes the element's key text and actions into the table, or drops them.
  virtual void copyDataToVector_() = 0;

  std::string text_;
  Mapping::ActionVector actions_;

 private:
  const char* key_;
  int32_t depth_ = 0;
  ActionVisitor action_;
};

class NameMappingVisitor final : public MappingElementVisitor {
 public:
  NameMappingVisitor() : MappingElementVisitor("Alarm") {}
  Mapping::NameMatches& table() { return table_; }

 private:
  void copyDataToVector_() override;
  Mapping::NameMatches table_;
};

class SeverityMappingVisitor final : public MappingElementVisitor {
 public:
  SeverityMappingVisitor() : MappingElementVisitor("Severity") {}
  Mapping::SeverityMatches& table() { return table_; }

 private:
  void copyDataToVector_() override;
  Mapping::SeverityMatches table_;
};

class DefaultMappingVisitor final : public IConfigVisitor {
 public:
  bool enterGroup(const char*) override { return true; }
  bool leaveGroup() override;
  bool property(IConfigProperty& property) override { return action_.property(property); }
  Mapping::ActionVector& actions() { return actions_; }

 private:
  ActionVisitor action_;
  Mapping::ActionVector actions_;
};

class StdMappingFactory final : public IMappingFactory {
 public:
  // Reads the three groups of the section; 0 (the reader's statuses are not reported).
  Status load(IConfigReader& reader) override;
  Mapping::NameMatches getMatches() override;
  Mapping::SeverityMatches getSeverityMatches() override;
  Mapping::ActionVector* getDefaultActions() override;

 private:
  NameMappingVisitor names_;
  SeverityMappingVisitor severities_;
  DefaultMappingVisitor defaults_;
};

}  // namespace KsAlarm
}  // namespace kest
