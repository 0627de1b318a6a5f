// KsVigilConfigAlarm: loads one alarm definition, found by its name, from the section
// "kest.Vigil.Core.Configuration" of the linked registry's configuration into the
// application's structure, and saves the structure back (updating the definition of
// that name or adding one after the highest index), through the framework's
// configuration runner. A saved definition keeps its stored behaviour type (and so its
// monitor); a new one is user-defined. Also the block's faceplate.
#include <cstdint>
#include <cstring>
#include <string>
#include "ConfigChecks.hpp"
#include "Faceplate.hpp"
#include "KsVigil.h"
#include "kest/ComponentConfig.hpp"
#include "kest/FaceplateAnswer.hpp"
#include "mapping/MappingConfigModel.hpp"

namespace kest {
namespace KsAlarm {

// Moves one alarm definition between the application's structure and the configuration section,
// and renders the same instance for the web page. The exported function at the end hands the
// instance to the runner, which drives the adapter's read and write. Both check the references
// first, then search the section by name and work inside the group "[index]". Groups are entered
// and left in strict nesting, so the position of the reader or accessor is state that the
// following steps rely on. The faceplate functions take their values straight from the instance
// and do not use the adapter's read or write.
void webServiceFBKsVigilConfigAlarm(IDataReader* request, IDataWriter& answer, IDataReader& query,
                                    uint32_t instance);

namespace {

constexpr size_t kTextField = 256;  // STRING[255] and its terminating NUL

// Copies at most 255 bytes and puts the NUL right behind them: a text of 300 bytes ends as its
// first 255 with the NUL in field[255]. A null or empty text gives an empty string. Bytes behind
// the NUL keep their former content.
void copyText(char (&field)[kTextField], const char* text) {
  const size_t n = text != nullptr ? strnlen(text, kTextField - 1) : 0;
  if (n != 0) std::memcpy(field, text, n);
  field[n] = '\0';
}

// The definitions' element path "[index]".
std::string elementPath(int32_t index) { return "[" + std::to_string(index) + "]"; }

// Keeps the last negative result of a sequence of writes.
struct Results {
  // Stays 0 as long as no result was negative.
  Status last = 0;
  // Zero and positive results are ignored, so a later success cannot cover an earlier failure: the
  // sequence 0, -5, 3, -7, 0 leaves -7.
  void operator<<(int32_t r) {
    if (r < 0) last = r;
  }
};

}  // namespace

// The adapter adds no data members of its own, so nothing found in one call is carried into the
// next: read and write each look up the definition's index afresh.
class ConfigAlarmAdapter final : public ComponentConfigBase<KsVigilConfigAlarm_typ> {
 public:
  const char* sectionName() const override { return "kest.Vigil.Core.Configuration"; }
  FaceplateHandler webHandler() override { return &webServiceFBKsVigilConfigAlarm; }

