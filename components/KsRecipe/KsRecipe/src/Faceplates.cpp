// The faceplate answers of the recipe blocks: per block a handler (connected by the
// framework under the component's instance name), its interface description ("FBinit":
// members, then every structure and enumeration the block uses) and its values
// ("FBcyclic": inputs and outputs, then the content of each structured member).
#include <cstdio>
#include "KsRecipe.h"
#include "KsRecipeInternal.hpp"
#include "kest/FaceplateAnswer.hpp"

namespace ksrecipe {

using kest::Faceplate::Node;
using kest::IDataWriter;
using kest::IFaceplateService;

namespace {

// ---- types ----

void identType(IFaceplateService& fp, IDataWriter& w) {
  // linkElement writes the same two words as [0] and [1], so the array range given here and the
  // entries written there must change together.
  kest::Faceplate::structure(fp, w, "KsComIdentType", {{"Internal", "UDINT[0..1]", ""}});
}

void diagType(IFaceplateService& fp, IDataWriter& w) {
  // This stands apart from commonTypes because the screen block's description needs it earlier,
  // with other types between it and the status record.
  kest::Faceplate::structure(fp, w, "KsRecipeDiagType", {{"StatusID", "KsRecipeStatusIDType", ""}});
}

void statusIdType(IFaceplateService& fp, IDataWriter& w) {
  // ID and Severity are described by enumeration name while diagGroup writes their values as plain
  // numbers, so an answer that includes this structure also needs statusEnums for the numbers to
  // be given names.
  kest::Faceplate::structure(fp, w, "KsRecipeStatusIDType",
                             {{"ID", "KsRecipeErrorEnum", ""},
                              {"Severity", "KsComSeveritiesEnum", ""},
                              {"Code", "UINT", ""}});
}

// KsRecipeErrorEnum, KsComSeveritiesEnum.
void statusEnums(IFaceplateService& fp, IDataWriter& w) {
  // The list is written out by hand: a status added to KsRecipeErrorEnum gets a name here only
  // when a row is added too. The numbers come from the constants themselves, so they are the
  // signed values: ksRECIPE_ERR_ACTIVATION is 0xC0910001, which as a DINT is -1064239103.
  kest::Faceplate::enumeration(fp, w, "KsRecipeErrorEnum",
                               {{"ksRECIPE_NO_ERROR", ksRECIPE_NO_ERROR},
                                {"ksRECIPE_ERR_ACTIVATION", ksRECIPE_ERR_ACTIVATION},
                                {"ksRECIPE_ERR_KSLINK_NULL", ksRECIPE_ERR_KSLINK_NULL},
                                {"ksRECIPE_ERR_KSLINK_INVALID", ksRECIPE_ERR_KSLINK_INVALID},
                                {"ksRECIPE_ERR_KSLINK_CHANGED", ksRECIPE_ERR_KSLINK_CHANGED},
                                {"ksRECIPE_ERR_KSLINK_CORRUPT", ksRECIPE_ERR_KSLINK_CORRUPT},
                                {"ksRECIPE_ERR_KSLINK_IN_USE", ksRECIPE_ERR_KSLINK_IN_USE},
                                {"ksRECIPE_ERR_CONFIG_INVALID", ksRECIPE_ERR_CONFIG_INVALID},
                                {"ksRECIPE_ERR_SAVE_DATA", ksRECIPE_ERR_SAVE_DATA},
                                {"ksRECIPE_ERR_LOAD_DATA", ksRECIPE_ERR_LOAD_DATA},
                                {"ksRECIPE_ERR_INVALID_FILE_DEV", ksRECIPE_ERR_INVALID_FILE_DEV},
                                {"ksRECIPE_ERR_INVALID_FILE_NAME", ksRECIPE_ERR_INVALID_FILE_NAME},
                                {"ksRECIPE_ERR_CMD_IN_PROGRESS", ksRECIPE_ERR_CMD_IN_PROGRESS},
                                {"ksRECIPE_WRN_SAVE_WITH_WARN", ksRECIPE_WRN_SAVE_WITH_WARN},
                                {"ksRECIPE_WRN_LOAD_WITH_WARN", ksRECIPE_WRN_LOAD_WITH_WARN},
                                {"ksRECIPE_ERR_SAVE_WITH_ERRORS", ksRECIPE_ERR_SAVE_WITH_ERRORS},
                                {"ksRECIPE_ERR_LOAD_WITH_ERRORS", ksRECIPE_ERR_LOAD_WITH_ERRORS},
                                {"ksRECIPE_ERR_MISSING_RECIPE", ksRECIPE_ERR_MISSING_RECIPE},
                                {"ksRECIPE_ERR_MISSING_KSFILE", ksRECIPE_ERR_MISSING_KSFILE},
                                {"ksRECIPE_ERR_INVALID_SORT_ORDER", ksRECIPE_ERR_INVALID_SORT_ORDER},
                                {"ksRECIPE_WRN_MISSING_UICONNECT", ksRECIPE_WRN_MISSING_UICONNECT},
                                {"ksRECIPE_ERR_INVALID_PV_NAME", ksRECIPE_ERR_INVALID_PV_NAME},
                                {"ksRECIPE_ERR_INVALID_LOAD_TYPE", ksRECIPE_ERR_INVALID_LOAD_TYPE},
                                {"ksRECIPE_ERR_LISTING_FILES", ksRECIPE_ERR_LISTING_FILES},
                                {"ksRECIPE_ERR_PV_NAME_NULL", ksRECIPE_ERR_PV_NAME_NULL},
                                {"ksRECIPE_WRN_NO_PV_REGISTERED", ksRECIPE_WRN_NO_PV_REGISTERED},
                                {"ksRECIPE_ERR_SYNC_SAVE_ACTIVE", ksRECIPE_ERR_SYNC_SAVE_ACTIVE},
                                {"ksRECIPE_ERR_DELETING_FILE", ksRECIPE_ERR_DELETING_FILE},
                                {"ksRECIPE_WRN_EMPTY_RECIPE", ksRECIPE_WRN_EMPTY_RECIPE},
                                {"ksRECIPE_INF_WAIT_RECIPE_FB", ksRECIPE_INF_WAIT_RECIPE_FB},
                                {"ksRECIPE_ERR_RENAMING_FILE", ksRECIPE_ERR_RENAMING_FILE},
                                {"ksRECIPE_WRN_NO_PV_FOUND", ksRECIPE_WRN_NO_PV_FOUND},
                                {"ksRECIPE_WRN_LIST_SIZE", ksRECIPE_WRN_LIST_SIZE}});
  // Severity has two bits of the status, hence four names. For ksRECIPE_WRN_LIST_SIZE, 0x80928019,
  // bits 31 and 30 are binary 10, which is 2, and the low 16 bits give the Code 0x8019, which is
  // 32793.
  kest::Faceplate::enumeration(fp, w, "KsComSeveritiesEnum",
                               {{"ksCOM_SEV_SUCCESS", ksCOM_SEV_SUCCESS},
                                {"ksCOM_SEV_INFORMATIONAL", ksCOM_SEV_INFORMATIONAL},
                                {"ksCOM_SEV_WARNING", ksCOM_SEV_WARNING},
                                {"ksCOM_SEV_ERROR", ksCOM_SEV_ERROR}});
}

// KsRecipeDiagType, KsRecipeStatusIDType, KsRecipeErrorEnum, KsComSeveritiesEnum.
void commonTypes(IFaceplateService& fp, IDataWriter& w) {
  // The order runs from the outer type to the inner ones: Diag names the status record, and the
  // record names the two enumerations.
  diagType(fp, w);
  statusIdType(fp, w);
  statusEnums(fp, w);
}

// ---- values ----

// A STRING given by address: its text, or the missing-text value.
void text(IFaceplateService& fp, IDataWriter& w, const char* name, const char* value) {
  // A null address is reported as absent, which keeps an unconnected input apart from a connected
  // but empty STRING. Only the address is known here, so the text ends at its own terminator;
  // texts held as arrays go through fieldText or lastLoaded, which know the size.
  if (value == nullptr) fp.writeAbsent(w, name);
  else fp.writeText(w, name, value);
}

void linkElement(IFaceplateService& fp, IDataWriter& w, const KsComIdentType* link) {
  // The node is opened before the null check, so the error text lands inside the KsLink element
  // instead of replacing it.
  Node e(w, "Element", "KsLink", "KsComIdentType");
  if (link == nullptr) {
    fp.writeError(w, "Invalid Pointer", "pFB->KsLink Pointer is 0");
    return;
  }
  // The group name is literal text of the answer, not an expression tied to a C++ variable;
  // renaming variables in this function does not change it.
  Node g(w, "Group", "struc_0->Internal");
  fp.writeUint(w, "[0]", link->Internal[0]);
  fp.writeUint(w, "[1]", link->Internal[1]);
}

void diagGroup(IFaceplateService& fp, IDataWriter& w, const KsRecipeDiagType& diag) {
  // Both nodes live until the function returns and end in reverse order, the inner group first.
  // The caller must already have its Info element open, and whatever it writes afterwards is again
  // directly below that element.
  Node d(w, "Group", "pFB->Info.Diag");
  Node s(w, "Group", "pFB->Info.Diag.StatusID");
  // Enumerations go out as signed 32-bit numbers, the same form statusEnums gives with the names,
  // so a receiver can match one to the other.
  fp.writeInt(w, "ID", static_cast<int32_t>(diag.StatusID.ID));
  fp.writeInt(w, "Severity", static_cast<int32_t>(diag.StatusID.Severity));
  // Code is written unsigned because the 0x8000 bit is set in many statuses:
  // ksRECIPE_ERR_SAVE_DATA, 0xC0928001, gives 32769, where a signed 16-bit reading would show
  // -32767.
  fp.writeUint(w, "Code", diag.StatusID.Code);
}

// A template, because the XML and CSV headers are separate types that merely have the same member
// names; the caller passes the type name to show.
template <class Header>
void headerElement(IFaceplateService& fp, IDataWriter& w, const char* type, const Header* header) {
  Node e(w, "Element", "Header", type);
  if (header == nullptr) {
    fp.writeError(w, "Invalid Pointer", "pFB->Header Pointer is 0");
    return;
  }
  // sizeof does not evaluate its operand; it takes the array sizes from the header type, here 101,
  // 256 and 21, so the buffers follow a change of the STRING lengths.
  char name[sizeof header->Name];
  char description[sizeof header->Description];
  char version[sizeof header->Version];
  // The precision limits how much is read, not just how much is stored: for Name it is 101 - 1 =
  // 100 characters, so an array without a terminator is not read past its end, and snprintf adds
  // the terminator to the copy.
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), header->Name);
  std::snprintf(description, sizeof description, "%.*s", static_cast<int>(sizeof description - 1),
                header->Description);
  std::snprintf(version, sizeof version, "%.*s", static_cast<int>(sizeof version - 1), header->Version);
  fp.writeText(w, "Name", name);
  fp.writeText(w, "Description", description);
  fp.writeText(w, "Version", version);
  // The time goes out as its raw unsigned number; the type DATE_AND_TIME given by headerType tells
  // the receiver how to read it.
  fp.writeUint(w, "DateTime", header->DateTime);
}

