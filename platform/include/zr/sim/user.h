/* Simulation controls of the user store (zr/user.h): tests and the runner seed it,
 * change it as another party would (which fires the change hooks), read it back and
 * count the block calls. zr_platform_reset boots the store with the one user
 * "__AUDITLISTENER__", no roles, no hooks and zeroed counters. */
#ifndef ZR_SIM_USER_H
#define ZR_SIM_USER_H
#include "zr/types.h"
ZR_BEGIN_C

/* Seeding: no hook fires. 0 or a ZR_USER_ERR_* status. The password may be null (a user
 * that no password authenticates). */
ZR_API DINT zr_user_seed_role(const char* role);
ZR_API DINT zr_user_seed_user(const char* user, const char* password);
ZR_API DINT zr_user_seed_assign(const char* user, const char* role);

/* A store property of a role (kind 1) or user (kind 2), as rbacSetProperty. */
ZR_API DINT zr_user_seed_property(USINT kind, const char* name, const char* property, const char* value);

/* Changes by another party: as the blocks, then every hook fires. */
ZR_API DINT zr_user_external_create_user(const char* user);
ZR_API DINT zr_user_external_delete_user(const char* user);
ZR_API DINT zr_user_external_create_role(const char* role);
ZR_API DINT zr_user_external_assign(const char* user, const char* role);

/* Reading the store. */
ZR_API BOOL zr_user_exists(const char* user);
ZR_API BOOL zr_user_role_exists(const char* role);
ZR_API BOOL zr_user_has_role(const char* user, const char* role);
ZR_API uint32_t zr_user_count(void);
ZR_API uint32_t zr_user_role_count(void);
/* True when the user has a password and `password` is it (no block call counted). */
ZR_API BOOL zr_user_password_is(const char* user, const char* password);

/* Calls of a block since boot, by its name ("ZrUserCreate", ...); "" counts all. */
ZR_API uint32_t zr_user_calls(const char* block);
/* Hook calls made by the store since boot, and hooks currently added. */
ZR_API uint32_t zr_user_hook_fires(void);
ZR_API uint32_t zr_user_hook_count(void);
/* Lists opened and not yet destroyed. */
ZR_API uint32_t zr_user_open_lists(void);

ZR_END_C
#endif
