/* The demo's part that uses the user-management library KsWarden, called from the
 * demo's fast cyclic program once per cycle (10 ms) as an IEC program calls blocks:
 *   1. KsComLink gives the login block a registry of its own below the default registry
 *      ("users"); the signature block gets the named registry "Signs", whose signature
 *      settings ("Signs/ESign": action 42 needs level 50) come with warden.cfg;
 *   2. KsWardenLogin, enabled on "users", logs the operator "op" in; the current user,
 *      level (also through KsWardenLevel) and first access right go to the system log;
 *   3. a login with a wrong password is refused, its StatusID shown;
 *   4. the operator logs out;
 *   5. the login screen KsWardenLoginUI on "users" logs op in and out again as an
 *      operator does on its UIConnect;
 *   6. KsWardenSignature becomes active on "Signs" and the signature screen
 *      KsWardenSignatureUI asks for the signature of action 42: the dialog opens, is
 *      filled with root's name, password and a comment and confirmed, and
 *      KsWardenSignature shows action 42 released.
 * Each step's outcome goes to the system log (logger 50020) and into the text that
 * warden_demo_state() gives; the login's, the refusal's and the login screen's texts
 * stay in warden_demo_login(), warden_demo_refusal() and warden_demo_screen(). Without
 * the KsWarden module (a configuration that does not load it) the part stays idle.
 *
 * KsWarden and KsCom are other modules: their blocks are found through the loader by
 * name (warden_demo_init, after the boot), never linked. */
#include <stdio.h>
#include <string.h>
#include "KsCom.h"
#include "KsWarden.h"
#include "zr/sim/com.h"
#include "zr/sim/loader.h"
#include "zr/sim/syslog.h"

static void (*login_fb)(KsWardenLogin_typ*);
static void (*signature_fb)(KsWardenSignature_typ*);
static void (*login_ui_fb)(KsWardenLoginUI_typ*);
static void (*signature_ui_fb)(KsWardenSignatureUI_typ*);
static DINT (*level_fn)(KsComIdentType*);
static DINT (*link_fn)(KsComIdentType*, KsComIdentType*);

static char state_text[81] = "KsWarden demo not started";
static char login_text[81] = "";
static char refusal_text[81] = "";
static char screen_text[81] = "";
static KsComIdentType parent_default = {{2u, 0u}};
static KsComIdentType users_link, signs_link;
static KsWardenLogin_typ login;
static KsWardenSignature_typ signature;
static KsWardenLoginUI_typ login_ui;
static KsWardenLoginUIConnectType login_screen;
static KsWardenSignatureUI_typ signature_ui;
static KsWardenSignatureUIConnectType signature_screen;
static WCHAR_T user_name[21];
static WCHAR_T password[21];

enum {
  IDLE, LINKS, ENABLE, LOGIN, RELEASED, LOGIN_WRONG, REFUSED, LOGOUT,
  SCREEN, SCREEN_LOGIN, SCREEN_LOGOUT, SIGNATURE, SIGN_SCREEN, SIGN_DIALOG, SIGN_WAIT, FINISHED, STOPPED
};
static int step = IDLE;

/* A text into a field of `size` bytes, cut to fit. */
static void set_text(char* field, size_t size, const char* text) {
  size_t n = strlen(text);
  if (n > size - 1) n = size - 1;
  memcpy(field, text, n);
  field[n] = '\0';
}

static void show(const char* text, DINT status) {
  set_text(state_text, sizeof state_text, text);
  ER_write_string(50020, status, status < 0 ? 1 : 3, text);
}

static void stop(const char* what, DINT status) {
  char msg[128];
  snprintf(msg, sizeof msg, "%s failed (%ld)", what, (long)status);
  show(msg, status);
  step = STOPPED;
}

static void wide(WCHAR_T* out, size_t units, const char* text) {
  size_t i = 0;
  for (; i + 1 < units && text[i] != '\0'; ++i) out[i] = (WCHAR_T)(unsigned char)text[i];
  out[i] = 0;
}

static void narrow(char* out, size_t size, const WCHAR_T* text) {
  size_t i = 0;
  for (; i + 1 < size && text[i] != 0; ++i) out[i] = text[i] < 0x80 ? (char)text[i] : '?';
  out[i] = '\0';
}

