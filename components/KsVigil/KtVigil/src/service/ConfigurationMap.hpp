// The alarm definitions of one alarm system: for every configured alarm name the
// shared properties record its sessions use, read from the section
// "kest.Vigil.Core.Configuration" (one group per alarm) or, for another component's
// local alarm service, from the group of that name in its "Alarms" section. Names
// without definition map to one default record. While it loads, the map hands each
// alarm's "Monitoring" group to the monitor configuration (when one is given) and asks
// the snippet tracker for the alarm's attached values.
//
// The definitions are an immutable table sorted by name (bytes compared as unsigned
// characters, a prefix first), published through a counted pointer: a load reads into
// a new table, sorts it (also when the visit failed part-way, so that every name read
// can be found) and swaps it in; a look-up takes a reference to the table current at
// that moment and hands out the properties counted, so no reload frees what a reader
// still uses. Sessions keep the properties they were created with.
//
// The map also carries the query source "ConfiguredAlarms" over its definitions, whose
// listeners hear of every definition after a successful load.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include "kest/PlatformHeap.hpp"
#include "kest/platform/IConfig.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/StringRef.h"
#include "service/ConfigVisitor.hpp"
#include "query/QuerySourceBase.hpp"
#include "session/PropertySet.hpp"
#include "session/Ref.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

class AttachedValuesTracker;
class ICategoryMap;
class ConfigurationMap;

struct ConfigPair {
  std::string name;
  Ref<PropertySet> properties;
};

// One load's definitions, sorted, never changed once published.
class DefinitionTable final : public kest::Internal::PlatformHeapObject {
 public:
  explicit DefinitionTable(std::vector<ConfigPair> pairs) : pairs_(static_cast<std::vector<ConfigPair>&&>(pairs)) {}
  void addRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  void acquire() { addRef(); }
  void release() {
    zr_race_before(&count_);  // the holders' last accesses, before the last one disposes
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      zr_race_after(&count_);
      delete this;
    }
  }
  const std::vector<ConfigPair>& pairs() const { return pairs_; }
  // The first definition of the name, or null.
  const ConfigPair* find(llvm::StringRef name) const;

 private:
  ~DefinitionTable() = default;
  std::vector<ConfigPair> pairs_;
  std::atomic<int32_t> count_{0};
};

// The monitor configuration as the definitions' load sees it: the visitor that reads
// an alarm's "Monitoring" group for a monitor of that type ("Level", "Deviation",
// "RateOfChange" or "DiscreteValueMonitoring") and builds the monitor when the group is
// left; empty when it builds none.
class IMonitorConfiguration {
 public:
  virtual VisitorRef monitorVisitor(llvm::StringRef type, llvm::StringRef alarmName) = 0;

 protected:
  ~IMonitorConfiguration() = default;
};

// The query source "ConfiguredAlarms": one row per definition, in the map's order, with
// the columns "Name", "Message", "Code", "Severity", "AdditionalInformation1" and
// "AdditionalInformation2". It has no lock: listeners are added and told in the
// communication service's background context.
class ConfiguredQuerySource final : public QuerySourceBase {
 public:
  explicit ConfiguredQuerySource(const ConfigurationMap& map) : map_(map) {}
  ~ConfiguredQuerySource() override = default;

  Status iterate(IQuerySourceVisitor& visitor, unsigned long first, unsigned long last, TextSystem* texts) override;

  // Tells every listener whose filter accepts the definition's row of the change
  // (row id = its index, change type 0); nothing without listeners.
  void notifyChange(const ConfigPair& pair, uint32_t index);

 private:
  const ConfigurationMap& map_;
};

class ConfigurationMap {
 public:
  // The tracker (may be none) gives configured alarms their attached values.
  explicit ConfigurationMap(const AttachedValuesTracker* tracker);
  ~ConfigurationMap();
  ConfigurationMap(const ConfigurationMap&) = delete;
  ConfigurationMap& operator=(const ConfigurationMap&) = delete;

  // Definitions loaded later carry this category map; those loaded keep theirs.
  // The map's link is held, not the map: once the map goes they have no category.
  void setCategoryMappingLink(const ICategoryMap* categories);
  CategoryRef categoryLink() const;

  // The properties of the name, counted: its first definition (found = true) or the
  // default record (found = false). An empty name gives none and leaves `found`.
  Ref<PropertySet> find(llvm::StringRef name, bool* found) const;
  // Replaces the definitions by those of the group the reader stands in; monitors are
  // built only when a monitor configuration is given. Failures are logged.
  void loadFrom(IConfigReader& reader, IMonitorConfiguration* monitoring);
  // Drops every definition: every name maps to the default record.
  void loadDefaultFrom();

  Ref<DefinitionTable> definitions() const;
  PropertySet& defaultProperties() const { return *defaults_; }
  ConfiguredQuerySource& querySource() { return querySource_; }

 private:
  void publish_(Ref<DefinitionTable> table);

  mutable KV::Core::Mutex lock_;  // guards the table pointer and the category link only
  Ref<DefinitionTable> table_;
  Ref<PropertySet> defaults_;
  ConfiguredQuerySource querySource_;
  CategoryRef categoryLink_;
  const AttachedValuesTracker* tracker_;
};

}  // namespace KsAlarm
}  // namespace kest
