// The shared type elements and values of the alarm blocks' faceplates.
#include "Faceplate.hpp"
#include <string>
#include "kest/Service.hpp"
#include "ScreenText.hpp"

namespace ksvigil {
namespace Faceplate {

using kest::Faceplate::Node;

kest::IComService* com() { return kest::kestCom::tryGetSafe(); }

void identType(IFaceplateService& fp, IDataWriter& w) {
  kest::Faceplate::structure(fp, w, "KsComIdentType", {{"Internal", "UDINT[0..1]", ""}});
}

void infoTypes(IFaceplateService& fp, IDataWriter& w) {
  kest::Faceplate::structure(fp, w, "KsVigilInfoType", {{"Diag", "KsVigilDiagType", ""}});
  diagTypes(fp, w);
}

void diagTypes(IFaceplateService& fp, IDataWriter& w) {
  kest::Faceplate::structure(fp, w, "KsVigilDiagType", {{"StatusID", "KsVigilStatusIDType", ""}});
  statusTypes(fp, w);
}

void statusTypes(IFaceplateService& fp, IDataWriter& w) {
  kest::Faceplate::structure(fp, w, "KsVigilStatusIDType",
                             {{"ID", "KsVigilErrorEnum", ""},
                              {"Severity", "KsComSeveritiesEnum", ""},
                              {"Code", "UINT", ""}});
  kest::Faceplate::enumeration(fp, w, "KsVigilErrorEnum",
                               {{"ksVIGIL_NO_ERROR", ksVIGIL_NO_ERROR},
                                {"ksVIGIL_ERR_ACTIVATION", ksVIGIL_ERR_ACTIVATION},
                                {"ksVIGIL_ERR_KSLINK_NULL", ksVIGIL_ERR_KSLINK_NULL},
                                {"ksVIGIL_ERR_KSLINK_INVALID", ksVIGIL_ERR_KSLINK_INVALID},
                                {"ksVIGIL_ERR_KSLINK_CHANGED", ksVIGIL_ERR_KSLINK_CHANGED},
                                {"ksVIGIL_ERR_KSLINK_CORRUPT", ksVIGIL_ERR_KSLINK_CORRUPT},
                                {"ksVIGIL_ERR_KSLINK_IN_USE", ksVIGIL_ERR_KSLINK_IN_USE},
                                {"ksVIGIL_ERR_CONFIG_NULL", ksVIGIL_ERR_CONFIG_NULL},
                                {"ksVIGIL_ERR_CONFIG_INVALID", ksVIGIL_ERR_CONFIG_INVALID},
                                {"ksVIGIL_ERR_NAME_NULL", ksVIGIL_ERR_NAME_NULL},
                                {"ksVIGIL_ERR_NAME_EMPTY", ksVIGIL_ERR_NAME_EMPTY},
                                {"ksVIGIL_WRN_MISSING_UICONNECT", ksVIGIL_WRN_MISSING_UICONNECT},
                                {"ksVIGIL_ERR_ALARM_NOT_ACTIVE", ksVIGIL_ERR_ALARM_NOT_ACTIVE},
                                {"ksVIGIL_ERR_ALARM_NOT_SELECTED", ksVIGIL_ERR_ALARM_NOT_SELECTED},
                                {"ksVIGIL_ERR_ACK_NOT_ALLOWED", ksVIGIL_ERR_ACK_NOT_ALLOWED},
                                {"ksVIGIL_ERR_INVALID_FILE_DEV", ksVIGIL_ERR_INVALID_FILE_DEV},
                                {"ksVIGIL_INF_WAIT_CORE_FB", ksVIGIL_INF_WAIT_CORE_FB},
                                {"ksVIGIL_ERR_CORE_INST_EXISTS", ksVIGIL_ERR_CORE_INST_EXISTS},
                                {"ksVIGIL_ERR_MEMORY_INIT", ksVIGIL_ERR_MEMORY_INIT},
                                {"ksVIGIL_ERR_WRITE_EXPORT_FILE", ksVIGIL_ERR_WRITE_EXPORT_FILE},
                                {"ksVIGIL_ERR_NAME_NOT_FOUND", ksVIGIL_ERR_NAME_NOT_FOUND},
                                {"ksVIGIL_ERR_QUERY_NOT_FOUND", ksVIGIL_ERR_QUERY_NOT_FOUND},
                                {"ksVIGIL_INF_QUERY_NO_DATA", ksVIGIL_INF_QUERY_NO_DATA},
                                {"ksVIGIL_WRN_ALARMS_NO_ACK", ksVIGIL_WRN_ALARMS_NO_ACK},
                                {"ksVIGIL_ERR_JOB_DROPPED", ksVIGIL_ERR_JOB_DROPPED}});
  kest::Faceplate::enumeration(fp, w, "KsComSeveritiesEnum",
                               {{"ksCOM_SEV_SUCCESS", ksCOM_SEV_SUCCESS},
                                {"ksCOM_SEV_INFORMATIONAL", ksCOM_SEV_INFORMATIONAL},
                                {"ksCOM_SEV_WARNING", ksCOM_SEV_WARNING},
                                {"ksCOM_SEV_ERROR", ksCOM_SEV_ERROR}});
}

void commandOutMembers(IFaceplateService& fp, IDataWriter& w, const char* infoType) {
  kest::Faceplate::members(fp, w, "Out",
                           {{"Active", "BOOL", "par", 0},
                            {"Error", "BOOL", "par", 0},
                            {"StatusID", "DINT", "par", 0},
                            {"CommandBusy", "BOOL", "cmd", 1},
                            {"CommandDone", "BOOL", "cmd", 0},
                            {"Info", infoType, "cmd", 0}});
}

void linkElement(IFaceplateService& fp, IDataWriter& w, const char* member, unsigned k, const KsComIdentType* link) {
  Node e(w, "Element", member, "KsComIdentType");
  if (link == nullptr) {
    const std::string detail = std::string("pFB->") + member + " Pointer is 0";
    fp.writeError(w, "Invalid Pointer", detail.c_str());
    return;
  }
  const std::string group = "struc_" + std::to_string(k) + "->Internal";
  Node g(w, "Group", group.c_str());
  fp.writeUint(w, "[0]", link->Internal[0]);
  fp.writeUint(w, "[1]", link->Internal[1]);
}

void infoElement(IFaceplateService& fp, IDataWriter& w, const KsVigilInfoType& info) {
  Node e(w, "Element", "Info", "KsVigilInfoType");
  diagGroups(fp, w, info.Diag);
}

void diagGroups(IFaceplateService& fp, IDataWriter& w, const KsVigilDiagType& diag) {
  Node d(w, "Group", "pFB->Info.Diag");
  Node status(w, "Group", "pFB->Info.Diag.StatusID");
  const KsVigilStatusIDType& s = diag.StatusID;
  fp.writeInt(w, "ID", static_cast<int32_t>(s.ID));
  fp.writeInt(w, "Severity", static_cast<int32_t>(s.Severity));
  fp.writeUint(w, "Code", s.Code);
}

void text(IFaceplateService& fp, IDataWriter& w, const char* name, const char* field, size_t size) {
  if (field == nullptr) {
    fp.writeAbsent(w, name);
    return;
  }
  size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  const std::string value(field, n);
  fp.writeText(w, name, value.c_str());
}

void screenBlockDescription(IFaceplateService& fp, IDataWriter& w, const char* blockName, const char* setupType,
                            const char* connectType) {
  {
    Node fb(w, "Element", blockName, "FB");
    kest::Faceplate::members(fp, w, "In",
                             {{"KsLink", "KsComIdentType", "par", 0},
                              {"Enable", "BOOL", "par", 0},
                              {"ErrorReset", "BOOL", "par", 0},
                              {"UISetup", setupType, "par", 0},
                              {"UIConnect", connectType, "cmd", 0}});
    kest::Faceplate::members(fp, w, "Out",
                             {{"Active", "BOOL", "par", 0},
                              {"Error", "BOOL", "par", 0},
                              {"StatusID", "DINT", "par", 0},
                              {"Info", "KsVigilInfoType", "cmd", 0}});
  }
  identType(fp, w);
  kest::Faceplate::structure(fp, w, setupType,
                             {{"AlarmListSize", "UINT", "20"},
                              {"AlarmListScrollWindow", "USINT", "1"},
                              {"TimeStampPattern", "STRING", "'%Y-%m-%d %H:%M:%S:%L'"}});
}

std::string elementName(unsigned i) { return "[" + std::to_string(i) + "]"; }

void wideText(IFaceplateService& fp, IDataWriter& w, const char* name, const uint16_t* field, size_t units) {
  if (field == nullptr) {
    fp.writeAbsent(w, name);
    return;
  }
  std::string value;
  ScreenText::appendUtf8(value, field, units < ScreenText::kWideUnits ? units : ScreenText::kWideUnits);
  fp.writeText(w, name, value.c_str());
}

}  // namespace Faceplate
}  // namespace ksvigil
