// The faceplate of KsComLoggerUI: the connection of a logger's instance to the
// faceplate service under its instance name, and the query handler through which web
// screens learn the block's IEC interface ("FBinit") and read its values ("FBcyclic").
// The handler runs in the faceplate service's context and reads the instance as it is.
#include <cstdio>
#include <cstring>
#include "KsComInternal.hpp"
#include "KsComLogger.h"
#include "LoggerUIFunc.hpp"
#include "kest/ComLookup.hpp"
#include "kest/FaceplateAnswer.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "kest/Log.hpp"

namespace kest {

// Answers web queries about one logger instance with either a fixed description of its members and
// types or a snapshot of its present values. addFaceplateConnection registers the handler under
// the instance name, with the instance's address as the argument. The handler passes that argument
// and both writer functions to Faceplate::answer, and the value writer turns the address back into
// a pointer. The instance therefore has to stay where it is until removeFaceplateConnection has
// run. The blocks around the Node objects mirror the nesting of the output. Member names and order
// in the two writers have to agree.
void webServiceFBKsComLoggerUI(IDataReader* request, IDataWriter& answer, IDataReader& query, uint32_t argument);

namespace {

using Faceplate::enumeration;
using Faceplate::Node;
using Faceplate::structure;

// Formats into the caller's buffer and returns that same buffer, so a result holds until the next
// call with it. An empty prefix gives "[7]" for i = 7. The longest text used here,
// "struc_2->List.Time[19]", takes 22 characters and the terminator, which fits the 24 bytes. The
// reference to the array keeps sizeof at the buffer's size instead of a pointer's.
const char* index(char (&buf)[24], const char* prefix, unsigned i) {
  std::snprintf(buf, sizeof buf, "%s[%u]", prefix, i);
  return buf;
}

}  // namespace

// Reads no instance, so the description is the same for every logger. The block's own members come
// first. The structures and enumerations they refer to follow after the FB node's scope has
// closed, with nested types such as KsComLoggerUIDateTimeType described further down.
void webServiceFBinitKsComLoggerUI(IFaceplateService& fp, IDataWriter& w) {
  {
    Node fb(w, "Element", "KsComLoggerUI", "FB");
    {
      Node in(w, "Group", "In");
      fp.writeMember(w, "KsLink", "KsComIdentType", "par", 0, "");
      fp.writeMember(w, "Enable", "BOOL", "par", 0, "");
      fp.writeMember(w, "ErrorReset", "BOOL", "par", 0, "");
      fp.writeMember(w, "Scope", "KsComConfigScopeEnum", "par", 0, "");
      fp.writeMember(w, "EntryFilter", "STRING", "par", 0, "");
      fp.writeMember(w, "BufferSize", "UINT", "par", 0, "");
      fp.writeMember(w, "UISetup", "KsComLoggerUISetupType", "par", 0, "");
      fp.writeMember(w, "UIConnect", "KsComLoggerUIConnectType", "cmd", 0, "");
      fp.writeMember(w, "Clear", "BOOL", "cmd", 0, "");
    }
    {
      Node out(w, "Group", "Out");
      fp.writeMember(w, "Active", "BOOL", "par", 0, "");
      fp.writeMember(w, "Error", "BOOL", "par", 0, "");
      fp.writeMember(w, "StatusID", "DINT", "par", 0, "");
      fp.writeMember(w, "Info", "KsComLoggerUIInfoType", "cmd", 0, "");
    }
  }
  structure(fp, w, "KsComIdentType", {{"Internal", "UDINT[0..1]", ""}});
  // Each entry pairs the name as text with the constant itself. A changed value follows from the
  // header without an edit here, while a new or renamed constant needs one.
  enumeration(fp, w, "KsComConfigScopeEnum",
              {{"ksCOM_CONFIG_SCOPE_COMPONENT", ksCOM_CONFIG_SCOPE_COMPONENT},
               {"ksCOM_CONFIG_SCOPE_BRANCH", ksCOM_CONFIG_SCOPE_BRANCH}});
  structure(fp, w, "KsComLoggerUISetupType",
            {{"LoggerListSize", "UINT", "20"}, {"LoggerScrollWindow", "USINT", "0"}});
  structure(fp, w, "KsComLoggerUIConnectType",
            {{"Status", "KsComLoggerUIStatusEnum", ""},
             {"List", "KsComLoggerUILoggerListType", ""},
             {"Clear", "BOOL", ""},
             {"SearchFilter", "STRING", ""}});
  structure(fp, w, "KsComLoggerUIInfoType", {{"CurrentBufferEntries", "UINT", ""}, {"Diag", "KsComDiagType", ""}});
  enumeration(fp, w, "KsComLoggerUIStatusEnum",
              {{"ksCOM_LOGGERUI_IDLE", ksCOM_LOGGERUI_IDLE},
               {"ksCOM_LOGGERUI_REFRESH", ksCOM_LOGGERUI_REFRESH},
               {"ksCOM_LOGGERUI_ERROR", ksCOM_LOGGERUI_ERROR}});
  // The bounds 0..19 are plain text, whereas the loops of the value writer run to
  // KSCOM_LOGGERUI_ROWS. If that constant changes, these strings have to change with it.
  structure(fp, w, "KsComLoggerUILoggerListType",
            {{"Message", "STRING[0..19]", ""},
             {"StatusID", "DINT[0..19]", ""},
             {"ErrorNumber", "UINT[0..19]", ""},
             {"Time", "KsComLoggerUIDateTimeType[0..19]", ""},
             {"Component", "STRING[0..19]", ""},
             {"Facility", "KsComFacilitiesEnum[0..19]", ""},
             {"Severity", "KsComSeveritiesEnum[0..19]", ""},
             {"PageUp", "BOOL", ""},
             {"PageDown", "BOOL", ""},
             {"StepUp", "BOOL", ""},
             {"StepDown", "BOOL", ""},
             {"RangeStart", "REAL", ""},
             {"RangeEnd", "REAL", ""}});
  structure(fp, w, "KsComDiagType", {{"StatusID", "KsComStatusIDType", ""}});
  structure(fp, w, "KsComLoggerUIDateTimeType", {{"DateTime", "DATE_AND_TIME", ""}, {"Microseconds", "UDINT", ""}});
  enumeration(fp, w, "KsComFacilitiesEnum",
              {{"ksCOM_FAC_UNDEFINED", ksCOM_FAC_UNDEFINED},
               {"ksCOM_FAC_ZRCORE", ksCOM_FAC_ZRCORE},
               {"ksCOM_FAC_SAFETY1", ksCOM_FAC_SAFETY1},
               {"ksCOM_FAC_SAFETY2", ksCOM_FAC_SAFETY2},
               {"ksCOM_FAC_YDN1", ksCOM_FAC_YDN1},
               {"ksCOM_FAC_YDN2", ksCOM_FAC_YDN2},
               {"ksCOM_FAC_YDNAXIS", ksCOM_FAC_YDNAXIS},
               {"ksCOM_FAC_YDNAXESGROUP", ksCOM_FAC_YDNAXESGROUP},
               {"ksCOM_FAC_YDNBOLUDGROUP", ksCOM_FAC_YDNBOLUDGROUP},
               {"ksCOM_FAC_DUNAK", ksCOM_FAC_DUNAK},
               {"ksCOM_FAC_KEST_INTERNAL", ksCOM_FAC_KEST_INTERNAL},
               {"ksCOM_FAC_KEST_CORE", ksCOM_FAC_KEST_CORE},
               {"ksCOM_FAC_KEST_INFRASTRUCTURE", ksCOM_FAC_KEST_INFRASTRUCTURE},
               {"ksCOM_FAC_KEST_MECHATRONIC", ksCOM_FAC_KEST_MECHATRONIC},
               {"ksCOM_FAC_KEST_INDUSTRY", ksCOM_FAC_KEST_INDUSTRY}});
  enumeration(fp, w, "KsComSeveritiesEnum",
              {{"ksCOM_SEV_SUCCESS", ksCOM_SEV_SUCCESS},
               {"ksCOM_SEV_INFORMATIONAL", ksCOM_SEV_INFORMATIONAL},
               {"ksCOM_SEV_WARNING", ksCOM_SEV_WARNING},
               {"ksCOM_SEV_ERROR", ksCOM_SEV_ERROR}});
  // ID, Severity, Facility and Code are the four values that the value writer puts out under Info.
  // Three of them are enumerations described in this function.
  structure(fp, w, "KsComStatusIDType",
            {{"ID", "KsComErrorEnum", ""},
             {"Severity", "KsComSeveritiesEnum", ""},
             {"Facility", "KsComFacilitiesEnum", ""},
             {"Code", "UINT", ""}});
  enumeration(fp, w, "KsComErrorEnum",
              {{"ksCOM_NO_ERROR", ksCOM_NO_ERROR},
               {"ksCOM_ERR_ACTIVATION", ksCOM_ERR_ACTIVATION},
               {"ksCOM_ERR_KSLINK_NULL", ksCOM_ERR_KSLINK_NULL},
               {"ksCOM_ERR_KSLINK_INVALID", ksCOM_ERR_KSLINK_INVALID},
               {"ksCOM_ERR_KSLINK_CHANGED", ksCOM_ERR_KSLINK_CHANGED},
               {"ksCOM_ERR_KSLINK_CORRUPT", ksCOM_ERR_KSLINK_CORRUPT},
               {"ksCOM_ERR_LINK_NOT_POSSIBLE", ksCOM_ERR_LINK_NOT_POSSIBLE},
               {"ksCOM_ERR_FILE_SYSTEM", ksCOM_ERR_FILE_SYSTEM},
               {"ksCOM_ERR_INVALID_FILE_DEV", ksCOM_ERR_INVALID_FILE_DEV},
               {"ksCOM_ERR_INVALID_FILE_NAME", ksCOM_ERR_INVALID_FILE_NAME},
               {"ksCOM_ERR_NO_CONFIG_IMPORT", ksCOM_ERR_NO_CONFIG_IMPORT},
               {"ksCOM_ERR_MISSING_UICONNECT", ksCOM_ERR_MISSING_UICONNECT},
               {"ksCOM_ERR_CONFIG_IMPORT_ERR", ksCOM_ERR_CONFIG_IMPORT_ERR},
               {"ksCOM_ERR_WRONG_FILTER_STRING", ksCOM_ERR_WRONG_FILTER_STRING},
               {"ksCOM_ERR_COMPONENT_NOT_FOUND", ksCOM_ERR_COMPONENT_NOT_FOUND}});
}

// Takes no lock while it reads, so values changed by the cyclic task during a query can come from
// different moments. A null KsLink or UIConnect is reported inside its own element, and the
// elements after it are still written.
void webServiceFBcyclicKsComLoggerUI(IFaceplateService& fp, IDataWriter& w, uint32_t address) {
  // Without an instance nothing below can be read, so the answer consists of this error alone.
  if (address == 0) {
    fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
    return;
  }
  // The argument has 32 bits and is widened to pointer width before the cast. It is the
  // counterpart of the narrowing in addFaceplateConnection.
  const auto* fb = reinterpret_cast<const KsComLoggerUI_typ*>(static_cast<uintptr_t>(address));
  {
    Node e(w, "Element", "KsComLoggerUI");
    {
      Node in(w, "Group", "In");
      // KsLink, UISetup, UIConnect and Info get an empty text in these groups. Their contents
      // follow below in elements of their own.
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb->Enable != 0);
      fp.writeBool(w, "ErrorReset", fb->ErrorReset != 0);
      fp.writeInt(w, "Scope", static_cast<int32_t>(fb->Scope));
      char filter[256];
      // The precision stops the read after 255 characters even if the application left the field
      // without a terminator. The 256 bytes hold those characters and the closing zero.
      std::snprintf(filter, sizeof filter, "%.255s", fb->EntryFilter);
      fp.writeText(w, "EntryFilter", filter);
      fp.writeUint(w, "BufferSize", fb->BufferSize);
      fp.writeText(w, "UISetup", "");
      fp.writeText(w, "UIConnect", "");
      fp.writeBool(w, "Clear", fb->Clear != 0);
    }
    {
      Node out(w, "Group", "Out");
      fp.writeBool(w, "Active", fb->Active != 0);
      fp.writeBool(w, "Error", fb->Error != 0);
      fp.writeInt(w, "StatusID", fb->StatusID);
      fp.writeText(w, "Info", "");
    }
  }
  {
    Node e(w, "Element", "KsLink", "KsComIdentType");
    // The link's two words are written as they stand, without checking that the link is valid. The
    // only test is for null, because they are read through the pointer.
    if (fb->KsLink == nullptr) {
      fp.writeError(w, "Invalid Pointer", "pFB->KsLink Pointer is 0");
    } else {
      Node g(w, "Group", "struc_0->Internal");
      fp.writeUint(w, "[0]", fb->KsLink->Internal[0]);
      fp.writeUint(w, "[1]", fb->KsLink->Internal[1]);
    }
  }
  {
    Node e(w, "Element", "UISetup", "KsComLoggerUISetupType");
    fp.writeUint(w, "LoggerListSize", fb->UISetup.LoggerListSize);
    fp.writeUint(w, "LoggerScrollWindow", fb->UISetup.LoggerScrollWindow);
  }
  {
    Node e(w, "Element", "UIConnect", "KsComLoggerUIConnectType");
    // Copied once, so that the null test and the reads below use the same pointer even if the
    // application changes UIConnect in between.
    const KsComLoggerUIConnectType* ui = fb->UIConnect;
    if (ui == nullptr) {
      fp.writeError(w, "Invalid Pointer", "pFB->UIConnect Pointer is 0");
    } else {
      const KsComLoggerUILoggerListType& l = ui->List;
      // One buffer serves all the loops below, and every index() call overwrites it. Each name is
      // used before the next one is formed.
      char name[24];
      fp.writeInt(w, "Status", static_cast<int32_t>(ui->Status));
      {
        Node list(w, "Group", "struc_2->List");
        {
          Node g(w, "Group", "struc_2->List.Message");
          // All rows are written, including those the last refresh left empty, so the answer has
          // the same shape whatever the number of entries.
          for (unsigned i = 0; i < KSCOM_LOGGERUI_ROWS; ++i) {
            char text[256];
            std::snprintf(text, sizeof text, "%.255s", l.Message[i]);
            fp.writeText(w, index(name, "", i), text);
          }
        }
        {
          Node g(w, "Group", "struc_2->List.StatusID");
          for (unsigned i = 0; i < KSCOM_LOGGERUI_ROWS; ++i) fp.writeInt(w, index(name, "", i), l.StatusID[i]);
        }
        {
          Node g(w, "Group", "struc_2->List.ErrorNumber");
          for (unsigned i = 0; i < KSCOM_LOGGERUI_ROWS; ++i) fp.writeUint(w, index(name, "", i), l.ErrorNumber[i]);
        }
        {
          Node g(w, "Group", "struc_2->List.Time");
          for (unsigned i = 0; i < KSCOM_LOGGERUI_ROWS; ++i) {
            // A time has two values, so each row becomes a group of its own, named with the full
            // path, such as "struc_2->List.Time[3]". The text in name stays unchanged while t
            // exists, because the next index() call comes in the next pass.
            Node t(w, "Group", index(name, "struc_2->List.Time", i));
            fp.writeUint(w, "DateTime", l.Time[i].DateTime);
            fp.writeUint(w, "Microseconds", l.Time[i].Microseconds);
          }
        }
        {
          Node g(w, "Group", "struc_2->List.Component");
          for (unsigned i = 0; i < KSCOM_LOGGERUI_ROWS; ++i) {
            char text[51];
            // The component column is cut at 50 characters, not at 255 as the message is, and the
            // buffer has one more byte for the terminator.
            std::snprintf(text, sizeof text, "%.50s", l.Component[i]);
            fp.writeText(w, index(name, "", i), text);
          }
        }
        {
          Node g(w, "Group", "struc_2->List.Facility");
          for (unsigned i = 0; i < KSCOM_LOGGERUI_ROWS; ++i)
            fp.writeInt(w, index(name, "", i), static_cast<int32_t>(l.Facility[i]));
        }
        {
          Node g(w, "Group", "struc_2->List.Severity");
          for (unsigned i = 0; i < KSCOM_LOGGERUI_ROWS; ++i)
            fp.writeInt(w, index(name, "", i), static_cast<int32_t>(l.Severity[i]));
        }
        // The logger's paging sets these four back to 0 when it handles them. While it runs, a
        // query sees a 1 only between the screen's press and the next paging.
        fp.writeBool(w, "PageUp", l.PageUp != 0);
        fp.writeBool(w, "PageDown", l.PageDown != 0);
        fp.writeBool(w, "StepUp", l.StepUp != 0);
        fp.writeBool(w, "StepDown", l.StepDown != 0);
        fp.writeReal(w, "RangeStart", l.RangeStart);
        fp.writeReal(w, "RangeEnd", l.RangeEnd);
      }
      fp.writeBool(w, "Clear", ui->Clear != 0);
      char text[256];
      std::snprintf(text, sizeof text, "%.255s", ui->SearchFilter);
      fp.writeText(w, "SearchFilter", text);
    }
  }
  {
    Node e(w, "Element", "Info", "KsComLoggerUIInfoType");
    fp.writeUint(w, "CurrentBufferEntries", fb->Info.CurrentBufferEntries);
    // The two groups nest by order of declaration: status lies inside diag, and both end with the
    // block in reverse order. CurrentBufferEntries is written before them and so belongs directly
    // to the Info element.
    Node diag(w, "Group", "pFB->Info.Diag");
    Node status(w, "Group", "pFB->Info.Diag.StatusID");
    const KsComStatusIDType& s = fb->Info.Diag.StatusID;
    fp.writeInt(w, "ID", static_cast<int32_t>(s.ID));
    fp.writeInt(w, "Severity", static_cast<int32_t>(s.Severity));
    fp.writeInt(w, "Facility", static_cast<int32_t>(s.Facility));
    fp.writeUint(w, "Code", s.Code);
  }
}

