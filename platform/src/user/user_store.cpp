// The simulated user store behind zr/user.h: users (salted SHA-256 password verifiers,
// assigned roles in assignment order, descriptive properties), roles (with their
// properties), list snapshots, the property calls, the change hooks and the test
// entries of zr/sim/user.h. One lock guards the store; hooks are called after it
// is left, from the context of the call that changed the store. Users are found by
// name through an index of their places, so that a store of many users answers a
// look-up at the same cost as one of few.
#include "zr/user.h"
#include "zr/sim/symbols.h"
#include "zr/sim/user.h"
#include "symbols.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "guard.hpp"
#include <mbedtls/sha256.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// boot() enters this user into the empty store, so zr_user_count answers 1 after a reset.
constexpr const char* kAuditListener = "__AUDITLISTENER__";

// The digest covers the salt followed by the password. While `set` is false no password matches,
// not even an empty one.
struct Verifier {
  bool set = false;
  unsigned char salt[16] = {};
  unsigned char digest[32] = {};
};

// Descriptive properties in the order first set; every entity starts with one.
using Properties = std::vector<std::pair<std::string, std::string>>;
Properties initialProperties() { return Properties{{"Description", ""}}; }

// Roles are held by name, not by pointer, so deleting a role has to remove its name from each
// user.
struct User {
  std::string name;
  Verifier password;
  std::vector<std::string> roles;
  Properties properties = initialProperties();
};

struct Role {
  std::string name;
  Properties properties = initialProperties();
};

struct Hook {
  UDINT handle;
  zrnot_hook_fn fn;
  UDINT argument;
};

// A snapshot of names taken by ZrUserInitList: later changes to the store do not alter it. `next`
// is the place of the name to hand out next, and `check` must equal the second word of the
// caller's handle.
struct List {
  std::vector<std::string> names;
  size_t next = 0;
  UDINT check = 0;
};

// Each entry of userAt must give its user's current place in `users`; addUser and deleteUser keep
// the two in step. Hooks and lists draw on one handle counter, which starts at 1 because 0 means
// refused.
struct Store {
  std::vector<User> users;           // creation order
  std::unordered_map<std::string, size_t> userAt;  // name -> place in users
  std::vector<Role> roles;           // creation order
  std::map<UDINT, List> lists;
  std::vector<Hook> hooks;
  std::map<std::string, uint32_t> calls;
  uint32_t saltCounter = 0;
  UDINT nextHandle = 1;
  uint32_t hookFires = 0;
};

std::recursive_mutex g_lock;
// Allocated once and never freed, so the store is still there for calls made while the program's
// static objects are destroyed.
Store& store() {
  static Store* s = new Store;
  return *s;
}

// The pointer leads into the vector and holds only until a user is added or deleted.
User* findUser(Store& s, const std::string& name) {
  auto it = s.userAt.find(name);
  return it != s.userAt.end() ? &s.users[it->second] : nullptr;
}
// A refused allocation (thrown) leaves the store as it was.
void addUser(Store& s, const std::string& name) {
  // The place is the index that push_back will fill next. The name must not exist yet, since
  // emplace would then return the older entry; createUser checks this.
  auto at = s.userAt.emplace(name, s.users.size()).first;
  try {
    s.users.push_back(User{name, {}, {}});
  } catch (...) {
    s.userAt.erase(at);
    throw;
  }
}
Role* findRole(Store& s, const std::string& name) {
  for (auto& r : s.roles)
    if (r.name == name) return &r;
  return nullptr;
}
bool hasRole(Store& s, const std::string& name) { return findRole(s, name) != nullptr; }
// An unknown kind and an unknown name both give null, so callers cannot tell them apart.
Properties* propertiesOf(Store& s, USINT kind, const std::string& name) {
  if (kind == ZR_USER_PROPERTY_ROLE) {
    Role* r = findRole(s, name);
    return r != nullptr ? &r->properties : nullptr;
  }
  if (kind == ZR_USER_PROPERTY_USER) {
    User* u = findUser(s, name);
    return u != nullptr ? &u->properties : nullptr;
  }
  return nullptr;
}

