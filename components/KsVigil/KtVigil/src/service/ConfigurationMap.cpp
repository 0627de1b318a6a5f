// Loading, publishing and look-up of the alarm definitions, their visitors, and the
// query source over them.
#include "service/ConfigurationMap.hpp"
#include <algorithm>
#include "kest/Log.hpp"
#include "service/AttachedValuesTracker.hpp"
#include "service/CategoryMap.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// Reads alarm definitions into a sorted table, swaps it in for the one in use, and serves look-ups
// and query rows from it. During a load, nested visitors fill one property record per alarm: the
// recording and behavior visitors write into it when their groups are left, and the alarm visitor
// adds the record to the list when its own group is left. The list is then sorted, published under
// the map's lock and, after a successful visit, reported to the query listeners. Readers take a
// counted reference and work without the lock, so a published table must not change.
constexpr const char* LOG_SOURCE = "KsVigil";

// Only the name is compared, so the stable sort keeps duplicates in load order: loading "B", "A"
// with code 1 and "A" with code 2 puts both "A" entries first, code 1 leading, and a look-up of
// "A" finds code 1.
bool byName(const ConfigPair& a, const ConfigPair& b) { return a.name < b.name; }

// "Behavior"/"Recording": the five recording flags, stored when the group is left.
// The flag of updates is read from "Update"; a configuration written under the older
// key "Reactivation" is read from there when "Update" is absent.
class RecordingVisitor final : public ExtendedConfigVisitorBase {
 public:
  explicit RecordingVisitor(PropertySet& properties) : properties_(properties) {}
  bool property(IConfigProperty& p) override {
    const llvm::StringRef key = propertyKey(p);
    if (key == "InactiveToActive") inactiveToActive_ = p.getBool(false);
    else if (key == "ActiveToInactive") activeToInactive_ = p.getBool(false);
    else if (key == "UnacknowledgedToAcknowledged") unackToAck_ = p.getBool(false);
    else if (key == "AcknowledgedToUnacknowledged") ackToUnack_ = p.getBool(false);
    else if (key == "Update") {
      update_ = p.getBool(false);
      // Remembered so that "Update" wins in either order: read first it blocks "Reactivation",
      // read second it overwrites it.
      updateSeen_ = true;
    } else if (key == "Reactivation" && !updateSeen_) {
      update_ = p.getBool(false);
    }
    return true;
  }
  bool leaveGroup() override {
    // All five flags are written, also those whose key was absent: an empty "Recording" group
    // stores true for the four transitions and false for updates.
    properties_.setRecording(Recording::INACTIVE_TO_ACTIVE, inactiveToActive_);
    properties_.setRecording(Recording::ACTIVE_TO_INACTIVE, activeToInactive_);
    properties_.setRecording(Recording::UNACKNOWLEDGED_TO_ACKNOWLEDGED, unackToAck_);
    properties_.setRecording(Recording::ACKNOWLEDGED_TO_UNACKNOWLEDGED, ackToUnack_);
    properties_.setRecording(Recording::UPDATE, update_);
    return true;
  }

 private:
  PropertySet& properties_;
  bool inactiveToActive_ = true;
  bool activeToInactive_ = true;
  bool unackToAck_ = true;
  bool ackToUnack_ = true;
  bool update_ = false;
  bool updateSeen_ = false;
};

// "Behavior" with its "DataUpdate"/"Activation" levels (the same visitor, one depth
// each), its "Recording" group and its "Monitoring" group.
class BehaviorVisitor final : public ExtendedConfigVisitorBase {
 public:
  BehaviorVisitor(PropertySet& properties, llvm::StringRef alarmName, IMonitorConfiguration* monitoring)
      : properties_(properties), alarmName_(alarmName.str()), monitoring_(monitoring) {}

  VisitorRef enterGroup(const char* name) override {
    const llvm::StringRef n(name);
    if (depth_ == 0) {
      if (n == "Recording") return VisitorRef(new RecordingVisitor(properties_));
      if (n == "DataUpdate") {
        depth_ = 1;
        // The counted reference to itself puts this visitor on the stack a second time, so popping
        // the inner level does not delete it.
        return VisitorRef(this);
      }
      if (n == "Monitoring") return monitorVisitor_();
      return VisitorRef();
    }
    if (depth_ == 1 && n == "Activation") {
      depth_ = 2;
      return VisitorRef(this);
    }
    return VisitorRef();
  }

