/* The demo's part that uses the alarm library's command blocks, called from the demo's
 * fast cyclic program once per cycle (10 ms) after the alarm part (vigil_demo.c):
 *   1. it waits until the alarm part has finished (its vigil_state says so), then links
 *      "Line1" and "Line1History" and enables KsVigilAcknowledgeAll on the core's
 *      registry and KsVigilQuery on the history's;
 *   2. a rising Execute of KsVigilAcknowledgeAll acknowledges what the alarm part left
 *      unacknowledged; UnacknowledgedAlarms before and after goes to the system log;
 *   3. KsVigilQuery pages the history's query "Stored" (source "StoredAlarms", newest
 *      change first; vigil_blocks.cfg) into the three-row arrays vigil_page_names,
 *      vigil_page_changes and vigil_page_messages: a rising Execute reads the first page,
 *      a rising Next each following one while HasMoreRows is TRUE (at most six
 *      pages); every page's rows go to the system log.
 * The blocks stay enabled afterwards until the application ends. Each step's outcome
 * goes to the system log (logger 50031) and into vigil_blocks. Without the KsVigil
 * module the part stays idle and says so.
 *
 * KsVigil is another module: its blocks are found through the loader by name
 * (vigil_blocks_demo_init, after the boot), never linked. */
#include <stdio.h>
#include <string.h>
#include "KsVigil.h"
#include "zr/sim/com.h"
#include "zr/sim/loader.h"
#include "zr/sim/syslog.h"

#define PAGE_ROWS 3
#define MAX_PAGES 6

char vigil_blocks[81] = "alarm blocks demo not started";
char vigil_page_names[PAGE_ROWS][21];
DINT vigil_page_changes[PAGE_ROWS];
char vigil_page_messages[PAGE_ROWS][41];

extern char vigil_state[81];

static void (*acknowledge_all_fb)(KsVigilAcknowledgeAll_typ*);
static void (*query_fb)(KsVigilQuery_typ*);

static KsComIdentType line1, line1_history;
static KsVigilAcknowledgeAll_typ acknowledge_all;
static KsVigilQuery_typ query;
static char query_name[] = "Stored";
static char language[] = "en";
static unsigned page;

enum { IDLE, WAIT, ENABLE, ACKNOWLEDGE, PAGE, NEXT, FINISHED, STOPPED };
static int step = IDLE;

static void show(const char* text, DINT status) {
  size_t n = strlen(text);
  if (n > sizeof vigil_blocks - 1) n = sizeof vigil_blocks - 1;
  memcpy(vigil_blocks, text, n);
  vigil_blocks[n] = '\0';
  ER_write_string(50031, (UDINT)status, status < 0 ? 1 : 3, text);
}

static void stop(const char* what, DINT status) {
  char msg[128];
  snprintf(msg, sizeof msg, "%s failed (%ld)", what, (long)status);
  show(msg, status);
  step = STOPPED;
}

long vigil_blocks_demo_init(void) {
  zr_module* v = zr_module_find("KsVigil");
  if (v == NULL) {
    snprintf(vigil_blocks, sizeof vigil_blocks, "KsVigil is not loaded");
    return 0;
  }
  acknowledge_all_fb = (void (*)(KsVigilAcknowledgeAll_typ*))zr_module_symbol(v, "KsVigilAcknowledgeAll");
  query_fb = (void (*)(KsVigilQuery_typ*))zr_module_symbol(v, "KsVigilQuery");
  if (!acknowledge_all_fb || !query_fb) {
    show("KsVigil lacks its command blocks", -1);
    return -1;
  }
  step = WAIT;
  return 0;
}

const char* vigil_blocks_demo_state(void) { return vigil_blocks; }