// A text field of a record: must hold its NUL within the field and not be empty.
bool fieldText(const char* field, std::string& out) {
  // The search covers ZR_USER_NAME_MAX + 1 bytes, so the field must be at least that long. A name
  // of exactly ZR_USER_NAME_MAX characters still fits, with its NUL in the last byte.
  const void* nul = std::memchr(field, '\0', ZR_USER_NAME_MAX + 1u);
  if (nul == nullptr) return false;
  out.assign(field, static_cast<const char*>(nul));
  return !out.empty();
}
// The counterpart of fieldText for a caller's C string. At most ZR_USER_NAME_MAX + 1 bytes are
// read, enough to tell a name of full length from one that is too long. `out` is unchanged on
// refusal.
bool plainText(const char* text, std::string& out) {
  if (text == nullptr) return false;
  size_t n = strnlen(text, ZR_USER_NAME_MAX + 1u);
  if (n == 0 || n > ZR_USER_NAME_MAX) return false;
  out.assign(text, n);
  return true;
}

void digestOf(const unsigned char salt[16], const char* password, size_t length, unsigned char out[32]) {
  mbedtls_sha256_context c;
  mbedtls_sha256_init(&c);
  // The 0 selects SHA-256; 1 would select SHA-224.
  mbedtls_sha256_starts_ret(&c, 0);
  // The salt goes in ahead of the password. Setting and checking both come through here, so a
  // change of this order applies to both but invalidates digests already stored.
  mbedtls_sha256_update_ret(&c, salt, 16);
  mbedtls_sha256_update_ret(&c, reinterpret_cast<const unsigned char*>(password), length);
  mbedtls_sha256_finish_ret(&c, out);
  mbedtls_sha256_free(&c);
}

// The counter moves with each call, so setting the same password again gives another salt and
// digest. The seed string is built before the verifier is touched, so running out of memory there
// keeps the old password.
void setVerifier(Store& s, User& u, const char* password, size_t length) {
  // A salt unique within the run: a counter and the user's name, hashed.
  std::string seed = u.name + '#' + std::to_string(++s.saltCounter);
  unsigned char h[32];
  mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), h, 0);
  // The salt is the first 16 of the 32 hash bytes.
  std::memcpy(u.password.salt, h, 16);
  digestOf(u.password.salt, password, length, u.password.digest);
  u.password.set = true;
}

bool verify(const User& u, const char* password, size_t length) {
  if (!u.password.set) return false;
  unsigned char d[32];
  digestOf(u.password.salt, password, length, d);
  unsigned diff = 0;
  // Gathers the differences of all 32 bytes instead of stopping at the first, so the work does not
  // depend on where the digests differ.
  for (size_t i = 0; i < sizeof d; ++i) diff |= static_cast<unsigned>(d[i] ^ u.password.digest[i]);
  std::memset(d, 0, sizeof d);
  return diff == 0;
}

// Fires every hook with the store unlocked (the hook may call the store).
void fireHooks() {
  std::array<Hook, ZR_USER_HOOKS_MAX> hooks;  // a copy without the heap: firing cannot fail
  size_t n;
  {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    // hookAdd refuses entries beyond ZR_USER_HOOKS_MAX, which is why they fit the array.
    n = store().hooks.size();
    std::copy(store().hooks.begin(), store().hooks.end(), hooks.begin());
    store().hookFires += static_cast<uint32_t>(n);
  }
  // Walks the copy: a hook removed by an earlier one is still called in this round, and one added
  // meanwhile waits for the next. A hook that changes the store through a block starts a further
  // round inside this one.
  for (size_t i = 0; i < n; ++i) hooks[i].fn(ZR_USER_HOOK_EVENT, hooks[i].argument);
}

void count(Store& s, const char* block) { ++s.calls[block]; }  // a test record: may run out of memory

