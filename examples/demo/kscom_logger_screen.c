/* The demo's log screen: KsComLoggerUI on the diagnostic log of every component (its
 * KsLink not connected: the whole tree below the main registry), called once per cycle
 * as an IEC program calls the block, and an operator screen printed at a few moments:
 *   1. the newest page, as soon as the logger is active and the log has entries;
 *   2. the next page after PageDown (the window of one row stays on screen);
 *   3. only warnings and errors, with the search filter "Severity=ERROR,Severity=WARNING";
 *   4. a wrong search filter ("Speed=1"): the screen shows the error and no rows;
 *   5. the search filter cleared: every entry again, the filter's own report on top.
 * The screen is printed to standard output; kscom_logger_state() gives the last line of
 * the status as a text for the operator.
 *
 * The instance should be a process variable (kscom_logger_variable() gives the type
 * description), so that the logger's instance name is the variable's name; KsCom is
 * another module: the block is found through the loader by name, never linked. */
#include <stdio.h>
#include <string.h>
#include "KsComLogger.h"
#include "zr/dt.h"
#include "zr/sim/loader.h"
#include "zr/sim/pv.h"
#include "zr/sim/syslog.h"

static void (*logger_ui)(KsComLoggerUI_typ*);

KsComLoggerUI_typ kscom_log_screen;
static KsComLoggerUIConnectType screen;
static char state_text[81] = "log screen not started";

enum { WAIT_ACTIVE, WAIT_ENTRIES, PAGE_DOWN, FILTER, WRONG_FILTER, CLEARED, DONE, STOPPED };
static int step = STOPPED;
static unsigned waited;

static const char* severity_word(unsigned s) {
  static const char* const words[4] = {"SUCCESS", "INFO", "WARNING", "ERROR"};
  return words[s & 3u];
}

static const char* facility_word(int f) {
  switch (f) {
    case 0: return "ZRCORE";
    case 144: return "KEST_INTERNAL";
    case 145: return "KEST_CORE";
    case 146: return "KEST_INFRA";
    default: return "OTHER";
  }
}

static void set_state(const char* s) { snprintf(state_text, sizeof state_text, "%s", s); }

const char* kscom_logger_state(void) { return state_text; }

/* The process-variable type of the instance (only the members a screen reads by name). */
const zr_pv_type* kscom_logger_variable(void) {
  zr_pv_type* t = zr_pv_struct("KsComLoggerUI", sizeof(KsComLoggerUI_typ));
  ZR_PV_MEMBER(t, KsComLoggerUI_typ, StatusID, zr_pv_basic(ZR_IEC_DINT));
  ZR_PV_MEMBER(t, KsComLoggerUI_typ, Enable, zr_pv_basic(ZR_IEC_BOOL));
  ZR_PV_MEMBER(t, KsComLoggerUI_typ, Active, zr_pv_basic(ZR_IEC_BOOL));
  ZR_PV_MEMBER(t, KsComLoggerUI_typ, Error, zr_pv_basic(ZR_IEC_BOOL));
  return t;
}

static void print_screen(const char* title) {
  const KsComLoggerUILoggerListType* l = &screen.List;
  static const char* const status_words[3] = {"idle", "refresh", "search filter wrong"};
  unsigned rows = 0;
  printf("+-- log screen: %s\n", title);
  printf("|   %u entries, window %.0f%% .. %.0f%% of the log, search filter \"%s\" (%s)\n",
         (unsigned)kscom_log_screen.Info.CurrentBufferEntries, l->RangeStart, l->RangeEnd, screen.SearchFilter,
         status_words[(unsigned)screen.Status < 3u ? (unsigned)screen.Status : 0u]);
  for (unsigned r = 0; r < kscom_log_screen.UISetup.LoggerListSize && r < KSCOM_LOGGERUI_ROWS; ++r) {
    DTStructure t;
    if (l->StatusID[r] == 0) break;
    memset(&t, 0, sizeof t);
    DT_TO_DTStructure(l->Time[r].DateTime, (UDINT)(uintptr_t)&t);
    printf("|   %04u-%02u-%02u %02u:%02u:%02u.%03u  %-7s  %-13s  %5u  %-16.16s  %s\n", (unsigned)t.year,
           (unsigned)t.month, (unsigned)t.day, (unsigned)t.hour, (unsigned)t.minute, (unsigned)t.second,
           (unsigned)(l->Time[r].Microseconds / 1000u), severity_word((unsigned)l->Severity[r]),
           facility_word((int)l->Facility[r]), (unsigned)l->ErrorNumber[r], l->Component[r], l->Message[r]);
    ++rows;
  }
  if (rows == 0) printf("|   (no rows)\n");
  printf("+--\n");
  fflush(stdout);
}

