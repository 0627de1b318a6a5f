/* The demo's part that uses the alarm library KsVigil, called from the demo's fast
 * cyclic program once per cycle (10 ms) as an IEC program calls blocks:
 *   1. the named registries "Line1" and "Line1History" (both below the default
 *      registry) get their links; the alarm definitions and the query "Q" of Line1 and
 *      the history settings of Line1History come from vigil.cfg, which the runner loads;
 *   2. KsVigilCore is enabled on "Line1" and KsVigilHistory on "Line1History" (a
 *      registry holds one such block): the core runs the alarm system, the history
 *      (scope type 1: the branch below its parent, Line1 among it) records its changes
 *      and keeps them in a data object, so that the next run of the runner continues
 *      its transaction ids;
 *   3. KsVigilSet raises "Temp" and "Pressure"; the next cycle ActiveAlarms,
 *      PendingAlarms and the rows of the pending list (the web view's GetAlarmList, as
 *      the page at "/" shows them) go to the system log, and KsVigilQuery on "Line1"
 *      runs the configured query "Q" over the pending alarms into vigil_names, whose
 *      rows go to the system log as well;
 *   4. KsVigilAcknowledge acknowledges "Temp", KsVigilReset resets it;
 *   5. a rising Export writes the history to vigil_history.csv on USER, whose lines go to
 *      the system log; the history's newest transaction id goes into vigil_history;
 *   6. once Pressure has been acknowledged (the command blocks' part acknowledges what
 *      this part left), "Level" is raised and stays unacknowledged for the operator of
 *      the page that the runner's --web listener serves.
 * The blocks stay enabled afterwards, so that the runner's --web page shows the list
 * until the run ends. Each step's outcome goes to the system log (logger 50030) and
 * into vigil_state. Without the KsVigil module the part stays idle and says so.
 *
 * KsVigil is another module: its blocks and calls are found through the loader by name
 * (vigil_demo_init, after the boot), never linked. */
#include <stdio.h>
#include <string.h>
#include "KsVigil.h"
#include "file_reader.h"
#include "zr/sim/com.h"
#include "zr/sim/loader.h"
#include "zr/sim/syslog.h"
#include "zr/sim/view.h"

char vigil_state[81] = "KsVigil demo not started";
char vigil_history[81] = "";
char vigil_names[5][21];

static void (*core_fb)(KsVigilCore_typ*);
static void (*history_fb)(KsVigilHistory_typ*);
static void (*query_fb)(KsVigilQuery_typ*);
static UDINT (*set_fn)(KsComIdentType*, const char*);
static DINT (*reset_fn)(KsComIdentType*, const char*);
static DINT (*acknowledge_fn)(KsComIdentType*, const char*);
static BOOL (*check_fn)(KsComIdentType*, const char*, KsVigilStateEnum);

static KsComIdentType line1, line1_history;
static KsVigilCore_typ core;
static KsVigilHistory_typ history;
static KsVigilQuery_typ query;
static char query_name[] = "Q";
static char device[] = "USER";
static char language[] = "en";
static char export_name[] = "vigil_history.csv";
static demo_file_reader reader;
static char answer[16384];

enum { IDLE, LINK, ENABLE, RAISE, SHOW, QUERY, ACKNOWLEDGE, RESET, EXPORT, READ, OPERATOR, FINISHED, STOPPED };
static int step = IDLE;

static void set_text(char* field, size_t size, const char* text) {
  size_t n = strlen(text);
  if (n > size - 1) n = size - 1;
  memcpy(field, text, n);
  field[n] = '\0';
}

static void show(const char* text, DINT status) {
  set_text(vigil_state, sizeof vigil_state, text);
  ER_write_string(50030, (UDINT)status, status < 0 ? 1 : 3, text);
}

static void stop(const char* what, DINT status) {
  char msg[128];
  snprintf(msg, sizeof msg, "%s failed (%ld)", what, (long)status);
  show(msg, status);
  step = STOPPED;
}

