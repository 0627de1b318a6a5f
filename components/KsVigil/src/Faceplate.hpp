// The faceplate pattern of the alarm blocks: the type elements that every block that
// uses them writes alike (the link, the info, diagnostic and status records, the
// library's status enumeration and the severities), and the values that several blocks
// write alike (a link reached through its reference, the info record, texts of fixed
// STRING and WSTRING fields). Each block's faceplate (its handler, description writer
// and value writer, named after the block) is built from these over
// kest/FaceplateAnswer.hpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "KsVigil.h"
#include "kest/FaceplateAnswer.hpp"
#include "kest/platform/IComService.hpp"

namespace ksvigil {
namespace Faceplate {

using kest::IDataWriter;
using kest::IFaceplateService;

// The communication service, asked of the platform on every call.
kest::IComService* com();

// Type elements.
void identType(IFaceplateService& fp, IDataWriter& w);  // "KsComIdentType"
// "KsVigilInfoType", "KsVigilDiagType", "KsVigilStatusIDType", "KsVigilErrorEnum"
// (24 enumerators) and "KsComSeveritiesEnum", in this order.
void infoTypes(IFaceplateService& fp, IDataWriter& w);
// The same without "KsVigilInfoType", for a block with an info record of its own.
void diagTypes(IFaceplateService& fp, IDataWriter& w);
// "KsVigilStatusIDType", "KsVigilErrorEnum" and "KsComSeveritiesEnum" alone, for a
// block that puts its own types between the diagnostic record and these.
void statusTypes(IFaceplateService& fp, IDataWriter& w);

// Values.
// Element `member` ("DT" KsComIdentType) with the link's words in group
// "struc_<k>->Internal", or the error for a null reference.
void linkElement(IFaceplateService& fp, IDataWriter& w, const char* member, unsigned k, const KsComIdentType* link);
// Element "Info" ("DT" KsVigilInfoType) with its group "pFB->Info.Diag" and within it
// "pFB->Info.Diag.StatusID".
void infoElement(IFaceplateService& fp, IDataWriter& w, const KsVigilInfoType& info);
// The groups "pFB->Info.Diag" and within it "pFB->Info.Diag.StatusID" of an info
// record's diagnosis, inside the caller's "Info" element.
void diagGroups(IFaceplateService& fp, IDataWriter& w, const KsVigilDiagType& diag);
// A STRING field of `size` bytes (its text up to the first zero byte, never beyond the
// field); a null field address is the absent value.
void text(IFaceplateService& fp, IDataWriter& w, const char* name, const char* field, size_t size);
// A WSTRING field of `units` UTF-16 units (its text up to the first zero unit, never
// beyond the field, at most 256 units) as UTF-8; a unit that is no part of a whole
// character (a lone or cut surrogate) becomes U+FFFD. A null field is the absent value.
void wideText(IFaceplateService& fp, IDataWriter& w, const char* name, const uint16_t* field, size_t units);

// Arrays of the screens' structures as a group `group` of elements "[0]", "[1]", ...
std::string elementName(unsigned i);
template <class T, unsigned N>
void uintArray(IFaceplateService& fp, IDataWriter& w, const char* group, const T (&values)[N]) {
  kest::Faceplate::Node g(w, "Group", group);
  for (unsigned i = 0; i < N; ++i) fp.writeUint(w, elementName(i).c_str(), static_cast<uint32_t>(values[i]));
}
template <class T, unsigned N>
void intArray(IFaceplateService& fp, IDataWriter& w, const char* group, const T (&values)[N]) {
  kest::Faceplate::Node g(w, "Group", group);
  for (unsigned i = 0; i < N; ++i) fp.writeInt(w, elementName(i).c_str(), static_cast<int32_t>(values[i]));
}
template <unsigned N>
void boolArray(IFaceplateService& fp, IDataWriter& w, const char* group, const BOOL (&values)[N]) {
  kest::Faceplate::Node g(w, "Group", group);
  for (unsigned i = 0; i < N; ++i) fp.writeBool(w, elementName(i).c_str(), values[i] != 0);
}
template <unsigned N, unsigned L>
void textArray(IFaceplateService& fp, IDataWriter& w, const char* group, const char (&values)[N][L]) {
  kest::Faceplate::Node g(w, "Group", group);
  for (unsigned i = 0; i < N; ++i) text(fp, w, elementName(i).c_str(), values[i], L);
}
template <unsigned N, unsigned L>
void wideTextArray(IFaceplateService& fp, IDataWriter& w, const char* group, const UINT (&values)[N][L]) {
  kest::Faceplate::Node g(w, "Group", group);
  for (unsigned i = 0; i < N; ++i) wideText(fp, w, elementName(i).c_str(), values[i], L);
}

// The paging members of a screen's row structure, after its arrays: SelectedIndex,
// MaxSelection, the four buttons, RangeStart and RangeEnd.
template <class Rows>
void pagingValues(IFaceplateService& fp, IDataWriter& w, const Rows& l) {
  fp.writeUint(w, "SelectedIndex", l.SelectedIndex);
  fp.writeUint(w, "MaxSelection", l.MaxSelection);
  fp.writeBool(w, "PageUp", l.PageUp != 0);
  fp.writeBool(w, "PageDown", l.PageDown != 0);
  fp.writeBool(w, "StepUp", l.StepUp != 0);
  fp.writeBool(w, "StepDown", l.StepDown != 0);
  fp.writeReal(w, "RangeStart", l.RangeStart);
  fp.writeReal(w, "RangeEnd", l.RangeEnd);
}

// The description of an operator screen block up to its UIConnect type: the block's
// members (In: KsLink, Enable, ErrorReset, UISetup, UIConnect; Out: Active, Error,
// StatusID, Info), "KsComIdentType" and the setup type with its defaults.
void screenBlockDescription(IFaceplateService& fp, IDataWriter& w, const char* blockName, const char* setupType,
                            const char* connectType);

// The value answer of an operator screen block up to its UIConnect element: the block's
// element with its groups "In" (KsLink, UISetup and UIConnect as empty texts) and "Out"
// (Info as an empty text), the link element and the UISetup element of `setupType`.
template <class Block>
void screenBlockValues(IFaceplateService& fp, IDataWriter& w, const char* blockName, const char* setupType,
                       const Block& fb) {
  using kest::Faceplate::Node;
  {
    Node e(w, "Element", blockName);
    {
      Node in(w, "Group", "In");
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb.Enable != 0);
      fp.writeBool(w, "ErrorReset", fb.ErrorReset != 0);
      fp.writeText(w, "UISetup", "");
      fp.writeText(w, "UIConnect", "");
    }
    {
      Node out(w, "Group", "Out");
      fp.writeBool(w, "Active", fb.Active != 0);
      fp.writeBool(w, "Error", fb.Error != 0);
      fp.writeInt(w, "StatusID", fb.StatusID);
      fp.writeText(w, "Info", "");
    }
  }
  linkElement(fp, w, "KsLink", 0, fb.KsLink);
  Node e(w, "Element", "UISetup", setupType);
  fp.writeUint(w, "AlarmListSize", fb.UISetup.AlarmListSize);
  fp.writeUint(w, "AlarmListScrollWindow", fb.UISetup.AlarmListScrollWindow);
  text(fp, w, "TimeStampPattern", fb.UISetup.TimeStampPattern, sizeof fb.UISetup.TimeStampPattern);
}

// The command blocks' shared parts: the "Out" members of the description (Active,
// Error, StatusID, CommandBusy, CommandDone and Info of `infoType`), the instance of a
// value request (null after the error entry for a zero word), and the "Out" values.
void commandOutMembers(IFaceplateService& fp, IDataWriter& w, const char* infoType);
template <class Block>
const Block* instance(IFaceplateService& fp, IDataWriter& w, uint32_t word) {
  if (word == 0) {
    fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
    return nullptr;
  }
  return reinterpret_cast<const Block*>(static_cast<uintptr_t>(word));
}
template <class Block>
void commandOutValues(IFaceplateService& fp, IDataWriter& w, const Block& fb) {
  kest::Faceplate::Node out(w, "Group", "Out");
  fp.writeBool(w, "Active", fb.Active != 0);
  fp.writeBool(w, "Error", fb.Error != 0);
  fp.writeInt(w, "StatusID", fb.StatusID);
  fp.writeBool(w, "CommandBusy", fb.CommandBusy != 0);
  fp.writeBool(w, "CommandDone", fb.CommandDone != 0);
  fp.writeText(w, "Info", "");
}

}  // namespace Faceplate
}  // namespace ksvigil
