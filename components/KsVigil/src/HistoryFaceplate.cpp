// The history block's faceplate: its members (KsLink, Enable, ErrorReset, DeviceName,
// Language, Export in; Active, Error, StatusID, CommandBusy, CommandDone, Info out), the
// type elements they use, and the values of one instance read as they are.
#include "HistoryFaceplate.hpp"
#include "Faceplate.hpp"

namespace ksvigil {

using kest::Faceplate::Node;

// Describes the block type only and therefore takes no instance. The inner braces end the life of
// fb before the type elements are written. The names listed here have to match those the cyclic
// writer uses for the values.
void webServiceFBinitKsVigilHistory(kest::IFaceplateService& fp, kest::IDataWriter& w) {
  {
    Node fb(w, "Element", "KsVigilHistory", "FB");
    kest::Faceplate::members(fp, w, "In",
                             {{"KsLink", "KsComIdentType", "par", 0},
                              {"Enable", "BOOL", "par", 0},
                              {"ErrorReset", "BOOL", "par", 0},
                              {"DeviceName", "STRING", "cmd", 0},
                              {"Language", "STRING", "cmd", 1},
                              {"Export", "BOOL", "cmd", 0}});
    kest::Faceplate::members(fp, w, "Out",
                             {{"Active", "BOOL", "par", 0},
                              {"Error", "BOOL", "par", 0},
                              {"StatusID", "DINT", "par", 0},
                              {"CommandBusy", "BOOL", "cmd", 1},
                              {"CommandDone", "BOOL", "cmd", 0},
                              {"Info", "KsVigilInfoType", "cmd", 0}});
  }
  Faceplate::identType(fp, w);
  Faceplate::infoTypes(fp, w);
}

// The instance number is the block's address held in 32 bits. For 0 an error is written and no
// element. Otherwise the values are read straight from the block's structure, each flag reduced to
// true or false by the comparison with 0.
void webServiceFBcyclicKsVigilHistory(kest::IFaceplateService& fp, kest::IDataWriter& w, uint32_t instance) {
  if (instance == 0) {
    fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
    return;
  }
  const KsVigilHistory_typ* fb = reinterpret_cast<const KsVigilHistory_typ*>(static_cast<uintptr_t>(instance));
  {
    Node e(w, "Element", "KsVigilHistory");
    {
      Node in(w, "Group", "In");
      // KsLink only gets an empty text inside the group; its content follows after the element,
      // through linkElement. Info in the output group is handled the same way with infoElement.
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb->Enable != 0);
      fp.writeBool(w, "ErrorReset", fb->ErrorReset != 0);
      // A null string pointer is written as absent, while an empty string still goes out as a
      // text, so the two remain distinguishable. Language follows the same rule.
      if (fb->DeviceName != nullptr) fp.writeText(w, "DeviceName", fb->DeviceName);
      else fp.writeAbsent(w, "DeviceName");
      if (fb->Language != nullptr) fp.writeText(w, "Language", fb->Language);
      else fp.writeAbsent(w, "Language");
      fp.writeBool(w, "Export", fb->Export != 0);
    }
    {
      Node out(w, "Group", "Out");
      fp.writeBool(w, "Active", fb->Active != 0);
      fp.writeBool(w, "Error", fb->Error != 0);
      fp.writeInt(w, "StatusID", fb->StatusID);
      fp.writeBool(w, "CommandBusy", fb->CommandBusy != 0);
      fp.writeBool(w, "CommandDone", fb->CommandDone != 0);
      fp.writeText(w, "Info", "");
    }
  }
  Faceplate::linkElement(fp, w, "KsLink", 0, fb->KsLink);
  Faceplate::infoElement(fp, w, fb->Info);
}

// Passes both writers to the shared answer function along with the query and the instance. The
// request reader is not used; the cast to void only silences the warning about it.
void webServiceFBKsVigilHistory(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                                uint32_t instance) {
  (void)request;
  kest::Faceplate::answer(Faceplate::com(), answer, query, instance, webServiceFBinitKsVigilHistory,
                          webServiceFBcyclicKsVigilHistory);
}

}  // namespace ksvigil
