// The faceplates of the library's seven blocks: each block's inputs and outputs with
// their kinds, the type elements of its interface reply in order, and its three
// functions (the dispatcher that the adapter hands the faceplate service, the
// interface reply and the value reply).
#include <cstddef>
#include "FaceplateModel.hpp"
#include "FaceplateTypes.hpp"
#include "Faceplates.hpp"
#include "KsWarden.h"

namespace kest {

namespace {

using namespace Warden::Faceplate;
namespace T = Warden::Faceplate::Types;

constexpr const char* kLinkNull = "pFB->KsLink Pointer is 0";
constexpr const char* kConnectNull = "pFB->UIConnect Pointer is 0";
constexpr const char* kConfigNull = "pFB->Configuration Pointer is 0";

#define M(B, n, k, t, c, l, pw) Member{#n, Kind::k, t, offsetof(B, n), c, l, "", pw}
#define IN(B, n, k, cat) BlockMember{M(B, n, k, nullptr, 0, 0, false), cat, 0, true, false, -1, nullptr}
#define OUT(B, n, k, cat) BlockMember{M(B, n, k, nullptr, 0, 0, false), cat, 0, false, false, -1, nullptr}
#define REF(B, n, t, cat, num, null) BlockMember{M(B, n, STRUCT, &t, 0, 0, false), cat, 0, true, true, num, null}
#define LINK(B) REF(B, KsLink, T::KsComIdentType, "par", 0, kLinkNull)
#define INFO(B, t) BlockMember{M(B, Info, STRUCT, &t, 0, 0, false), "cmd", 0, false, false, -1, nullptr}
#define STATUS_OUTS(B) OUT(B, Active, BOOL, "par"), OUT(B, Error, BOOL, "par"), OUT(B, StatusID, DINT, "par")
#define COUNT(a) (sizeof a / sizeof a[0])

// KsWardenLogin
const BlockMember kLogin[] = {
    LINK(KsWardenLogin_typ),
    IN(KsWardenLogin_typ, Enable, BOOL, "par"),
    IN(KsWardenLogin_typ, ErrorReset, BOOL, "par"),
    IN(KsWardenLogin_typ, LifeSign, DINT, "cyc"),
    IN(KsWardenLogin_typ, Login, BOOL, "cmd"),
    IN(KsWardenLogin_typ, Logout, BOOL, "cmd"),
    BlockMember{M(KsWardenLogin_typ, UserName, WSTRING, nullptr, 0, 0, false), "cmd", 0, true, true, -1, nullptr},
    BlockMember{M(KsWardenLogin_typ, Password, WSTRING, nullptr, 0, 0, true), "cmd", 0, true, true, -1, nullptr},
    STATUS_OUTS(KsWardenLogin_typ),
    OUT(KsWardenLogin_typ, CommandBusy, BOOL, "cmd"),
    OUT(KsWardenLogin_typ, CommandDone, BOOL, "cmd"),
    BlockMember{M(KsWardenLogin_typ, CurrentUser, WSTRING, nullptr, 0, 50, false), "cmd", 0, false, false, -1, nullptr},
    OUT(KsWardenLogin_typ, CurrentLevel, DINT, "cmd"),
    BlockMember{M(KsWardenLogin_typ, AccessRights, ENUM, &T::KsWardenAccessRightEnum, 20, 0, false), "cmd", 0, false,
                false, -1, nullptr},
    INFO(KsWardenLogin_typ, T::KsWardenLoginInfoType)};
const TypeDesc* const kLoginTypes[] = {&T::KsComIdentType,        &T::KsWardenAccessRightEnum, &T::KsWardenLoginInfoType,
                                       &T::KsWardenDiagType,      &T::KsWardenStatusIDType,    &T::KsWardenErrorEnum,
                                       &T::KsComSeveritiesEnum};
const BlockDesc kLoginBlock{"KsWardenLogin", kLogin, COUNT(kLogin), kLoginTypes, COUNT(kLoginTypes), "AccessRights"};

// KsWardenLoginUI
const BlockMember kLoginUI[] = {LINK(KsWardenLoginUI_typ),
                                IN(KsWardenLoginUI_typ, Enable, BOOL, "par"),
                                IN(KsWardenLoginUI_typ, ErrorReset, BOOL, "par"),
                                REF(KsWardenLoginUI_typ, UIConnect, T::KsWardenLoginUIConnectType, "cmd", 1, kConnectNull),
                                STATUS_OUTS(KsWardenLoginUI_typ),
                                INFO(KsWardenLoginUI_typ, T::KsWardenInfoType)};
const TypeDesc* const kLoginUITypes[] = {
    &T::KsComIdentType,           &T::KsWardenLoginUIConnectType,     &T::KsWardenInfoType,
    &T::KsWardenUIStatusEnum,     &T::KsWardenLoginUILoginType,       &T::KsWardenLoginUIPwdType,
    &T::KsWardenUIMessageBoxType, &T::KsWardenDiagType,               &T::KsWardenLoginUIPwdDlgType,
    &T::KsWardenUIMessageEnum,    &T::KsWardenStatusIDType,           &T::KsWardenUIPasswordCriteriaEnum,
    &T::KsWardenErrorEnum,        &T::KsComSeveritiesEnum};
const BlockDesc kLoginUIBlock{"KsWardenLoginUI", kLoginUI, COUNT(kLoginUI), kLoginUITypes, COUNT(kLoginUITypes), nullptr};

// KsWardenManagerUI
const BlockMember kManagerUI[] = {
    LINK(KsWardenManagerUI_typ),
    IN(KsWardenManagerUI_typ, Enable, BOOL, "par"),
    IN(KsWardenManagerUI_typ, ErrorReset, BOOL, "par"),
    BlockMember{M(KsWardenManagerUI_typ, UISetup, STRUCT, &T::KsWardenMgrUISetupType, 0, 0, false), "par", 0, true,
                false, 1, nullptr},
    REF(KsWardenManagerUI_typ, UIConnect, T::KsWardenMgrUIConnectType, "cmd", 2, kConnectNull),
    STATUS_OUTS(KsWardenManagerUI_typ),
    INFO(KsWardenManagerUI_typ, T::KsWardenInfoType)};
const TypeDesc* const kManagerUITypes[] = {
    &T::KsComIdentType,           &T::KsWardenMgrUISetupType,      &T::KsWardenMgrUIConnectType,
    &T::KsWardenInfoType,         &T::KsWardenMgrUISetupConfirmType, &T::KsWardenUIStatusEnum,
    &T::KsWardenMgrUIUserType,    &T::KsWardenMgrUIRoleType,       &T::KsWardenUIMessageBoxType,
    &T::KsWardenMgrUIExportType,  &T::KsWardenMgrUIImportType,     &T::KsWardenDiagType,
    &T::KsWardenMgrUIUserListType, &T::KsWardenMgrUIUserInfoType,  &T::KsWardenMgrUICreateType,
    &T::KsWardenMgrUIRoleListType, &T::KsWardenMgrUIRoleInfoType,  &T::KsWardenMgrUIRoleEditType,
    &T::KsWardenMgrUIRoleCreateType, &T::KsWardenMgrUIRoleSelectType, &T::KsWardenUIMessageEnum,
    &T::KsWardenMgrUIExportDlgType, &T::KsWardenMgrUIImportDlgType, &T::KsWardenMgrUIImportConfirmType,
    &T::KsWardenStatusIDType,     &T::KsWardenMgrUICreateDlgType,  &T::KsWardenAccessRightEnum,
    &T::KsWardenMgrUIRoleDlgType, &T::KsWardenMgrUIRoleCreateDlgType, &T::KsWardenMgrUIImportListType,
    &T::KsWardenMgrUIImportConfirmEnum, &T::KsWardenErrorEnum,     &T::KsComSeveritiesEnum,
    &T::KsWardenUIPasswordCriteriaEnum};
const BlockDesc kManagerUIBlock{"KsWardenManagerUI", kManagerUI, COUNT(kManagerUI), kManagerUITypes,
                                COUNT(kManagerUITypes), nullptr};

// KsWardenSignature
const BlockMember kSignature[] = {LINK(KsWardenSignature_typ),
                                  IN(KsWardenSignature_typ, Enable, BOOL, "par"),
                                  IN(KsWardenSignature_typ, ErrorReset, BOOL, "par"),
                                  STATUS_OUTS(KsWardenSignature_typ),
                                  OUT(KsWardenSignature_typ, ActionID, DINT, "cmd"),
                                  OUT(KsWardenSignature_typ, Released, BOOL, "cmd"),
                                  OUT(KsWardenSignature_typ, Rejected, BOOL, "cmd"),
                                  INFO(KsWardenSignature_typ, T::KsWardenInfoType)};
const TypeDesc* const kSignatureTypes[] = {&T::KsComIdentType,       &T::KsWardenInfoType,  &T::KsWardenDiagType,
                                           &T::KsWardenStatusIDType, &T::KsWardenErrorEnum, &T::KsComSeveritiesEnum};
const BlockDesc kSignatureBlock{"KsWardenSignature", kSignature, COUNT(kSignature), kSignatureTypes,
                                COUNT(kSignatureTypes), nullptr};

// KsWardenSignatureUI
const BlockMember kSignatureUI[] = {
    LINK(KsWardenSignatureUI_typ),
    IN(KsWardenSignatureUI_typ, Enable, BOOL, "par"),
    IN(KsWardenSignatureUI_typ, SignAction, DINT, "par"),
    IN(KsWardenSignatureUI_typ, ErrorReset, BOOL, "par"),
    REF(KsWardenSignatureUI_typ, UIConnect, T::KsWardenSignatureUIConnectType, "cmd", 1, kConnectNull),
    STATUS_OUTS(KsWardenSignatureUI_typ),
    INFO(KsWardenSignatureUI_typ, T::KsWardenInfoType)};
const TypeDesc* const kSignatureUITypes[] = {
    &T::KsComIdentType,        &T::KsWardenSignatureUIConnectType, &T::KsWardenInfoType,
    &T::KsWardenUIStatusEnum,  &T::KsWardenSignatureUIDlgType,     &T::KsWardenUIMessageBoxType,
    &T::KsWardenDiagType,      &T::KsWardenUIMessageEnum,          &T::KsWardenStatusIDType,
    &T::KsWardenErrorEnum,     &T::KsComSeveritiesEnum};
const BlockDesc kSignatureUIBlock{"KsWardenSignatureUI", kSignatureUI, COUNT(kSignatureUI), kSignatureUITypes,
                                  COUNT(kSignatureUITypes), nullptr};

// KsWardenConfig
const BlockMember kConfig[] = {IN(KsWardenConfig_typ, Enable, BOOL, "par"),
                               IN(KsWardenConfig_typ, ErrorReset, BOOL, "par"),
                               REF(KsWardenConfig_typ, Configuration, T::KsWardenConfigType, "par", 0, kConfigNull),
                               IN(KsWardenConfig_typ, Load, BOOL, "cmd"),
                               IN(KsWardenConfig_typ, Save, BOOL, "cmd"),
                               STATUS_OUTS(KsWardenConfig_typ),
                               BlockMember{M(KsWardenConfig_typ, CommandBusy, BOOL, nullptr, 0, 0, false), "cmd", 1,
                                           false, false, -1, nullptr},
                               OUT(KsWardenConfig_typ, CommandDone, BOOL, "cmd"),
                               INFO(KsWardenConfig_typ, T::KsWardenInfoType)};
const TypeDesc* const kConfigTypes[] = {&T::KsWardenConfigType,   &T::KsWardenInfoType,     &T::KsWardenImportModeEnum,
                                        &T::KsWardenDiagType,     &T::KsWardenStatusIDType, &T::KsWardenErrorEnum,
                                        &T::KsComSeveritiesEnum};
const BlockDesc kConfigBlock{"KsWardenConfig", kConfig, COUNT(kConfig), kConfigTypes, COUNT(kConfigTypes), nullptr};

// KsWardenLoginConfig
const BlockMember kLoginConfig[] = {
    LINK(KsWardenLoginConfig_typ),
    IN(KsWardenLoginConfig_typ, Enable, BOOL, "par"),
    IN(KsWardenLoginConfig_typ, ErrorReset, BOOL, "par"),
    REF(KsWardenLoginConfig_typ, Configuration, T::KsWardenLoginConfigType, "par", 1, kConfigNull),
    IN(KsWardenLoginConfig_typ, Load, BOOL, "cmd"),
    IN(KsWardenLoginConfig_typ, Save, BOOL, "cmd"),
    STATUS_OUTS(KsWardenLoginConfig_typ),
    BlockMember{M(KsWardenLoginConfig_typ, CommandBusy, BOOL, nullptr, 0, 0, false), "cmd", 1, false, false, -1,
                nullptr},
    OUT(KsWardenLoginConfig_typ, CommandDone, BOOL, "cmd"),
    INFO(KsWardenLoginConfig_typ, T::KsWardenInfoType)};
const TypeDesc* const kLoginConfigTypes[] = {&T::KsComIdentType,       &T::KsWardenLoginConfigType, &T::KsWardenInfoType,
                                             &T::KsWardenDiagType,     &T::KsWardenStatusIDType,    &T::KsWardenErrorEnum,
                                             &T::KsComSeveritiesEnum};
const BlockDesc kLoginConfigBlock{"KsWardenLoginConfig", kLoginConfig, COUNT(kLoginConfig), kLoginConfigTypes,
                                  COUNT(kLoginConfigTypes), nullptr};

}  // namespace

#define KSWARDEN_FACEPLATE_DEFINE(Block, desc)                                                                  \
  void webServiceFBinit##Block(const Tavik::Pointer<IFaceplateService>& faceplate, IDataWriter& answer) {       \
    writeInit(*faceplate, answer, desc);                                                                        \
  }                                                                                                             \
  void webServiceFBcyclic##Block(const Tavik::Pointer<IFaceplateService>& faceplate, IDataWriter& answer,      \
                                 uint32_t argument) {                                                           \
    writeCyclic(*faceplate, answer, desc, argument);                                                            \
  }                                                                                                             \
  void webServiceFB##Block(IDataReader* request, IDataWriter& answer, IDataReader& query, uint32_t argument) { \
    (void)request;                                                                                              \
    dispatch(desc, answer, query, argument, &webServiceFBinit##Block, &webServiceFBcyclic##Block);              \
  }

KSWARDEN_FACEPLATE_DEFINE(KsWardenLogin, kLoginBlock)
KSWARDEN_FACEPLATE_DEFINE(KsWardenLoginUI, kLoginUIBlock)
KSWARDEN_FACEPLATE_DEFINE(KsWardenManagerUI, kManagerUIBlock)
KSWARDEN_FACEPLATE_DEFINE(KsWardenSignature, kSignatureBlock)
KSWARDEN_FACEPLATE_DEFINE(KsWardenSignatureUI, kSignatureUIBlock)
KSWARDEN_FACEPLATE_DEFINE(KsWardenConfig, kConfigBlock)
KSWARDEN_FACEPLATE_DEFINE(KsWardenLoginConfig, kLoginConfigBlock)

}  // namespace kest
