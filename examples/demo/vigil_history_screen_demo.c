/* The demo's history screen: KsVigilHistoryUI on the history of "Line1History"
 * (vigil_demo.c runs that history block, which records the alarms of Line1), called
 * from the demo's fast cyclic program once per cycle as an IEC program calls its blocks:
 *   1. the screen is enabled with a page of 5 rows and a scroll window of 1 over a
 *      UIConnect structure of the program, and waits until the history is there;
 *   2. once the history shows the raising of L25 on top, the page goes to the system
 *      log, newest first: each row's name, its change of state, its message and time,
 *      with the selection and the page's range; the newest row goes into
 *      vigil_history_screen.
 * The screen stays enabled afterwards. Without the KsVigil module the part stays idle.
 *
 * KsVigil is another module: the screen is found through the loader by name, never
 * linked. */
#include <stdio.h>
#include <string.h>
#include "KsVigil.h"
#include "zr/sim/com.h"
#include "zr/sim/loader.h"
#include "zr/sim/syslog.h"

char vigil_history_screen[81] = "history screen not started";

static void (*screen_fb)(KsVigilHistoryUI_typ*);

static KsComIdentType history_link;
static KsVigilHistoryUI_typ screen;
static KsVigilHistoryUIConnectType ui;

enum { IDLE, LINK, WAIT_HISTORY, WAIT_ROWS, FINISHED, STOPPED };
static int step = IDLE;
static int waited;

static void show(const char* text, DINT status) {
  size_t n = strlen(text);
  if (n > sizeof vigil_history_screen - 1) n = sizeof vigil_history_screen - 1;
  memcpy(vigil_history_screen, text, n);
  vigil_history_screen[n] = '\0';
  ER_write_string(50033, (UDINT)status, status < 0 ? 1 : 3, text);
}

static const char* state_name(KsVigilStateEnum s) {
  switch (s) {
    case ksVIGIL_STATE_ACTIVE: return "active";
    case ksVIGIL_STATE_INACTIVE: return "inactive";
    case ksVIGIL_STATE_ACKNOWLEDGED: return "acknowledged";
    case ksVIGIL_STATE_UNACKNOWLEDGED: return "unacknowledged";
    default: return "none";
  }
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

static void print_page(void) {
  const KsVigilHistoryUIAlarmListType* l = &ui.AlarmList;
  char line[256], message[64];
  snprintf(line, sizeof line, "history screen: selected row %u of 0..%u, range %.1f .. %.1f",
           (unsigned)l->SelectedIndex, (unsigned)l->MaxSelection, (double)l->RangeStart, (double)l->RangeEnd);
  ER_write_string(50033, 0, 3, line);
  for (int r = 0; r < 5 && l->Name[r][0] != '\0'; ++r) {
    narrow(message, sizeof message, l->Message[r]);
    snprintf(line, sizeof line, "  row %d: %.32s %s -> %s \"%s\" at %.40s", r, l->Name[r], state_name(l->OldState[r]),
             state_name(l->NewState[r]), message, l->Timestamp[r]);
    ER_write_string(50033, 0, 3, line);
  }
}

long vigil_history_screen_demo_init(void) {
  zr_module* v = zr_module_find("KsVigil");
  if (v == NULL) {
    snprintf(vigil_history_screen, sizeof vigil_history_screen, "KsVigil is not loaded");
    return 0;
  }
  screen_fb = (void (*)(KsVigilHistoryUI_typ*))zr_module_symbol(v, "KsVigilHistoryUI");
  if (!screen_fb) {
    show("KsVigil lacks its history screen", -1);
    return -1;
  }
  step = LINK;
  return 0;
}

void vigil_history_screen_demo_cycle(void) {
  if (step == IDLE || step == STOPPED) return;
  if (step == LINK) {
    DINT st = zr_com_named_link("Line1History", history_link.Internal);
    if (st != 0) {
      show("link of Line1History failed", st);
      step = STOPPED;
      return;
    }
    screen.KsLink = &history_link;
    screen.UISetup.AlarmListSize = 5;
    screen.UISetup.AlarmListScrollWindow = 1;
    screen.UIConnect = &ui;
    snprintf(ui.Language, sizeof ui.Language, "en");
    screen.Enable = TRUE;
    step = WAIT_HISTORY;
    show("history screen waiting for the history of Line1History", 0);
    return;
  }
  screen_fb(&screen);
  if (screen.Error) {
    char msg[81];
    snprintf(msg, sizeof msg, "history screen failed (%ld)", (long)screen.StatusID);
    show(msg, screen.StatusID);
    step = STOPPED;
    return;
  }
  switch (step) {
    case WAIT_HISTORY:
      if (screen.Active && screen.StatusID == 0) {
        waited = 0;
        step = WAIT_ROWS;
      }
      break;
    case WAIT_ROWS:
      /* A full page with its range, drawn in the cycle after the entries came, once the
       * list screen's last alarm (L25, raised by vigil_list_screen_demo.c) is on top; a
       * history kept from an earlier run shows its entries below. */
      if (strcmp(ui.AlarmList.Name[0], "L25") == 0 && ui.AlarmList.NewState[0] == ksVIGIL_STATE_ACTIVE &&
          ui.AlarmList.MaxSelection == 4) {
        print_page();
        char msg[96];
        snprintf(msg, sizeof msg, "history screen: newest %.32s %s -> %s", ui.AlarmList.Name[0],
                 state_name(ui.AlarmList.OldState[0]), state_name(ui.AlarmList.NewState[0]));
        show(msg, 0);
        step = FINISHED;
      } else if (++waited > 100) {
        show("the history's entries did not reach the page", -1);
        step = STOPPED;
      }
      break;
    default:
      break;
  }
}

void vigil_history_screen_demo_exit(void) {
  if (step == IDLE || step == LINK || step == STOPPED) return;
  screen.Enable = FALSE;
  for (int i = 0; i < 10 && screen.Internal[1] != 0; ++i) {
    screen_fb(&screen);
    zr_com_pump_all(20);
  }
  step = STOPPED;
}