long kscom_logger_init(void) {
  zr_module* m = zr_module_find("KsCom");
  if (m == NULL) {
    set_state("KsCom is not loaded");
    return -1;
  }
  logger_ui = (void (*)(KsComLoggerUI_typ*))zr_module_symbol(m, "KsComLoggerUI");
  if (logger_ui == NULL) {
    set_state("KsCom lacks KsComLoggerUI");
    return -1;
  }
  kscom_log_screen.KsLink = NULL; /* every component */
  kscom_log_screen.Scope = ksCOM_CONFIG_SCOPE_BRANCH;
  kscom_log_screen.BufferSize = 50;
  kscom_log_screen.UISetup.LoggerListSize = 6;
  kscom_log_screen.UISetup.LoggerScrollWindow = 1;
  kscom_log_screen.UIConnect = &screen;
  kscom_log_screen.Enable = TRUE;
  step = WAIT_ACTIVE;
  return 0;
}

static void search(const char* filter) { snprintf(screen.SearchFilter, sizeof screen.SearchFilter, "%s", filter); }

/* A parse is posted when the text changes and ends a few cycles later. */
static int search_settled(void) { return screen.Status != ksCOM_LOGGERUI_REFRESH && ++waited >= 3; }

void kscom_logger_cycle(void) {
  if (step == STOPPED || logger_ui == NULL) return;
  logger_ui(&kscom_log_screen);
  if (kscom_log_screen.Error && step != WRONG_FILTER) {
    char msg[81];
    snprintf(msg, sizeof msg, "log screen error %ld", (long)kscom_log_screen.StatusID);
    set_state(msg);
    ER_write_string(50011, (UDINT)kscom_log_screen.StatusID, 1, msg);
    step = STOPPED;
    return;
  }
  switch (step) {
    case WAIT_ACTIVE:
      if (kscom_log_screen.Active) {
        set_state("log screen active");
        step = WAIT_ENTRIES;
      }
      break;
    case WAIT_ENTRIES: /* the first page once the other parts have logged a while */
      if (kscom_log_screen.Info.CurrentBufferEntries >= 8 || ++waited >= 150) {
        print_screen("newest entries first");
        screen.List.PageDown = TRUE;
        waited = 0;
        step = PAGE_DOWN;
      }
      break;
    case PAGE_DOWN:
      print_screen("after PageDown (one row kept)");
      search("Severity=ERROR,Severity=WARNING");
      step = FILTER;
      break;
    case FILTER:
      if (!search_settled()) break;
      print_screen("warnings and errors only");
      search("Speed=1");
      waited = 0;
      step = WRONG_FILTER;
      break;
    case WRONG_FILTER:
      if (!search_settled()) break;
      print_screen("a wrong search filter");
      search("");
      waited = 0;
      step = CLEARED;
      break;
    case CLEARED:
      if (!search_settled()) break;
      print_screen("search filter cleared");
      set_state("log screen paged and filtered");
      step = DONE;
      break;
    default:
      break;
  }
}

/* Called from the application's exit: the block ends its logger over a few calls. */
void kscom_logger_exit(void) {
  if (logger_ui == NULL) return;
  kscom_log_screen.Enable = FALSE;
  for (int i = 0; i < 5 && kscom_log_screen.Internal[1] != 0; ++i) logger_ui(&kscom_log_screen);
}
