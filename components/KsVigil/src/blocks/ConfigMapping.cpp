// KsVigilConfigMapping: loads one alarm mapping (by alarm name, by severity, or the
// default mapping) from the section "kest.Vigil.Core" of the linked registry's
// configuration into the application's structure, and saves it back, through the
// framework's configuration runner; the core's mapping models read and write the
// actions. Also the block's faceplate.
#include <cstdint>
#include <string>
#include "ConfigChecks.hpp"
#include "Faceplate.hpp"
#include "KsVigil.h"
#include "kest/ComponentConfig.hpp"
#include "kest/FaceplateAnswer.hpp"
#include "mapping/MappingConfigModel.hpp"

namespace kest {
namespace KsAlarm {

// Moves one mapping between the application's structure and one of three groups of the section,
// chosen by the block's Type, and renders the instance for the web page. The runner drives read
// and write; both turn Type into a group name, open that group, let a mapping model transfer the
// actions and leave the group before returning the model's status. The faceplate functions take
// their values straight from the instance and do not use the adapter's read or write.
void webServiceFBKsVigilConfigMapping(IDataReader* request, IDataWriter& answer, IDataReader& query,
                                      uint32_t instance);

// Type picks the group and the key handed to the model: "Mapping" with "Alarm", "BySeverity" with
// "Severity", or "Default" without a key. read and write must keep the same pairs, or a saved
// mapping would not be found by the next Load.
class ConfigMappingAdapter final : public ComponentConfigBase<KsVigilConfigMapping_typ> {
 public:
  const char* sectionName() const override { return "kest.Vigil.Core"; }
  FaceplateHandler webHandler() override { return &webServiceFBKsVigilConfigMapping; }

  Status read(IConfigReader& reader) override {
    const KsVigilConfigMapping_typ* b = block();
    switch (b->Type) {
      case ksVIGIL_MAPPING_TYPE_ALARM_NAME:
      case ksVIGIL_MAPPING_TYPE_SEVERITY: {
        // Stands before the group is entered, so an early return leaves no group open.
        const Status basic = handleBasicErrors_();
        if (basic != 0) return basic;
        const bool byName = b->Type == ksVIGIL_MAPPING_TYPE_ALARM_NAME;
        reader.enterGroup(byName ? "Mapping" : "BySeverity");
        // The Name field serves both kinds: it is matched as an alarm name or, for a mapping by
        // severity, as the severity written as text.
        MappingConfigModel model(b->Name, byName ? "Alarm" : "Severity");
        // The status is held until the group has been left, so a failed read also returns the
        // reader to its former level.
        const Status st = model.readFromConfiguration(reader, b->Configuration);
        reader.leaveGroup();
        return st;
      }
      case ksVIGIL_MAPPING_TYPE_DEFAULT: {
        // The default mapping is not searched by name, so Name may be 0 or empty here and
        // Configuration alone is checked.
        if (b->Configuration == nullptr) return ksVIGIL_ERR_CONFIG_NULL;
        reader.enterGroup("Default");
        const Status st = DefaultMappingConfigModel::readFromConfiguration(reader, b->Configuration);
        reader.leaveGroup();
        return st;
      }
      default:
        // Another Type ends with 0 and leaves both the reader's position and the structure as they
        // were.
        return 0;
    }
  }

