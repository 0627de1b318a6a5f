// The visitors that turn the mapping section into tables: patterns cut by match kind,
// severity ranges, monitoring kinds and the action groups.
#include "mapping/MappingFactory.hpp"
#include "kest/Log.hpp"
#include "service/ConfigVisitor.hpp"
#include "support/NumberText.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

void logUnknownKind(llvm::StringRef word) {
  Log::EventRef e = Log::event(VigilStatus::UNKNOWN_MONITORING_KIND, "KsVigil");
  if (!e) return;
  // A StringRef need not end in a null character, so the word is copied into a string before it is
  // attached as a C string.
  e->attach(word.str().c_str());
  e.send();
}

// The kind after the first "#" of the text (0 without one); the text before it.
uint32_t splitKind(llvm::StringRef text, llvm::StringRef& before) {
  // Only the first "#" splits: "Tank#High" gives "Tank" and the word "High", while "A#B#C" gives
  // "A" and the unknown word "B#C".
  const size_t hash = text.find('#');
  if (hash == llvm::StringRef::npos) {
    before = text;
    return MonitoringKind::ANY;
  }
  before = text.substr(0, hash);
  const llvm::StringRef word = text.substr(hash + 1);
  uint32_t kind = MonitoringKind::ANY;
  if (!monitoringKindOf(word, kind)) logUnknownKind(word);
  return kind;
}

}  // namespace

bool ActionVisitor::property(IConfigProperty& property) {
  const llvm::StringRef key = propertyKey(property);
  if (key == "Type") type_ = propertyText(property);
  else if (key == "Name") name_ = propertyText(property);
  else if (key == "Reaction") reaction_ = propertyText(property);
  // Keys other than these three are passed over without an error, so the visit goes on.
  return true;
}

Action* ActionVisitor::createAndClear() {
  Action* a = createActionFromKeys(type_, name_, reaction_);
  // The keys are emptied only after the action has been made from them. Without this, a group that
  // leaves out a key would take over the value of the group before it.
  type_.clear();
  name_.clear();
  reaction_.clear();
  return a;
}

bool monitoringKindOf(llvm::StringRef word, uint32_t& kind) {
  // Set before the word is examined, so that a false result also leaves a usable kind that matches
  // everything.
  kind = MonitoringKind::ANY;
  if (word.empty()) return true;
  if (word == "Low") kind = MonitoringKind::LOW;
  else if (word == "High") kind = MonitoringKind::HIGH;
  else if (word == "LowLow") kind = MonitoringKind::LOW_LOW;
  else if (word == "HighHigh") kind = MonitoringKind::HIGH_HIGH;
  else return false;
  return true;
}

bool parseSeverity(llvm::StringRef text, uint32_t& value) {
  uint64_t magnitude = 0;
  // The limit makes the cast below lossless: 4294967295 is the highest number accepted. On failure
  // the caller's value stays untouched.
  if (!parseMagnitude(text, 0xFFFFFFFFull, magnitude)) return false;
  value = static_cast<uint32_t>(magnitude);
  return true;
}

bool parseSeverityRange(llvm::StringRef text, uint32_t& lowest, uint32_t& highest) {
  // "100..200" is cut at index 3 into "100" and, from index 5, "200". A text without dots, such as
  // "500", gives 500 for both ends. The lowest value may already be written when the highest one
  // fails to parse.
  const size_t dots = text.find("..");
  if (dots == llvm::StringRef::npos) {
    if (!parseSeverity(text, lowest)) return false;
    highest = lowest;
    return true;
  }
  if (!parseSeverity(text.substr(0, dots), lowest)) return false;
  const llvm::StringRef after = text.substr(dots + 2);
  // An open end does not mean "and above": "500.." covers severity 500 alone.
  if (after.empty()) {
    highest = lowest;
    return true;
  }
  return parseSeverity(after, highest);
}

// ---- name and severity mappings ----