  // Copies field by field straight into the application's structure. The basic checks, a failed
  // search and a failed group entry all return before the first assignment, so in these cases the
  // structure stays as it was.
  Status read(IConfigReader& reader) override {
    // Has to stand first: the lines below use Name and Configuration without a null check of their
    // own.
    const Status basic = handleBasicErrors_();
    if (basic != 0) return basic;
    const KsVigilConfigAlarm_typ* b = block();
    AlarmSearchConfigVisitor search(b->Name);
    // The search has its answer once the visit has run, so found() and index() are asked after it.
    // An index of 7 then leads to the group "[7]".
    reader.visit(search);
    if (!search.found()) return ksVIGIL_ERR_NAME_NOT_FOUND;
    // A definition that was found but whose group cannot be entered is reported like a missing
    // one. leaveGroup follows the failed entry as well, the same pairing as in
    // storedBehaviorType_.
    if (reader.enterGroup(elementPath(search.index()).c_str()) < 0) {
      reader.leaveGroup();
      return ksVIGIL_ERR_NAME_NOT_FOUND;
    }
    KsVigilAlarmConfigType& c = *b->Configuration;
    copyText(c.Message, reader.property("Message").getText(""));
    c.Code = reader.property("Code").getUint32(0);
    c.Severity = reader.property("Severity").getUint32(0);
    // The BOOL fields receive exactly 1 or 0, here and in the groups below.
    c.Disable = reader.property("Disable").getBool(false) ? 1 : 0;
    copyText(c.AdditionalInformation1, reader.property("AdditionalInformation1").getText(""));
    copyText(c.AdditionalInformation2, reader.property("AdditionalInformation2").getText(""));
    KsVigilBehaviorType& be = c.Behavior;
    // From here on the keys are looked up inside the nested group, so they must be read between
    // this entry and its leaveGroup.
    reader.enterGroup("Behavior");
    be.AutoReset = reader.property("AutoReset").getBool(false) ? 1 : 0;
    be.MultipleInstances = reader.property("MultipleInstances").getBool(false) ? 1 : 0;
    be.ReactionUntilAcknowledged = reader.property("ReactionUntilAcknowledged").getBool(false) ? 1 : 0;
    // The enumeration is stored as its plain number. Renumbering its constants would change the
    // meaning of definitions already saved.
    be.Acknowledge = static_cast<KsVigilAcknowledgeConfigEnum>(reader.property("Acknowledge").getInt32(0));
    reader.enterGroup("Recording");
    KsVigilHistoryReportType& h = be.HistoryReport;
    h.InactiveToActive = reader.property("InactiveToActive").getBool(false) ? 1 : 0;
    h.ActiveToInactive = reader.property("ActiveToInactive").getBool(false) ? 1 : 0;
    h.UnacknowledgedToAcknowledged = reader.property("UnacknowledgedToAcknowledged").getBool(false) ? 1 : 0;
    h.AcknowledgedToUnacknowledged = reader.property("AcknowledgedToUnacknowledged").getBool(false) ? 1 : 0;
    // Three leaves undo the three entries above, innermost first, so the reader stands again where
    // it was handed over.
    reader.leaveGroup();  // Recording
    reader.leaveGroup();  // Behavior
    reader.leaveGroup();  // the definition
    return 0;
  }

