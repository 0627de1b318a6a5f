// The alarm-list screen's faceplate: its members (KsLink, Enable, ErrorReset, UISetup,
// UIConnect in; Active, Error, StatusID, Info out), its types breadth first from the
// block, and the values of one instance read as they are: the setup, the connection
// structure with one group per array of the rows and of the backtrace, and the info.
#include <string>
#include "Faceplate.hpp"
#include "KsVigil.h"
#include "screens/ListUIFaceplate.hpp"

namespace ksvigil {

using kest::Faceplate::Node;

namespace {

using Faceplate::boolArray;
using Faceplate::intArray;
using Faceplate::textArray;
using Faceplate::uintArray;
using Faceplate::wideTextArray;

// g is never used by name: it only has to live to the end of the function, so that the eleven
// arrays and the paging values are written while the group exists.
void alarmList(kest::IFaceplateService& fp, kest::IDataWriter& w, const KsVigilListUIAlarmListType& l) {
  Node g(w, "Group", "struc_2->AlarmList");
  uintArray(fp, w, "struc_2->AlarmList.Severity", l.Severity);
  uintArray(fp, w, "struc_2->AlarmList.Code", l.Code);
  wideTextArray(fp, w, "struc_2->AlarmList.Message", l.Message);
  wideTextArray(fp, w, "struc_2->AlarmList.AdditionalInformation1", l.AdditionalInformation1);
  wideTextArray(fp, w, "struc_2->AlarmList.AdditionalInformation2", l.AdditionalInformation2);
  uintArray(fp, w, "struc_2->AlarmList.InstanceID", l.InstanceID);
  textArray(fp, w, "struc_2->AlarmList.Scope", l.Scope);
  textArray(fp, w, "struc_2->AlarmList.Name", l.Name);
  boolArray(fp, w, "struc_2->AlarmList.StateActive", l.StateActive);
  boolArray(fp, w, "struc_2->AlarmList.StateAcknowledged", l.StateAcknowledged);
  textArray(fp, w, "struc_2->AlarmList.Timestamp", l.Timestamp);
  // SelectedIndex through RangeEnd are single values that none of the calls above covers, so the
  // helper gets the list itself.
  Faceplate::pagingValues(fp, w, l);
}

void details(kest::IFaceplateService& fp, kest::IDataWriter& w, const KsVigilListUIDetailsType& d) {
  Node g(w, "Group", "struc_2->Details");
  fp.writeUint(w, "Severity", d.Severity);
  fp.writeUint(w, "Code", d.Code);
  // The length counts elements: the field is a uint16_t[256], for which sizeof would give 512.
  Faceplate::wideText(fp, w, "Message", d.Message, 256);
  Faceplate::wideText(fp, w, "AdditionalInformation1", d.AdditionalInformation1, 256);
  Faceplate::wideText(fp, w, "AdditionalInformation2", d.AdditionalInformation2, 256);
  fp.writeUint(w, "InstanceID", d.InstanceID);
  // For a char array sizeof equals the element count, 256 for Scope and Name and 51 for Timestamp.
  // This holds only while the members are true arrays, not pointers.
  Faceplate::text(fp, w, "Scope", d.Scope, sizeof d.Scope);
  Faceplate::text(fp, w, "Name", d.Name, sizeof d.Name);
  fp.writeBool(w, "StateActive", d.StateActive != 0);
  fp.writeBool(w, "StateAcknowledged", d.StateAcknowledged != 0);
  Faceplate::text(fp, w, "Timestamp", d.Timestamp, sizeof d.Timestamp);
  const KsVigilListUIBacktraceType& b = d.Backtrace;
  // t is declared after g and destroyed before it, which nests this group in the details. It has
  // to stay below the single fields, or they would be written while the backtrace group exists.
  Node t(w, "Group", "struc_2->Details.Backtrace");
  uintArray(fp, w, "struc_2->Details.Backtrace.RecordID", b.RecordID);
  textArray(fp, w, "struc_2->Details.Backtrace.LogbookName", b.LogbookName);
  intArray(fp, w, "struc_2->Details.Backtrace.EventID", b.EventID);
  textArray(fp, w, "struc_2->Details.Backtrace.Description", b.Description);
}

}  // namespace

// Describes types only and reads no block, so it needs no instance. A member refers to its type by
// the string alone, so both spellings must agree exactly.
void webServiceFBinitKsVigilListUI(kest::IFaceplateService& fp, kest::IDataWriter& w) {
  Faceplate::screenBlockDescription(fp, w, "KsVigilListUI", "KsVigilListUISetupType", "KsVigilListUIConnectType");
  using kest::Faceplate::enumeration;
  using kest::Faceplate::structure;
  // These names are plain text that the compiler cannot check against the C structure: a new
  // member has to be added here and in webServiceFBcyclicKsVigilListUI, which writes the seven
  // members in this same order.
  structure(fp, w, "KsVigilListUIConnectType",
            {{"Status", "KsVigilListUIStatusEnum", ""},
             {"AlarmList", "KsVigilListUIAlarmListType", ""},
             {"Acknowledge", "BOOL", ""},
             {"AcknowledgeAll", "BOOL", ""},
             {"Details", "KsVigilListUIDetailsType", ""},
             {"Language", "STRING", ""},
             {"AcknowledgeID", "UDINT", ""}});
  structure(fp, w, "KsVigilInfoType", {{"Diag", "KsVigilDiagType", ""}});
  // The cyclic part sends Status as a bare number; this table pairs the numbers with their names.
  enumeration(fp, w, "KsVigilListUIStatusEnum",
              {{"ksVIGIL_LIST_UI_STATUS_IDLE", ksVIGIL_LIST_UI_STATUS_IDLE},
               {"ksVIGIL_LIST_UI_STATUS_ERROR", ksVIGIL_LIST_UI_STATUS_ERROR}});
  // [0..49] stands for 50 elements, the same limit as in renderRow, which ignores r >= 50. A
  // change of the array size has to reach both.
  structure(fp, w, "KsVigilListUIAlarmListType",
            {{"Severity", "UDINT[0..49]", ""},
             {"Code", "UDINT[0..49]", ""},
             {"Message", "WSTRING[0..49]", ""},
             {"AdditionalInformation1", "WSTRING[0..49]", ""},
             {"AdditionalInformation2", "WSTRING[0..49]", ""},
             {"InstanceID", "UDINT[0..49]", ""},
             {"Scope", "STRING[0..49]", ""},
             {"Name", "STRING[0..49]", ""},
             {"StateActive", "BOOL[0..49]", ""},
             {"StateAcknowledged", "BOOL[0..49]", ""},
             {"Timestamp", "STRING[0..49]", ""},
             {"SelectedIndex", "UINT", ""},
             {"MaxSelection", "UINT", ""},
             {"PageUp", "BOOL", ""},
             {"PageDown", "BOOL", ""},
             {"StepUp", "BOOL", ""},
             {"StepDown", "BOOL", ""},
             {"RangeStart", "REAL", ""},
             {"RangeEnd", "REAL", ""}});
  structure(fp, w, "KsVigilListUIDetailsType",
            {{"Severity", "UDINT", ""},
             {"Code", "UDINT", ""},
             {"Message", "WSTRING", ""},
             {"AdditionalInformation1", "WSTRING", ""},
             {"AdditionalInformation2", "WSTRING", ""},
             {"InstanceID", "UDINT", ""},
             {"Scope", "STRING", ""},
             {"Name", "STRING", ""},
             {"StateActive", "BOOL", ""},
             {"StateAcknowledged", "BOOL", ""},
             {"Timestamp", "STRING", ""},
             {"Backtrace", "KsVigilListUIBacktraceType", ""}});
  structure(fp, w, "KsVigilDiagType", {{"StatusID", "KsVigilStatusIDType", ""}});
  structure(fp, w, "KsVigilListUIBacktraceType",
            {{"RecordID", "UDINT[0..4]", ""},
             {"LogbookName", "STRING[0..4]", ""},
             {"EventID", "DINT[0..4]", ""},
             {"Description", "STRING[0..4]", ""}});
  Faceplate::statusTypes(fp, w);
}

// Writes the shared block values first, then UIConnect, then Info. When the lookup yields no
// instance it returns before any member is read.
void webServiceFBcyclicKsVigilListUI(kest::IFaceplateService& fp, kest::IDataWriter& w, uint32_t instance) {
  const KsVigilListUI_typ* fb = Faceplate::instance<KsVigilListUI_typ>(fp, w, instance);
  if (fb == nullptr) return;
  Faceplate::screenBlockValues(fp, w, "KsVigilListUI", "KsVigilListUISetupType", *fb);
  {
    // The inner block destroys e before infoElement runs, which keeps Info beside UIConnect.
    // Without the braces e would live on to the end of the function.
    Node e(w, "Element", "UIConnect", "KsVigilListUIConnectType");
    const KsVigilListUIConnectType* ui = fb->UIConnect;
    // A null connection is reported inside the UIConnect element and does not end the function, so
    // Info still follows.
    if (ui == nullptr) {
      fp.writeError(w, "Invalid Pointer", "pFB->UIConnect Pointer is 0");
    } else {
      fp.writeInt(w, "Status", static_cast<int32_t>(ui->Status));
      alarmList(fp, w, ui->AlarmList);
      fp.writeBool(w, "Acknowledge", ui->Acknowledge != 0);
      fp.writeBool(w, "AcknowledgeAll", ui->AcknowledgeAll != 0);
      details(fp, w, ui->Details);
      Faceplate::text(fp, w, "Language", ui->Language, sizeof ui->Language);
      fp.writeUint(w, "AcknowledgeID", ui->AcknowledgeID);
    }
  }
  Faceplate::infoElement(fp, w, fb->Info);
}

void webServiceFBKsVigilListUI(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                               uint32_t instance) {
  (void)request;
  // Both functions above go in as callbacks with the same writer, and answer decides when each
  // runs; instance reaches the cyclic one through it.
  kest::Faceplate::answer(Faceplate::com(), answer, query, instance, webServiceFBinitKsVigilListUI,
                          webServiceFBcyclicKsVigilListUI);
}

}  // namespace ksvigil