  bool property(IConfigProperty& p) override {
    const llvm::StringRef key = propertyKey(p);
    if (key == "Type") type_ = propertyText(p);
    else if (key == "AutoReset") autoReset_ = p.getBool(false);
    else if (key == "MultipleInstances") multipleInstances_ = p.getBool(false);
    else if (key == "ReactionUntilAcknowledged") reactionUntilAcknowledged_ = p.getBool(false);
    else if (key == "TimeStamp") timeStamp_ = p.getBool(false);
    else if (key == "Snippets") snippets_ = p.getBool(false);
    else if (key == "Acknowledge") {
      const int32_t mode = p.getInt32(0);
      // Modes 1 to 3 are kept and others become 0, so 2 stays 2 while 7 or -1 gives 0. With no
      // "Acknowledge" key the member's initial REQUIRED stands.
      acknowledge_ = mode >= 1 && mode <= 3 ? static_cast<uint32_t>(mode) : 0u;
    }
    return true;
  }

  bool leaveGroup() override {
    // Called once per level: leaving "Activation" takes the depth from 2 to 1, leaving
    // "DataUpdate" from 1 to 0, and only leaving "Behavior" itself finds 0 and stores the values.
    if (depth_ > 0) {
      --depth_;
      return true;
    }
    properties_.setBehavior(Behavior::AUTO_RESET, autoReset_);
    properties_.setBehavior(Behavior::MULTIPLE_INSTANCES, multipleInstances_);
    properties_.setBehavior(Behavior::REACTION_UNTIL_ACKNOWLEDGED, reactionUntilAcknowledged_);
    properties_.setBehavior(Behavior::SNIPPETS, snippets_);
    properties_.setBehavior(Behavior::TIME_STAMP, timeStamp_);
    properties_.acknowledge = acknowledge_;
    return true;
  }

 private:
  VisitorRef monitorVisitor_() {
    if (monitoring_ == nullptr) return VisitorRef();
    // The type must have been read by now: if "Monitoring" is entered before "Type" is read, the
    // text is still empty and no monitor is built.
    const llvm::StringRef t(type_);
    if (t != "Level" && t != "Deviation" && t != "RateOfChange" && t != "DiscreteValueMonitoring") return VisitorRef();
    return monitoring_->monitorVisitor(t, alarmName_);
  }

  PropertySet& properties_;
  std::string alarmName_;  // as read when "Behavior" was entered
  IMonitorConfiguration* monitoring_;
  std::string type_;
  uint32_t depth_ = 0;
  bool autoReset_ = false;
  bool multipleInstances_ = false;
  bool reactionUntilAcknowledged_ = true;
  bool snippets_ = false;
  bool timeStamp_ = false;
  uint32_t acknowledge_ = Acknowledge::REQUIRED;
};

// One alarm group.
class AlarmVisitor final : public ExtendedConfigVisitorBase {
 public:
  AlarmVisitor(std::vector<ConfigPair>& out, IMonitorConfiguration* monitoring, const CategoryRef& categories,
               const AttachedValuesTracker* tracker)
      : out_(out), monitoring_(monitoring), categories_(categories), tracker_(tracker), properties_(new PropertySet()) {}

  VisitorRef enterGroup(const char* name) override {
    // The behavior visitor keeps a plain reference to the record, which holds because the stack
    // pops it before this visitor hands the record away. The name is passed as read so far, so
    // "Name" must precede "Behavior" for the monitor to get it.
    if (llvm::StringRef(name) == "Behavior") return VisitorRef(new BehaviorVisitor(*properties_, name_, monitoring_));
    return VisitorRef();
  }

  bool property(IConfigProperty& p) override {
    PropertySet& ps = *properties_;
    const llvm::StringRef key = propertyKey(p);
    if (key == "Name") name_ = propertyText(p);
    else if (key == "Message") ps.message = propertyText(p);
    else if (key == "Code") ps.code = p.getUint32(0);
    else if (key == "Severity") ps.severity = p.getUint32(0);
    else if (key == "Disable") ps.disabled = p.getBool(false);
    else if (key == "AdditionalInformation1") ps.additionalInformation1 = propertyText(p);
    else if (key == "AdditionalInformation2") ps.additionalInformation2 = propertyText(p);
    return true;
  }