// ---- recipe-file blocks ----

// What the two recipe-file blocks' descriptions differ in.
struct FileBlockNames {
  // Names the block's element both in the description and in the values, so the two answers agree.
  const char* block;
  // Used as the type of the Header member, as the name of the described structure and as the type
  // of the Header element; one spelling keeps the three equal.
  const char* header;
  const char* load;
  const char* loadAll;     // the LoadType enumerators (0 and 1)
  const char* loadHeader;
  const char* info;
  bool diagFirst;          // Info's Diag before LastLoadedRecipe (XML) or after it (CSV)
};

// diagFirst follows the layout of KsRecipeXmlInfoType, where Diag is at offset 36 of the instance
// and LastLoadedRecipe at 48.
constexpr FileBlockNames kXmlNames{"KsRecipeXml", "KsRecipeXmlHeaderType", "KsRecipeXmlLoadEnum",
                                   "ksRECIPE_XML_LOAD_ALL", "ksRECIPE_XML_LOAD_HEADER", "KsRecipeXmlInfoType",
                                   true};
// In the CSV block the two members are swapped: LastLoadedRecipe is at offset 36 of the instance
// and Diag at 292.
constexpr FileBlockNames kCsvNames{"KsRecipeCsv", "KsRecipeCsvHeaderType", "KsRecipeCsvLoadEnum",
                                   "ksRECIPE_CSV_LOAD_ALL", "ksRECIPE_CSV_LOAD_HEADER", "KsRecipeCsvInfoType",
                                   false};

