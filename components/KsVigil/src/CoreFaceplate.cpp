// The core block's faceplate: its members (KsLink, Enable, ErrorReset in; Active,
// Error, StatusID, ActiveAlarms, PendingAlarms, Info out), the type elements they use,
// and the values of one instance read as they are.
#include "CoreFaceplate.hpp"
#include "Faceplate.hpp"

namespace ksvigil {

using kest::Faceplate::Node;

void webServiceFBinitKsVigilCore(kest::IFaceplateService& fp, kest::IDataWriter& w) {
  {
    Node fb(w, "Element", "KsVigilCore", "FB");
    kest::Faceplate::members(fp, w, "In",
                             {{"KsLink", "KsComIdentType", "par", 0},
                              {"Enable", "BOOL", "par", 0},
                              {"ErrorReset", "BOOL", "par", 0}});
    kest::Faceplate::members(fp, w, "Out",
                             {{"Active", "BOOL", "par", 0},
                              {"Error", "BOOL", "par", 0},
                              {"StatusID", "DINT", "par", 0},
                              {"ActiveAlarms", "UDINT", "cmd", 0},
                              {"PendingAlarms", "UDINT", "cmd", 0},
                              {"Info", "KsVigilInfoType", "cmd", 0}});
  }
  Faceplate::identType(fp, w);
  Faceplate::infoTypes(fp, w);
}

void webServiceFBcyclicKsVigilCore(kest::IFaceplateService& fp, kest::IDataWriter& w, uint32_t instance) {
  if (instance == 0) {
    fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
    return;
  }
  const KsVigilCore_typ* fb = reinterpret_cast<const KsVigilCore_typ*>(static_cast<uintptr_t>(instance));
  {
    Node e(w, "Element", "KsVigilCore");
    {
      Node in(w, "Group", "In");
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb->Enable != 0);
      fp.writeBool(w, "ErrorReset", fb->ErrorReset != 0);
    }
    {
      Node out(w, "Group", "Out");
      fp.writeBool(w, "Active", fb->Active != 0);
      fp.writeBool(w, "Error", fb->Error != 0);
      fp.writeInt(w, "StatusID", fb->StatusID);
      fp.writeUint(w, "ActiveAlarms", fb->ActiveAlarms);
      fp.writeUint(w, "PendingAlarms", fb->PendingAlarms);
      fp.writeText(w, "Info", "");
    }
  }
  Faceplate::linkElement(fp, w, "KsLink", 0, fb->KsLink);
  Faceplate::infoElement(fp, w, fb->Info);
}

void webServiceFBKsVigilCore(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                             uint32_t instance) {
  (void)request;
  kest::Faceplate::answer(Faceplate::com(), answer, query, instance, webServiceFBinitKsVigilCore,
                          webServiceFBcyclicKsVigilCore);
}

}  // namespace ksvigil
