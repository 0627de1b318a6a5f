/* KsWarden, the user-management library: the IEC interface that an application calls.
 * Seven function blocks (the login, signature and configuration blocks and the three
 * operator screens), four IEC functions that read the login of a link, every
 * enumeration of the library, the shared diagnostic and configuration structures and
 * the connection structures of the operator screens.
 *
 * Layout: System V i386 (BOOL one byte, STRING[n] char[n+1], WSTRING[n] n+1 UTF-16
 * units, enumerations four bytes, members in order with natural alignment capped at 4);
 * an input held "by address" is a pointer word. A block instance holds its non-BOOL
 * inputs, its non-BOOL outputs, the runner's Internal words (three for a component
 * block: adapter, a word of the block's own, state; two for a configuration block),
 * its BOOL inputs and its BOOL outputs, each group in declared order. Every size and
 * offset is checked at the end of this header. */
#ifndef KSWARDEN_H
#define KSWARDEN_H
#include "kest/KsComIdentType.h"
#include "kest/KsComSeverities.h"
#include "zr/types.h"

#ifdef __cplusplus
#include <cstddef>
extern "C" {
#else
#include <stddef.h>
#endif

typedef uint16_t WCHAR_T; /* one UTF-16 unit of a WSTRING */

/* ---- enumerations (four bytes each) ---- */
typedef enum KsWardenAccessRightEnum {
  ksWARDEN_ACCESS_UNDEFINED = 0,
  ksWARDEN_ACCESS_NONE = 1,
  ksWARDEN_ACCESS_VIEW = 2,
  ksWARDEN_ACCESS_ACTUATE = 3,
  ksWARDEN_ACCESS_FULL = 4
} KsWardenAccessRightEnum;

typedef enum KsWardenImportModeEnum {
  ksWARDEN_IMPORT_SKIP = 0,
  ksWARDEN_IMPORT_IGNORE_EXISITNG = 1,
  ksWARDEN_IMPORT_OVERWRITE = 2,
  ksWARDEN_IMPORT_OVERWRITE_ONLY = 4,
  ksWARDEN_IMPORT_REMOVE_EXISTING = 5
} KsWardenImportModeEnum;

typedef enum KsWardenUIStatusEnum {
  ksWARDEN_UI_STATUS_IDLE = 0,
  ksWARDEN_UI_STATUS_WAIT_DLG = 1,
  ksWARDEN_UI_STATUS_EXECUTE = 2,
  ksWARDEN_UI_STATUS_ERROR = 99
} KsWardenUIStatusEnum;

typedef enum KsWardenUIMessageEnum {
  ksWARDEN_MSG_NONE = 0,
  ksWARDEN_MSG_ERROR = 1,
  ksWARDEN_MSG_CONFIRM_DELETE = 2,
  ksWARDEN_MSG_CONFIRM_LOCK = 3,
  ksWARDEN_MSG_CONFIRM_UNLOCK = 4,
  ksWARDEN_MSG_CONFIRM_ROLE_DELETE = 5
} KsWardenUIMessageEnum;

typedef enum KsWardenUIPasswordCriteriaEnum {
  ksWARDEN_PASSWORD_CRIT_NONE = 0,
  ksWARDEN_PASSWORD_CRIT_LENGTH = 1,
  ksWARDEN_PASSWORD_CRIT_ALPHA = 2,
  ksWARDEN_PASSWORD_CRIT_CASE = 3,
  ksWARDEN_PASSWORD_CRIT_SPECIAL = 4
} KsWardenUIPasswordCriteriaEnum;

typedef enum KsWardenMgrUIImportConfirmEnum {
  ksWARDEN_CONFIRM_USER = 0,
  ksWARDEN_CONFIRM_ROLE = 1
} KsWardenMgrUIImportConfirmEnum;

/* The statuses of the library's blocks and functions (DINT values; the faceplate shows
 * them in decimal). */
typedef enum KsWardenErrorEnum {
  ksWARDEN_NO_ERROR = 0, /* 0x00000000 */
  ksWARDEN_ERR_ACTIVATION = -1064239103, /* 0xC0910001 */
  ksWARDEN_ERR_KSLINK_NULL = -1064239102, /* 0xC0910002 */
  ksWARDEN_ERR_KSLINK_INVALID = -1064239101, /* 0xC0910003 */
  ksWARDEN_ERR_KSLINK_CHANGED = -1064239100, /* 0xC0910004 */
  ksWARDEN_ERR_KSLINK_CORRUPT = -1064239099, /* 0xC0910005 */
  ksWARDEN_ERR_KSLINK_IN_USE = -1064239098, /* 0xC0910006 */
  ksWARDEN_ERR_PAR_NULL = -1064239097, /* 0xC0910007 */
  ksWARDEN_ERR_CONFIG_NULL = -1064239096, /* 0xC0910008 */
  ksWARDEN_ERR_CONFIG_NO_PV = -1064239095, /* 0xC0910009 */
  ksWARDEN_ERR_CONFIG_LOAD = -1064239094, /* 0xC091000A */
  ksWARDEN_WRN_CONFIG_LOAD = -2137980917, /* 0x8091000B */
  ksWARDEN_ERR_CONFIG_SAVE = -1064239092, /* 0xC091000C */
  ksWARDEN_ERR_CONFIG_INVALID = -1064239091, /* 0xC091000D */
  ksWARDEN_ERR_PASSWORD_INCORRECT = -1064144896, /* 0xC0927000 */
  ksWARDEN_ERR_USER_NOT_EXISTING = -1064144895, /* 0xC0927001 */
  ksWARDEN_ERR_USER_EXISTS = -1064144894, /* 0xC0927002 */
  ksWARDEN_ERR_LOGIN_ID_INVALID = -1064144893, /* 0xC0927003 */
  ksWARDEN_ERR_ADMIN_INVALID = -1064144892, /* 0xC0927004 */
  ksWARDEN_ERR_INSUFFICIENT_RIGHTS = -1064144891, /* 0xC0927005 */
  ksWARDEN_ERR_ROLE_NOT_PRESENT = -1064144890, /* 0xC0927006 */
  ksWARDEN_ERR_PASSWORD_WEAK = -1064144889, /* 0xC0927007 */
  ksWARDEN_ERR_USER_IS_LOCKED = -1064144888, /* 0xC0927008 */
  ksWARDEN_ERR_PASSWORD_CHANGE_REQ = -1064144887, /* 0xC0927009 */
  ksWARDEN_ERR_TOO_MANY_LOGINS = -1064144886, /* 0xC092700A */
  ksWARDEN_ERR_NO_ADMIN_RIGHTS = -1064144885, /* 0xC092700B */
  ksWARDEN_ERR_LOGIN_INST_EXISTS = -1064144884, /* 0xC092700C */
  ksWARDEN_ERR_NOT_LOGGED_IN = -1064144883, /* 0xC092700D */
  ksWARDEN_ERR_PASSWORD_IDENTICAL = -1064144881, /* 0xC092700F */
  ksWARDEN_ERR_LOGIN_ID_EXISTS = -1064144880, /* 0xC0927010 */
  ksWARDEN_WRN_PASSWORD_CHANGE_REQ = -2137886702, /* 0x80927012 */
  ksWARDEN_ERR_ROLE_INDEX_NOT_OK = -1064144877, /* 0xC0927013 */
  ksWARDEN_ERR_NO_ROLENAME = -1064144876, /* 0xC0927014 */
  ksWARDEN_ERR_LOGGED_IN = -1064144875, /* 0xC0927015 */
  ksWARDEN_ERR_MISSING_UICONNECT = -1064144874, /* 0xC0927016 */
  ksWARDEN_ERR_NO_USERNAME = -1064144873, /* 0xC0927017 */
  ksWARDEN_ERR_NO_PASSWORD = -1064144872, /* 0xC0927018 */
  ksWARDEN_ERR_MISSING_LOGIN = -1064144871, /* 0xC0927019 */
  ksWARDEN_ERR_PASSWORD_CONFIRM = -1064144870, /* 0xC092701A */
  ksWARDEN_ERR_NO_SUCH_SYSRIGHT = -1064144869, /* 0xC092701B */
  ksWARDEN_ERR_IMPORT_DATA = -1064144868, /* 0xC092701C */
  ksWARDEN_ERR_LOAD_IMPORT_FILE = -1064144867, /* 0xC092701D */
  ksWARDEN_ERR_SAVE_EXPORT_FILE = -1064144866, /* 0xC092701E */
  ksWARDEN_ERR_ROLENAME_TOO_LONG = -1064144865, /* 0xC092701F */
  ksWARDEN_ERR_USERNAME_TOO_LONG = -1064144864, /* 0xC0927020 */
  ksWARDEN_ERR_PASSWORD_TOO_LONG = -1064144863, /* 0xC0927021 */
  ksWARDEN_INF_WAIT_LOGIN_FB = 1083338786, /* 0x40927022 */
  ksWARDEN_ERR_USERNAME_TOO_SHORT = -1064144861, /* 0xC0927023 */
  ksWARDEN_ERR_ROLE_EXISTS = -1064144860, /* 0xC0927024 */
  ksWARDEN_ERR_FAILED_SIGNATURES = -1064144858, /* 0xC0927026 */
  ksWARDEN_ERR_SIGNATURE_BUSY = -1064144857, /* 0xC0927027 */
  ksWARDEN_ERR_PASSWORD_REPEAT = -1064144856, /* 0xC0927028 */
  ksWARDEN_ERR_IMPORT_FILE_FORMAT = -1064144855  /* 0xC0927029 */
} KsWardenErrorEnum;

/* Statuses of KsWardenGetData that have no enumerator. */
#define ksWARDEN_GETDATA_NO_KEY ((DINT)0xC092702C)    /* empty key */
#define ksWARDEN_GETDATA_TOO_LONG ((DINT)0xC092702D)  /* the value does not fit `size` */
/* The signature block's start failure (configuration callback refused). */
#define ksWARDEN_SIGN_CONFIG_FAILED ((DINT)0xC09005DE)

/* ---- shared structures ---- */
typedef struct KsWardenStatusIDType {
  KsWardenErrorEnum ID;         /* the block's status */
  KsComSeveritiesEnum Severity; /* bits 30 and 31 */
  UINT Code;                    /* bits 0 to 15 */
} KsWardenStatusIDType;

typedef struct KsWardenDiagType {
  KsWardenStatusIDType StatusID;
} KsWardenDiagType;

typedef struct KsWardenInfoType {
  KsWardenDiagType Diag;
} KsWardenInfoType;

typedef struct KsWardenLoginInfoType {
  TIME AutoLogoutRemain; /* time left until the automatic logout */
  KsWardenDiagType Diag;
} KsWardenLoginInfoType;

/* Section "Mgr" of the user-management configuration (defaults in the comments). */
typedef struct KsWardenConfigType {
  BOOL NoDelete;                         /* TRUE */
  BOOL PasswordChangeReq;                /* FALSE */
  BOOL PasswordCase;                     /* FALSE */
  BOOL PasswordAlpha;                    /* TRUE */
  UINT PasswordLength;                   /* 5 */
  UINT LoginAttempts;                    /* 3 */
  DINT PasswordChangeInterval;           /* 0 */
  DINT UserExpirationTime;               /* 0 */
  UINT UserNameLength;                   /* 1 */
  UINT SignAttempts;                     /* 3 */
  UINT PasswordHistory;                  /* 0 */
  BOOL PasswordSpecial;                  /* FALSE */
  BOOL EditSameLevel;                    /* FALSE */
  KsWardenImportModeEnum ImportUser;     /* ksWARDEN_IMPORT_OVERWRITE */
  KsWardenImportModeEnum ImportRole;     /* ksWARDEN_IMPORT_OVERWRITE */
  BOOL ImportUnchecked;                  /* FALSE */
} KsWardenConfigType;

/* Section "Login" of a link's configuration. */
typedef struct KsWardenLoginConfigType {
  DINT AutoLogout; /* seconds, default 600 */
} KsWardenLoginConfigType;

/* ---- the operator screens' structures ---- */
typedef struct KsWardenUIMessageBoxType {
  UINT LayerStatus;
  KsWardenUIMessageEnum Type;
  UINT ErrorNumber;
  BOOL Confirm;
  BOOL Cancel;
} KsWardenUIMessageBoxType;

/* Login screen */
typedef struct KsWardenLoginUILoginType {
  BOOL Login;
  BOOL Logout;
  WCHAR_T UserName[51];
  WCHAR_T Password[51];
} KsWardenLoginUILoginType;

typedef struct KsWardenLoginUIPwdDlgType {
  WCHAR_T OldPassword[51];
  WCHAR_T NewPassword[51];
  WCHAR_T ConfirmPassword[51];
  UINT LayerStatus;
  BOOL Confirm;
  BOOL Cancel;
  KsWardenUIPasswordCriteriaEnum CriteriaNotMet;
  UINT NewPasswordOk;
  UINT ConfirmPasswordOk;
} KsWardenLoginUIPwdDlgType;

typedef struct KsWardenLoginUIPwdType {
  BOOL ShowDialog;
  KsWardenLoginUIPwdDlgType Dialog;
} KsWardenLoginUIPwdType;

typedef struct KsWardenLoginUIConnectType {
  KsWardenUIStatusEnum Status;
  WCHAR_T CurrentUser[51];
  char Language[21];
  char DisplayUnit[21];
  BOOL LoggedIn;
  DINT UserLevel;
  KsWardenLoginUILoginType Login;
  KsWardenLoginUIPwdType ChangePassword;
  KsWardenUIMessageBoxType MessageBox;
  UINT DefaultLayerStatus;
} KsWardenLoginUIConnectType;

/* Signature screen */
typedef struct KsWardenSignatureUIDlgType {
  UINT LayerStatus;
  WCHAR_T UserName[21];
  WCHAR_T Password[21];
  WCHAR_T Comment[101];
  BOOL Confirm;
  BOOL Cancel;
} KsWardenSignatureUIDlgType;

typedef struct KsWardenSignatureUIConnectType {
  KsWardenUIStatusEnum Status;
  DINT SignAction;
  KsWardenSignatureUIDlgType Dialog;
  KsWardenUIMessageBoxType MessageBox;
  UINT DefaultLayerStatus;
} KsWardenSignatureUIConnectType;

/* User-manager screen */
typedef struct KsWardenMgrUISetupConfirmType {
  BOOL OverwriteUser;
  BOOL OverwriteRole;
} KsWardenMgrUISetupConfirmType;

typedef struct KsWardenMgrUISetupType {
  UINT UserListSize;  /* 20 */
  USINT ScrollWindow; /* 1 */
  char FileDevice[21];    /* 'HD' */
  char FileExtension[21]; /* 'usr' */
  UINT RoleListSize;  /* 10 */
  KsWardenMgrUISetupConfirmType Confirmation;
} KsWardenMgrUISetupType;

typedef struct KsWardenMgrUIUserListType {
  WCHAR_T UserNames[20][51];
  USINT UserOptions[20];
  UINT MaxSelection;
  UINT SelectedIndex;
  BOOL PageUp;
  BOOL StepUp;
  BOOL PageDown;
  BOOL StepDown;
  REAL RangeStart;
  REAL RangeEnd;
} KsWardenMgrUIUserListType;

typedef struct KsWardenMgrUIAdditionalDataType {
  WCHAR_T Key[21];
  WCHAR_T Value[256];
} KsWardenMgrUIAdditionalDataType;

typedef struct KsWardenMgrUIUserInfoType {
  WCHAR_T UserName[51];
  WCHAR_T FullName[101];
  UINT Roles[10];
  BOOL Locked;
  BOOL Expired;
  USINT RemainingAttempts;
  char Language[21];
  char DisplayUnit[21];
  DATE_AND_TIME Creation;
  DATE_AND_TIME FirstLogin;
  DATE_AND_TIME LastLogin;
  DATE_AND_TIME PasswordExpiration;
  KsWardenMgrUIAdditionalDataType AdditionalData[10];
} KsWardenMgrUIUserInfoType;

typedef struct KsWardenMgrUICreateDlgType {
  UINT LayerStatus;
  WCHAR_T UserName[51];
  WCHAR_T FullName[101];
  UINT Roles[10];
  USINT RoleOption[10];
  WCHAR_T NewPassword[51];
  WCHAR_T ConfirmPassword[51];
  char Language[21];
  char DisplayUnit[21];
  KsWardenUIPasswordCriteriaEnum CriteriaNotMet;
  UINT NewPasswordOk;
  UINT ConfirmPasswordOk;
  UINT UserNameOk;
  BOOL Confirm;
  BOOL Cancel;
  KsWardenMgrUIAdditionalDataType AdditionalData[10];
} KsWardenMgrUICreateDlgType;

typedef struct KsWardenMgrUICreateType {
  BOOL ShowDialog;
  BOOL Lock;
  KsWardenMgrUICreateDlgType Dialog;
} KsWardenMgrUICreateType;

typedef struct KsWardenMgrUIUserType {
  KsWardenMgrUIUserListType List;
  KsWardenMgrUIUserInfoType Info;
  KsWardenMgrUICreateType Create;
  KsWardenMgrUICreateType Edit;
  BOOL Remove;
  BOOL Lock;
} KsWardenMgrUIUserType;

typedef struct KsWardenMgrUIRoleListType {
  WCHAR_T Names[10][51];
  UINT SelectedIndex;
  UINT MaxSelection;
  BOOL PageUp;
  BOOL StepUp;
  BOOL PageDown;
  BOOL StepDown;
  REAL RangeStart;
  REAL RangeEnd;
} KsWardenMgrUIRoleListType;

typedef struct KsWardenMgrUIRoleInfoType {
  WCHAR_T Name[51];
  UINT Index;
  DINT Level;
  BOOL Admin;
  KsWardenAccessRightEnum AccessRights[20];
} KsWardenMgrUIRoleInfoType;

typedef struct KsWardenMgrUIRoleDlgType {
  UINT LayerStatus;
  WCHAR_T Name[51];
  UINT Index;
  DINT Level;
  DINT LevelLimit;
  BOOL Admin;
  KsWardenAccessRightEnum AccessRights[20];
  KsWardenAccessRightEnum AccessRightsLimit[20];
  BOOL Confirm;
  BOOL Cancel;
} KsWardenMgrUIRoleDlgType;

typedef struct KsWardenMgrUIRoleEditType {
  BOOL ShowDialog;
  BOOL Lock;
  KsWardenMgrUIRoleDlgType Dialog;
} KsWardenMgrUIRoleEditType;

typedef struct KsWardenMgrUIRoleCreateDlgType {
  UINT LayerStatus;
  WCHAR_T Name[51];
  DINT Level;
  DINT LevelLimit;
  BOOL Admin;
  KsWardenAccessRightEnum AccessRights[20];
  KsWardenAccessRightEnum AccessRightsLimit[20];
  BOOL Confirm;
  BOOL Cancel;
} KsWardenMgrUIRoleCreateDlgType;

typedef struct KsWardenMgrUIRoleCreateType {
  BOOL ShowDialog;
  BOOL Lock;
  KsWardenMgrUIRoleCreateDlgType Dialog;
} KsWardenMgrUIRoleCreateType;

typedef struct KsWardenMgrUIRoleSelectType {
  WCHAR_T Names[20][21];
  UINT MaxSelection;
} KsWardenMgrUIRoleSelectType;

typedef struct KsWardenMgrUIRoleType {
  KsWardenMgrUIRoleListType List;
  KsWardenMgrUIRoleInfoType Info;
  KsWardenMgrUIRoleEditType Edit;
  KsWardenMgrUIRoleCreateType Create;
  BOOL Remove;
  KsWardenMgrUIRoleSelectType SelectList;
} KsWardenMgrUIRoleType;

typedef struct KsWardenMgrUIExportDlgType {
  UINT LayerStatus;
  char FileName[256];
  BOOL Confirm;
  BOOL Cancel;
} KsWardenMgrUIExportDlgType;

typedef struct KsWardenMgrUIExportType {
  BOOL ShowDialog;
  KsWardenMgrUIExportDlgType Dialog;
} KsWardenMgrUIExportType;

typedef struct KsWardenMgrUIImportListType {
  char FileNames[5][256];
  UINT SelectedIndex;
  UINT MaxSelection;
} KsWardenMgrUIImportListType;

typedef struct KsWardenMgrUIImportDlgType {
  UINT LayerStatus;
  KsWardenMgrUIImportListType List;
  char FileName[256];
  BOOL Users;
  BOOL Roles;
  BOOL Confirm;
  BOOL Cancel;
} KsWardenMgrUIImportDlgType;

typedef struct KsWardenMgrUIImportConfirmType {
  UINT LayerStatus;
  KsWardenMgrUIImportConfirmEnum Type;
  WCHAR_T Name[21];
  UINT NumberOfConflicts;
  BOOL ApplyForAll;
  BOOL Confirm;
  BOOL Cancel;
} KsWardenMgrUIImportConfirmType;

typedef struct KsWardenMgrUIImportType {
  BOOL ShowDialog;
  KsWardenMgrUIImportDlgType Dialog;
  KsWardenMgrUIImportConfirmType ConfirmDialog;
} KsWardenMgrUIImportType;

typedef struct KsWardenMgrUIConnectType {
  UINT DefaultLayerStatus;
  KsWardenUIStatusEnum Status;
  KsWardenMgrUIUserType User;
  KsWardenMgrUIRoleType Role;
  KsWardenUIMessageBoxType MessageBox;
  KsWardenMgrUIExportType Export;
  KsWardenMgrUIImportType Import;
} KsWardenMgrUIConnectType;

/* ---- block instances ---- */
typedef struct KsWardenLogin {
  KsComIdentType* KsLink;
  DINT LifeSign;
  WCHAR_T* UserName;
  WCHAR_T* Password;
  DINT StatusID;
  WCHAR_T CurrentUser[51];
  DINT CurrentLevel;
  KsWardenAccessRightEnum AccessRights[20];
  KsWardenLoginInfoType Info;
  UDINT Internal[3];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Login;
  BOOL Logout;
  BOOL Active;
  BOOL Error;
  BOOL CommandBusy;
  BOOL CommandDone;
} KsWardenLogin_typ;

typedef struct KsWardenLoginUI {
  KsComIdentType* KsLink;
  KsWardenLoginUIConnectType* UIConnect;
  DINT StatusID;
  KsWardenInfoType Info;
  UDINT Internal[3];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Active;
  BOOL Error;
} KsWardenLoginUI_typ;

typedef struct KsWardenManagerUI {
  KsComIdentType* KsLink;
  KsWardenMgrUISetupType UISetup;
  KsWardenMgrUIConnectType* UIConnect;
  DINT StatusID;
  KsWardenInfoType Info;
  UDINT Internal[3];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Active;
  BOOL Error;
} KsWardenManagerUI_typ;

typedef struct KsWardenSignature {
  KsComIdentType* KsLink;
  DINT StatusID;
  DINT ActionID;
  KsWardenInfoType Info;
  UDINT Internal[3];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Active;
  BOOL Error;
  BOOL Released;
  BOOL Rejected;
} KsWardenSignature_typ;

typedef struct KsWardenSignatureUI {
  KsComIdentType* KsLink;
  DINT SignAction;
  KsWardenSignatureUIConnectType* UIConnect;
  DINT StatusID;
  KsWardenInfoType Info;
  UDINT Internal[3];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Active;
  BOOL Error;
} KsWardenSignatureUI_typ;

typedef struct KsWardenConfig {
  KsWardenConfigType* Configuration;
  DINT StatusID;
  KsWardenInfoType Info;
  UDINT Internal[2];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Load;
  BOOL Save;
  BOOL Active;
  BOOL Error;
  BOOL CommandBusy;
  BOOL CommandDone;
} KsWardenConfig_typ;

typedef struct KsWardenLoginConfig {
  KsComIdentType* KsLink;
  KsWardenLoginConfigType* Configuration;
  DINT StatusID;
  KsWardenInfoType Info;
  UDINT Internal[2];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Load;
  BOOL Save;
  BOOL Active;
  BOOL Error;
  BOOL CommandBusy;
  BOOL CommandDone;
} KsWardenLoginConfig_typ;

/* ---- exported blocks and IEC functions ---- */
__attribute__((visibility("default"))) void KsWardenLogin(KsWardenLogin_typ* inst);
__attribute__((visibility("default"))) void KsWardenSignature(KsWardenSignature_typ* inst);
__attribute__((visibility("default"))) void KsWardenConfig(KsWardenConfig_typ* inst);
__attribute__((visibility("default"))) void KsWardenLoginConfig(KsWardenLoginConfig_typ* inst);
__attribute__((visibility("default"))) void KsWardenSignatureUI(KsWardenSignatureUI_typ* inst);
__attribute__((visibility("default"))) void KsWardenLoginUI(KsWardenLoginUI_typ* inst);
__attribute__((visibility("default"))) void KsWardenManagerUI(KsWardenManagerUI_typ* inst);

/* The level of the user logged in at the link's login block: 0 while nobody is logged
 * in there (the login service's reset level), -1 only without a login block (or while
 * the logged-in user must change the password first). */
__attribute__((visibility("default"))) DINT KsWardenLevel(KsComIdentType* link);
/* The logged-in user's right at `index` (1 for any value outside 0..4); 0 without a
 * login block. */
__attribute__((visibility("default"))) KsWardenAccessRightEnum KsWardenAccessRight(KsComIdentType* link, UINT index);
/* Whether the logged-in user has the role; FALSE without a login block. */
__attribute__((visibility("default"))) BOOL KsWardenHasRole(KsComIdentType* link, WCHAR_T* role);
/* One item of a user's data ("Language", "DisplayUnit" or an additional-data key) into
 * `value`, which holds `size` units before its terminating zero; 0 or a status. */
__attribute__((visibility("default"))) DINT KsWardenGetData(WCHAR_T* user, WCHAR_T* key, WCHAR_T* value, UDINT size);

#ifdef __cplusplus
}
#define KSWARDEN_LAYOUT(cond, what) static_assert(cond, what)
#else
#define KSWARDEN_LAYOUT(cond, what) _Static_assert(cond, what)
#endif
KSWARDEN_LAYOUT(sizeof(KsWardenStatusIDType) == 12, "KsWardenStatusIDType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenDiagType) == 12, "KsWardenDiagType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenInfoType) == 12, "KsWardenInfoType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLoginInfoType) == 16, "KsWardenLoginInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfigType, PasswordLength) == 4, "KsWardenConfigType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfigType, PasswordChangeInterval) == 8, "KsWardenConfigType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfigType, UserNameLength) == 16, "KsWardenConfigType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfigType, PasswordSpecial) == 22, "KsWardenConfigType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfigType, ImportUser) == 24, "KsWardenConfigType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfigType, ImportUnchecked) == 32, "KsWardenConfigType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenConfigType) == 36, "KsWardenConfigType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLoginConfigType) == 4, "KsWardenLoginConfigType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenUIMessageBoxType, Type) == 4, "KsWardenUIMessageBoxType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenUIMessageBoxType, ErrorNumber) == 8, "KsWardenUIMessageBoxType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenUIMessageBoxType) == 12, "KsWardenUIMessageBoxType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUILoginType, Password) == 104, "KsWardenLoginUILoginType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLoginUILoginType) == 206, "KsWardenLoginUILoginType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIPwdDlgType, LayerStatus) == 306, "KsWardenLoginUIPwdDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIPwdDlgType, CriteriaNotMet) == 312, "KsWardenLoginUIPwdDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIPwdDlgType, ConfirmPasswordOk) == 318, "KsWardenLoginUIPwdDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLoginUIPwdDlgType) == 320, "KsWardenLoginUIPwdDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIPwdType, Dialog) == 4, "KsWardenLoginUIPwdType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLoginUIPwdType) == 324, "KsWardenLoginUIPwdType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIConnectType, CurrentUser) == 4, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIConnectType, Language) == 106, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIConnectType, LoggedIn) == 148, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIConnectType, UserLevel) == 152, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIConnectType, Login) == 156, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIConnectType, ChangePassword) == 364, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIConnectType, MessageBox) == 688, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUIConnectType, DefaultLayerStatus) == 700, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLoginUIConnectType) == 704, "KsWardenLoginUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUIDlgType, UserName) == 2, "KsWardenSignatureUIDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUIDlgType, Comment) == 86, "KsWardenSignatureUIDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUIDlgType, Confirm) == 288, "KsWardenSignatureUIDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenSignatureUIDlgType) == 290, "KsWardenSignatureUIDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUIConnectType, Dialog) == 8, "KsWardenSignatureUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUIConnectType, MessageBox) == 300, "KsWardenSignatureUIConnectType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenSignatureUIConnectType) == 316, "KsWardenSignatureUIConnectType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUISetupConfirmType) == 2, "KsWardenMgrUISetupConfirmType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUISetupType, ScrollWindow) == 2, "KsWardenMgrUISetupType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUISetupType, FileDevice) == 3, "KsWardenMgrUISetupType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUISetupType, FileExtension) == 24, "KsWardenMgrUISetupType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUISetupType, RoleListSize) == 46, "KsWardenMgrUISetupType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUISetupType, Confirmation) == 48, "KsWardenMgrUISetupType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUISetupType) == 50, "KsWardenMgrUISetupType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserListType, UserOptions) == 2040, "KsWardenMgrUIUserListType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserListType, MaxSelection) == 2060, "KsWardenMgrUIUserListType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserListType, PageUp) == 2064, "KsWardenMgrUIUserListType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserListType, RangeStart) == 2068, "KsWardenMgrUIUserListType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIUserListType) == 2076, "KsWardenMgrUIUserListType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIAdditionalDataType) == 554, "KsWardenMgrUIAdditionalDataType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserInfoType, Roles) == 304, "KsWardenMgrUIUserInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserInfoType, Locked) == 324, "KsWardenMgrUIUserInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserInfoType, Language) == 327, "KsWardenMgrUIUserInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserInfoType, Creation) == 372, "KsWardenMgrUIUserInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserInfoType, PasswordExpiration) == 384, "KsWardenMgrUIUserInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserInfoType, AdditionalData) == 388, "KsWardenMgrUIUserInfoType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIUserInfoType) == 5928, "KsWardenMgrUIUserInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateDlgType, UserName) == 2, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateDlgType, Roles) == 306, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateDlgType, RoleOption) == 326, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateDlgType, NewPassword) == 336, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateDlgType, Language) == 540, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateDlgType, CriteriaNotMet) == 584, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateDlgType, Confirm) == 594, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateDlgType, AdditionalData) == 596, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUICreateDlgType) == 6136, "KsWardenMgrUICreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUICreateType, Dialog) == 4, "KsWardenMgrUICreateType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUICreateType) == 6140, "KsWardenMgrUICreateType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserType, Info) == 2076, "KsWardenMgrUIUserType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserType, Create) == 8004, "KsWardenMgrUIUserType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserType, Edit) == 14144, "KsWardenMgrUIUserType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIUserType, Remove) == 20284, "KsWardenMgrUIUserType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIUserType) == 20288, "KsWardenMgrUIUserType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleListType, SelectedIndex) == 1020, "KsWardenMgrUIRoleListType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleListType, RangeStart) == 1028, "KsWardenMgrUIRoleListType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIRoleListType) == 1036, "KsWardenMgrUIRoleListType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleInfoType, Index) == 102, "KsWardenMgrUIRoleInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleInfoType, Level) == 104, "KsWardenMgrUIRoleInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleInfoType, AccessRights) == 112, "KsWardenMgrUIRoleInfoType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIRoleInfoType) == 192, "KsWardenMgrUIRoleInfoType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleDlgType, Index) == 104, "KsWardenMgrUIRoleDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleDlgType, Admin) == 116, "KsWardenMgrUIRoleDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleDlgType, AccessRights) == 120, "KsWardenMgrUIRoleDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleDlgType, Confirm) == 280, "KsWardenMgrUIRoleDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIRoleDlgType) == 284, "KsWardenMgrUIRoleDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIRoleEditType) == 288, "KsWardenMgrUIRoleEditType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleCreateDlgType, Level) == 104, "KsWardenMgrUIRoleCreateDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleCreateDlgType, Confirm) == 276, "KsWardenMgrUIRoleCreateDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIRoleCreateDlgType) == 280, "KsWardenMgrUIRoleCreateDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIRoleCreateType) == 284, "KsWardenMgrUIRoleCreateType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleSelectType, MaxSelection) == 840, "KsWardenMgrUIRoleSelectType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIRoleSelectType) == 842, "KsWardenMgrUIRoleSelectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleType, Info) == 1036, "KsWardenMgrUIRoleType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleType, Edit) == 1228, "KsWardenMgrUIRoleType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleType, Create) == 1516, "KsWardenMgrUIRoleType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleType, Remove) == 1800, "KsWardenMgrUIRoleType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIRoleType, SelectList) == 1802, "KsWardenMgrUIRoleType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIRoleType) == 2644, "KsWardenMgrUIRoleType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIExportDlgType, Confirm) == 258, "KsWardenMgrUIExportDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIExportDlgType) == 260, "KsWardenMgrUIExportDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIExportType) == 262, "KsWardenMgrUIExportType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportListType, SelectedIndex) == 1280, "KsWardenMgrUIImportListType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIImportListType) == 1284, "KsWardenMgrUIImportListType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportDlgType, List) == 2, "KsWardenMgrUIImportDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportDlgType, FileName) == 1286, "KsWardenMgrUIImportDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportDlgType, Users) == 1542, "KsWardenMgrUIImportDlgType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIImportDlgType) == 1546, "KsWardenMgrUIImportDlgType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportConfirmType, Type) == 4, "KsWardenMgrUIImportConfirmType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportConfirmType, Name) == 8, "KsWardenMgrUIImportConfirmType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportConfirmType, NumberOfConflicts) == 50, "KsWardenMgrUIImportConfirmType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIImportConfirmType) == 56, "KsWardenMgrUIImportConfirmType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportType, Dialog) == 2, "KsWardenMgrUIImportType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIImportType, ConfirmDialog) == 1548, "KsWardenMgrUIImportType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIImportType) == 1604, "KsWardenMgrUIImportType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIConnectType, Status) == 4, "KsWardenMgrUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIConnectType, User) == 8, "KsWardenMgrUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIConnectType, Role) == 20296, "KsWardenMgrUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIConnectType, MessageBox) == 22940, "KsWardenMgrUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIConnectType, Export) == 22952, "KsWardenMgrUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenMgrUIConnectType, Import) == 23216, "KsWardenMgrUIConnectType layout");
KSWARDEN_LAYOUT(sizeof(KsWardenMgrUIConnectType) == 24820, "KsWardenMgrUIConnectType layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, LifeSign) == 4, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, UserName) == 8, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, Password) == 12, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, StatusID) == 16, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, CurrentUser) == 20, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, CurrentLevel) == 124, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, AccessRights) == 128, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, Info) == 208, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, Internal) == 224, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, Enable) == 236, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, Login) == 238, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, Active) == 240, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLogin_typ, CommandDone) == 243, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLogin_typ) == 244, "KsWardenLogin_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUI_typ, UIConnect) == 4, "KsWardenLoginUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUI_typ, StatusID) == 8, "KsWardenLoginUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUI_typ, Info) == 12, "KsWardenLoginUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUI_typ, Internal) == 24, "KsWardenLoginUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUI_typ, Enable) == 36, "KsWardenLoginUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginUI_typ, Error) == 39, "KsWardenLoginUI_typ layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLoginUI_typ) == 40, "KsWardenLoginUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenManagerUI_typ, UISetup) == 4, "KsWardenManagerUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenManagerUI_typ, UIConnect) == 56, "KsWardenManagerUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenManagerUI_typ, StatusID) == 60, "KsWardenManagerUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenManagerUI_typ, Info) == 64, "KsWardenManagerUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenManagerUI_typ, Internal) == 76, "KsWardenManagerUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenManagerUI_typ, Enable) == 88, "KsWardenManagerUI_typ layout");
KSWARDEN_LAYOUT(sizeof(KsWardenManagerUI_typ) == 92, "KsWardenManagerUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignature_typ, StatusID) == 4, "KsWardenSignature_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignature_typ, ActionID) == 8, "KsWardenSignature_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignature_typ, Info) == 12, "KsWardenSignature_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignature_typ, Internal) == 24, "KsWardenSignature_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignature_typ, Enable) == 36, "KsWardenSignature_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignature_typ, Released) == 40, "KsWardenSignature_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignature_typ, Rejected) == 41, "KsWardenSignature_typ layout");
KSWARDEN_LAYOUT(sizeof(KsWardenSignature_typ) == 44, "KsWardenSignature_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUI_typ, SignAction) == 4, "KsWardenSignatureUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUI_typ, UIConnect) == 8, "KsWardenSignatureUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUI_typ, StatusID) == 12, "KsWardenSignatureUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUI_typ, Info) == 16, "KsWardenSignatureUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUI_typ, Internal) == 28, "KsWardenSignatureUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenSignatureUI_typ, Enable) == 40, "KsWardenSignatureUI_typ layout");
KSWARDEN_LAYOUT(sizeof(KsWardenSignatureUI_typ) == 44, "KsWardenSignatureUI_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfig_typ, StatusID) == 4, "KsWardenConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfig_typ, Info) == 8, "KsWardenConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfig_typ, Internal) == 20, "KsWardenConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfig_typ, Enable) == 28, "KsWardenConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfig_typ, Save) == 31, "KsWardenConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenConfig_typ, CommandDone) == 35, "KsWardenConfig_typ layout");
KSWARDEN_LAYOUT(sizeof(KsWardenConfig_typ) == 36, "KsWardenConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginConfig_typ, Configuration) == 4, "KsWardenLoginConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginConfig_typ, StatusID) == 8, "KsWardenLoginConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginConfig_typ, Info) == 12, "KsWardenLoginConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginConfig_typ, Internal) == 24, "KsWardenLoginConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginConfig_typ, Enable) == 32, "KsWardenLoginConfig_typ layout");
KSWARDEN_LAYOUT(offsetof(KsWardenLoginConfig_typ, CommandDone) == 39, "KsWardenLoginConfig_typ layout");
KSWARDEN_LAYOUT(sizeof(KsWardenLoginConfig_typ) == 40, "KsWardenLoginConfig_typ layout");
#undef KSWARDEN_LAYOUT
#endif