  bool leaveGroup() override {
    properties_->categoryMap = categories_;
    // Asked only now, when name and message have been read whatever their order in the group, and
    // before the record is moved into the list.
    if (tracker_ != nullptr) properties_->attachedValues = tracker_->getAttachments(name_, properties_->message);
    // Moving leaves this visitor without a record, so it serves one alarm only. An alarm whose
    // group is never left, as when a visit breaks off inside it, does not reach the list.
    out_.push_back(ConfigPair{name_, static_cast<Ref<PropertySet>&&>(properties_)});
    return true;
  }

 private:
  std::vector<ConfigPair>& out_;
  IMonitorConfiguration* monitoring_;
  CategoryRef categories_;
  const AttachedValuesTracker* tracker_;
  std::string name_;
  Ref<PropertySet> properties_;
};

// The section: every group in it is one alarm.
class AlarmsConfigVisitor final : public ExtendedConfigVisitorBase {
 public:
  AlarmsConfigVisitor(std::vector<ConfigPair>& out, IMonitorConfiguration* monitoring,
                      const CategoryRef& categories, const AttachedValuesTracker* tracker)
      : out_(out), monitoring_(monitoring), categories_(categories), tracker_(tracker) {}
  VisitorRef enterGroup(const char*) override {
    return VisitorRef(new AlarmVisitor(out_, monitoring_, categories_, tracker_));
  }

 private:
  std::vector<ConfigPair>& out_;
  IMonitorConfiguration* monitoring_;
  CategoryRef categories_;
  const AttachedValuesTracker* tracker_;
};

// One definition as a query row.
class ConfiguredRow final : public IQueryFilter::IGetValue {
 public:
  ConfiguredRow(const ConfigPair& pair, TextSystem* texts) : pair_(pair), texts_(texts) {}
  QueryVariant getValue(llvm::StringRef column) override {
    const PropertySet& ps = *pair_.properties;
    if (column == "Name") return QueryVariant::fromText(pair_.name.c_str());
    if (column == "Code") return QueryVariant::fromUnsigned(ps.code);
    if (column == "Severity") return QueryVariant::fromUnsigned(ps.severity);
    if (column == "AdditionalInformation1") return QueryVariant::fromText(ps.additionalInformation1.c_str());
    if (column == "AdditionalInformation2") return QueryVariant::fromText(ps.additionalInformation2.c_str());
    if (column == "Message") {
      // Without a text system, or when it cannot format, the buffer keeps what it held.
      if (texts_ != nullptr) {
        std::string formatted;
        if (texts_->formatText(ps.message, formatted, names_) >= 0) buffer_.swap(formatted);
      }
      return QueryVariant::fromText(buffer_.c_str());
    }
    return QueryVariant();
  }

 private:
  // Keeps the placeholders of named arguments visible: "{&name}" stays as it is.
  class SnippetNameArgumentProvider final : public ITextArgumentProvider {
   public:
    void onArgument(const char* name, uint32_t length, ITextArgument& argument) override {
      // Kept in a member because setText gets only a pointer and a length; a local string would be
      // gone on return. The argument "Temp" becomes "{&Temp}".
      text_ = "{&" + std::string(name, length) + "}";
      argument.setText(text_.data(), static_cast<uint32_t>(text_.size()));
    }

   private:
    std::string text_;
  };

  const ConfigPair& pair_;
  TextSystem* texts_;
  std::string buffer_;
  SnippetNameArgumentProvider names_;
};

}  // namespace

const ConfigPair* DefinitionTable::find(llvm::StringRef name) const {
  // The binary search needs the same order as the sort: std::string and StringRef both compare
  // bytes as unsigned, a shorter prefix first. Among equal names it lands on the first.
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), name,
                             [](const ConfigPair& p, llvm::StringRef n) { return llvm::StringRef(p.name) < n; });
  // The search gives the first name not below the one sought, so a missing name lands on a
  // neighbour or the end: with "A" and "C" loaded, "B" yields "C" and is refused here.
  if (it == pairs_.end() || llvm::StringRef(it->name) != name) return nullptr;
  return &*it;
}