  // Every key is written in order; the last negative result of the accessor is the
  // command's, so a definition written only in part does not report success.
  Status write(IConfigAccessor& accessor) override {
    // Runs before the first change to the section, so a Save refused here leaves the configuration
    // untouched.
    const Status basic = handleBasicErrors_();
    if (basic != 0) return basic;
    const KsVigilConfigAlarm_typ* b = block();
    AlarmSearchConfigVisitor search(b->Name);
    // The visit has to come before any group is entered, since it looks for the definitions from
    // the level of the section.
    accessor.visit(search);
    Results r;
    // A known name is updated in its own group. An unknown one gets the index after the highest:
    // with 4 as the highest index the new group is "[5]", even if a lower index is free.
    if (search.found()) r << accessor.enterGroup(elementPath(search.index()).c_str());
    else r << accessor.createGroup(elementPath(search.highestIndex() + 1).c_str());
    const KsVigilAlarmConfigType& c = *b->Configuration;
    // The fields have a fixed length and may be filled to the last byte without a NUL, so they are
    // turned into terminated strings before c_str() is passed on.
    const std::string message = fieldText_(c.Message), info1 = fieldText_(c.AdditionalInformation1),
                      info2 = fieldText_(c.AdditionalInformation2);
    r << accessor.setProperty("Name", b->Name, IConfigReader::STRING);
    r << accessor.setProperty("Message", message.c_str(), IConfigReader::STRING);
    // Numbers go out as decimal text with their IEC type beside them: a Code of 1205 is passed as
    // "1205" with UDINT.
    r << accessor.setProperty("Code", std::to_string(c.Code).c_str(), IConfigReader::UDINT);
    r << accessor.setProperty("Severity", std::to_string(c.Severity).c_str(), IConfigReader::UDINT);
    r << setBool_(accessor, "Disable", c.Disable);
    r << accessor.setProperty("AdditionalInformation1", info1.c_str(), IConfigReader::STRING);
    r << accessor.setProperty("AdditionalInformation2", info2.c_str(), IConfigReader::STRING);
    const KsVigilBehaviorType& be = c.Behavior;
    // The structure holds no behaviour type: a stored one (a level or discrete
    // monitor's, with its "Monitoring" group) stays, a new definition is user-defined.
    const std::string type = search.found() ? storedBehaviorType_(accessor) : std::string();
    // Points into `type` unless that is empty, so `type` must live unchanged until the "Type"
    // property is set below. The stored type is read before createTypedGroup is called, because
    // that call already needs the name.
    const char* typeName = type.empty() ? "UserDefined" : type.c_str();
    r << accessor.createTypedGroup("Behavior", typeName);
    r << accessor.setProperty("Type", typeName, IConfigReader::STRING);
    r << setBool_(accessor, "AutoReset", be.AutoReset);
    r << setBool_(accessor, "MultipleInstances", be.MultipleInstances);
    r << setBool_(accessor, "ReactionUntilAcknowledged", be.ReactionUntilAcknowledged);
    // The cast makes the text a signed number, the counterpart of getInt32 in read.
    r << accessor.setProperty("Acknowledge", std::to_string(static_cast<int32_t>(be.Acknowledge)).c_str(),
                              IConfigReader::DINT);
    const KsVigilHistoryReportType& h = be.HistoryReport;
    // Lies inside "Behavior", at the place where read enters it.
    r << accessor.createGroup("Recording");
    r << setBool_(accessor, "InactiveToActive", h.InactiveToActive);
    r << setBool_(accessor, "ActiveToInactive", h.ActiveToInactive);
    r << setBool_(accessor, "UnacknowledgedToAcknowledged", h.UnacknowledgedToAcknowledged);
    r << setBool_(accessor, "AcknowledgedToUnacknowledged", h.AcknowledgedToUnacknowledged);
    r << setBool_(accessor, "Update", h.Reactivation);  // the key the alarm core reads
    accessor.leaveGroup();  // Recording
    // A sibling of "Recording" inside "Behavior", with "Activation" one level deeper. The four
    // leaves at the end climb from there back to the level of the section.
    r << accessor.createGroup("DataUpdate");
    r << accessor.createGroup("Activation");
    r << setBool_(accessor, "TimeStamp", be.DataUpdate.Activation.TimeStamp);
    r << setBool_(accessor, "Snippets", be.DataUpdate.Activation.Snippets);
    accessor.leaveGroup();  // Activation
    accessor.leaveGroup();  // DataUpdate
    accessor.leaveGroup();  // Behavior
    accessor.leaveGroup();  // the definition
    // Gathered from the group entries, group creations and property writes; the leaves do not
    // contribute.
    return r.last;
  }