long warden_demo_init(void) {
  zr_module* w = zr_module_find("KsWarden");
  zr_module* c = zr_module_find("KsCom");
  if (w == NULL || c == NULL) {
    set_text(state_text, sizeof state_text, "KsWarden is not loaded");
    return 0;
  }
  login_fb = (void (*)(KsWardenLogin_typ*))zr_module_symbol(w, "KsWardenLogin");
  signature_fb = (void (*)(KsWardenSignature_typ*))zr_module_symbol(w, "KsWardenSignature");
  login_ui_fb = (void (*)(KsWardenLoginUI_typ*))zr_module_symbol(w, "KsWardenLoginUI");
  signature_ui_fb = (void (*)(KsWardenSignatureUI_typ*))zr_module_symbol(w, "KsWardenSignatureUI");
  level_fn = (DINT(*)(KsComIdentType*))zr_module_symbol(w, "KsWardenLevel");
  link_fn = (DINT(*)(KsComIdentType*, KsComIdentType*))zr_module_symbol(c, "KsComLink");
  if (!login_fb || !signature_fb || !login_ui_fb || !signature_ui_fb || !level_fn || !link_fn) {
    show("KsWarden lacks its blocks", -1);
    return -1;
  }
  step = LINKS;
  return 0;
}

const char* warden_demo_state(void) { return state_text; }
const char* warden_demo_login(void) { return login_text; }
const char* warden_demo_refusal(void) { return refusal_text; }
const char* warden_demo_screen(void) { return screen_text; }

static void start_login(const char* user, const char* pass) {
  wide(user_name, 21, user);
  wide(password, 21, pass);
  login.UserName = user_name;
  login.Password = password;
  login.Login = TRUE;
}

/* The login command's end: no longer busy, and done or failed. */
static BOOL command_ended(void) { return !login.CommandBusy && (login.CommandDone || login.Error); }

static void show_login(void) {
  char user[21], msg[128];
  narrow(user, sizeof user, login.CurrentUser);
  snprintf(msg, sizeof msg, "logged in: %s, level %ld (%ld), right 0 = %d", user, (long)login.CurrentLevel,
           (long)level_fn(&users_link), (int)login.AccessRights[0]);
  show(msg, 0);
  set_text(login_text, sizeof login_text, msg);
}

/* Each command input is held until its command ends and then released for one cycle,
 * so that the block sees the next command's rising edge. */