void fileBlockMembers(IFaceplateService& fp, IDataWriter& w, const FileBlockNames& n) {
  // The node stays open for the whole function, so both member lists lie inside the block's
  // element, while the types that fileBlockInit writes after the return lie beside it.
  Node fb(w, "Element", n.block, "FB");
  // The rows follow the interface order, not the order in memory, and fileBlockValues writes its
  // In group in the same sequence. An input added here needs its value added there at the same
  // place.
  kest::Faceplate::members(fp, w, "In",
                           {{"KsLink", "KsComIdentType", "par", 0},
                            {"Enable", "BOOL", "par", 0},
                            {"ErrorReset", "BOOL", "par", 0},
                            {"DeviceName", "STRING", "cmd", 0},
                            {"FileName", "STRING", "cmd", 0},
                            {"Header", n.header, "cmd", 1},
                            {"Category", "STRING", "cmd", 1},
                            {"LoadType", n.load, "cmd", 1},
                            {"Load", "BOOL", "cmd", 0},
                            {"Save", "BOOL", "cmd", 0},
                            {"UpdateNotification", "BOOL", "cmd", 1}});
  // The same sequence as the Out group in fileBlockValues, with Info last because its content
  // follows in an element of its own.
  kest::Faceplate::members(fp, w, "Out",
                           {{"Active", "BOOL", "par", 0},
                            {"Error", "BOOL", "par", 0},
                            {"StatusID", "DINT", "par", 0},
                            {"CommandBusy", "BOOL", "cmd", 1},
                            {"CommandDone", "BOOL", "cmd", 0},
                            {"Info", n.info, "cmd", 0}});
}

void headerType(IFaceplateService& fp, IDataWriter& w, const char* name) {
  // One description serves both formats, since their header structures have the same members and
  // sizes. The lengths count characters without the terminator: STRING[100] is char[101].
  kest::Faceplate::structure(fp, w, name,
                             {{"Name", "STRING[100]", ""},
                              {"Description", "STRING[255]", ""},
                              {"Version", "STRING[20]", ""},
                              {"DateTime", "DATE_AND_TIME", ""}});
}

void fileBlockInit(IFaceplateService& fp, IDataWriter& w, const FileBlockNames& n) {
  fileBlockMembers(fp, w, n);
  identType(fp, w);
  headerType(fp, w, n.header);
  // The enumeration below uses the XML constants for both formats, so the build must stop if a CSV
  // value ever differs. The conversion to int32_t avoids comparing two different enumeration types
  // directly.
  static_assert(int32_t{ksRECIPE_XML_LOAD_ALL} == int32_t{ksRECIPE_CSV_LOAD_ALL} &&
                    int32_t{ksRECIPE_XML_LOAD_HEADER} == int32_t{ksRECIPE_CSV_LOAD_HEADER},
                "the two formats' load types have the same values");
  // The names come from the format, the numbers from the XML enumeration: for the CSV block
  // ksRECIPE_CSV_LOAD_HEADER is paired with 1.
  kest::Faceplate::enumeration(fp, w, n.load,
                               {{n.loadAll, ksRECIPE_XML_LOAD_ALL}, {n.loadHeader, ksRECIPE_XML_LOAD_HEADER}});
  // The two fields are built beforehand so that one list can place them in either order.
  const kest::Faceplate::Field diag{"Diag", "KsRecipeDiagType", ""};
  const kest::Faceplate::Field last{"LastLoadedRecipe", "STRING[255]", ""};
  // With diagFirst the order is FileSize, PendingSync, Diag, LastLoadedRecipe; without it the last
  // two change places. fileBlockCyclic uses the same flag for the values.
  kest::Faceplate::structure(fp, w, n.info,
                             {{"FileSize", "UDINT", ""},
                              {"PendingSync", "UDINT", ""},
                              n.diagFirst ? diag : last,
                              n.diagFirst ? last : diag});
  commonTypes(fp, w);
}

