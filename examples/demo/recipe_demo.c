/* The demo's part that uses the recipe library KsRecipe, called from the demo's fast
 * cyclic program once per cycle (10 ms) as an IEC program calls blocks:
 *   1. KsComLink fills an empty link with a new registry below the default registry;
 *   2. a KsRecipeCsv block on that link and one KsRecipeRegPar per demo variable
 *      (recipe_speed, recipe_temp) are enabled;
 *   3. a rising Save writes the recipe "demo" to "demo.csv" on USER;
 *   4. the program changes both variables, and a rising Load brings the saved values
 *      back;
 *   5. the blocks are disabled and go back to idle.
 * The values before the save, after the change and after the load go to the system log
 * (logger 50020) and into recipe_state, as an operator screen would show them.
 *
 * KsRecipe and KsCom are other modules: their blocks are found through the loader by
 * name (recipe_demo_init, after the boot), never linked. Without KsRecipe the part
 * stays idle and says so. */
#include <stdio.h>
#include <string.h>
#include "KsCom.h"
#include "KsRecipe.h"
#include "zr/sim/loader.h"
#include "zr/sim/syslog.h"

REAL recipe_speed = 12.5f;
DINT recipe_temp = 80;
char recipe_state[81] = "recipe demo not started";

static void (*recipe_csv)(KsRecipeCsv_typ*);
static void (*recipe_reg_par)(KsRecipeRegPar_typ*);
static DINT (*com_link)(KsComIdentType*, KsComIdentType*);

static KsComIdentType parent_default = {{2u, 0u}};
static KsComIdentType recipe_link;
static KsRecipeCsv_typ csv_block;
static KsRecipeCsvHeaderType header;
static KsRecipeRegPar_typ speed_block, temp_block;
static char device[] = "USER";
static char file_name[] = "demo";
static char no_category[] = "";
static char speed_name[] = "recipe_speed";
static char temp_name[] = "recipe_temp";

enum { LINK, ENABLE, SAVE, CHANGE, LOAD, DISABLE, FINISHED, STOPPED };
static int step = STOPPED;
static char before[40];

static void show(const char* text, DINT status) {
  snprintf(recipe_state, sizeof recipe_state, "%.80s", text);
  ER_write_string(50020, (UDINT)status, status < 0 ? 1 : 3, recipe_state);
}

static void stop(const char* what, DINT status) {
  char msg[81];
  snprintf(msg, sizeof msg, "%s failed (%ld)", what, (long)status);
  show(msg, status);
  step = DISABLE;
}

long recipe_demo_init(void) {
  zr_module* recipe = zr_module_find("KsRecipe");
  zr_module* com = zr_module_find("KsCom");
  if (recipe == NULL || com == NULL) {
    show("KsRecipe is not loaded", 0);
    return 0;
  }
  recipe_csv = (void (*)(KsRecipeCsv_typ*))zr_module_symbol(recipe, "KsRecipeCsv");
  recipe_reg_par = (void (*)(KsRecipeRegPar_typ*))zr_module_symbol(recipe, "KsRecipeRegPar");
  com_link = (DINT(*)(KsComIdentType*, KsComIdentType*))zr_module_symbol(com, "KsComLink");
  if (!recipe_csv || !recipe_reg_par || !com_link) {
    show("KsRecipe lacks its blocks", -1);
    return -1;
  }
  step = LINK;
  return 0;
}

const char* recipe_demo_state(void) { return recipe_state; }

static void call_blocks(void) {
  recipe_csv(&csv_block);
  recipe_reg_par(&speed_block);
  recipe_reg_par(&temp_block);
}

static void wire(void) {
  csv_block.KsLink = &recipe_link;
  csv_block.DeviceName = device;
  csv_block.FileName = file_name;
  csv_block.Category = no_category;
  csv_block.Header = &header;
  csv_block.LoadType = ksRECIPE_CSV_LOAD_ALL;
  snprintf(header.Name, sizeof header.Name, "demo");
  speed_block.KsLink = temp_block.KsLink = &recipe_link;
  speed_block.PVName = speed_name;
  temp_block.PVName = temp_name;
  speed_block.Category = temp_block.Category = no_category;
  csv_block.Enable = speed_block.Enable = temp_block.Enable = TRUE;
}

/* One command: raise the input, wait for its end, lower the input. 1: done, 0: running. */
static int command(BOOL* input, const char* what) {
  if (!*input) {
    *input = TRUE;
    return 0;
  }
  if (csv_block.CommandBusy || !(csv_block.CommandDone || csv_block.Error)) return 0;
  *input = FALSE;
  if (csv_block.Error) {
    stop(what, csv_block.StatusID);
    return 0;
  }
  return 1;
}

static void values(char* out, size_t size) {
  snprintf(out, size, "speed %.1f temp %ld", (double)recipe_speed, (long)recipe_temp);
}

void recipe_demo_cycle(void) {
  char now[40], msg[128];
  if (step == STOPPED || step == FINISHED) return;
  if (step == LINK) {
    DINT st = com_link(&parent_default, &recipe_link);
    if (st != 0) {
      show("KsComLink for the recipe failed", st);
      step = STOPPED;
      return;
    }
    wire();
    step = ENABLE;
  }
  call_blocks();
  switch (step) {
    case ENABLE:
      if (csv_block.Error || speed_block.Error || temp_block.Error) {
        stop("enabling the recipe blocks", csv_block.Error ? csv_block.StatusID
                                           : speed_block.Error ? speed_block.StatusID : temp_block.StatusID);
      } else if (csv_block.Active && speed_block.Active && temp_block.Active) {
        values(before, sizeof before);
        step = SAVE;
      }
      break;
    case SAVE:
      if (command(&csv_block.Save, "saving demo.csv")) {
        snprintf(msg, sizeof msg, "saved demo.csv: %s", before);
        show(msg, csv_block.StatusID);
        step = CHANGE;
      }
      break;
    case CHANGE:
      recipe_speed = 0.0f;
      recipe_temp = 0;
      values(now, sizeof now);
      snprintf(msg, sizeof msg, "changed: %s", now);
      show(msg, 0);
      step = LOAD;
      break;
    case LOAD:
      if (command(&csv_block.Load, "loading demo.csv")) {
        values(now, sizeof now);
        snprintf(msg, sizeof msg, "loaded back: %s (saved: %s)", now, before);
        show(msg, csv_block.StatusID);
        step = DISABLE;
      }
      break;
    case DISABLE:
      csv_block.Enable = speed_block.Enable = temp_block.Enable = FALSE;
      if (csv_block.Internal[1] == 0 && speed_block.Internal[1] == 0 && temp_block.Internal[1] == 0)
        step = FINISHED;
      break;
    default:
      break;
  }
}

/* Called from the demo's exit: lets go of blocks still enabled. */
void recipe_demo_exit(void) {
  if (step == STOPPED || step == FINISHED) return;
  csv_block.Enable = speed_block.Enable = temp_block.Enable = FALSE;
  call_blocks();
}