void warden_demo_cycle(void) {
  switch (step) {
    case LINKS: {
      DINT st = link_fn(&parent_default, &users_link);
      if (st != 0) return stop("KsComLink", st);
      st = zr_com_named_link("Signs", signs_link.Internal);
      if (st != 0) return stop("the registry Signs", st);
      login.KsLink = &users_link;
      login.Enable = TRUE;
      signature.KsLink = &signs_link;
      step = ENABLE;
      break;
    }
    case ENABLE:
      if (login.Error) return stop("KsWardenLogin", login.StatusID);
      if (!login.Active) break;
      start_login("op", "abc12");
      step = LOGIN;
      break;
    case LOGIN:
      if (!command_ended()) break;
      if (login.Error) return stop("login of op", login.StatusID);
      show_login();
      login.Login = FALSE;
      memset(password, 0, sizeof password); /* the block leaves the password to the application */
      step = RELEASED;
      break;
    case RELEASED:
      start_login("op", "wrong");
      step = LOGIN_WRONG;
      break;
    case LOGIN_WRONG: {
      if (!command_ended()) break;
      char msg[64];
      snprintf(msg, sizeof msg, "wrong password refused: StatusID 0x%08lX", (unsigned long)(UDINT)login.StatusID);
      show(msg, login.StatusID);
      set_text(refusal_text, sizeof refusal_text, msg);
      login.Login = FALSE;
      memset(password, 0, sizeof password);
      step = REFUSED;
      break;
    }
    case REFUSED:
      login.Logout = TRUE;
      step = LOGOUT;
      break;
    case LOGOUT:
      if (!login.CommandDone && !login.Error) break;
      login.Logout = FALSE;
      show(login.Error ? "logout refused" : "logged out", login.StatusID);
      login_ui.KsLink = &users_link;
      login_ui.UIConnect = &login_screen;
      login_ui.Enable = TRUE;
      step = SCREEN;
      break;
    case SCREEN:
      if (login_ui.Error) return stop("KsWardenLoginUI", login_ui.StatusID);
      if (!login_ui.Active) break;
      /* The operator types name and password into the screen and presses Login. */
      wide(login_screen.Login.UserName, 51, "op");
      wide(login_screen.Login.Password, 51, "abc12");
      login_screen.Login.Login = TRUE;
      step = SCREEN_LOGIN;
      break;
    case SCREEN_LOGIN: {
      if (login_screen.Status == ksWARDEN_UI_STATUS_ERROR)
        return stop("login screen", (DINT)login_screen.MessageBox.ErrorNumber);
      if (!login_screen.LoggedIn || login_screen.Status != ksWARDEN_UI_STATUS_IDLE) break;
      char user[21], msg[128];
      narrow(user, sizeof user, login_screen.CurrentUser);
      snprintf(msg, sizeof msg, "login screen: %s logged in, level %ld, language %s", user,
               (long)login_screen.UserLevel, login_screen.Language[0] ? login_screen.Language : "-");
      show(msg, 0);
      set_text(screen_text, sizeof screen_text, msg);
      login_screen.Login.Logout = TRUE;
      step = SCREEN_LOGOUT;
      break;
    }
    case SCREEN_LOGOUT:
      if (login_screen.LoggedIn || login_screen.Status != ksWARDEN_UI_STATUS_IDLE) break;
      show("login screen: logged out", 0);
      signature.KsLink = &signs_link;
      signature.Enable = TRUE;
      step = SIGNATURE;
      break;
    case SIGNATURE:
      if (signature.Error) return stop("KsWardenSignature", signature.StatusID);
      if (!signature.Active) break;
      signature_ui.KsLink = &signs_link;
      signature_ui.UIConnect = &signature_screen;
      signature_ui.Enable = TRUE;
      step = SIGN_SCREEN;
      break;
    case SIGN_SCREEN:
      if (signature_ui.Error) return stop("KsWardenSignatureUI", signature_ui.StatusID);
      if (!signature_ui.Active) break;
      show("signature screen: asks for the signature of action 42", 0);
      signature_ui.SignAction = 42;
      step = SIGN_DIALOG;
      break;
    case SIGN_DIALOG:
      if (signature_screen.Status != ksWARDEN_UI_STATUS_WAIT_DLG) break;
      /* The dialog is open: the operator signs as root with a comment and confirms. */
      wide(signature_screen.Dialog.UserName, 21, "root");
      wide(signature_screen.Dialog.Password, 21, "Root1");
      wide(signature_screen.Dialog.Comment, 101, "batch 7 released for filling");
      signature_screen.Dialog.Confirm = TRUE;
      step = SIGN_WAIT;
      break;
    case SIGN_WAIT:
      if (signature_screen.Status == ksWARDEN_UI_STATUS_ERROR)
        return stop("signature", (DINT)signature_screen.MessageBox.ErrorNumber);
      if (!signature.Released && !signature.Rejected) break;
      if (signature.Rejected) return stop("signature of action 42", signature.StatusID);
      {
        char msg[81];
        snprintf(msg, sizeof msg, "action %ld released, signed by root on the signature screen",
                 (long)signature.ActionID);
        show(msg, 0);
      }
      signature_ui.SignAction = 0;
      step = FINISHED;
      break;
    case FINISHED:
      break;
    default:
      break;
  }
  if (step >= ENABLE && step != STOPPED) {
    login_fb(&login);
    if (login_ui.Enable) login_ui_fb(&login_ui);
    if (signature.Enable) signature_fb(&signature);
    if (signature_ui.Enable) signature_ui_fb(&signature_ui);
  }
}

/* Called from the application's exit: every block is disabled and called, with the
 * background pumped between the calls, until their recycling has ended (the screens'
 * registries below the blocks' go first). */
void warden_demo_exit(void) {
  if (login_fb == NULL) return;
  login.Enable = FALSE;
  signature.Enable = FALSE;
  login_ui.Enable = FALSE;
  signature_ui.Enable = FALSE;
  for (int i = 0; i < 50 && (login.Internal[0] != 0 || signature.Internal[0] != 0 || login_ui.Internal[0] != 0 ||
                             signature_ui.Internal[0] != 0);
       ++i) {
    login_ui_fb(&login_ui);
    signature_ui_fb(&signature_ui);
    login_fb(&login);
    signature_fb(&signature);
    zr_com_pump_all(4);
  }
}