// The wrapper fixes the names and leaves the two-parameter form that is handed to
// kest::Faceplate::answer below.
void webServiceFBinitKsRecipeXml(IFaceplateService& fp, IDataWriter& w) { fileBlockInit(fp, w, kXmlNames); }
void webServiceFBinitKsRecipeCsv(IFaceplateService& fp, IDataWriter& w) { fileBlockInit(fp, w, kCsvNames); }

// Both instance types offer the same member names up to Info, which differs in layout; Info is
// therefore left to fileBlockCyclic.
template <class Block>
void fileBlockValues(IFaceplateService& fp, IDataWriter& w, const Block& fb, const FileBlockNames& n) {
  {
    // The outer braces end this node before linkElement and headerElement run, so KsLink and
    // Header become elements beside the block and not inside it.
    Node e(w, "Element", n.block);
    {
      Node in(w, "Group", "In");
      // A structured input has no single value to show in this group; its content is written by
      // linkElement further down. Header and Info are handled in the same way.
      fp.writeText(w, "KsLink", "");
      // BOOL is a whole byte that the application may fill, and the comparison makes each nonzero
      // value TRUE.
      fp.writeBool(w, "Enable", fb.Enable != 0);
      fp.writeBool(w, "ErrorReset", fb.ErrorReset != 0);
      text(fp, w, "DeviceName", fb.DeviceName);
      text(fp, w, "FileName", fb.FileName);
      fp.writeText(w, "Header", "");
      text(fp, w, "Category", fb.Category);
      // The input may hold a number outside the enumeration; it is written as it stands, so a
      // LoadType of 5 shows as 5 and is not mapped to a valid choice.
      fp.writeInt(w, "LoadType", static_cast<int32_t>(fb.LoadType));
      fp.writeBool(w, "Load", fb.Load != 0);
      fp.writeBool(w, "Save", fb.Save != 0);
      fp.writeBool(w, "UpdateNotification", fb.UpdateNotification != 0);
    }
    {
      Node out(w, "Group", "Out");
      fp.writeBool(w, "Active", fb.Active != 0);
      fp.writeBool(w, "Error", fb.Error != 0);
      // This is the block's own DINT output; the status record in Info is read separately by
      // diagGroup.
      fp.writeInt(w, "StatusID", fb.StatusID);
      fp.writeBool(w, "CommandBusy", fb.CommandBusy != 0);
      fp.writeBool(w, "CommandDone", fb.CommandDone != 0);
      fp.writeText(w, "Info", "");
    }
  }
  linkElement(fp, w, fb.KsLink);
  headerElement(fp, w, n.header, fb.Header);
}

// LastLoadedRecipe as the block holds it, bounded.
template <class Info>
void lastLoaded(IFaceplateService& fp, IDataWriter& w, const Info& info) {
  char name[sizeof info.LastLoadedRecipe];
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), info.LastLoadedRecipe);
  fp.writeText(w, "LastLoadedRecipe", name);
}

// Writes the whole cyclic answer of one recipe-file block: inputs and outputs first, then the link
// and header contents, then Info.
template <class Block>
void fileBlockCyclic(IFaceplateService& fp, IDataWriter& w, uint32_t address, const FileBlockNames& n) {
  // Without an instance the error is the entire answer. The cast to void drops whatever writeError
  // returns and lets the function leave in one statement.
  if (address == 0) return (void)fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
  // The 32-bit address is widened to the platform's pointer size before it becomes a pointer.
  // Nothing here can check the type behind it, so Block must be the type of the instance that was
  // asked for; access is read-only through a const reference.
  const auto& fb = *reinterpret_cast<const Block*>(static_cast<uintptr_t>(address));
  fileBlockValues(fp, w, fb, n);
  // Opened after fileBlockValues has closed its nodes and kept open to the end, so the diagnostics
  // fall inside Info in either position.
  Node e(w, "Element", "Info", n.info);
  fp.writeUint(w, "FileSize", fb.Info.FileSize);
  fp.writeUint(w, "PendingSync", fb.Info.PendingSync);
  // Exactly one of the two diagGroup calls runs, before or after LastLoadedRecipe, matching the
  // order in the description.
  if (n.diagFirst) diagGroup(fp, w, fb.Info.Diag);
  lastLoaded(fp, w, fb.Info);
  if (!n.diagFirst) diagGroup(fp, w, fb.Info.Diag);
}

void webServiceFBcyclicKsRecipeXml(IFaceplateService& fp, IDataWriter& w, uint32_t address) {
  // Type and names must belong to the same format: read as the XML type, a CSV instance would
  // yield the text of LastLoadedRecipe at offset 36 as the status ID.
  fileBlockCyclic<KsRecipeXml_typ>(fp, w, address, kXmlNames);
}

void webServiceFBcyclicKsRecipeCsv(IFaceplateService& fp, IDataWriter& w, uint32_t address) {
  fileBlockCyclic<KsRecipeCsv_typ>(fp, w, address, kCsvNames);
}

// ---- registration blocks ----