  // A mapping with an action number that has no configuration word is refused before
  // anything is written, so a refused Save leaves the section as it was.
  Status write(IConfigAccessor& accessor) override {
    const KsVigilConfigMapping_typ* b = block();
    const bool named = b->Type == ksVIGIL_MAPPING_TYPE_ALARM_NAME || b->Type == ksVIGIL_MAPPING_TYPE_SEVERITY;
    // The same outcome as in read: another Type ends with 0 before anything is checked or written.
    if (!named && b->Type != ksVIGIL_MAPPING_TYPE_DEFAULT) return 0;
    // A named mapping needs all three checks, the default mapping a Configuration alone. The
    // Status(...) conversion gives both branches of the conditional the same type.
    const Status basic =
        named ? handleBasicErrors_() : Status(b->Configuration == nullptr ? ksVIGIL_ERR_CONFIG_NULL : 0);
    if (basic != 0) return basic;
    // Dereferences Configuration, so it has to follow the null check above. A negative result
    // refuses the Save; zero or a positive one lets it go on.
    const Status valid = checkActionTypes(*b->Configuration);
    if (valid < 0) return valid;
    Status st;
    if (named) {
      const bool byName = b->Type == ksVIGIL_MAPPING_TYPE_ALARM_NAME;
      accessor.createGroup(byName ? "Mapping" : "BySeverity");
      MappingConfigModel model(b->Name, byName ? "Alarm" : "Severity");
      st = model.writeToConfiguration(accessor, b->Configuration);
    } else {
      accessor.createGroup("Default");
      st = DefaultMappingConfigModel::writeToConfiguration(accessor, b->Configuration);
    }
    // One leave serves both branches, since each opened one group, and it is reached with a
    // negative status too.
    accessor.leaveGroup();
    return st;
  }