long vigil_demo_init(void) {
  zr_module* v = zr_module_find("KsVigil");
  if (v == NULL) {
    set_text(vigil_state, sizeof vigil_state, "KsVigil is not loaded");
    return 0;
  }
  core_fb = (void (*)(KsVigilCore_typ*))zr_module_symbol(v, "KsVigilCore");
  history_fb = (void (*)(KsVigilHistory_typ*))zr_module_symbol(v, "KsVigilHistory");
  query_fb = (void (*)(KsVigilQuery_typ*))zr_module_symbol(v, "KsVigilQuery");
  set_fn = (UDINT(*)(KsComIdentType*, const char*))zr_module_symbol(v, "KsVigilSet");
  reset_fn = (DINT(*)(KsComIdentType*, const char*))zr_module_symbol(v, "KsVigilReset");
  acknowledge_fn = (DINT(*)(KsComIdentType*, const char*))zr_module_symbol(v, "KsVigilAcknowledge");
  check_fn = (BOOL(*)(KsComIdentType*, const char*, KsVigilStateEnum))zr_module_symbol(v, "KsVigilCheckState");
  if (!core_fb || !history_fb || !query_fb || !set_fn || !reset_fn || !acknowledge_fn || !check_fn) {
    show("KsVigil lacks its blocks", -1);
    return -1;
  }
  step = LINK;
  return 0;
}

const char* vigil_demo_state(void) { return vigil_state; }

/* The value of the first `"key":` at or after `from` (a number or a JSON text without
 * escapes) into out; the position after it, or NULL when there is none. */
static const char* json_value(const char* from, const char* key, char* out, size_t size) {
  char pattern[16];
  snprintf(pattern, sizeof pattern, "\"%s\":", key);
  const char* p = strstr(from, pattern);
  if (p == NULL) return NULL;
  p += strlen(pattern);
  const int quoted = *p == '"';
  if (quoted) ++p;
  size_t n = 0;
  while (p[n] != '\0' && (quoted ? p[n] != '"' : (p[n] != ',' && p[n] != '}' && p[n] != ']'))) ++n;
  set_text(out, size, "");
  if (n > size - 1) n = size - 1;
  memcpy(out, p, n);
  out[n] = '\0';
  return p + n;
}

/* ActiveAlarms, PendingAlarms and one line per row of this part's alarms in the pending
 * list (the alarm-list screen's part raises alarms of its own on Line1). */
static void show_list(const char* when) {
  char msg[128];
  snprintf(msg, sizeof msg, "%s: ActiveAlarms %lu, PendingAlarms %lu", when, (unsigned long)core.ActiveAlarms,
           (unsigned long)core.PendingAlarms);
  show(msg, 0);
  if (zr_view_request("GET", "/view/Line1/GetAlarmList", NULL, answer, sizeof answer, NULL) != 200) {
    show("GetAlarmList not answered", -1);
    return;
  }
  const char* p = answer;
  char name[32], code[16], state[8];
  while ((p = json_value(p, "nam", name, sizeof name)) != NULL) {
    if ((p = json_value(p, "cod", code, sizeof code)) == NULL) break;
    if ((p = json_value(p, "sta", state, sizeof state)) == NULL) break;
    if (strcmp(name, "Temp") != 0 && strcmp(name, "Pressure") != 0 && strcmp(name, "Level") != 0) continue;
    snprintf(msg, sizeof msg, "  row %s code %s state %s", name, code, state);
    ER_write_string(50030, 0, 3, msg);
  }
}

/* The history's newest transaction id, as its first entry in GetAlarmHistory shows it. */
static void show_history(void) {
  char id[16] = "none";
  if (zr_view_request("GET", "/view/Line1History/GetAlarmHistory?FromRecordIndex=4294967295&ToRecordIndex=0", NULL, answer,
                      sizeof answer, NULL) == 200)
    json_value(answer, "RecordIndex", id, sizeof id);
  char msg[81];
  snprintf(msg, sizeof msg, "history: newest transaction %s", id);
  set_text(vigil_history, sizeof vigil_history, msg);
  ER_write_string(50030, 0, 3, msg);
}

static void call_blocks(void) {
  core_fb(&core);
  history_fb(&history);
  query_fb(&query);
}

/* Each line of the export file into the system log. */
static void show_file(void) {
  char line[160];
  const char* p = reader.data;
  while (*p != '\0') {
    size_t n = strcspn(p, "\r\n");
    snprintf(line, sizeof line, "  %.*s", (int)(n < sizeof line - 3 ? n : sizeof line - 3), p);
    ER_write_string(50030, 0, 3, line);
    p += n;
    while (*p == '\r' || *p == '\n') ++p;
  }
}