void regParInit(IFaceplateService& fp, IDataWriter& w, const char* block, bool sync) {
  {
    // The members are written one by one, unlike in fileBlockMembers, because two of them depend
    // on sync and a fixed list could not leave them out.
    Node fb(w, "Element", block, "FB");
    {
      Node in(w, "Group", "In");
      fp.writeMember(w, "KsLink", "KsComIdentType", "par", 0, "");
      fp.writeMember(w, "Enable", "BOOL", "par", 0, "");
      fp.writeMember(w, "ErrorReset", "BOOL", "par", 0, "");
      fp.writeMember(w, "PVName", "STRING", "par", 0, "");
      fp.writeMember(w, "Category", "STRING", "par", 1, "");
      // Last among the inputs, the place where regParValues writes its value.
      if (sync) fp.writeMember(w, "ConfirmSave", "BOOL", "cmd", 0, "");
    }
    {
      Node out(w, "Group", "Out");
      fp.writeMember(w, "Active", "BOOL", "par", 0, "");
      fp.writeMember(w, "Error", "BOOL", "par", 0, "");
      fp.writeMember(w, "StatusID", "DINT", "par", 0, "");
      fp.writeMember(w, "UpdateNotification", "BOOL", "cmd", 1, "");
      // Stands between UpdateNotification and Info, as in regParValues; the two sequences must be
      // kept equal.
      if (sync) fp.writeMember(w, "SaveNotification", "BOOL", "cmd", 0, "");
      fp.writeMember(w, "Info", "KsRecipeInfoType", "cmd", 0, "");
    }
  }
  identType(fp, w);
  // These blocks' Info holds nothing but Diag, so the structure needs no names from a table as the
  // recipe-file blocks do.
  kest::Faceplate::structure(fp, w, "KsRecipeInfoType", {{"Diag", "KsRecipeDiagType", ""}});
  commonTypes(fp, w);
}

void webServiceFBinitKsRecipeRegPar(IFaceplateService& fp, IDataWriter& w) {
  regParInit(fp, w, "KsRecipeRegPar", false);
}

void webServiceFBinitKsRecipeRegParSync(IFaceplateService& fp, IDataWriter& w) {
  // true here goes together with the two non-null pointers passed by the cyclic function of the
  // same block; changing one without the other would describe members that get no value, or the
  // reverse.
  regParInit(fp, w, "KsRecipeRegParSync", true);
}

// The members the two registration blocks share; `sync` adds ConfirmSave and
// SaveNotification at their places.
template <class Block>
void regParValues(IFaceplateService& fp, IDataWriter& w, const Block& fb, const char* block, const BOOL* confirm,
                  const BOOL* notification) {
  {
    Node e(w, "Element", block);
    {
      Node in(w, "Group", "In");
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb.Enable != 0);
      fp.writeBool(w, "ErrorReset", fb.ErrorReset != 0);
      text(fp, w, "PVName", fb.PVName);
      text(fp, w, "Category", fb.Category);
      // The member comes in as a pointer because KsRecipeRegPar_typ has no ConfirmSave: a direct
      // fb.ConfirmSave in this template would not compile for it. Null means the block lacks the
      // member.
      if (confirm != nullptr) fp.writeBool(w, "ConfirmSave", *confirm != 0);
    }
    {
      Node out(w, "Group", "Out");
      fp.writeBool(w, "Active", fb.Active != 0);
      fp.writeBool(w, "Error", fb.Error != 0);
      fp.writeInt(w, "StatusID", fb.StatusID);
      fp.writeBool(w, "UpdateNotification", fb.UpdateNotification != 0);
      if (notification != nullptr) fp.writeBool(w, "SaveNotification", *notification != 0);
      fp.writeText(w, "Info", "");
    }
  }
  linkElement(fp, w, fb.KsLink);
  // Declared last in the function, so it stays open until the return and encloses the status
  // groups written by diagGroup.
  Node e(w, "Element", "Info", "KsRecipeInfoType");
  diagGroup(fp, w, fb.Info.Diag);
}

void webServiceFBcyclicKsRecipeRegPar(IFaceplateService& fp, IDataWriter& w, uint32_t address) {
  if (address == 0) return (void)fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
  const auto& fb = *reinterpret_cast<const KsRecipeRegPar_typ*>(static_cast<uintptr_t>(address));
  regParValues(fp, w, fb, "KsRecipeRegPar", nullptr, nullptr);
}

void webServiceFBcyclicKsRecipeRegParSync(IFaceplateService& fp, IDataWriter& w, uint32_t address) {
  if (address == 0) return (void)fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
  const auto& fb = *reinterpret_cast<const KsRecipeRegParSync_typ*>(static_cast<uintptr_t>(address));
  // The addresses point into the instance itself, so the values shown are the ones it holds during
  // this call.
  regParValues(fp, w, fb, "KsRecipeRegParSync", &fb.ConfirmSave, &fb.SaveNotification);
}

// ---- recipe screen block ----