 private:
  Status handleBasicErrors_() const { return basicConfigErrors(*block()); }
  // The "Type" of the definition's "Behavior" group the accessor stands in, or empty.
  static std::string storedBehaviorType_(IConfigAccessor& accessor) {
    // Remains empty when the group cannot be entered or the text is null, which the caller turns
    // into "UserDefined".
    std::string type;
    if (accessor.enterGroup("Behavior") >= 0) {
      // The text is copied while the group is still entered, so the result does not depend on
      // memory of the accessor.
      const char* text = accessor.property("Type").getText("");
      if (text != nullptr) type = text;
    }
    // Called on both paths; the caller goes on writing at the level of the definition.
    accessor.leaveGroup();
    return type;
  }
  // strnlen stops after 256 bytes, so a field without a NUL gives a string of 256 characters and
  // nothing behind the field is read.
  static std::string fieldText_(const char (&field)[kTextField]) { return std::string(field, strnlen(field, kTextField)); }
  static int32_t setBool_(IConfigAccessor& accessor, const char* key, BOOL value) {
    // Every nonzero value counts as TRUE: a BOOL holding 2 is stored like one holding 1.
    return accessor.setProperty(key, value != 0 ? "TRUE" : "FALSE", IConfigReader::BOOL);
  }
};

// The faceplate: members and types in the block's order, the values of one instance.
namespace {

using kest::Faceplate::Node;

// Describes the block and its types without touching an instance; the values come from the cyclic
// function. The member names must be spelled alike in both, as they are what connects a value to
// its description.
void webServiceFBinitKsVigilConfigAlarm(IFaceplateService& fp, IDataWriter& w) {
  {
    Node fb(w, "Element", "KsVigilConfigAlarm", "FB");
    kest::Faceplate::members(fp, w, "In",
                             {{"KsLink", "KsComIdentType", "par", 0},
                              {"Enable", "BOOL", "par", 0},
                              {"ErrorReset", "BOOL", "par", 0},
                              {"Name", "STRING", "par", 0},
                              {"Configuration", "KsVigilAlarmConfigType", "par", 0},
                              {"Load", "BOOL", "cmd", 0},
                              {"Save", "BOOL", "cmd", 0}});
    ksvigil::Faceplate::commandOutMembers(fp, w, "KsVigilInfoType");
  }
  ksvigil::Faceplate::identType(fp, w);
  kest::Faceplate::structure(fp, w, "KsVigilAlarmConfigType",
                             {{"Message", "STRING", "''"},
                              {"Code", "UDINT", "0"},
                              {"Severity", "UDINT", "1"},
                              {"Behavior", "KsVigilBehaviorType", ""},
                              {"Disable", "BOOL", "FALSE"},
                              {"AdditionalInformation1", "STRING", "''"},
                              {"AdditionalInformation2", "STRING", "''"}});
  kest::Faceplate::structure(fp, w, "KsVigilInfoType", {{"Diag", "KsVigilDiagType", ""}});
  kest::Faceplate::structure(fp, w, "KsVigilBehaviorType",
                             {{"AutoReset", "BOOL", "FALSE"},
                              {"Acknowledge", "KsVigilAcknowledgeConfigEnum", "ksVIGIL_ACK_REQ"},
                              {"MultipleInstances", "BOOL", "FALSE"},
                              {"ReactionUntilAcknowledged", "BOOL", "TRUE"},
                              {"HistoryReport", "KsVigilHistoryReportType", ""}});
  kest::Faceplate::structure(fp, w, "KsVigilDiagType", {{"StatusID", "KsVigilStatusIDType", ""}});
  // The numbers come from the constants themselves, so this list follows a change of their values;
  // the cyclic function writes Acknowledge as such a number.
  kest::Faceplate::enumeration(fp, w, "KsVigilAcknowledgeConfigEnum",
                               {{"ksVIGIL_ACK_DISABLED", ksVIGIL_ACK_DISABLED},
                                {"ksVIGIL_ACK_REQ", ksVIGIL_ACK_REQ},
                                {"ksVIGIL_ACK_REQ_AFTER_ACTIVE", ksVIGIL_ACK_REQ_AFTER_ACTIVE}});
  kest::Faceplate::structure(fp, w, "KsVigilHistoryReportType",
                             {{"InactiveToActive", "BOOL", "TRUE"},
                              {"ActiveToInactive", "BOOL", "TRUE"},
                              {"UnacknowledgedToAcknowledged", "BOOL", "TRUE"}});
  ksvigil::Faceplate::statusTypes(fp, w);
}

// Writes the current values of one instance. The Node objects live as long as their braces, so the
// braces decide which element or group a value belongs to.
void webServiceFBcyclicKsVigilConfigAlarm(IFaceplateService& fp, IDataWriter& w, uint32_t instance) {
  const auto* fb = ksvigil::Faceplate::instance<KsVigilConfigAlarm_typ>(fp, w, instance);
  if (fb == nullptr) return;
  {
    Node e(w, "Element", "KsVigilConfigAlarm");
    {
      Node in(w, "Group", "In");
      // Empty here because the link's content follows in an element of its own below;
      // Configuration is treated the same way.
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb->Enable != 0);
      fp.writeBool(w, "ErrorReset", fb->ErrorReset != 0);
      // Name is a reference and not an array, so sizeof would not give its length and the limit is
      // passed as kTextField. A reference of 0 is shown as an empty text.
      if (fb->Name != nullptr) ksvigil::Faceplate::text(fp, w, "Name", fb->Name, kTextField);
      else fp.writeText(w, "Name", "");
      fp.writeText(w, "Configuration", "");
      fp.writeBool(w, "Load", fb->Load != 0);
      fp.writeBool(w, "Save", fb->Save != 0);
    }
    ksvigil::Faceplate::commandOutValues(fp, w, *fb);
  }
  ksvigil::Faceplate::linkElement(fp, w, "KsLink", 0, fb->KsLink);
  {
    Node c(w, "Element", "Configuration", "KsVigilAlarmConfigType");
    // A reference of 0 puts an error into this element in place of the values; the Info element
    // after it is still written.
    if (fb->Configuration == nullptr) {
      fp.writeError(w, "Invalid Pointer", "pFB->Configuration Pointer is 0");
    } else {
      const KsVigilAlarmConfigType& cfg = *fb->Configuration;
      ksvigil::Faceplate::text(fp, w, "Message", cfg.Message, sizeof cfg.Message);
      fp.writeUint(w, "Code", cfg.Code);
      fp.writeUint(w, "Severity", cfg.Severity);
      {
        Node be(w, "Group", "struc_1->Behavior");
        fp.writeBool(w, "AutoReset", cfg.Behavior.AutoReset != 0);
        fp.writeInt(w, "Acknowledge", static_cast<int32_t>(cfg.Behavior.Acknowledge));
        fp.writeBool(w, "MultipleInstances", cfg.Behavior.MultipleInstances != 0);
        fp.writeBool(w, "ReactionUntilAcknowledged", cfg.Behavior.ReactionUntilAcknowledged != 0);
        // Declared after `be` in the same braces, so it is destroyed first and its group lies
        // inside the Behavior group.
        Node h(w, "Group", "struc_1->Behavior.HistoryReport");
        fp.writeBool(w, "InactiveToActive", cfg.Behavior.HistoryReport.InactiveToActive != 0);
        fp.writeBool(w, "ActiveToInactive", cfg.Behavior.HistoryReport.ActiveToInactive != 0);
        fp.writeBool(w, "UnacknowledgedToAcknowledged", cfg.Behavior.HistoryReport.UnacknowledgedToAcknowledged != 0);
      }
      fp.writeBool(w, "Disable", cfg.Disable != 0);
      ksvigil::Faceplate::text(fp, w, "AdditionalInformation1", cfg.AdditionalInformation1,
                               sizeof cfg.AdditionalInformation1);
      ksvigil::Faceplate::text(fp, w, "AdditionalInformation2", cfg.AdditionalInformation2,
                               sizeof cfg.AdditionalInformation2);
    }
  }
  ksvigil::Faceplate::infoElement(fp, w, fb->Info);
}

}  // namespace

void webServiceFBKsVigilConfigAlarm(IDataReader* request, IDataWriter& answer, IDataReader& query,
                                    uint32_t instance) {
  (void)request;
  // Both writers are passed as functions, so their parameter lists have to fit what the common
  // answer code calls.
  kest::Faceplate::answer(ksvigil::Faceplate::com(), answer, query, instance, webServiceFBinitKsVigilConfigAlarm,
                          webServiceFBcyclicKsVigilConfigAlarm);
}

}  // namespace KsAlarm
}  // namespace kest

// C linkage keeps the name unmangled and default visibility exports it from the library. The
// template argument is what ties the common runner to this block.
extern "C" __attribute__((visibility("default"))) void KsVigilConfigAlarm(KsVigilConfigAlarm_typ* inst) {
  kest::runComponentConfiguration<kest::KsAlarm::ConfigAlarmAdapter>(inst);
}