ConfigurationMap::ConfigurationMap(const AttachedValuesTracker* tracker)
    : table_(new DefinitionTable(std::vector<ConfigPair>())),
      defaults_(new PropertySet()),
      querySource_(*this),
      tracker_(tracker) {}

ConfigurationMap::~ConfigurationMap() = default;

void ConfigurationMap::setCategoryMappingLink(const ICategoryMap* categories) {
  CategoryRef fresh(categories);
  {
    KV::Core::MutexLock g(lock_);
    std::swap(categoryLink_, fresh);
  }
  // The link held before goes after the lock.
}

CategoryRef ConfigurationMap::categoryLink() const {
  KV::Core::MutexLock g(lock_);
  return categoryLink_;
}

Ref<DefinitionTable> ConfigurationMap::definitions() const {
  KV::Core::MutexLock g(lock_);
  return table_;
}

void ConfigurationMap::publish_(Ref<DefinitionTable> table) {
  Ref<DefinitionTable> old;
  {
    KV::Core::MutexLock g(lock_);
    old = static_cast<Ref<DefinitionTable>&&>(table_);
    table_ = static_cast<Ref<DefinitionTable>&&>(table);
  }
  // The old table goes after the lock, once the last reader holding it lets it go.
}

Ref<PropertySet> ConfigurationMap::find(llvm::StringRef name, bool* found) const {
  if (name.empty()) return Ref<PropertySet>();
  Ref<DefinitionTable> table = definitions();
  const ConfigPair* pair = table->find(name);
  if (found != nullptr) *found = pair != nullptr;
  return pair != nullptr ? pair->properties : defaults_;
}

void ConfigurationMap::loadFrom(IConfigReader& reader, IMonitorConfiguration* monitoring) {
  std::vector<ConfigPair> pairs;
  int32_t st;
  {
    // The category link is read once here, so the alarms of one load share it even if it is
    // replaced while the visit runs. The block ends the visitors, which refer to the list, before
    // the list is sorted and moved.
    ConfigVisitor visitor(VisitorRef(new AlarmsConfigVisitor(pairs, monitoring, categoryLink(), tracker_)));
    st = reader.visit(visitor);
  }
  // Sorted also after a failed visit, so that every definition read can be found.
  std::stable_sort(pairs.begin(), pairs.end(), byName);
  Ref<DefinitionTable> table(new DefinitionTable(static_cast<std::vector<ConfigPair>&&>(pairs)));
  publish_(table);
  if (st < 0) {
    Log::event(st, VigilStatus::NOT_OPEN_FOR_READING, LOG_SOURCE).send();
    return;
  }
  // The local reference keeps this list valid even if another load publishes its own meanwhile.
  // The index passed on is the one iterate gives the same definition.
  const std::vector<ConfigPair>& published = table->pairs();
  for (uint32_t i = 0; i < published.size(); ++i) querySource_.notifyChange(published[i], i);
}

void ConfigurationMap::loadDefaultFrom() { publish_(Ref<DefinitionTable>(new DefinitionTable(std::vector<ConfigPair>()))); }

void ConfiguredQuerySource::notifyChange(const ConfigPair& pair, uint32_t index) {
  if (!hasListeners()) return;
  ConfiguredRow row(pair, textSystem());
  notifyListeners_(row, index, IQueryNotification::CHANGE_ADDED);
}

Status ConfiguredQuerySource::iterate(IQuerySourceVisitor& visitor, unsigned long first, unsigned long last,
                                      TextSystem* texts) {
  // One table serves the whole iteration, so a reload meanwhile neither shifts the indexes nor
  // frees the rows.
  Ref<DefinitionTable> table = map_.definitions();
  const std::vector<ConfigPair>& pairs = table->pairs();
  // Both bounds are inclusive and the table's size cuts off the rest: with 5 definitions, first 3
  // and last 9 visit rows 3 and 4, and an empty table visits none. The visitor can stop earlier by
  // returning false.
  for (unsigned long i = first; i <= last && i < pairs.size(); ++i) {
    ConfiguredRow row(pairs[i], texts);
    if (!visitor.visit(row, i)) break;
  }
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