void webServiceFBinitKsRecipeUI(IFaceplateService& fp, IDataWriter& w) {
  {
    Node fb(w, "Element", "KsRecipeUI", "FB");
    // UISetup lies inside the instance while UIConnect is a pointer to the screen's structure; the
    // description shows both alike, and the difference matters only when the values are read.
    kest::Faceplate::members(fp, w, "In",
                             {{"KsLink", "KsComIdentType", "par", 0},
                              {"Enable", "BOOL", "par", 0},
                              {"ErrorReset", "BOOL", "par", 0},
                              {"UISetup", "KsRecipeUISetupType", "par", 0},
                              {"UIConnect", "KsRecipeUIConnectType", "cmd", 0}});
    kest::Faceplate::members(fp, w, "Out",
                             {{"Active", "BOOL", "par", 0},
                              {"Error", "BOOL", "par", 0},
                              {"StatusID", "DINT", "par", 0},
                              {"Info", "KsRecipeInfoType", "cmd", 0}});
  }
  using kest::Faceplate::enumeration;
  using kest::Faceplate::structure;
  // The types follow level by level: first those the block's own members name, then those nested
  // in them, down to the status enumerations. A new nested type belongs after the structure that
  // refers to it.
  identType(fp, w);
  structure(fp, w, "KsRecipeUISetupType",
            {{"RecipeListSize", "UINT", "20"},
             {"RecipeListScrollWindow", "USINT", "1"},
             {"Confirmation", "KsRecipeUISetupConfirmType", ""},
             {"AutoLoadHeader", "BOOL", ""}});
  structure(fp, w, "KsRecipeUIConnectType",
            {{"Status", "KsRecipeUIStatusEnum", ""},
             {"Recipe", "KsRecipeUIRecipeType", ""},
             {"New", "KsRecipeUINewType", ""},
             {"MessageBox", "KsRecipeUIMessageBoxType", ""},
             {"DefaultLayerStatus", "UINT", ""}});
  structure(fp, w, "KsRecipeInfoType", {{"Diag", "KsRecipeDiagType", ""}});
  structure(fp, w, "KsRecipeUISetupConfirmType",
            {{"RecipeLoad", "BOOL", ""},
             {"RecipeSave", "BOOL", ""},
             {"RecipeCreate", "BOOL", ""},
             {"RecipeDelete", "BOOL", ""},
             {"RecipeRename", "BOOL", ""}});
  // The values are not consecutive, jumping from 7 to 99 for the error state, so each name carries
  // its constant and does not rely on its position.
  enumeration(fp, w, "KsRecipeUIStatusEnum",
              {{"ksRECIPE_UI_STATUS_IDLE", ksRECIPE_UI_STATUS_IDLE},
               {"ksRECIPE_UI_STATUS_LOAD", ksRECIPE_UI_STATUS_LOAD},
               {"ksRECIPE_UI_STATUS_SAVE", ksRECIPE_UI_STATUS_SAVE},
               {"ksRECIPE_UI_STATUS_CREATE", ksRECIPE_UI_STATUS_CREATE},
               {"ksRECIPE_UI_STATUS_REFRESH", ksRECIPE_UI_STATUS_REFRESH},
               {"ksRECIPE_UI_STATUS_NOTIFY", ksRECIPE_UI_STATUS_NOTIFY},
               {"ksRECIPE_UI_STATUS_DELETE", ksRECIPE_UI_STATUS_DELETE},
               {"ksRECIPE_UI_STATUS_RENAME", ksRECIPE_UI_STATUS_RENAME},
               {"ksRECIPE_UI_STATUS_ERROR", ksRECIPE_UI_STATUS_ERROR}});
  structure(fp, w, "KsRecipeUIRecipeType",
            {{"List", "KsRecipeUIRecipeListType", ""},
             {"Load", "BOOL", ""},
             {"Save", "BOOL", ""},
             {"Filter", "STRING", ""},
             {"SortOrder", "KsRecipeUISortOrderEnum", ""},
             {"Refresh", "BOOL", ""},
             {"UpdateNotification", "BOOL", ""},
             {"Delete", "BOOL", ""},
             {"Rename", "BOOL", ""},
             {"NewFileName", "STRING", ""},
             {"Header", "KsRecipeUIHeaderType", ""}});
  structure(fp, w, "KsRecipeUINewType", {{"FileName", "STRING", ""}, {"Create", "BOOL", ""}});
  structure(fp, w, "KsRecipeUIMessageBoxType",
            {{"LayerStatus", "UINT", ""},
             {"Type", "KsRecipeUIMessageEnum", ""},
             {"Confirm", "BOOL", ""},
             {"Cancel", "BOOL", ""}});
  // Only the Diag structure belongs at this level; its status record and the enumerations follow
  // at the end, which is why commonTypes is not used.
  diagType(fp, w);
  // In this notation the brackets give the index range of an array, not a text length:
  // STRING[0..19] is 20 texts, matching the entries [0] to [19] that screenElement writes.
  structure(fp, w, "KsRecipeUIRecipeListType",
            {{"Names", "STRING[0..19]", ""},
             {"SelectedIndex", "UINT", ""},
             {"MaxSelection", "UINT", ""},
             {"PageUp", "BOOL", ""},
             {"PageDown", "BOOL", ""},
             {"StepUp", "BOOL", ""},
             {"StepDown", "BOOL", ""},
             {"RangeStart", "REAL", ""},
             {"RangeEnd", "REAL", ""},
             {"Sizes", "UDINT[0..19]", ""},
             {"LastModified", "STRING[0..19]", ""}});
  enumeration(fp, w, "KsRecipeUISortOrderEnum",
              {{"ksRECIPE_UI_SORT_ASCENDING", ksRECIPE_UI_SORT_ASCENDING},
               {"ksRECIPE_UI_SORT_DESCENDING", ksRECIPE_UI_SORT_DESCENDING},
               {"ksRECIPE_UI_SORT_DATE_ASCENDING", ksRECIPE_UI_SORT_DATE_ASCENDING},
               {"ksRECIPE_UI_SORT_DATE_DESCENDING", ksRECIPE_UI_SORT_DATE_DESCENDING}});
  structure(fp, w, "KsRecipeUIHeaderType",
            {{"Name", "STRING", ""},
             {"Description", "STRING", ""},
             {"Version", "STRING", ""},
             {"DateTime", "DATE_AND_TIME", ""}});
  enumeration(fp, w, "KsRecipeUIMessageEnum",
              {{"ksRECIPE_UI_MSG_NONE", ksRECIPE_UI_MSG_NONE},
               {"ksRECIPE_UI_MSG_CONFIRM_LOAD", ksRECIPE_UI_MSG_CONFIRM_LOAD},
               {"ksRECIPE_UI_MSG_CONFIRM_SAVE", ksRECIPE_UI_MSG_CONFIRM_SAVE},
               {"ksRECIPE_UI_MSG_CONFIRM_CREATE", ksRECIPE_UI_MSG_CONFIRM_CREATE},
               {"ksRECIPE_UI_MSG_CONFIRM_DELETE", ksRECIPE_UI_MSG_CONFIRM_DELETE},
               {"ksRECIPE_UI_MSG_CONFIRM_RENAME", ksRECIPE_UI_MSG_CONFIRM_RENAME}});
  statusIdType(fp, w);
  statusEnums(fp, w);
}

