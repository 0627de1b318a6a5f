// The descriptions of the library's IEC types for the faceplate replies: every
// structure and enumeration of KsWarden.h that a block's interface uses, as the
// faceplate lists them.
#pragma once
#include "FaceplateModel.hpp"

namespace kest {
namespace Warden {
namespace Faceplate {
namespace Types {
// Gives each described type one shared constant that tables in other sources can refer to by name,
// so a type used by several blocks is described once. These lines only declare; each constant that
// is used needs exactly one definition in a source file. A const object at namespace scope has
// internal linkage by default in C++, and extern lifts that. The source with the definitions must
// therefore see these declarations first or repeat extern, or its constants stay private to it and
// other sources fail to link.
extern const TypeDesc KsComIdentType;
extern const TypeDesc KsComSeveritiesEnum;
extern const TypeDesc KsWardenErrorEnum;
extern const TypeDesc KsWardenAccessRightEnum;
extern const TypeDesc KsWardenImportModeEnum;
extern const TypeDesc KsWardenUIStatusEnum;
extern const TypeDesc KsWardenUIMessageEnum;
extern const TypeDesc KsWardenUIPasswordCriteriaEnum;
extern const TypeDesc KsWardenMgrUIImportConfirmEnum;
extern const TypeDesc KsWardenStatusIDType;
extern const TypeDesc KsWardenDiagType;
extern const TypeDesc KsWardenInfoType;
extern const TypeDesc KsWardenLoginInfoType;
extern const TypeDesc KsWardenConfigType;
extern const TypeDesc KsWardenLoginConfigType;
extern const TypeDesc KsWardenUIMessageBoxType;
extern const TypeDesc KsWardenLoginUILoginType;
extern const TypeDesc KsWardenLoginUIPwdDlgType;
extern const TypeDesc KsWardenLoginUIPwdType;
extern const TypeDesc KsWardenLoginUIConnectType;
extern const TypeDesc KsWardenSignatureUIDlgType;
extern const TypeDesc KsWardenSignatureUIConnectType;
extern const TypeDesc KsWardenMgrUISetupConfirmType;
extern const TypeDesc KsWardenMgrUISetupType;
extern const TypeDesc KsWardenMgrUIUserListType;
extern const TypeDesc KsWardenMgrUIUserInfoType;
extern const TypeDesc KsWardenMgrUICreateDlgType;
extern const TypeDesc KsWardenMgrUICreateType;
extern const TypeDesc KsWardenMgrUIUserType;
extern const TypeDesc KsWardenMgrUIRoleListType;
extern const TypeDesc KsWardenMgrUIRoleInfoType;
extern const TypeDesc KsWardenMgrUIRoleDlgType;
extern const TypeDesc KsWardenMgrUIRoleEditType;
extern const TypeDesc KsWardenMgrUIRoleCreateDlgType;
extern const TypeDesc KsWardenMgrUIRoleCreateType;
extern const TypeDesc KsWardenMgrUIRoleSelectType;
extern const TypeDesc KsWardenMgrUIRoleType;
extern const TypeDesc KsWardenMgrUIExportDlgType;
extern const TypeDesc KsWardenMgrUIExportType;
extern const TypeDesc KsWardenMgrUIImportListType;
extern const TypeDesc KsWardenMgrUIImportDlgType;
extern const TypeDesc KsWardenMgrUIImportConfirmType;
extern const TypeDesc KsWardenMgrUIImportType;
// The order of these declarations sets no order of initialisation, so a line can be added or moved
// freely. A declaration without a definition still compiles and shows up at link time, once
// something uses it.
extern const TypeDesc KsWardenMgrUIConnectType;
}  // namespace Types
}  // namespace Faceplate
}  // namespace Warden
}  // namespace kest