/* The rows of the page the query wrote, one line each. */
static void show_page(void) {
  static const char* const changes[] = {"?", "?", "Inactive -> Active", "Active -> Inactive",
                                        "Unacknowledged -> Acknowledged", "Acknowledged -> Unacknowledged",
                                        "Active -> Active"};
  char msg[160];
  snprintf(msg, sizeof msg, "stored alarms, page %u: RowsRead %lu of %lu, HasMoreRows %s", page + 1,
           (unsigned long)query.Info.RowsRead, (unsigned long)query.Info.AvailableSpace,
           query.Info.HasMoreRows ? "TRUE" : "FALSE");
  show(msg, 0);
  for (UDINT i = 0; i < query.Info.RowsRead && i < PAGE_ROWS; ++i) {
    const DINT c = vigil_page_changes[i];
    snprintf(msg, sizeof msg, "  %.20s, %.30s, %.40s", vigil_page_names[i], c >= 0 && c <= 6 ? changes[c] : "?",
             vigil_page_messages[i]);
    ER_write_string(50031, 0, 3, msg);
  }
}

static void call_blocks(void) {
  acknowledge_all_fb(&acknowledge_all);
  query_fb(&query);
}

void vigil_blocks_demo_cycle(void) {
  if (step == IDLE || step == STOPPED) return;
  if (step == WAIT) {
    if (strncmp(vigil_state, "alarm demo finished", 19) != 0) return;
    DINT st = zr_com_named_link("Line1", line1.Internal);
    if (st != 0) { stop("link of Line1", st); return; }
    st = zr_com_named_link("Line1History", line1_history.Internal);
    if (st != 0) { stop("link of Line1History", st); return; }
    acknowledge_all.KsLink = &line1;
    acknowledge_all.Enable = TRUE;
    query.KsLink = &line1_history;
    query.Name = query_name;
    query.Language = language;
    query.Mode = ksVIGIL_QUERY_MODE_ALL;
    query.Enable = TRUE;
    show("enabling KsVigilAcknowledgeAll on Line1 and KsVigilQuery on Line1History", 0);
    step = ENABLE;
    return;
  }
  call_blocks();
  if (acknowledge_all.Error) { stop("KsVigilAcknowledgeAll", acknowledge_all.StatusID); return; }
  if (query.Error) { stop("KsVigilQuery", query.StatusID); return; }
  char msg[96];
  switch (step) {
    case ENABLE:
      if (acknowledge_all.Active && query.Active) {
        snprintf(msg, sizeof msg, "before KsVigilAcknowledgeAll: UnacknowledgedAlarms %lu",
                 (unsigned long)acknowledge_all.Info.UnacknowledgedAlarms);
        show(msg, 0);
        acknowledge_all.Execute = TRUE;
        step = ACKNOWLEDGE;
      }
      break;
    case ACKNOWLEDGE:
      if (acknowledge_all.CommandDone) {
        snprintf(msg, sizeof msg, "after KsVigilAcknowledgeAll: UnacknowledgedAlarms %lu",
                 (unsigned long)acknowledge_all.Info.UnacknowledgedAlarms);
        show(msg, 0);
        acknowledge_all.Execute = FALSE;
        query.Execute = TRUE;  /* the acknowledgement is recorded by now: the first page */
        page = 0;
        step = PAGE;
      }
      break;
    case PAGE:
      if (query.CommandDone) {
        show_page();
        const int more = query.Info.HasMoreRows && page + 1 < MAX_PAGES;
        query.Execute = FALSE;
        query.Next = FALSE;
        if (more) {
          ++page;
          step = NEXT;
        } else {
          show(query.Info.HasMoreRows ? "alarm blocks demo finished: older rows not shown"
                                      : "alarm blocks demo finished: every stored row shown",
               0);
          step = FINISHED;
        }
      }
      break;
    case NEXT:
      query.Next = TRUE; /* rises one cycle after it fell: the page behind the last one */
      step = PAGE;
      break;
    default: break;
  }
}

void vigil_blocks_demo_exit(void) {
  if (step == IDLE || step == WAIT || step == STOPPED) return;
  /* Enable falls: the blocks shut down within a few cycles of their own, before the
   * core and the history whose registries they work in. */
  acknowledge_all.Enable = FALSE;
  query.Enable = FALSE;
  for (int i = 0; i < 10 && (acknowledge_all.Internal[1] != 0 || query.Internal[1] != 0); ++i) {
    call_blocks();
    zr_com_pump_all(20);
  }
  step = STOPPED;
}
