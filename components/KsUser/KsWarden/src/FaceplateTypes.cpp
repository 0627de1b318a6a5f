// The type tables of the faceplate replies (see FaceplateTypes.hpp). Members that the
// faceplate description leaves out (a user's password expiration and additional data)
// are not listed; KsWardenMgrUISetupType is listed in the description's order.
#include "FaceplateTypes.hpp"
#include <cstddef>
#include "KsWarden.h"

namespace kest {
namespace Warden {
namespace Faceplate {
namespace Types {

#define ROW(S, n, k, t, c, l, d, p) {#n, Kind::k, t, offsetof(::S, n), c, l, d, p}
#define V(S, n, k) ROW(S, n, k, nullptr, 0, 0, "", false)
#define VD(S, n, k, d) ROW(S, n, k, nullptr, 0, 0, d, false)
#define E(S, n, t) ROW(S, n, ENUM, &t, 0, 0, "", false)
#define ED(S, n, t, d) ROW(S, n, ENUM, &t, 0, 0, d, false)
#define ST(S, n, t) ROW(S, n, STRUCT, &t, 0, 0, "", false)
#define A(S, n, k, c) ROW(S, n, k, nullptr, c, 0, "", false)
#define AE(S, n, t, c) ROW(S, n, ENUM, &t, c, 0, "", false)
#define W(S, n, l) ROW(S, n, WSTRING, nullptr, 0, l, "", false)
#define WP(S, n, l) ROW(S, n, WSTRING, nullptr, 0, l, "", true)
#define WA(S, n, l, c) ROW(S, n, WSTRING, nullptr, c, l, "", false)
#define S_(S, n, l) ROW(S, n, STRING, nullptr, 0, l, "", false)
#define SD(S, n, l, d) ROW(S, n, STRING, nullptr, 0, l, d, false)
#define SA(S, n, l, c) ROW(S, n, STRING, nullptr, c, l, "", false)
#define STRUC(name, rows) const TypeDesc name{#name, sizeof(::name), rows, sizeof rows / sizeof rows[0], nullptr, 0}
#define ENUMT(name, rows) const TypeDesc name{#name, 4, nullptr, 0, rows, sizeof rows / sizeof rows[0]}

namespace {
const Enumerator kSeverities[] = {{"ksCOM_SEV_SUCCESS", ksCOM_SEV_SUCCESS},
                                  {"ksCOM_SEV_INFORMATIONAL", ksCOM_SEV_INFORMATIONAL},
                                  {"ksCOM_SEV_WARNING", ksCOM_SEV_WARNING},
                                  {"ksCOM_SEV_ERROR", ksCOM_SEV_ERROR}};
const Enumerator kErrors[] = {
    {"ksWARDEN_NO_ERROR", ksWARDEN_NO_ERROR},
    {"ksWARDEN_ERR_ACTIVATION", ksWARDEN_ERR_ACTIVATION},
    {"ksWARDEN_ERR_KSLINK_NULL", ksWARDEN_ERR_KSLINK_NULL},
    {"ksWARDEN_ERR_KSLINK_INVALID", ksWARDEN_ERR_KSLINK_INVALID},
    {"ksWARDEN_ERR_KSLINK_CHANGED", ksWARDEN_ERR_KSLINK_CHANGED},
    {"ksWARDEN_ERR_KSLINK_CORRUPT", ksWARDEN_ERR_KSLINK_CORRUPT},
    {"ksWARDEN_ERR_KSLINK_IN_USE", ksWARDEN_ERR_KSLINK_IN_USE},
    {"ksWARDEN_ERR_PAR_NULL", ksWARDEN_ERR_PAR_NULL},
    {"ksWARDEN_ERR_CONFIG_NULL", ksWARDEN_ERR_CONFIG_NULL},
    {"ksWARDEN_ERR_CONFIG_NO_PV", ksWARDEN_ERR_CONFIG_NO_PV},
    {"ksWARDEN_ERR_CONFIG_LOAD", ksWARDEN_ERR_CONFIG_LOAD},
    {"ksWARDEN_WRN_CONFIG_LOAD", ksWARDEN_WRN_CONFIG_LOAD},
    {"ksWARDEN_ERR_CONFIG_SAVE", ksWARDEN_ERR_CONFIG_SAVE},
    {"ksWARDEN_ERR_CONFIG_INVALID", ksWARDEN_ERR_CONFIG_INVALID},
    {"ksWARDEN_ERR_PASSWORD_INCORRECT", ksWARDEN_ERR_PASSWORD_INCORRECT},
    {"ksWARDEN_ERR_USER_NOT_EXISTING", ksWARDEN_ERR_USER_NOT_EXISTING},
    {"ksWARDEN_ERR_USER_EXISTS", ksWARDEN_ERR_USER_EXISTS},
    {"ksWARDEN_ERR_LOGIN_ID_INVALID", ksWARDEN_ERR_LOGIN_ID_INVALID},
    {"ksWARDEN_ERR_ADMIN_INVALID", ksWARDEN_ERR_ADMIN_INVALID},
    {"ksWARDEN_ERR_INSUFFICIENT_RIGHTS", ksWARDEN_ERR_INSUFFICIENT_RIGHTS},
    {"ksWARDEN_ERR_ROLE_NOT_PRESENT", ksWARDEN_ERR_ROLE_NOT_PRESENT},
    {"ksWARDEN_ERR_PASSWORD_WEAK", ksWARDEN_ERR_PASSWORD_WEAK},
    {"ksWARDEN_ERR_USER_IS_LOCKED", ksWARDEN_ERR_USER_IS_LOCKED},
    {"ksWARDEN_ERR_PASSWORD_CHANGE_REQ", ksWARDEN_ERR_PASSWORD_CHANGE_REQ},
    {"ksWARDEN_ERR_TOO_MANY_LOGINS", ksWARDEN_ERR_TOO_MANY_LOGINS},
    {"ksWARDEN_ERR_NO_ADMIN_RIGHTS", ksWARDEN_ERR_NO_ADMIN_RIGHTS},
    {"ksWARDEN_ERR_LOGIN_INST_EXISTS", ksWARDEN_ERR_LOGIN_INST_EXISTS},
    {"ksWARDEN_ERR_NOT_LOGGED_IN", ksWARDEN_ERR_NOT_LOGGED_IN},
    {"ksWARDEN_ERR_PASSWORD_IDENTICAL", ksWARDEN_ERR_PASSWORD_IDENTICAL},
    {"ksWARDEN_ERR_LOGIN_ID_EXISTS", ksWARDEN_ERR_LOGIN_ID_EXISTS},
    {"ksWARDEN_WRN_PASSWORD_CHANGE_REQ", ksWARDEN_WRN_PASSWORD_CHANGE_REQ},
    {"ksWARDEN_ERR_ROLE_INDEX_NOT_OK", ksWARDEN_ERR_ROLE_INDEX_NOT_OK},
    {"ksWARDEN_ERR_NO_ROLENAME", ksWARDEN_ERR_NO_ROLENAME},
    {"ksWARDEN_ERR_LOGGED_IN", ksWARDEN_ERR_LOGGED_IN},
    {"ksWARDEN_ERR_MISSING_UICONNECT", ksWARDEN_ERR_MISSING_UICONNECT},
    {"ksWARDEN_ERR_NO_USERNAME", ksWARDEN_ERR_NO_USERNAME},
    {"ksWARDEN_ERR_NO_PASSWORD", ksWARDEN_ERR_NO_PASSWORD},
    {"ksWARDEN_ERR_MISSING_LOGIN", ksWARDEN_ERR_MISSING_LOGIN},
    {"ksWARDEN_ERR_PASSWORD_CONFIRM", ksWARDEN_ERR_PASSWORD_CONFIRM},
    {"ksWARDEN_ERR_NO_SUCH_SYSRIGHT", ksWARDEN_ERR_NO_SUCH_SYSRIGHT},
    {"ksWARDEN_ERR_IMPORT_DATA", ksWARDEN_ERR_IMPORT_DATA},
    {"ksWARDEN_ERR_LOAD_IMPORT_FILE", ksWARDEN_ERR_LOAD_IMPORT_FILE},
    {"ksWARDEN_ERR_SAVE_EXPORT_FILE", ksWARDEN_ERR_SAVE_EXPORT_FILE},
    {"ksWARDEN_ERR_ROLENAME_TOO_LONG", ksWARDEN_ERR_ROLENAME_TOO_LONG},
    {"ksWARDEN_ERR_USERNAME_TOO_LONG", ksWARDEN_ERR_USERNAME_TOO_LONG},
    {"ksWARDEN_ERR_PASSWORD_TOO_LONG", ksWARDEN_ERR_PASSWORD_TOO_LONG},
    {"ksWARDEN_INF_WAIT_LOGIN_FB", ksWARDEN_INF_WAIT_LOGIN_FB},
    {"ksWARDEN_ERR_USERNAME_TOO_SHORT", ksWARDEN_ERR_USERNAME_TOO_SHORT},
    {"ksWARDEN_ERR_ROLE_EXISTS", ksWARDEN_ERR_ROLE_EXISTS},
    {"ksWARDEN_ERR_FAILED_SIGNATURES", ksWARDEN_ERR_FAILED_SIGNATURES},
    {"ksWARDEN_ERR_SIGNATURE_BUSY", ksWARDEN_ERR_SIGNATURE_BUSY},
    {"ksWARDEN_ERR_PASSWORD_REPEAT", ksWARDEN_ERR_PASSWORD_REPEAT},
    {"ksWARDEN_ERR_IMPORT_FILE_FORMAT", ksWARDEN_ERR_IMPORT_FILE_FORMAT},
};
const Enumerator kRights[] = {{"ksWARDEN_ACCESS_UNDEFINED", ksWARDEN_ACCESS_UNDEFINED},
                              {"ksWARDEN_ACCESS_NONE", ksWARDEN_ACCESS_NONE},
                              {"ksWARDEN_ACCESS_VIEW", ksWARDEN_ACCESS_VIEW},
                              {"ksWARDEN_ACCESS_ACTUATE", ksWARDEN_ACCESS_ACTUATE},
                              {"ksWARDEN_ACCESS_FULL", ksWARDEN_ACCESS_FULL}};
const Enumerator kImportModes[] = {{"ksWARDEN_IMPORT_SKIP", ksWARDEN_IMPORT_SKIP},
                                   {"ksWARDEN_IMPORT_IGNORE_EXISITNG", ksWARDEN_IMPORT_IGNORE_EXISITNG},
                                   {"ksWARDEN_IMPORT_OVERWRITE", ksWARDEN_IMPORT_OVERWRITE},
                                   {"ksWARDEN_IMPORT_OVERWRITE_ONLY", ksWARDEN_IMPORT_OVERWRITE_ONLY},
                                   {"ksWARDEN_IMPORT_REMOVE_EXISTING", ksWARDEN_IMPORT_REMOVE_EXISTING}};
const Enumerator kUIStatus[] = {{"ksWARDEN_UI_STATUS_IDLE", ksWARDEN_UI_STATUS_IDLE},
                                {"ksWARDEN_UI_STATUS_WAIT_DLG", ksWARDEN_UI_STATUS_WAIT_DLG},
                                {"ksWARDEN_UI_STATUS_EXECUTE", ksWARDEN_UI_STATUS_EXECUTE},
                                {"ksWARDEN_UI_STATUS_ERROR", ksWARDEN_UI_STATUS_ERROR}};
const Enumerator kMessages[] = {{"ksWARDEN_MSG_NONE", ksWARDEN_MSG_NONE},
                                {"ksWARDEN_MSG_ERROR", ksWARDEN_MSG_ERROR},
                                {"ksWARDEN_MSG_CONFIRM_DELETE", ksWARDEN_MSG_CONFIRM_DELETE},
                                {"ksWARDEN_MSG_CONFIRM_LOCK", ksWARDEN_MSG_CONFIRM_LOCK},
                                {"ksWARDEN_MSG_CONFIRM_UNLOCK", ksWARDEN_MSG_CONFIRM_UNLOCK},
                                {"ksWARDEN_MSG_CONFIRM_ROLE_DELETE", ksWARDEN_MSG_CONFIRM_ROLE_DELETE}};
const Enumerator kCriteria[] = {{"ksWARDEN_PASSWORD_CRIT_NONE", ksWARDEN_PASSWORD_CRIT_NONE},
                                {"ksWARDEN_PASSWORD_CRIT_LENGTH", ksWARDEN_PASSWORD_CRIT_LENGTH},
                                {"ksWARDEN_PASSWORD_CRIT_ALPHA", ksWARDEN_PASSWORD_CRIT_ALPHA},
                                {"ksWARDEN_PASSWORD_CRIT_CASE", ksWARDEN_PASSWORD_CRIT_CASE},
                                {"ksWARDEN_PASSWORD_CRIT_SPECIAL", ksWARDEN_PASSWORD_CRIT_SPECIAL}};
const Enumerator kConfirm[] = {{"ksWARDEN_CONFIRM_USER", ksWARDEN_CONFIRM_USER},
                               {"ksWARDEN_CONFIRM_ROLE", ksWARDEN_CONFIRM_ROLE}};
}  // namespace

ENUMT(KsComSeveritiesEnum, kSeverities);
ENUMT(KsWardenErrorEnum, kErrors);
ENUMT(KsWardenAccessRightEnum, kRights);
ENUMT(KsWardenImportModeEnum, kImportModes);
ENUMT(KsWardenUIStatusEnum, kUIStatus);
ENUMT(KsWardenUIMessageEnum, kMessages);
ENUMT(KsWardenUIPasswordCriteriaEnum, kCriteria);
ENUMT(KsWardenMgrUIImportConfirmEnum, kConfirm);

namespace {
const Member kIdent[] = {A(KsComIdentType, Internal, UDINT, 2)};
const Member kStatusID[] = {E(KsWardenStatusIDType, ID, KsWardenErrorEnum),
                            E(KsWardenStatusIDType, Severity, KsComSeveritiesEnum), V(KsWardenStatusIDType, Code, UINT)};
}  // namespace
STRUC(KsComIdentType, kIdent);
STRUC(KsWardenStatusIDType, kStatusID);
namespace {
const Member kDiag[] = {ST(KsWardenDiagType, StatusID, KsWardenStatusIDType)};
}  // namespace
STRUC(KsWardenDiagType, kDiag);
namespace {
const Member kInfo[] = {ST(KsWardenInfoType, Diag, KsWardenDiagType)};
const Member kLoginInfo[] = {V(KsWardenLoginInfoType, AutoLogoutRemain, TIME),
                             ST(KsWardenLoginInfoType, Diag, KsWardenDiagType)};
const Member kConfig[] = {
    VD(KsWardenConfigType, NoDelete, BOOL, "TRUE"),
    VD(KsWardenConfigType, PasswordChangeReq, BOOL, "FALSE"),
    VD(KsWardenConfigType, PasswordCase, BOOL, "FALSE"),
    VD(KsWardenConfigType, PasswordAlpha, BOOL, "TRUE"),
    VD(KsWardenConfigType, PasswordLength, UINT, "5"),
    VD(KsWardenConfigType, LoginAttempts, UINT, "3"),
    VD(KsWardenConfigType, PasswordChangeInterval, DINT, "0"),
    VD(KsWardenConfigType, UserExpirationTime, DINT, "0"),
    VD(KsWardenConfigType, UserNameLength, UINT, "1"),
    VD(KsWardenConfigType, SignAttempts, UINT, "3"),
    VD(KsWardenConfigType, PasswordHistory, UINT, "0"),
    VD(KsWardenConfigType, PasswordSpecial, BOOL, "FALSE"),
    VD(KsWardenConfigType, EditSameLevel, BOOL, "FALSE"),
    ED(KsWardenConfigType, ImportUser, KsWardenImportModeEnum, "ksWARDEN_IMPORT_OVERWRITE"),
    ED(KsWardenConfigType, ImportRole, KsWardenImportModeEnum, "ksWARDEN_IMPORT_OVERWRITE"),
    VD(KsWardenConfigType, ImportUnchecked, BOOL, "FALSE")};
const Member kLoginConfig[] = {VD(KsWardenLoginConfigType, AutoLogout, DINT, "600")};
const Member kMessageBox[] = {V(KsWardenUIMessageBoxType, LayerStatus, UINT),
                              E(KsWardenUIMessageBoxType, Type, KsWardenUIMessageEnum),
                              V(KsWardenUIMessageBoxType, ErrorNumber, UINT), V(KsWardenUIMessageBoxType, Confirm, BOOL),
                              V(KsWardenUIMessageBoxType, Cancel, BOOL)};
}  // namespace
STRUC(KsWardenInfoType, kInfo);
STRUC(KsWardenLoginInfoType, kLoginInfo);
STRUC(KsWardenConfigType, kConfig);
STRUC(KsWardenLoginConfigType, kLoginConfig);
STRUC(KsWardenUIMessageBoxType, kMessageBox);

// Login screen
namespace {
const Member kLoginUILogin[] = {V(KsWardenLoginUILoginType, Login, BOOL), V(KsWardenLoginUILoginType, Logout, BOOL),
                                W(KsWardenLoginUILoginType, UserName, 50), WP(KsWardenLoginUILoginType, Password, 50)};
const Member kPwdDlg[] = {WP(KsWardenLoginUIPwdDlgType, OldPassword, 50),
                          WP(KsWardenLoginUIPwdDlgType, NewPassword, 50),
                          WP(KsWardenLoginUIPwdDlgType, ConfirmPassword, 50),
                          V(KsWardenLoginUIPwdDlgType, LayerStatus, UINT),
                          V(KsWardenLoginUIPwdDlgType, Confirm, BOOL),
                          V(KsWardenLoginUIPwdDlgType, Cancel, BOOL),
                          E(KsWardenLoginUIPwdDlgType, CriteriaNotMet, KsWardenUIPasswordCriteriaEnum),
                          V(KsWardenLoginUIPwdDlgType, NewPasswordOk, UINT),
                          V(KsWardenLoginUIPwdDlgType, ConfirmPasswordOk, UINT)};
}  // namespace
STRUC(KsWardenLoginUILoginType, kLoginUILogin);
STRUC(KsWardenLoginUIPwdDlgType, kPwdDlg);
namespace {
const Member kPwd[] = {V(KsWardenLoginUIPwdType, ShowDialog, BOOL), ST(KsWardenLoginUIPwdType, Dialog, KsWardenLoginUIPwdDlgType)};
}  // namespace
STRUC(KsWardenLoginUIPwdType, kPwd);
namespace {
const Member kLoginUIConnect[] = {E(KsWardenLoginUIConnectType, Status, KsWardenUIStatusEnum),
                                  W(KsWardenLoginUIConnectType, CurrentUser, 50),
                                  S_(KsWardenLoginUIConnectType, Language, 20),
                                  S_(KsWardenLoginUIConnectType, DisplayUnit, 20),
                                  V(KsWardenLoginUIConnectType, LoggedIn, BOOL),
                                  V(KsWardenLoginUIConnectType, UserLevel, DINT),
                                  ST(KsWardenLoginUIConnectType, Login, KsWardenLoginUILoginType),
                                  ST(KsWardenLoginUIConnectType, ChangePassword, KsWardenLoginUIPwdType),
                                  ST(KsWardenLoginUIConnectType, MessageBox, KsWardenUIMessageBoxType),
                                  V(KsWardenLoginUIConnectType, DefaultLayerStatus, UINT)};
}  // namespace
STRUC(KsWardenLoginUIConnectType, kLoginUIConnect);

// Signature screen
namespace {
const Member kSignDlg[] = {V(KsWardenSignatureUIDlgType, LayerStatus, UINT), W(KsWardenSignatureUIDlgType, UserName, 20),
                           WP(KsWardenSignatureUIDlgType, Password, 20), W(KsWardenSignatureUIDlgType, Comment, 100),
                           V(KsWardenSignatureUIDlgType, Confirm, BOOL), V(KsWardenSignatureUIDlgType, Cancel, BOOL)};
}  // namespace
STRUC(KsWardenSignatureUIDlgType, kSignDlg);
namespace {
const Member kSignConnect[] = {E(KsWardenSignatureUIConnectType, Status, KsWardenUIStatusEnum),
                               V(KsWardenSignatureUIConnectType, SignAction, DINT),
                               ST(KsWardenSignatureUIConnectType, Dialog, KsWardenSignatureUIDlgType),
                               ST(KsWardenSignatureUIConnectType, MessageBox, KsWardenUIMessageBoxType),
                               V(KsWardenSignatureUIConnectType, DefaultLayerStatus, UINT)};
}  // namespace
STRUC(KsWardenSignatureUIConnectType, kSignConnect);

// User-manager screen
namespace {
const Member kSetupConfirm[] = {V(KsWardenMgrUISetupConfirmType, OverwriteUser, BOOL),
                                V(KsWardenMgrUISetupConfirmType, OverwriteRole, BOOL)};
}  // namespace
STRUC(KsWardenMgrUISetupConfirmType, kSetupConfirm);
namespace {
const Member kSetup[] = {VD(KsWardenMgrUISetupType, UserListSize, UINT, "20"),
                         VD(KsWardenMgrUISetupType, RoleListSize, UINT, "10"),
                         VD(KsWardenMgrUISetupType, ScrollWindow, USINT, "1"),
                         SD(KsWardenMgrUISetupType, FileDevice, 20, "'HD'"),
                         SD(KsWardenMgrUISetupType, FileExtension, 20, "'usr'"),
                         ST(KsWardenMgrUISetupType, Confirmation, KsWardenMgrUISetupConfirmType)};
const Member kUserList[] = {WA(KsWardenMgrUIUserListType, UserNames, 50, 20),
                            A(KsWardenMgrUIUserListType, UserOptions, USINT, 20),
                            V(KsWardenMgrUIUserListType, MaxSelection, UINT),
                            V(KsWardenMgrUIUserListType, SelectedIndex, UINT),
                            V(KsWardenMgrUIUserListType, PageUp, BOOL),
                            V(KsWardenMgrUIUserListType, StepUp, BOOL),
                            V(KsWardenMgrUIUserListType, PageDown, BOOL),
                            V(KsWardenMgrUIUserListType, StepDown, BOOL),
                            V(KsWardenMgrUIUserListType, RangeStart, REAL),
                            V(KsWardenMgrUIUserListType, RangeEnd, REAL)};
const Member kUserInfo[] = {W(KsWardenMgrUIUserInfoType, UserName, 50),
                            W(KsWardenMgrUIUserInfoType, FullName, 100),
                            A(KsWardenMgrUIUserInfoType, Roles, UINT, 10),
                            V(KsWardenMgrUIUserInfoType, Locked, BOOL),
                            V(KsWardenMgrUIUserInfoType, Expired, BOOL),
                            V(KsWardenMgrUIUserInfoType, RemainingAttempts, USINT),
                            S_(KsWardenMgrUIUserInfoType, Language, 20),
                            S_(KsWardenMgrUIUserInfoType, DisplayUnit, 20),
                            V(KsWardenMgrUIUserInfoType, Creation, DATE_AND_TIME),
                            V(KsWardenMgrUIUserInfoType, FirstLogin, DATE_AND_TIME),
                            V(KsWardenMgrUIUserInfoType, LastLogin, DATE_AND_TIME)};
const Member kCreateDlg[] = {V(KsWardenMgrUICreateDlgType, LayerStatus, UINT),
                             W(KsWardenMgrUICreateDlgType, UserName, 50),
                             W(KsWardenMgrUICreateDlgType, FullName, 100),
                             A(KsWardenMgrUICreateDlgType, Roles, UINT, 10),
                             A(KsWardenMgrUICreateDlgType, RoleOption, USINT, 10),
                             WP(KsWardenMgrUICreateDlgType, NewPassword, 50),
                             WP(KsWardenMgrUICreateDlgType, ConfirmPassword, 50),
                             S_(KsWardenMgrUICreateDlgType, Language, 20),
                             S_(KsWardenMgrUICreateDlgType, DisplayUnit, 20),
                             E(KsWardenMgrUICreateDlgType, CriteriaNotMet, KsWardenUIPasswordCriteriaEnum),
                             V(KsWardenMgrUICreateDlgType, NewPasswordOk, UINT),
                             V(KsWardenMgrUICreateDlgType, ConfirmPasswordOk, UINT),
                             V(KsWardenMgrUICreateDlgType, UserNameOk, UINT),
                             V(KsWardenMgrUICreateDlgType, Confirm, BOOL),
                             V(KsWardenMgrUICreateDlgType, Cancel, BOOL)};
}  // namespace
STRUC(KsWardenMgrUISetupType, kSetup);
STRUC(KsWardenMgrUIUserListType, kUserList);
STRUC(KsWardenMgrUIUserInfoType, kUserInfo);
STRUC(KsWardenMgrUICreateDlgType, kCreateDlg);
namespace {
const Member kCreate[] = {V(KsWardenMgrUICreateType, ShowDialog, BOOL), V(KsWardenMgrUICreateType, Lock, BOOL),
                          ST(KsWardenMgrUICreateType, Dialog, KsWardenMgrUICreateDlgType)};
}  // namespace
STRUC(KsWardenMgrUICreateType, kCreate);
namespace {
const Member kUser[] = {ST(KsWardenMgrUIUserType, List, KsWardenMgrUIUserListType),
                        ST(KsWardenMgrUIUserType, Info, KsWardenMgrUIUserInfoType),
                        ST(KsWardenMgrUIUserType, Create, KsWardenMgrUICreateType),
                        ST(KsWardenMgrUIUserType, Edit, KsWardenMgrUICreateType),
                        V(KsWardenMgrUIUserType, Remove, BOOL), V(KsWardenMgrUIUserType, Lock, BOOL)};
const Member kRoleList[] = {WA(KsWardenMgrUIRoleListType, Names, 50, 10),
                            V(KsWardenMgrUIRoleListType, SelectedIndex, UINT),
                            V(KsWardenMgrUIRoleListType, MaxSelection, UINT),
                            V(KsWardenMgrUIRoleListType, PageUp, BOOL),
                            V(KsWardenMgrUIRoleListType, StepUp, BOOL),
                            V(KsWardenMgrUIRoleListType, PageDown, BOOL),
                            V(KsWardenMgrUIRoleListType, StepDown, BOOL),
                            V(KsWardenMgrUIRoleListType, RangeStart, REAL),
                            V(KsWardenMgrUIRoleListType, RangeEnd, REAL)};
const Member kRoleInfo[] = {W(KsWardenMgrUIRoleInfoType, Name, 50), V(KsWardenMgrUIRoleInfoType, Index, UINT),
                            V(KsWardenMgrUIRoleInfoType, Level, DINT), V(KsWardenMgrUIRoleInfoType, Admin, BOOL),
                            AE(KsWardenMgrUIRoleInfoType, AccessRights, KsWardenAccessRightEnum, 20)};
const Member kRoleDlg[] = {V(KsWardenMgrUIRoleDlgType, LayerStatus, UINT),
                           W(KsWardenMgrUIRoleDlgType, Name, 50),
                           V(KsWardenMgrUIRoleDlgType, Index, UINT),
                           V(KsWardenMgrUIRoleDlgType, Level, DINT),
                           V(KsWardenMgrUIRoleDlgType, LevelLimit, DINT),
                           V(KsWardenMgrUIRoleDlgType, Admin, BOOL),
                           AE(KsWardenMgrUIRoleDlgType, AccessRights, KsWardenAccessRightEnum, 20),
                           AE(KsWardenMgrUIRoleDlgType, AccessRightsLimit, KsWardenAccessRightEnum, 20),
                           V(KsWardenMgrUIRoleDlgType, Confirm, BOOL),
                           V(KsWardenMgrUIRoleDlgType, Cancel, BOOL)};
const Member kRoleCreateDlg[] = {V(KsWardenMgrUIRoleCreateDlgType, LayerStatus, UINT),
                                 W(KsWardenMgrUIRoleCreateDlgType, Name, 50),
                                 V(KsWardenMgrUIRoleCreateDlgType, Level, DINT),
                                 V(KsWardenMgrUIRoleCreateDlgType, LevelLimit, DINT),
                                 V(KsWardenMgrUIRoleCreateDlgType, Admin, BOOL),
                                 AE(KsWardenMgrUIRoleCreateDlgType, AccessRights, KsWardenAccessRightEnum, 20),
                                 AE(KsWardenMgrUIRoleCreateDlgType, AccessRightsLimit, KsWardenAccessRightEnum, 20),
                                 V(KsWardenMgrUIRoleCreateDlgType, Confirm, BOOL),
                                 V(KsWardenMgrUIRoleCreateDlgType, Cancel, BOOL)};
const Member kRoleSelect[] = {WA(KsWardenMgrUIRoleSelectType, Names, 20, 20),
                              V(KsWardenMgrUIRoleSelectType, MaxSelection, UINT)};
}  // namespace
STRUC(KsWardenMgrUIUserType, kUser);
STRUC(KsWardenMgrUIRoleListType, kRoleList);
STRUC(KsWardenMgrUIRoleInfoType, kRoleInfo);
STRUC(KsWardenMgrUIRoleDlgType, kRoleDlg);
STRUC(KsWardenMgrUIRoleCreateDlgType, kRoleCreateDlg);
STRUC(KsWardenMgrUIRoleSelectType, kRoleSelect);
namespace {
const Member kRoleEdit[] = {V(KsWardenMgrUIRoleEditType, ShowDialog, BOOL), V(KsWardenMgrUIRoleEditType, Lock, BOOL),
                            ST(KsWardenMgrUIRoleEditType, Dialog, KsWardenMgrUIRoleDlgType)};
const Member kRoleCreate[] = {V(KsWardenMgrUIRoleCreateType, ShowDialog, BOOL),
                              V(KsWardenMgrUIRoleCreateType, Lock, BOOL),
                              ST(KsWardenMgrUIRoleCreateType, Dialog, KsWardenMgrUIRoleCreateDlgType)};
}  // namespace
STRUC(KsWardenMgrUIRoleEditType, kRoleEdit);
STRUC(KsWardenMgrUIRoleCreateType, kRoleCreate);
namespace {
const Member kRole[] = {ST(KsWardenMgrUIRoleType, List, KsWardenMgrUIRoleListType),
                        ST(KsWardenMgrUIRoleType, Info, KsWardenMgrUIRoleInfoType),
                        ST(KsWardenMgrUIRoleType, Edit, KsWardenMgrUIRoleEditType),
                        ST(KsWardenMgrUIRoleType, Create, KsWardenMgrUIRoleCreateType),
                        V(KsWardenMgrUIRoleType, Remove, BOOL),
                        ST(KsWardenMgrUIRoleType, SelectList, KsWardenMgrUIRoleSelectType)};
const Member kExportDlg[] = {V(KsWardenMgrUIExportDlgType, LayerStatus, UINT), S_(KsWardenMgrUIExportDlgType, FileName, 255),
                             V(KsWardenMgrUIExportDlgType, Confirm, BOOL), V(KsWardenMgrUIExportDlgType, Cancel, BOOL)};
const Member kImportList[] = {SA(KsWardenMgrUIImportListType, FileNames, 255, 5),
                              V(KsWardenMgrUIImportListType, SelectedIndex, UINT),
                              V(KsWardenMgrUIImportListType, MaxSelection, UINT)};
const Member kImportConfirm[] = {V(KsWardenMgrUIImportConfirmType, LayerStatus, UINT),
                                 E(KsWardenMgrUIImportConfirmType, Type, KsWardenMgrUIImportConfirmEnum),
                                 W(KsWardenMgrUIImportConfirmType, Name, 20),
                                 V(KsWardenMgrUIImportConfirmType, NumberOfConflicts, UINT),
                                 V(KsWardenMgrUIImportConfirmType, ApplyForAll, BOOL),
                                 V(KsWardenMgrUIImportConfirmType, Confirm, BOOL),
                                 V(KsWardenMgrUIImportConfirmType, Cancel, BOOL)};
}  // namespace
STRUC(KsWardenMgrUIRoleType, kRole);
STRUC(KsWardenMgrUIExportDlgType, kExportDlg);
STRUC(KsWardenMgrUIImportListType, kImportList);
STRUC(KsWardenMgrUIImportConfirmType, kImportConfirm);
namespace {
const Member kExport[] = {V(KsWardenMgrUIExportType, ShowDialog, BOOL),
                          ST(KsWardenMgrUIExportType, Dialog, KsWardenMgrUIExportDlgType)};
const Member kImportDlg[] = {V(KsWardenMgrUIImportDlgType, LayerStatus, UINT),
                             ST(KsWardenMgrUIImportDlgType, List, KsWardenMgrUIImportListType),
                             S_(KsWardenMgrUIImportDlgType, FileName, 255),
                             V(KsWardenMgrUIImportDlgType, Users, BOOL),
                             V(KsWardenMgrUIImportDlgType, Roles, BOOL),
                             V(KsWardenMgrUIImportDlgType, Confirm, BOOL),
                             V(KsWardenMgrUIImportDlgType, Cancel, BOOL)};
}  // namespace
STRUC(KsWardenMgrUIExportType, kExport);
STRUC(KsWardenMgrUIImportDlgType, kImportDlg);
namespace {
const Member kImport[] = {V(KsWardenMgrUIImportType, ShowDialog, BOOL),
                          ST(KsWardenMgrUIImportType, Dialog, KsWardenMgrUIImportDlgType),
                          ST(KsWardenMgrUIImportType, ConfirmDialog, KsWardenMgrUIImportConfirmType)};
}  // namespace
STRUC(KsWardenMgrUIImportType, kImport);
namespace {
const Member kMgrConnect[] = {V(KsWardenMgrUIConnectType, DefaultLayerStatus, UINT),
                              E(KsWardenMgrUIConnectType, Status, KsWardenUIStatusEnum),
                              ST(KsWardenMgrUIConnectType, User, KsWardenMgrUIUserType),
                              ST(KsWardenMgrUIConnectType, Role, KsWardenMgrUIRoleType),
                              ST(KsWardenMgrUIConnectType, MessageBox, KsWardenUIMessageBoxType),
                              ST(KsWardenMgrUIConnectType, Export, KsWardenMgrUIExportType),
                              ST(KsWardenMgrUIConnectType, Import, KsWardenMgrUIImportType)};
}  // namespace
STRUC(KsWardenMgrUIConnectType, kMgrConnect);

}  // namespace Types
}  // namespace Faceplate
}  // namespace Warden
}  // namespace kest