bool MappingElementVisitor::enterGroup(const char*) {
  // The depth counts the groups entered below the list: 1 inside an element, 2 inside one of its
  // actions. Entering from 0 starts a new element, so nothing of the previous one may remain.
  if (depth_ == 0) {
    text_.clear();
    actions_.clearAndDelete();
  }
  ++depth_;
  return true;
}

bool MappingElementVisitor::property(IConfigProperty& property) {
  // The same key name can occur at both levels, so the depth decides who receives a property.
  // Properties nested deeper than an action are ignored.
  if (depth_ == 1) {
    if (propertyKey(property) == key_) text_ = propertyText(property);
  } else if (depth_ == 2) {
    action_.property(property);
  }
  return true;
}

bool MappingElementVisitor::leaveGroup() {
  // Lowered first, so the value now names the level returned to: 1 means an action has just ended,
  // 0 that the whole element has. Returning to 2 from a group nested in an action commits nothing.
  --depth_;
  if (depth_ == 1) actions_.pushAction(action_.createAndClear());
  else if (depth_ == 0) copyDataToVector_();
  return true;
}

void NameMappingVisitor::copyDataToVector_() {
  if (text_.empty()) {
    actions_.clearAndDelete();
    return;
  }
  llvm::StringRef part;
  const uint32_t kind = splitKind(text_, part);
  Mapping::MatchByName m;
  m.kindFilter = kind;
  m.actions = static_cast<Mapping::ActionVector&&>(actions_);
  // The part is a view into text_, which must therefore stay unchanged until the pattern has been
  // classified.
  m.name = classifySnippetPattern(part, true);
  table_.push_back(static_cast<Mapping::MatchByName&&>(m));
}

void SeverityMappingVisitor::copyDataToVector_() {
  // The range parser takes numbers only, so the kind is cut off first. Without a "#", find returns
  // npos and substr keeps the whole text.
  llvm::StringRef range = llvm::StringRef(text_).substr(0, llvm::StringRef(text_).find('#'));
  Mapping::MatchBySeverity m;
  if (text_.empty() || !parseSeverityRange(range, m.lowest, m.highest)) {
    actions_.clearAndDelete();
    return;
  }
  // The kind is split off only once the range has been read, so an element dropped for a bad range
  // logs nothing about its kind word.
  m.kindFilter = splitKind(text_, range);
  m.actions = static_cast<Mapping::ActionVector&&>(actions_);
  table_.push_back(static_cast<Mapping::MatchBySeverity&&>(m));
}

// ---- default list ----

bool DefaultMappingVisitor::leaveGroup() {
  // No depth is counted here: every group that ends in the default list is taken as one action.
  actions_.pushAction(action_.createAndClear());
  return true;
}

// ---- factory ----

Status StdMappingFactory::load(IConfigReader& reader) {
  struct Group {
    const char* name;
    IConfigVisitor& visitor;
  } groups[] = {{"Mapping", names_}, {"BySeverity", severities_}, {"Default", defaults_}};
  for (Group& g : groups) {
    // A group that cannot be entered is not visited; its table stays empty and the next group is
    // still tried.
    if (reader.enterGroup(g.name) >= 0) reader.visit(g.visitor);
    reader.leaveGroup();
  }
  return 0;
}

Mapping::NameMatches StdMappingFactory::getMatches() {
  Mapping::NameMatches out;
  // The swap leaves the visitor's table empty, so a second call returns no matches.
  out.swap(names_.table());
  return out;
}

Mapping::SeverityMatches StdMappingFactory::getSeverityMatches() {
  Mapping::SeverityMatches out;
  out.swap(severities_.table());
  return out;
}

Mapping::ActionVector* StdMappingFactory::getDefaultActions() {
  // The caller takes over the new vector. Without default actions it is empty, not null.
  auto* out = new Mapping::ActionVector(static_cast<Mapping::ActionVector&&>(defaults_.actions()));
  return out;
}

}  // namespace KsAlarm
}  // namespace kest