// The operations that change the store, shared by the blocks and the test entries.
DINT createUser(Store& s, const std::string& name) {
  if (findUser(s, name) != nullptr) return ZR_USER_ERR_EXISTS;
  addUser(s, name);
  return 0;
}
// Keeps creation order, at the cost of a linear search and a partial renumbering of the index.
DINT deleteUser(Store& s, const std::string& name) {
  auto it = std::find_if(s.users.begin(), s.users.end(), [&](const User& u) { return u.name == name; });
  if (it == s.users.end()) return ZR_USER_ERR_NOT_FOUND;
  const size_t place = static_cast<size_t>(it - s.users.begin());
  // Must come before the erase from the vector, as the key is read from the user being removed.
  s.userAt.erase(it->name);
  s.users.erase(it);
  // Users behind the gap moved down by one. Deleting place 1 of 4 turns places 2 and 3 into 1 and
  // 2, while place 0 is not touched. The names are already in the index, so nothing is inserted.
  for (size_t i = place; i < s.users.size(); ++i) s.userAt[s.users[i].name] = i;
  return 0;
}
DINT createRole(Store& s, const std::string& name) {
  if (hasRole(s, name)) return ZR_USER_ERR_EXISTS;
  s.roles.push_back(Role{name});
  return 0;
}
DINT deleteRole(Store& s, const std::string& name) {
  auto it = std::find_if(s.roles.begin(), s.roles.end(), [&](const Role& r) { return r.name == name; });
  if (it == s.roles.end()) return ZR_USER_ERR_NOT_FOUND;
  s.roles.erase(it);
  // Without this, a role created later under the same name would at once belong to its former
  // holders.
  for (auto& u : s.users) u.roles.erase(std::remove(u.roles.begin(), u.roles.end(), name), u.roles.end());
  return 0;
}
// Refuses a second assignment of the same role, so releaseRole can stop at its first match. A
// missing user and a missing role give the same answer.
DINT assign(Store& s, const std::string& user, const std::string& role) {
  User* u = findUser(s, user);
  if (u == nullptr || !hasRole(s, role)) return ZR_USER_ERR_NOT_FOUND;
  if (std::find(u->roles.begin(), u->roles.end(), role) != u->roles.end()) return ZR_USER_ERR_EXISTS;
  u->roles.push_back(role);
  return 0;
}
// Looks only at the user's own roles: a role that does not exist and one that is not assigned both
// answer ZR_USER_ERR_NOT_FOUND.
DINT releaseRole(Store& s, const std::string& user, const std::string& role) {
  User* u = findUser(s, user);
  if (u == nullptr) return ZR_USER_ERR_NOT_FOUND;
  auto it = std::find(u->roles.begin(), u->roles.end(), role);
  if (it == u->roles.end()) return ZR_USER_ERR_NOT_FOUND;
  u->roles.erase(it);
  return 0;
}

// One block call: counts it, checks enable and the fault point, runs `op` under the
// lock and fires the hooks when `op` changed the store (answered 0 and `changes`).
template <class Op>
DINT block(const char* name, const char* fault, BOOL enable, bool changes, Op op) {
  DINT status;
  {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    Store& s = store();
    // Every operation changes the store only once nothing can fail any more, so the host
    // running out of memory within one leaves the store as it was.
    status = zr::guarded(ZR_USER_ERR_NO_MEMORY, [&]() -> DINT {
      // Counted first, so zr_user_calls includes disabled and refused calls. The enable flag is
      // tested before the fault point, so a disabled call does not reach it.
      count(s, name);
      if (!enable) return ZR_USER_ERR_DISABLED;
      if (zr_fault_hit(fault)) return ZR_USER_ERR_FAULT;
      return op(s);
    });
  }
  // The hooks run before the status is returned, so a hook that looks at the calling instance does
  // not yet see the new status.
  if (status == 0 && changes) fireHooks();
  return status;
}

// For blocks that act on one name. The field is passed separately because it is userName in some
// instances and roleName in others; `op` runs only once the name has passed fieldText.
template <class T>
DINT oneName(const char* name, const char* fault, T* inst, const char* field, DINT (*op)(Store&, const std::string&)) {
  return block(name, fault, inst->enable, true, [&](Store& s) -> DINT {
    std::string n;
    if (!fieldText(field, n)) return ZR_USER_ERR_PARAM;
    return op(s, n);
  });
}

// For blocks that link a user and a role: both names must be well formed before `op` looks either
// of them up.
template <class T>
DINT twoNames(const char* name, const char* fault, T* inst, DINT (*op)(Store&, const std::string&, const std::string&)) {
  return block(name, fault, inst->enable, true, [&](Store& s) -> DINT {
    std::string u, r;
    if (!fieldText(inst->userName, u) || !fieldText(inst->roleName, r)) return ZR_USER_ERR_PARAM;
    return op(s, u, r);
  });
}