// Has the signature that connect() takes as a handler. The request reader is not needed, since the
// query and the argument are what the answer is made from.
void webServiceFBKsComLoggerUI(IDataReader* request, IDataWriter& answer, IDataReader& query, uint32_t argument) {
  (void)request;
  Faceplate::answer(kscom::getCom(), answer, query, argument, webServiceFBinitKsComLoggerUI,
                    webServiceFBcyclicKsComLoggerUI);
}

// Called from the background setup once the instance name is settled. Without a faceplate service
// it returns quietly and the logger works on without a connection.
void addFaceplateConnection(const char* instanceName, KsComLoggerUI_typ* instance) {
  auto fp = kscom::findService<IFaceplateService>("kest.Faceplate");
  if (!fp) return;
  fp->connect(instanceName, &webServiceFBKsComLoggerUI, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance)));
}

// The name is the only key for the disconnect, so it has to be the text that was given to
// addFaceplateConnection.
void removeFaceplateConnection(const char* instanceName) {
  auto fp = kscom::findService<IFaceplateService>("kest.Faceplate");
  if (!fp) return;
  const int32_t st = fp->disconnect(instanceName);
  // A failure is logged and not returned, so the logger's exit() goes on regardless.
  if (st < 0) Log::event(st, Code::FACEPLATE_DISCONNECT, "kest.Component.Disable").send();
}

}  // namespace kest
