// The history screen's faceplate: its members (KsLink, Enable, ErrorReset, UISetup,
// UIConnect in; Active, Error, StatusID, Info out), its types in the order the screen
// needs them, and the values of one instance read as they are: the setup, the connection
// structure with one group per array of the rows and of the details, and the info.
#include "Faceplate.hpp"
#include "KsVigil.h"
#include "screens/HistoryUIFaceplate.hpp"

namespace ksvigil {

using kest::Faceplate::Node;

namespace {

using Faceplate::intArray;
using Faceplate::textArray;
using Faceplate::uintArray;
using Faceplate::wideTextArray;

// Writes the ten row arrays and then the paging members inside one group. Each array label carries
// its full path, such as struc_2->AlarmList.Code, whereas the single values in details() go by
// their bare member names.
void alarmList(kest::IFaceplateService& fp, kest::IDataWriter& w, const KsVigilHistoryUIAlarmListType& l) {
  Node g(w, "Group", "struc_2->AlarmList");
  uintArray(fp, w, "struc_2->AlarmList.Severity", l.Severity);
  uintArray(fp, w, "struc_2->AlarmList.Code", l.Code);
  wideTextArray(fp, w, "struc_2->AlarmList.Message", l.Message);
  wideTextArray(fp, w, "struc_2->AlarmList.AdditionalInformation1", l.AdditionalInformation1);
  wideTextArray(fp, w, "struc_2->AlarmList.AdditionalInformation2", l.AdditionalInformation2);
  textArray(fp, w, "struc_2->AlarmList.Scope", l.Scope);
  textArray(fp, w, "struc_2->AlarmList.Name", l.Name);
  intArray(fp, w, "struc_2->AlarmList.OldState", l.OldState);
  intArray(fp, w, "struc_2->AlarmList.NewState", l.NewState);
  textArray(fp, w, "struc_2->AlarmList.Timestamp", l.Timestamp);
  // Takes the whole structure, because the members left after the arrays are single values: the
  // selection, the four buttons and the range.
  Faceplate::pagingValues(fp, w, l);
}

void details(kest::IFaceplateService& fp, kest::IDataWriter& w, const KsVigilHistoryUIDetailsType& d) {
  Node g(w, "Group", "struc_2->Details");
  fp.writeUint(w, "Severity", d.Severity);
  fp.writeUint(w, "Code", d.Code);
  // The size of a wide field is its number of 16-bit units, not of bytes: sizeof would give 512
  // for these 256 units.
  Faceplate::wideText(fp, w, "Message", d.Message, 256);
  Faceplate::wideText(fp, w, "AdditionalInformation1", d.AdditionalInformation1, 256);
  Faceplate::wideText(fp, w, "AdditionalInformation2", d.AdditionalInformation2, 256);
  // For char fields sizeof equals the number of characters, so it also fits the shorter Timestamp
  // below. It works because the member is an array; on a pointer it would give the pointer's size.
  Faceplate::text(fp, w, "Scope", d.Scope, sizeof d.Scope);
  Faceplate::text(fp, w, "Name", d.Name, sizeof d.Name);
  fp.writeInt(w, "OldState", static_cast<int32_t>(d.OldState));
  fp.writeInt(w, "NewState", static_cast<int32_t>(d.NewState));
  Faceplate::text(fp, w, "Timestamp", d.Timestamp, sizeof d.Timestamp);
  textArray(fp, w, "struc_2->Details.DataDescriptions", d.DataDescriptions);
  textArray(fp, w, "struc_2->Details.DataValues", d.DataValues);
}

}  // namespace

// Describes types only and reads no block, which is why it takes no instance. A member added to
// the screen's structures needs an entry here and a matching write in the value functions above.
void webServiceFBinitKsVigilHistoryUI(kest::IFaceplateService& fp, kest::IDataWriter& w) {
  Faceplate::screenBlockDescription(fp, w, "KsVigilHistoryUI", "KsVigilHistoryUISetupType",
                                    "KsVigilHistoryUIConnectType");
  using kest::Faceplate::enumeration;
  using kest::Faceplate::structure;
  // Members name their types by text, and the calls below describe those types under the same
  // spelling. The compiler does not compare the two, so a renamed type must be changed in both
  // places.
  structure(fp, w, "KsVigilHistoryUIConnectType",
            {{"Status", "KsVigilHistoryUIStatusEnum", ""},
             {"AlarmList", "KsVigilHistoryUIAlarmListType", ""},
             {"Details", "KsVigilHistoryUIDetailsType", ""},
             {"Language", "STRING", ""}});
  structure(fp, w, "KsVigilInfoType", {{"Diag", "KsVigilDiagType", ""}});
  // The numbers come from the enum constants themselves, so they agree with the plain integer that
  // the value writer sends for Status.
  enumeration(fp, w, "KsVigilHistoryUIStatusEnum",
              {{"ksVIGIL_HISTORY_UI_STATUS_IDLE", ksVIGIL_HISTORY_UI_STATUS_IDLE},
               {"ksVIGIL_HISTORY_UI_STATUS_ERROR", ksVIGIL_HISTORY_UI_STATUS_ERROR}});
  // The bounds are inclusive text: [0..49] means 50 elements, matching the 50 rows that the row
  // renderer accepts. They do not follow a change of the array size.
  structure(fp, w, "KsVigilHistoryUIAlarmListType",
            {{"Severity", "UDINT[0..49]", ""},
             {"Code", "UDINT[0..49]", ""},
             {"Message", "WSTRING[0..49]", ""},
             {"AdditionalInformation1", "WSTRING[0..49]", ""},
             {"AdditionalInformation2", "WSTRING[0..49]", ""},
             {"Scope", "STRING[0..49]", ""},
             {"Name", "STRING[0..49]", ""},
             {"OldState", "KsVigilStateEnum[0..49]", ""},
             {"NewState", "KsVigilStateEnum[0..49]", ""},
             {"Timestamp", "STRING[0..49]", ""},
             {"SelectedIndex", "UINT", ""},
             {"MaxSelection", "UINT", ""},
             {"PageUp", "BOOL", ""},
             {"PageDown", "BOOL", ""},
             {"StepUp", "BOOL", ""},
             {"StepDown", "BOOL", ""},
             {"RangeStart", "REAL", ""},
             {"RangeEnd", "REAL", ""}});
  // Has the same ten fields as a row, but as single values, followed by two arrays of ten texts.
  structure(fp, w, "KsVigilHistoryUIDetailsType",
            {{"Severity", "UDINT", ""},
             {"Code", "UDINT", ""},
             {"Message", "WSTRING", ""},
             {"AdditionalInformation1", "WSTRING", ""},
             {"AdditionalInformation2", "WSTRING", ""},
             {"Scope", "STRING", ""},
             {"Name", "STRING", ""},
             {"OldState", "KsVigilStateEnum", ""},
             {"NewState", "KsVigilStateEnum", ""},
             {"Timestamp", "STRING", ""},
             {"DataDescriptions", "STRING[0..9]", ""},
             {"DataValues", "STRING[0..9]", ""}});
  structure(fp, w, "KsVigilDiagType", {{"StatusID", "KsVigilStatusIDType", ""}});
  // Serves OldState and NewState of both the rows and the details, whose values are written as
  // integers.
  enumeration(fp, w, "KsVigilStateEnum",
              {{"ksVIGIL_STATE_NONE", ksVIGIL_STATE_NONE},
               {"ksVIGIL_STATE_ACTIVE", ksVIGIL_STATE_ACTIVE},
               {"ksVIGIL_STATE_INACTIVE", ksVIGIL_STATE_INACTIVE},
               {"ksVIGIL_STATE_ACKNOWLEDGED", ksVIGIL_STATE_ACKNOWLEDGED},
               {"ksVIGIL_STATE_UNACKNOWLEDGED", ksVIGIL_STATE_UNACKNOWLEDGED}});
  Faceplate::statusTypes(fp, w);
}

void webServiceFBcyclicKsVigilHistoryUI(kest::IFaceplateService& fp, kest::IDataWriter& w, uint32_t instance) {
  const KsVigilHistoryUI_typ* fb = Faceplate::instance<KsVigilHistoryUI_typ>(fp, w, instance);
  // Everything below dereferences the block, so without one the function ends here and writes
  // neither UIConnect nor Info.
  if (fb == nullptr) return;
  Faceplate::screenBlockValues(fp, w, "KsVigilHistoryUI", "KsVigilHistoryUISetupType", *fb);
  {
    // The enclosing braces end this node's life before Info is written, which keeps Info beside
    // UIConnect and not inside it.
    Node e(w, "Element", "UIConnect", "KsVigilHistoryUIConnectType");
    // The pointer is read once, so the null check and the reads below apply to the same structure.
    const KsVigilHistoryUIConnectType* ui = fb->UIConnect;
    if (ui == nullptr) {
      // A block with no connected structure still gets its UIConnect element, holding this error
      // in place of values.
      fp.writeError(w, "Invalid Pointer", "pFB->UIConnect Pointer is 0");
    } else {
      fp.writeInt(w, "Status", static_cast<int32_t>(ui->Status));
      alarmList(fp, w, ui->AlarmList);
      details(fp, w, ui->Details);
      Faceplate::text(fp, w, "Language", ui->Language, sizeof ui->Language);
    }
  }
  // Stands outside the null check, so the block's info is written even when UIConnect is not
  // connected.
  Faceplate::infoElement(fp, w, fb->Info);
}

void webServiceFBKsVigilHistoryUI(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                                  uint32_t instance) {
  (void)request;
  // Passes both writers on as functions along with the query and the instance; the request itself
  // is not read.
  kest::Faceplate::answer(Faceplate::com(), answer, query, instance, webServiceFBinitKsVigilHistoryUI,
                          webServiceFBcyclicKsVigilHistoryUI);
}

}  // namespace ksvigil