// Serves both ZrUserGetFirst and ZrUserGetNext. The name is cleared first, so it is empty after
// any refusal; busy is always FALSE because the work is done within the call.
void walk(const char* name, const char* fault, ZrUserGetFirst_typ* inst, bool first) {
  inst->busy = FALSE;
  inst->name[0] = '\0';
  inst->status = block(name, fault, inst->enable, false, [&](Store& s) -> DINT {
    auto it = s.lists.find(inst->handle[0]);
    // The first word finds the list and the second must match its check value; either mismatch
    // gives the same answer.
    if (it == s.lists.end() || it->second.check != inst->handle[1]) return ZR_USER_ERR_LIST;
    List& l = it->second;
    // Rewinds, so a list can be read again from the start without a new snapshot.
    if (first) l.next = 0;
    // Also the answer to the first call on an empty list.
    if (l.next >= l.names.size()) return ZR_USER_ERR_NO_MORE;
    const std::string& n = l.names[l.next++];
    // Names supplied by callers passed fieldText or plainText, so they have at most
    // ZR_USER_NAME_MAX characters; the extra byte is the NUL.
    std::memcpy(inst->name, n.c_str(), n.size() + 1);
    return 0;
  });
}

// Replaces the whole store. Hooks, open lists, call counts and handle numbers go as well, so hooks
// have to be registered again after a reset.
void boot() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Store& s = store();
  s = Store{};
  addUser(s, kAuditListener);
  // The new store has no capacity. hookAdd relies on this room, since its push_back is not run
  // under zr::guarded.
  s.hooks.reserve(ZR_USER_HOOKS_MAX);
}

// Answers 0 for another event, a null hook or a full table. The argument is kept and handed back
// to the hook as its second parameter.
UDINT hookAdd(UDINT event, zrnot_hook_fn hook, UDINT argument) {
  if (event != ZR_USER_HOOK_EVENT || hook == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Store& s = store();
  if (s.hooks.size() >= ZR_USER_HOOKS_MAX) return 0;
  UDINT h = s.nextHandle++;
  s.hooks.push_back(Hook{h, hook, argument});  // room made at boot
  return h;
}

DINT hookRemove(UDINT handle) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  auto& hooks = store().hooks;
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == handle; });
  if (it == hooks.end()) return ZR_USER_ERR_NOT_FOUND;
  hooks.erase(it);
  return 0;
}

// The property setter shared by rbacSetProperty, the raw setter and seeding: the
// store's lock must be held.
BOOL setProperty(Store& s, USINT kind, const char* name, const char* property, const char* value) {
  std::string n, key;
  if (!plainText(name, n) || !plainText(property, key) || value == nullptr) return FALSE;
  // The value must be shorter than ZR_USER_PROPERTY_MAX, which leaves room for its NUL. No more
  // than that many bytes are read.
  if (strnlen(value, ZR_USER_PROPERTY_MAX) >= ZR_USER_PROPERTY_MAX) return FALSE;
  Properties* p = propertiesOf(s, kind, n);
  if (p == nullptr) return FALSE;
  for (auto& e : *p)
    if (e.first == key) {
      // Overwritten in place, so the property keeps its position in the order; a new key goes to
      // the end.
      e.second = value;
      return TRUE;
    }
  p->emplace_back(key, value);
  return TRUE;
}

// Counts the call under the given block name and passes the fault point. Unlike the blocks that
// change users and roles, a property change fires no hooks.
BOOL setPropertyCall(const char* blockName, USINT kind, const char* name, const char* property, const char* value) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Store& s = store();
  // Out of host memory the property is refused (FALSE) and stays as it was.
  return zr::guarded(static_cast<BOOL>(FALSE), [&]() -> BOOL {
    count(s, blockName);
    if (zr_fault_hit("user.setproperty")) return FALSE;
    return setProperty(s, kind, name, property, value);
  });
}

// Has the same effect as rbacSetProperty but is counted under its own name. It is offered through
// the symbol table.
BOOL rawSetter(USINT kind, const char* name, const char* property, const char* value) {
  return setPropertyCall("rbacSetPropertyRaw", kind, name, property, value);
}

struct Registration {
  Registration() {
    zr_sym_register_default("rbacSetPropertyRaw", reinterpret_cast<void*>(&rawSetter));
    zr_sym_register_default("zrnotHookAdd", reinterpret_cast<void*>(&hookAdd));
    zr_sym_register_default("zrnotHookRemove", reinterpret_cast<void*>(&hookRemove));
    zr_platform_on_reset(&boot, 10);
    // Run here as well, so the first user and the room for hooks exist before any reset.
    boot();
  }
} g_registration;