// A fixed text field of the screen, bounded.
template <size_t N>
void fieldText(IFaceplateService& fp, IDataWriter& w, const char* name, const char (&field)[N]) {
  // N is deduced from the array itself, 256 for a row of Names and 51 for a row of LastModified. A
  // plain pointer does not match the parameter, so a STRING given by address has to use text
  // instead.
  char value[N];
  std::snprintf(value, sizeof value, "%.*s", static_cast<int>(N - 1), field);
  fp.writeText(w, name, value);
}

void screenElement(IFaceplateService& fp, IDataWriter& w, const KsRecipeUIConnectType* ui) {
  Node e(w, "Element", "UIConnect", "KsRecipeUIConnectType");
  // The screen's structure is supplied by the application, so it may be missing; the check comes
  // before the first access and the error stands in for the content.
  if (ui == nullptr) {
    fp.writeError(w, "Invalid Pointer", "pFB->UIConnect Pointer is 0");
    return;
  }
  fp.writeInt(w, "Status", static_cast<int32_t>(ui->Status));
  {
    const KsRecipeUIRecipeType& r = ui->Recipe;
    // This scope holds everything below Recipe. Each nested group carries its full path as its
    // name, so a group moved to another place needs a new name as well.
    Node recipe(w, "Group", "struc_2->Recipe");
    {
      const KsRecipeUIRecipeListType& l = r.List;
      Node list(w, "Group", "struc_2->Recipe.List");
      // Shared by the three loops; the longest index, [19], needs four characters and the
      // terminator.
      char index[8];
      {
        Node names(w, "Group", "struc_2->Recipe.List.Names");
        // All 20 rows are written whatever RecipeListSize or MaxSelection say, because the
        // description promises the full range.
        for (int i = 0; i < 20; ++i) {
          std::snprintf(index, sizeof index, "[%d]", i);
          fieldText(fp, w, index, l.Names[i]);
        }
      }
      fp.writeUint(w, "SelectedIndex", l.SelectedIndex);
      fp.writeUint(w, "MaxSelection", l.MaxSelection);
      fp.writeBool(w, "PageUp", l.PageUp != 0);
      fp.writeBool(w, "PageDown", l.PageDown != 0);
      fp.writeBool(w, "StepUp", l.StepUp != 0);
      fp.writeBool(w, "StepDown", l.StepDown != 0);
      fp.writeReal(w, "RangeStart", l.RangeStart);
      fp.writeReal(w, "RangeEnd", l.RangeEnd);
      {
        Node sizes(w, "Group", "struc_2->Recipe.List.Sizes");
        for (int i = 0; i < 20; ++i) {
          std::snprintf(index, sizeof index, "[%d]", i);
          fp.writeUint(w, index, l.Sizes[i]);
        }
      }
      // This group needs no braces of its own: it is the last one in List and ends with it, the
      // later declared node first. A member of List added after it would need them.
      Node times(w, "Group", "struc_2->Recipe.List.LastModified");
      for (int i = 0; i < 20; ++i) {
        std::snprintf(index, sizeof index, "[%d]", i);
        fieldText(fp, w, index, l.LastModified[i]);
      }
    }
    // The List node has ended at the brace above, so these values belong to Recipe again.
    fp.writeBool(w, "Load", r.Load != 0);
    fp.writeBool(w, "Save", r.Save != 0);
    fieldText(fp, w, "Filter", r.Filter);
    fp.writeInt(w, "SortOrder", static_cast<int32_t>(r.SortOrder));
    fp.writeBool(w, "Refresh", r.Refresh != 0);
    fp.writeBool(w, "UpdateNotification", r.UpdateNotification != 0);
    fp.writeBool(w, "Delete", r.Delete != 0);
    fp.writeBool(w, "Rename", r.Rename != 0);
    fieldText(fp, w, "NewFileName", r.NewFileName);
    // The last group of Recipe, ended by the enclosing brace. The preview header is embedded in
    // the screen's structure, so unlike in headerElement there is no pointer to check.
    Node header(w, "Group", "struc_2->Recipe.Header");
    fieldText(fp, w, "Name", r.Header.Name);
    fieldText(fp, w, "Description", r.Header.Description);
    fieldText(fp, w, "Version", r.Header.Version);
    fp.writeUint(w, "DateTime", r.Header.DateTime);
  }
  {
    Node n(w, "Group", "struc_2->New");
    fieldText(fp, w, "FileName", ui->New.FileName);
    fp.writeBool(w, "Create", ui->New.Create != 0);
  }
  {
    Node m(w, "Group", "struc_2->MessageBox");
    // The layer status is written as one number with its bits combined: hidden is 1, locked is 2,
    // and both together show as 3.
    fp.writeUint(w, "LayerStatus", ui->MessageBox.LayerStatus);
    fp.writeInt(w, "Type", static_cast<int32_t>(ui->MessageBox.Type));
    fp.writeBool(w, "Confirm", ui->MessageBox.Confirm != 0);
    fp.writeBool(w, "Cancel", ui->MessageBox.Cancel != 0);
  }
  // Written after the MessageBox group has closed, which puts it directly below UIConnect, where
  // the description lists it.
  fp.writeUint(w, "DefaultLayerStatus", ui->DefaultLayerStatus);
}

