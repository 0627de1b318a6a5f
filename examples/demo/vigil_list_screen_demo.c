/* The demo's alarm-list screen: KsVigilListUI on the core of "Line1" (vigil_demo.c runs
 * that core), called from the demo's fast cyclic program once per cycle as an IEC
 * program calls its blocks:
 *   1. the screen is enabled with a page of 10 rows and a scroll window of 1 over a
 *      UIConnect structure of the program, and waits until the core is there;
 *   2. KsVigilSet raises the 25 alarms "L01" .. "L25" of vigil.cfg;
 *   3. once they are on the page, the page goes to the system log: each row's name,
 *      code, message and state, the selection and the page's range;
 *   4. PageDown moves the selection down the page, and the selected row is printed;
 *   5. Acknowledge acknowledges the selected row; the row's state and UIConnect.Status
 *      go to the system log and into vigil_screen.
 * The screen stays enabled afterwards. Without the KsVigil module the part stays idle.
 *
 * KsVigil is another module: the screen and KsVigilSet are found through the loader by
 * name, never linked. */
#include <stdio.h>
#include <string.h>
#include "KsVigil.h"
#include "zr/sim/com.h"
#include "zr/sim/loader.h"
#include "zr/sim/syslog.h"

char vigil_screen[81] = "alarm-list screen not started";

static void (*screen_fb)(KsVigilListUI_typ*);
static UDINT (*set_fn)(KsComIdentType*, const char*);

static KsComIdentType line1;
static KsVigilListUI_typ screen;
static KsVigilListUIConnectType ui;

enum { IDLE, LINK, WAIT_CORE, RAISE, WAIT_ROWS, PAGE_DOWN, ACKNOWLEDGE, SHOW_ACK, FINISHED, STOPPED };
static int step = IDLE;
static int waited;

static void show(const char* text, DINT status) {
  size_t n = strlen(text);
  if (n > sizeof vigil_screen - 1) n = sizeof vigil_screen - 1;
  memcpy(vigil_screen, text, n);
  vigil_screen[n] = '\0';
  ER_write_string(50032, (UDINT)status, status < 0 ? 1 : 3, text);
}

/* A WSTRING field as text (the demo's texts are ASCII; others show as '?'). */
static void narrow(char* out, size_t size, const UINT* field) {
  size_t n = 0;
  while (n + 1 < size && n < 255 && field[n] != 0) {
    out[n] = field[n] < 0x80 ? (char)field[n] : '?';
    ++n;
  }
  out[n] = '\0';
}

static void print_row(int r) {
  const KsVigilListUIAlarmListType* l = &ui.AlarmList;
  char message[64], line[160];
  narrow(message, sizeof message, l->Message[r]);
  snprintf(line, sizeof line, "  row %d: %.32s code %lu \"%s\"%s%s", r, l->Name[r], (unsigned long)l->Code[r], message,
           l->StateActive[r] ? " active" : "", l->StateAcknowledged[r] ? " acknowledged" : "");
  ER_write_string(50032, 0, 3, line);
}

static void print_page(const char* when) {
  const KsVigilListUIAlarmListType* l = &ui.AlarmList;
  char line[128];
  snprintf(line, sizeof line, "list screen %s: selected row %u of 0..%u, range %.1f .. %.1f", when,
           (unsigned)l->SelectedIndex, (unsigned)l->MaxSelection, (double)l->RangeStart, (double)l->RangeEnd);
  ER_write_string(50032, 0, 3, line);
  for (int r = 0; r < 10 && l->Name[r][0] != '\0'; ++r) print_row(r);
}

long vigil_list_screen_demo_init(void) {
  zr_module* v = zr_module_find("KsVigil");
  if (v == NULL) {
    snprintf(vigil_screen, sizeof vigil_screen, "KsVigil is not loaded");
    return 0;
  }
  screen_fb = (void (*)(KsVigilListUI_typ*))zr_module_symbol(v, "KsVigilListUI");
  set_fn = (UDINT(*)(KsComIdentType*, const char*))zr_module_symbol(v, "KsVigilSet");
  if (!screen_fb || !set_fn) {
    show("KsVigil lacks its alarm-list screen", -1);
    return -1;
  }
  step = LINK;
  return 0;
}

void vigil_list_screen_demo_cycle(void) {
  if (step == IDLE || step == STOPPED) return;
  if (step == LINK) {
    DINT st = zr_com_named_link("Line1", line1.Internal);
    if (st != 0) {
      show("link of Line1 failed", st);
      step = STOPPED;
      return;
    }
    screen.KsLink = &line1;
    screen.UISetup.AlarmListSize = 10;
    screen.UISetup.AlarmListScrollWindow = 1;
    screen.UIConnect = &ui;
    snprintf(ui.Language, sizeof ui.Language, "en");
    screen.Enable = TRUE;
    step = WAIT_CORE;
    show("alarm-list screen waiting for the core of Line1", 0);
    return;
  }
  screen_fb(&screen);
  if (screen.Error && step != SHOW_ACK) {
    char msg[81];
    snprintf(msg, sizeof msg, "alarm-list screen failed (%ld)", (long)screen.StatusID);
    show(msg, screen.StatusID);
    step = STOPPED;
    return;
  }
  switch (step) {
    case WAIT_CORE:
      if (screen.Active && screen.StatusID == 0) step = RAISE;
      break;
    case RAISE: {
      char name[8];
      for (int i = 1; i <= 25; ++i) {
        snprintf(name, sizeof name, "L%02d", i);
        if (set_fn(&line1, name) == 0) {
          show("KsVigilSet of a screen alarm failed", -1);
          step = STOPPED;
          return;
        }
      }
      waited = 0;
      step = WAIT_ROWS;
      break;
    }
    case WAIT_ROWS:
      /* The newest alarm on top, its message rendered, the page's range computed (in the
       * first cycle after the rows changed). */
      if (strcmp(ui.AlarmList.Name[0], "L25") == 0 && ui.AlarmList.Message[0][0] != 0 &&
          ui.AlarmList.MaxSelection == 9) {
        print_page("with 25 alarms");
        ui.AlarmList.PageDown = TRUE;
        step = PAGE_DOWN;
      } else if (++waited > 50) {
        show("the screen alarms did not reach the page", -1);
        step = STOPPED;
      }
      break;
    case PAGE_DOWN:
      /* The screen clears the button once it handled it (a cycle in which the list
       * changed renders the page first and keeps the button for the next). */
      if (ui.AlarmList.PageDown) break;
      print_page("after PageDown");
      ui.Acknowledge = TRUE;
      step = ACKNOWLEDGE;
      break;
    case ACKNOWLEDGE:
      if (ui.Acknowledge) break;
      step = SHOW_ACK; /* the acknowledgement's change reaches the page in the next cycles */
      waited = 0;
      break;
    case SHOW_ACK: {
      const unsigned r = ui.AlarmList.SelectedIndex;
      if (!ui.AlarmList.StateAcknowledged[r] && ++waited < 10) break;
      print_row((int)r);
      char msg[96];
      snprintf(msg, sizeof msg, "list screen: %.32s acknowledged on row %u, Status %d", ui.AlarmList.Name[r], r,
               (int)ui.Status);
      show(msg, screen.StatusID);
      step = FINISHED;
      break;
    }
    default:
      break;
  }
}

void vigil_list_screen_demo_exit(void) {
  if (step == IDLE || step == LINK || step == STOPPED) return;
  screen.Enable = FALSE;
  for (int i = 0; i < 10 && screen.Internal[1] != 0; ++i) {
    screen_fb(&screen);
    zr_com_pump_all(20);
  }
  step = STOPPED;
}