// Seeding and external changes run the shared operations under the lock.
template <class Op>
DINT locked(Op op) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return op(store());
}

// Stands for a change made from outside the blocks: no call is counted and no fault point is
// consulted, but the hooks are fired once the lock has been released.
template <class Op>
DINT external(Op op) {
  DINT st = locked(op);
  if (st == 0) fireHooks();
  return st;
}

}  // namespace

extern "C" {

void ZrUserCreate(ZrUserCreate_typ* inst) {
  inst->status = oneName("ZrUserCreate", "user.create", inst, inst->userName, &createUser);
}
void ZrUserDelete(ZrUserDelete_typ* inst) {
  inst->status = oneName("ZrUserDelete", "user.delete", inst, inst->userName, &deleteUser);
}
void ZrUserCreateRole(ZrUserCreateRole_typ* inst) {
  inst->status = oneName("ZrUserCreateRole", "user.createrole", inst, inst->roleName, &createRole);
}
void ZrUserDeleteRole(ZrUserDeleteRole_typ* inst) {
  inst->status = oneName("ZrUserDeleteRole", "user.deleterole", inst, inst->roleName, &deleteRole);
}
void ZrUserAssignRole(ZrUserAssignRole_typ* inst) {
  inst->status = twoNames("ZrUserAssignRole", "user.assignrole", inst, &assign);
}
void ZrUserReleaseRole(ZrUserReleaseRole_typ* inst) {
  inst->status = twoNames("ZrUserReleaseRole", "user.releaserole", inst, &releaseRole);
}

void ZrUserSetPassword(ZrUserSetPassword_typ* inst) {
  inst->status = block("ZrUserSetPassword", "user.setpassword", inst->enable, true, [&](Store& s) -> DINT {
    std::string u;
    if (!fieldText(inst->userName, u)) return ZR_USER_ERR_PARAM;
    const void* nul = std::memchr(inst->password, '\0', sizeof inst->password);
    // The password must end within its field and must not be empty.
    if (nul == nullptr || inst->password[0] == '\0') return ZR_USER_ERR_PARAM;
    User* user = findUser(s, u);
    if (user == nullptr) return ZR_USER_ERR_NOT_FOUND;
    // The distance to the NUL is the length, so the password is hashed straight from the instance
    // without a copy.
    setVerifier(s, *user, inst->password, static_cast<size_t>(static_cast<const char*>(nul) - inst->password));
    return 0;
  });
}

// The status tells whether the check could be made, `authenticated` how it went: a wrong password
// gives status 0 and FALSE. No hooks are fired, as the users do not change.
void ZrUserAuthenticatePassword(ZrUserAuthenticatePassword_typ* inst) {
  inst->authenticated = FALSE;
  inst->status = block("ZrUserAuthenticatePassword", "user.authenticate", inst->enable, false, [&](Store& s) -> DINT {
    std::string u;
    if (!fieldText(inst->userName, u)) return ZR_USER_ERR_PARAM;
    const void* nul = std::memchr(inst->password, '\0', sizeof inst->password);
    if (nul == nullptr) return ZR_USER_ERR_PARAM;
    User* user = findUser(s, u);
    if (user == nullptr) return ZR_USER_ERR_NOT_FOUND;
    inst->authenticated = verify(*user, inst->password,
                                 static_cast<size_t>(static_cast<const char*>(nul) - inst->password))
                              ? TRUE : FALSE;
    return 0;
  });
}

// Takes a snapshot of the chosen names; for the property kinds these are the property names,
// without values. The list stays in the store until ZrUserDestroyList or a reset removes it.
void ZrUserInitList(ZrUserInitList_typ* inst) {
  inst->handle[0] = inst->handle[1] = 0;
  inst->status = block("ZrUserInitList", "user.initlist", inst->enable, false, [&](Store& s) -> DINT {
    List l;
    if (inst->kind == ZR_USER_LIST_USERS) {
      for (auto& u : s.users) l.names.push_back(u.name);
    } else if (inst->kind == ZR_USER_LIST_ROLES) {
      for (auto& r : s.roles) l.names.push_back(r.name);
    } else if (inst->kind == ZR_USER_LIST_USER_ROLES) {
      std::string n;
      if (!fieldText(inst->name, n)) return ZR_USER_ERR_PARAM;
      User* u = findUser(s, n);
      if (u == nullptr) return ZR_USER_ERR_NOT_FOUND;
      l.names = u->roles;
    } else if (inst->kind == ZR_USER_LIST_ROLE_PROPERTIES || inst->kind == ZR_USER_LIST_USER_PROPERTIES) {
      std::string n;
      if (!fieldText(inst->name, n)) return ZR_USER_ERR_PARAM;
      Properties* p = propertiesOf(
          s, inst->kind == ZR_USER_LIST_ROLE_PROPERTIES ? ZR_USER_PROPERTY_ROLE : ZR_USER_PROPERTY_USER, n);
      if (p == nullptr) return ZR_USER_ERR_NOT_FOUND;
      for (auto& e : *p) l.names.push_back(e.first);
    } else {
      return ZR_USER_ERR_LIST;
    }
    UDINT h = s.nextHandle++;
    l.check = h ^ 0x5EC0DE11u;
    const UDINT check = l.check;
    s.lists.emplace(h, std::move(l));  // whole or not at all
    // Written only after the list is stored, so a failed allocation leaves both words at 0.
    inst->handle[0] = h;
    inst->handle[1] = check;
    return 0;
  });
}

BOOL rbacGetProperty(USINT kind, const char* name, const char* property, char* value, UDINT size) {
  // Cleared ahead of all checks, so the buffer holds an empty text whenever the answer is FALSE.
  if (value != nullptr && size > 0) value[0] = '\0';
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Store& s = store();
  return zr::guarded(static_cast<BOOL>(FALSE), [&]() -> BOOL {
    count(s, "rbacGetProperty");
    if (zr_fault_hit("user.getproperty")) return FALSE;
    std::string n, key;
    if (value == nullptr || !plainText(name, n) || !plainText(property, key)) return FALSE;
    Properties* p = propertiesOf(s, kind, n);
    if (p == nullptr) return FALSE;
    for (auto& e : *p) {
      if (e.first != key) continue;
      // A value is never cut short: 10 characters need a size of at least 11, and with 10 the
      // answer is FALSE.
      if (e.second.size() >= size) return FALSE;
      std::memcpy(value, e.second.c_str(), e.second.size() + 1);
      return TRUE;
    }
    return FALSE;
  });
}

BOOL rbacSetProperty(USINT kind, const char* name, const char* property, const char* value) {
  return setPropertyCall("rbacSetProperty", kind, name, property, value);
}

void ZrUserGetFirst(ZrUserGetFirst_typ* inst) { walk("ZrUserGetFirst", "user.getfirst", inst, true); }
void ZrUserGetNext(ZrUserGetNext_typ* inst) { walk("ZrUserGetNext", "user.getnext", inst, false); }

void ZrUserDestroyList(ZrUserDestroyList_typ* inst) {
  inst->status = block("ZrUserDestroyList", "user.destroylist", inst->enable, false, [&](Store& s) -> DINT {
    // pHandle carries the address of the two handle words as an integer. Both words are compared
    // as in walk.
    const UDINT* h = reinterpret_cast<const UDINT*>(static_cast<uintptr_t>(inst->pHandle));
    if (h == nullptr) return ZR_USER_ERR_LIST;
    auto it = s.lists.find(h[0]);
    if (it == s.lists.end() || it->second.check != h[1]) return ZR_USER_ERR_LIST;
    s.lists.erase(it);
    return 0;
  });
}

// Seeding counts no call and fires no hooks, so a test can prepare the store without leaving
// traces in those records.
DINT zr_user_seed_role(const char* role) {
  std::string r;
  if (!plainText(role, r)) return ZR_USER_ERR_PARAM;
  return locked([&](Store& s) { return createRole(s, r); });
}
DINT zr_user_seed_user(const char* user, const char* password) {
  std::string u;
  if (!plainText(user, u)) return ZR_USER_ERR_PARAM;
  return locked([&](Store& s) -> DINT {
    DINT st = createUser(s, u);
    // Null leaves the user without a password, while "" sets an empty one. A user who already
    // exists keeps the old password, since createUser then does not answer 0. Otherwise the user
    // was just added, so findUser cannot give null.
    if (st == 0 && password != nullptr) setVerifier(s, *findUser(s, u), password, std::strlen(password));
    return st;
  });
}
DINT zr_user_seed_assign(const char* user, const char* role) {
  std::string u, r;
  if (!plainText(user, u) || !plainText(role, r)) return ZR_USER_ERR_PARAM;
  return locked([&](Store& s) { return assign(s, u, r); });
}

DINT zr_user_seed_property(USINT kind, const char* name, const char* property, const char* value) {
  return locked([&](Store& s) -> DINT {
    // Any refusal becomes ZR_USER_ERR_PARAM, an unknown user or role included.
    return setProperty(s, kind, name, property, value) ? 0 : ZR_USER_ERR_PARAM;
  });
}

DINT zr_user_external_create_user(const char* user) {
  std::string u;
  if (!plainText(user, u)) return ZR_USER_ERR_PARAM;
  return external([&](Store& s) { return createUser(s, u); });
}
DINT zr_user_external_delete_user(const char* user) {
  std::string u;
  if (!plainText(user, u)) return ZR_USER_ERR_PARAM;
  return external([&](Store& s) { return deleteUser(s, u); });
}
DINT zr_user_external_create_role(const char* role) {
  std::string r;
  if (!plainText(role, r)) return ZR_USER_ERR_PARAM;
  return external([&](Store& s) { return createRole(s, r); });
}
DINT zr_user_external_assign(const char* user, const char* role) {
  std::string u, r;
  if (!plainText(user, u) || !plainText(role, r)) return ZR_USER_ERR_PARAM;
  return external([&](Store& s) { return assign(s, u, r); });
}

BOOL zr_user_exists(const char* user) {
  if (user == nullptr) return FALSE;
  return locked([&](Store& s) -> DINT { return findUser(s, user) != nullptr; }) ? TRUE : FALSE;
}
BOOL zr_user_role_exists(const char* role) {
  if (role == nullptr) return FALSE;
  return locked([&](Store& s) -> DINT { return hasRole(s, role); }) ? TRUE : FALSE;
}
// A user or role that does not exist answers FALSE, like a role that is not assigned.
BOOL zr_user_has_role(const char* user, const char* role) {
  if (user == nullptr || role == nullptr) return FALSE;
  return locked([&](Store& s) -> DINT {
           User* u = findUser(s, user);
           return u != nullptr && std::find(u->roles.begin(), u->roles.end(), role) != u->roles.end();
         })
             ? TRUE : FALSE;
}
uint32_t zr_user_count(void) {
  return static_cast<uint32_t>(locked([](Store& s) { return static_cast<DINT>(s.users.size()); }));
}
uint32_t zr_user_role_count(void) {
  return static_cast<uint32_t>(locked([](Store& s) { return static_cast<DINT>(s.roles.size()); }));
}
// Checks the password as ZrUserAuthenticatePassword does, but without counting a call or
// consulting a fault point.
BOOL zr_user_password_is(const char* user, const char* password) {
  if (user == nullptr || password == nullptr) return FALSE;
  return locked([&](Store& s) -> DINT {
           User* u = findUser(s, user);
           return u != nullptr && verify(*u, password, std::strlen(password));
         })
             ? TRUE : FALSE;
}
// Null or an empty name adds up all blocks: two calls of ZrUserCreate and one of ZrUserDelete give
// 3.
uint32_t zr_user_calls(const char* blockName) {
  return static_cast<uint32_t>(locked([&](Store& s) -> DINT {
    uint32_t n = 0;
    for (auto& c : s.calls)
      if (blockName == nullptr || blockName[0] == '\0' || c.first == blockName) n += c.second;
    return static_cast<DINT>(n);
  }));
}
// Counts single hook calls, not changes: three changes with two hooks registered give 6.
uint32_t zr_user_hook_fires(void) {
  return static_cast<uint32_t>(locked([](Store& s) { return static_cast<DINT>(s.hookFires); }));
}
uint32_t zr_user_hook_count(void) {
  return static_cast<uint32_t>(locked([](Store& s) { return static_cast<DINT>(s.hooks.size()); }));
}
// Lists not yet destroyed, including those already read to their end.
uint32_t zr_user_open_lists(void) {
  return static_cast<uint32_t>(locked([](Store& s) { return static_cast<DINT>(s.lists.size()); }));
}

}  // extern "C"