void webServiceFBcyclicKsRecipeUI(IFaceplateService& fp, IDataWriter& w, uint32_t address) {
  if (address == 0) return (void)fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
  const auto& fb = *reinterpret_cast<const KsRecipeUI_typ*>(static_cast<uintptr_t>(address));
  {
    Node e(w, "Element", "KsRecipeUI");
    {
      Node in(w, "Group", "In");
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb.Enable != 0);
      fp.writeBool(w, "ErrorReset", fb.ErrorReset != 0);
      // UISetup and UIConnect get their content further down, as separate elements after the link.
      fp.writeText(w, "UISetup", "");
      fp.writeText(w, "UIConnect", "");
    }
    Node out(w, "Group", "Out");
    fp.writeBool(w, "Active", fb.Active != 0);
    fp.writeBool(w, "Error", fb.Error != 0);
    fp.writeInt(w, "StatusID", fb.StatusID);
    fp.writeText(w, "Info", "");
  }
  linkElement(fp, w, fb.KsLink);
  {
    // UISetup is part of the instance and needs no null check. These are the inputs as they stand
    // now; the block reads them once when it starts, so a later change shows here although the
    // running block does not use it yet.
    const KsRecipeUISetupType& s = fb.UISetup;
    Node e(w, "Element", "UISetup", "KsRecipeUISetupType");
    fp.writeUint(w, "RecipeListSize", s.RecipeListSize);
    // The one-byte USINT goes out as a number through writeUint, not as a character.
    fp.writeUint(w, "RecipeListScrollWindow", s.RecipeListScrollWindow);
    {
      Node c(w, "Group", "pFB->UISetup.Confirmation");
      fp.writeBool(w, "RecipeLoad", s.Confirmation.RecipeLoad != 0);
      fp.writeBool(w, "RecipeSave", s.Confirmation.RecipeSave != 0);
      fp.writeBool(w, "RecipeCreate", s.Confirmation.RecipeCreate != 0);
      fp.writeBool(w, "RecipeDelete", s.Confirmation.RecipeDelete != 0);
      fp.writeBool(w, "RecipeRename", s.Confirmation.RecipeRename != 0);
    }
    fp.writeBool(w, "AutoLoadHeader", s.AutoLoadHeader != 0);
  }
  // The braces above have ended the UISetup element, so UIConnect follows beside it.
  screenElement(fp, w, fb.UIConnect);
  Node e(w, "Element", "Info", "KsRecipeInfoType");
  diagGroup(fp, w, fb.Info.Diag);
}

}  // namespace

// The handlers stand outside the unnamed namespace so that other sources can refer to them. The
// first reader is part of the common signature and is not used.
void webServiceFBKsRecipeXml(kest::IDataReader*, IDataWriter& answer, kest::IDataReader& query, uint32_t argument) {
  kest::Faceplate::answer(getCom(), answer, query, argument, webServiceFBinitKsRecipeXml,
                          webServiceFBcyclicKsRecipeXml);
}

void webServiceFBKsRecipeCsv(kest::IDataReader*, IDataWriter& answer, kest::IDataReader& query, uint32_t argument) {
  // The description and value functions of all blocks have equal signatures, so a pair taken from
  // two different blocks would still compile; both must name the block of the handler.
  kest::Faceplate::answer(getCom(), answer, query, argument, webServiceFBinitKsRecipeCsv,
                          webServiceFBcyclicKsRecipeCsv);
}

void webServiceFBKsRecipeRegPar(kest::IDataReader*, IDataWriter& answer, kest::IDataReader& query,
                                uint32_t argument) {
  kest::Faceplate::answer(getCom(), answer, query, argument, webServiceFBinitKsRecipeRegPar,
                          webServiceFBcyclicKsRecipeRegPar);
}

void webServiceFBKsRecipeRegParSync(kest::IDataReader*, IDataWriter& answer, kest::IDataReader& query,
                                    uint32_t argument) {
  kest::Faceplate::answer(getCom(), answer, query, argument, webServiceFBinitKsRecipeRegParSync,
                          webServiceFBcyclicKsRecipeRegParSync);
}

void webServiceFBKsRecipeUI(kest::IDataReader*, IDataWriter& answer, kest::IDataReader& query, uint32_t argument) {
  // The value function receives an address and treats it as a KsRecipeUI_typ, so this handler must
  // be connected for instances of that block alone.
  kest::Faceplate::answer(getCom(), answer, query, argument, webServiceFBinitKsRecipeUI, webServiceFBcyclicKsRecipeUI);
}

}  // namespace ksrecipe
