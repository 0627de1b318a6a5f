/* The controller's user store: users with passwords and role assignments, and roles,
 * reached through function blocks, and a change notification for other parties.
 *
 * Calling: fill the record (enable TRUE and the inputs) and call the block once; every
 * block finishes within its call and writes status (0, or one of ZR_USER_ERR_*). Names
 * and passwords are NUL-terminated texts of at most ZR_USER_NAME_MAX bytes in the
 * record's own fields; a text without its NUL within the field is refused with
 * ZR_USER_ERR_PARAM. With enable FALSE a block answers ZR_USER_ERR_DISABLED.
 *
 * Passwords are kept only as salted SHA-256 verifiers and compared in constant time;
 * the clear text lives only in the caller's record for the time of the call.
 *
 * Lists (ZrUserInitList): kind 1 all users, 2 all roles, 3 the roles assigned to the
 * user named in the record, 4 the property names of the role named in the record, 5 the
 * property names of the user named in the record; a list is a snapshot taken at
 * ZrUserInitList, walked with ZrUserGetFirst / ZrUserGetNext (ZR_USER_ERR_NO_MORE at the
 * end) and closed with ZrUserDestroyList. The store holds the user "__AUDITLISTENER__"
 * from boot on.
 *
 * Properties: every user and role has descriptive text properties, listed in the order
 * they were first set; each starts with "Description" (empty). rbacGetProperty reads
 * one (kind ZR_USER_PROPERTY_ROLE or ZR_USER_PROPERTY_USER) into a buffer of
 * ZR_USER_PROPERTY_MAX bytes; rbacSetProperty and the raw setter "rbacSetPropertyRaw"
 * (an optional function of the symbol table, zr/symbols.h) set one, adding it when the
 * entity has none of that name. Values are at most ZR_USER_PROPERTY_MAX - 1 bytes and
 * names at most ZR_USER_NAME_MAX; each call answers TRUE on success, FALSE for a
 * missing entity, an empty or over-long text, a short buffer, an armed fault point or
 * the host out of memory (the property then stays as it was).
 * A password verifier is never a property. Setting a property fires no hook.
 *
 * Change notification: "zrnotHookAdd" and "zrnotHookRemove" are optional functions of
 * the symbol table (zr/symbols.h). A hook added for event ZR_USER_HOOK_EVENT is called
 * after every block call that changed users, roles, assignments or passwords, within
 * that call and after the store's own lock is left, so the hook may call the store.
 * At most ZR_USER_HOOKS_MAX hooks are kept at a time; "zrnotHookAdd" answers 0 for more.
 *
 * Fault points (an armed point answers ZR_USER_ERR_FAULT and changes nothing):
 * "user.create", "user.delete", "user.createrole", "user.deleterole",
 * "user.assignrole", "user.releaserole", "user.setpassword", "user.authenticate",
 * "user.initlist", "user.getfirst", "user.getnext", "user.destroylist"; the property
 * calls answer FALSE for "user.getproperty" and "user.setproperty". */
#ifndef ZR_USER_H
#define ZR_USER_H
#include "zr/types.h"
ZR_BEGIN_C

#define ZR_USER_NAME_MAX 128u
#define ZR_USER_HOOK_EVENT 17u
#define ZR_USER_HOOKS_MAX 16u

#define ZR_USER_ERR_PARAM     ((DINT)0xC03027D8)  /* empty or unterminated name */
#define ZR_USER_ERR_NOT_FOUND ((DINT)0xC03027D9)  /* no such user, role or assignment */
#define ZR_USER_ERR_LIST      ((DINT)0xC03027DA)  /* unknown list handle or kind */
#define ZR_USER_ERR_EXISTS    ((DINT)0xC03027DB)  /* user, role or assignment exists */
#define ZR_USER_ERR_NO_MORE   ((DINT)0xC03027DC)  /* the list has no further entry */
#define ZR_USER_ERR_FAULT     ((DINT)0xC03027DD)  /* injected failure */
#define ZR_USER_ERR_DISABLED  ((DINT)0xC03027DE)
#define ZR_USER_ERR_NO_MEMORY ((DINT)0xC03027DF)  /* the host ran out of memory: nothing changed */

#define ZR_USER_LIST_USERS      1u
#define ZR_USER_LIST_ROLES      2u
#define ZR_USER_LIST_USER_ROLES 3u
#define ZR_USER_LIST_ROLE_PROPERTIES 4u
#define ZR_USER_LIST_USER_PROPERTIES 5u