 private:
  Status handleBasicErrors_() const { return basicConfigErrors(*block()); }
};

// The faceplate: members and types in the block's order, the values of one instance.
namespace {

using kest::Faceplate::Node;

// Describes the block and its types without touching an instance. The member names must be spelled
// as in the cyclic function, which supplies the values.
void webServiceFBinitKsVigilConfigMapping(IFaceplateService& fp, IDataWriter& w) {
  {
    Node fb(w, "Element", "KsVigilConfigMapping", "FB");
    kest::Faceplate::members(fp, w, "In",
                             {{"KsLink", "KsComIdentType", "par", 0},
                              {"Enable", "BOOL", "par", 0},
                              {"ErrorReset", "BOOL", "par", 0},
                              {"Type", "KsVigilMappingTypeEnum", "par", 0},
                              {"Name", "STRING", "par", 0},
                              {"Configuration", "KsVigilMappingConfigType", "par", 0},
                              {"Load", "BOOL", "cmd", 0},
                              {"Save", "BOOL", "cmd", 0}});
    ksvigil::Faceplate::commandOutMembers(fp, w, "KsVigilInfoType");
  }
  ksvigil::Faceplate::identType(fp, w);
  kest::Faceplate::enumeration(fp, w, "KsVigilMappingTypeEnum",
                               {{"ksVIGIL_MAPPING_TYPE_ALARM_NAME", ksVIGIL_MAPPING_TYPE_ALARM_NAME},
                                {"ksVIGIL_MAPPING_TYPE_SEVERITY", ksVIGIL_MAPPING_TYPE_SEVERITY},
                                {"ksVIGIL_MAPPING_TYPE_DEFAULT", ksVIGIL_MAPPING_TYPE_DEFAULT}});
  // The range is fixed text, while the cyclic function counts up to KSVIGIL_MAPPING_ACTIONS; a
  // change of that constant needs this text changed with it.
  kest::Faceplate::structure(fp, w, "KsVigilMappingConfigType",
                             {{"Action", "KsVigilActionConfigType[0..19]", ""}});
  kest::Faceplate::structure(fp, w, "KsVigilInfoType", {{"Diag", "KsVigilDiagType", ""}});
  kest::Faceplate::structure(fp, w, "KsVigilActionConfigType",
                             {{"Type", "KsVigilActionEnum", "0"}, {"Name", "STRING", "''"}});
  kest::Faceplate::structure(fp, w, "KsVigilDiagType", {{"StatusID", "KsVigilStatusIDType", ""}});
  // Pairs each name with its constant, so the numbers written for an action's Type can be read as
  // names.
  kest::Faceplate::enumeration(fp, w, "KsVigilActionEnum",
                               {{"ksVIGIL_ACT_NONE", ksVIGIL_ACT_NONE},
                                {"ksVIGIL_ACT_REACTION", ksVIGIL_ACT_REACTION},
                                {"ksVIGIL_ACT_ESCALATE_ALARM", ksVIGIL_ACT_ESCALATE_ALARM},
                                {"ksVIGIL_ACT_ESCALATE_REACTION", ksVIGIL_ACT_ESCALATE_REACTION},
                                {"ksVIGIL_ACT_REPLACE_ALARM", ksVIGIL_ACT_REPLACE_ALARM},
                                {"ksVIGIL_ACT_SEND_MESSAGE", ksVIGIL_ACT_SEND_MESSAGE},
                                {"ksVIGIL_ACT_REMAIN", ksVIGIL_ACT_REMAIN}});
  ksvigil::Faceplate::statusTypes(fp, w);
}

// Writes the current values of one instance; the braces around the Node objects decide which
// element or group a value belongs to.
void webServiceFBcyclicKsVigilConfigMapping(IFaceplateService& fp, IDataWriter& w, uint32_t instance) {
  const auto* fb = ksvigil::Faceplate::instance<KsVigilConfigMapping_typ>(fp, w, instance);
  if (fb == nullptr) return;
  {
    Node e(w, "Element", "KsVigilConfigMapping");
    {
      Node in(w, "Group", "In");
      // Empty here because the link's content follows in an element of its own below, as does that
      // of Configuration.
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb->Enable != 0);
      fp.writeBool(w, "ErrorReset", fb->ErrorReset != 0);
      fp.writeInt(w, "Type", static_cast<int32_t>(fb->Type));
      ksvigil::Faceplate::text(fp, w, "Name", fb->Name, KSVIGIL_ACTION_NAME_LENGTH + 1);
      fp.writeText(w, "Configuration", "");
      fp.writeBool(w, "Load", fb->Load != 0);
      fp.writeBool(w, "Save", fb->Save != 0);
    }
    ksvigil::Faceplate::commandOutValues(fp, w, *fb);
  }
  ksvigil::Faceplate::linkElement(fp, w, "KsLink", 0, fb->KsLink);
  {
    Node c(w, "Element", "Configuration", "KsVigilMappingConfigType");
    // A reference of 0 puts an error into this element in place of the actions; the Info element
    // after it is still written.
    if (fb->Configuration == nullptr) {
      fp.writeError(w, "Invalid Pointer", "pFB->Configuration Pointer is 0");
    } else {
      Node actions(w, "Group", "struc_1->Action");
      // Every slot is written, also those holding no action, so the page gets the same number of
      // groups in each answer.
      for (unsigned i = 0; i < KSVIGIL_MAPPING_ACTIONS; ++i) {
        // Builds the indexed group name, "struc_1->Action[3]" for i = 3. The string is a local of
        // the loop body declared before the Node, so it outlives the Node that was given its
        // c_str().
        const std::string group = "struc_1->Action[" + std::to_string(i) + "]";
        Node a(w, "Group", group.c_str());
        const KsVigilActionConfigType& action = fb->Configuration->Action[i];
        fp.writeInt(w, "Type", static_cast<int32_t>(action.Type));
        // Name is an array inside the action, so sizeof gives the true limit of the field.
        ksvigil::Faceplate::text(fp, w, "Name", action.Name, sizeof action.Name);
      }
    }
  }
  ksvigil::Faceplate::infoElement(fp, w, fb->Info);
}

}  // namespace

void webServiceFBKsVigilConfigMapping(IDataReader* request, IDataWriter& answer, IDataReader& query,
                                      uint32_t instance) {
  (void)request;
  kest::Faceplate::answer(ksvigil::Faceplate::com(), answer, query, instance, webServiceFBinitKsVigilConfigMapping,
                          webServiceFBcyclicKsVigilConfigMapping);
}

}  // namespace KsAlarm
}  // namespace kest

// Exported under its plain C name; the template argument ties the common configuration runner to
// this block's adapter.
extern "C" __attribute__((visibility("default"))) void KsVigilConfigMapping(KsVigilConfigMapping_typ* inst) {
  kest::runComponentConfiguration<kest::KsAlarm::ConfigMappingAdapter>(inst);
}