void vigil_demo_cycle(void) {
  if (step == IDLE || step == STOPPED) return;
  if (step == LINK) {
    DINT st = zr_com_named_link("Line1", line1.Internal);
    if (st != 0) { stop("link of Line1", st); return; }
    st = zr_com_named_link("Line1History", line1_history.Internal);
    if (st != 0) { stop("link of Line1History", st); return; }
    core.KsLink = &line1;
    core.Enable = TRUE;
    history.KsLink = &line1_history;
    history.DeviceName = device;
    history.Language = language;
    history.Enable = TRUE;
    query.KsLink = &line1;
    query.Name = query_name;
    query.Language = language;
    query.Mode = ksVIGIL_QUERY_MODE_ALL;
    query.Enable = TRUE;
    step = ENABLE;
    show("enabling the core on Line1 and the history on Line1History", 0);
    return;
  }
  call_blocks();
  if (core.Error) { stop("KsVigilCore", core.StatusID); return; }
  if (history.Error) { stop("KsVigilHistory", history.StatusID); return; }
  if (query.Error) { stop("KsVigilQuery", query.StatusID); return; }
  switch (step) {
    case ENABLE:
      if (core.Active && history.Active && query.Active) {
        show_history();
        step = RAISE;
      }
      break;
    case RAISE:
      if (set_fn(&line1, "Temp") == 0) { stop("KsVigilSet Temp", 0); return; }
      if (set_fn(&line1, "Pressure") == 0) { stop("KsVigilSet Pressure", 0); return; }
      step = SHOW;
      break;
    case SHOW:
      show_list("raised Temp and Pressure");
      query.Execute = TRUE;  /* the configured query "Q" over the pending alarms */
      step = QUERY;
      break;
    case QUERY:
      if (query.CommandDone) {
        char msg[128];
        snprintf(msg, sizeof msg, "query Q: %lu rows into vigil_names", (unsigned long)query.Info.RowsRead);
        show(msg, 0);
        for (UDINT i = 0; i < query.Info.RowsRead && i < 5; ++i) {
          snprintf(msg, sizeof msg, "  vigil_names[%lu] = %s", (unsigned long)i, vigil_names[i]);
          ER_write_string(50030, 0, 3, msg);
        }
        query.Execute = FALSE;
        step = ACKNOWLEDGE;
      }
      break;
    case ACKNOWLEDGE: {
      DINT st = acknowledge_fn(&line1, "Temp");
      if (st != 0) { stop("KsVigilAcknowledge Temp", st); return; }
      step = RESET;
      break;
    }
    case RESET: {
      show_list("acknowledged Temp");
      DINT st = reset_fn(&line1, "Temp");
      if (st != 0) { stop("KsVigilReset Temp", st); return; }
      history.Export = TRUE;
      step = EXPORT;
      break;
    }
    case EXPORT:
      if (history.CommandDone) {
        history.Export = FALSE;
        show_list("reset Temp");
        show_history();
        demo_file_reader_start(&reader, device, export_name);
        step = READ;
      } else if (!history.CommandBusy && history.StatusID < 0) {
        { stop("Export", history.StatusID); return; }
      }
      break;
    case READ: {
      int r = demo_file_reader_step(&reader);
      if (r < 0) { stop(reader.what, reader.status); return; }
      if (r > 0) {
        show("vigil_history.csv on USER:", 0);
        show_file();
        show("alarm demo finished: Pressure stays pending", 0);
        step = OPERATOR;
      }
      break;
    }
    case OPERATOR:
      /* Once Pressure has been acknowledged (by the command blocks' part or on the page),
       * Level is raised and left for the operator of the page at "/". */
      if (check_fn(&line1, "Pressure", ksVIGIL_STATE_ACKNOWLEDGED)) {
        if (set_fn(&line1, "Level") == 0) { stop("KsVigilSet Level", 0); return; }
        show("alarm demo finished: Level raised for the page's operator", 0);
        step = FINISHED;
      }
      break;
    default: break;
  }
}

void vigil_demo_exit(void) {
  if (step == IDLE || step == LINK || step == STOPPED) return;
  /* Enable falls: the blocks shut down within a few cycles of their own. */
  core.Enable = FALSE;
  history.Enable = FALSE;
  query.Enable = FALSE;
  for (int i = 0; i < 10 && (core.Internal[1] != 0 || history.Internal[1] != 0 || query.Internal[1] != 0); ++i) {
    call_blocks();
    zr_com_pump_all(20);
  }
  step = STOPPED;
}