#define ZR_USER_PROPERTY_ROLE 1u
#define ZR_USER_PROPERTY_USER 2u
#define ZR_USER_PROPERTY_MAX  100u  /* bytes of a value buffer, terminator included */

typedef char ZrUserText[ZR_USER_NAME_MAX + 1u];

typedef struct ZrUserCreate_typ { BOOL enable; ZrUserText userName; DINT status; } ZrUserCreate_typ;
typedef struct ZrUserDelete_typ { BOOL enable; ZrUserText userName; DINT status; } ZrUserDelete_typ;
typedef struct ZrUserCreateRole_typ { BOOL enable; ZrUserText roleName; DINT status; } ZrUserCreateRole_typ;
typedef struct ZrUserDeleteRole_typ { BOOL enable; ZrUserText roleName; DINT status; } ZrUserDeleteRole_typ;
typedef struct ZrUserAssignRole_typ {
  BOOL enable; ZrUserText userName; ZrUserText roleName; DINT status;
} ZrUserAssignRole_typ;
typedef struct ZrUserReleaseRole_typ {
  BOOL enable; ZrUserText userName; ZrUserText roleName; DINT status;
} ZrUserReleaseRole_typ;
typedef struct ZrUserSetPassword_typ {
  BOOL enable; ZrUserText userName; ZrUserText password; DINT status;
} ZrUserSetPassword_typ;
typedef struct ZrUserAuthenticatePassword_typ {
  BOOL enable; ZrUserText userName; ZrUserText password; BOOL authenticated; DINT status;
} ZrUserAuthenticatePassword_typ;
typedef struct ZrUserInitList_typ {
  BOOL enable; USINT kind; ZrUserText name; UDINT handle[2]; DINT status;
} ZrUserInitList_typ;
/* handle: the two words ZrUserInitList gave. */
typedef struct ZrUserGetFirst_typ {
  UDINT handle[2]; BOOL enable; BOOL busy; DINT status; ZrUserText name;
} ZrUserGetFirst_typ;
typedef ZrUserGetFirst_typ ZrUserGetNext_typ;
/* pHandle: the address of the two handle words. */
typedef struct ZrUserDestroyList_typ { BOOL enable; UDINT pHandle; DINT status; } ZrUserDestroyList_typ;

ZR_API void ZrUserCreate(ZrUserCreate_typ* inst);
ZR_API void ZrUserDelete(ZrUserDelete_typ* inst);
ZR_API void ZrUserCreateRole(ZrUserCreateRole_typ* inst);
ZR_API void ZrUserDeleteRole(ZrUserDeleteRole_typ* inst);
ZR_API void ZrUserAssignRole(ZrUserAssignRole_typ* inst);
ZR_API void ZrUserReleaseRole(ZrUserReleaseRole_typ* inst);
ZR_API void ZrUserSetPassword(ZrUserSetPassword_typ* inst);
ZR_API void ZrUserAuthenticatePassword(ZrUserAuthenticatePassword_typ* inst);
ZR_API void ZrUserInitList(ZrUserInitList_typ* inst);
ZR_API void ZrUserGetFirst(ZrUserGetFirst_typ* inst);
ZR_API void ZrUserGetNext(ZrUserGetNext_typ* inst);
ZR_API void ZrUserDestroyList(ZrUserDestroyList_typ* inst);

/* Store properties: kind ZR_USER_PROPERTY_ROLE or ZR_USER_PROPERTY_USER; the value
 * buffer holds `size` bytes (ZR_USER_PROPERTY_MAX for every value of the store). */
ZR_API BOOL rbacGetProperty(USINT kind, const char* name, const char* property, char* value, UDINT size);
ZR_API BOOL rbacSetProperty(USINT kind, const char* name, const char* property, const char* value);
/* "rbacSetPropertyRaw" as found by name in the symbol table: as rbacSetProperty. */
typedef BOOL (*rbacSetPropertyRaw_fn)(USINT kind, const char* name, const char* property, const char* value);

/* The change notification as found by name in the symbol table. */
typedef void (*zrnot_hook_fn)(UDINT eventInfo, UDINT userArgument);
typedef UDINT (*zrnotHookAdd_fn)(UDINT event, zrnot_hook_fn hook, UDINT userArgument);
typedef DINT (*zrnotHookRemove_fn)(UDINT handle);

ZR_END_C
#endif
