/* The demo's part that uses the communication base library KsCom, called from the
 * demo's fast cyclic program once per cycle (10 ms) as an IEC program calls blocks:
 *   1. links: KsComLink fills an empty link with a new component registry below the
 *      default registry ("line"), KsComLinkToParent puts a second one below it ("axis"),
 *      KsComGetLink looks the default registry up by name;
 *   2. writes a configuration file of the older format ("legacy.xml", no version) on
 *      the device USER with the file library's blocks;
 *   3. KsComConfigManager imports it into the whole configuration (its alarm section
 *      converted into "Alarms"), exports the whole configuration to "cfg.xml",
 *      imports that file back, and exports the branch below the default registry's
 *      link to "branch.xml";
 *   4. two commands an operator gets wrong: importing "missing.xml", which is not on
 *      USER, and exporting to the undeclared device "NODEV"; both are refused with
 *      0xC0910101 and logged, so the log screen has entries to page and filter.
 * Each step's outcome goes to the system log (logger 50010) and into the text that
 * kscom_demo_state() gives, as an operator screen would show it.
 *
 * KsCom is another module: its blocks are found through the loader by name
 * (kscom_demo_init, after the boot), never linked. */
#include <stdio.h>
#include <string.h>
#include "KsCom.h"
#include "file_writer.h"
#include "zr/sim/loader.h"
#include "zr/sim/syslog.h"

static void (*get_link)(KsComGetLink_typ*);
static DINT (*link_fn)(KsComIdentType*, KsComIdentType*);
static void (*link_to_parent)(KsComLinkToParent_typ*);
static void (*config_manager)(KsComConfigManager_typ*);

static char state_text[81] = "KsCom demo not started";
static KsComIdentType parent_default = {{2u, 0u}};
static KsComIdentType line_link, axis_link;
static KsComGetLink_typ get_default;
static KsComLinkToParent_typ to_parent;
static KsComConfigManager_typ manager;
static char default_name[] = "kest.Com.Default";
static char device[] = "USER";
static char no_device[] = "NODEV";
static char file_name[41];

static const char legacy[] =
    "<Configuration><Element ID=\"DemoLine\"><Group ID=\"DefaultAlarm\">"
    "<Group ID=\"Alarm[12]\"><Property ID=\"Code\" DataType=\"UDINT\" Value=\"7\"/>"
    "<Property ID=\"Text\" DataType=\"STRING\" Value=\"Door open\"/></Group></Group>"
    "</Element></Configuration>\n";

enum { LINKS, WRITE_LEGACY, IMPORT_LEGACY, EXPORT_ALL, IMPORT_BACK,
       EXPORT_BRANCH, IMPORT_MISSING, EXPORT_NODEV, FINISHED, STOPPED };
static int step = STOPPED;
static int command_phase; /* 0: raise the command, 1: wait for its end */
static demo_file_writer writer;


static void show(const char* text, DINT status) {
  snprintf(state_text, sizeof state_text, "%s", text);
  ER_write_string(50010, (UDINT)status, status == 0 ? 3 : 1, state_text);
}

static void stop(const char* what, DINT status) {
  char msg[81];
  snprintf(msg, sizeof msg, "%s failed (%ld)", what, (long)status);
  show(msg, status);
  step = STOPPED;
}

long kscom_demo_init(void) {
  zr_module* m = zr_module_find("KsCom");
  if (m == NULL) {
    show("KsCom is not loaded", -1);
    return -1;
  }
  get_link = (void (*)(KsComGetLink_typ*))zr_module_symbol(m, "KsComGetLink");
  link_fn = (DINT(*)(KsComIdentType*, KsComIdentType*))zr_module_symbol(m, "KsComLink");
  link_to_parent = (void (*)(KsComLinkToParent_typ*))zr_module_symbol(m, "KsComLinkToParent");
  config_manager = (void (*)(KsComConfigManager_typ*))zr_module_symbol(m, "KsComConfigManager");
  if (!get_link || !link_fn || !link_to_parent || !config_manager) {
    show("KsCom lacks its blocks", -1);
    return -1;
  }
  step = LINKS;
  return 0;
}

const char* kscom_demo_state(void) { return state_text; }

static void links(void) {
  DINT st = link_fn(&parent_default, &line_link);
  if (st != 0) return stop("KsComLink line", st);
  to_parent.ParentLink = line_link;
  to_parent.KsLink = &axis_link;
  link_to_parent(&to_parent);
  if (to_parent.StatusID != 0) return stop("KsComLinkToParent axis", to_parent.StatusID);
  get_default.ComponentName = default_name;
  get_default.Enable = TRUE;
  get_link(&get_default);
  if (get_default.Error) return stop("KsComGetLink kest.Com.Default", get_default.StatusID);
  show("links: line below the default registry, axis below line", 0);
  demo_file_writer_start(&writer, device, "legacy.xml", legacy);
  step = WRITE_LEGACY;
}

static void write_legacy(void) {
  int r = demo_file_writer_step(&writer);
  if (r > 0) {
    show("legacy.xml written on USER", 0);
    step = IMPORT_LEGACY;
  } else if (r < 0) {
    char what[40];
    snprintf(what, sizeof what, "%s of legacy.xml", writer.what);
    stop(what, (DINT)writer.status);
  }
}

/* One configuration-manager command per step: raise it, then wait for CommandDone.
 * With expect_error the command must be refused; its status is shown and the demo goes on. */
static void command(int is_export, const char* file, KsComIdentType* target, KsComConfigScopeEnum scope,
                    const char* done_text, int next, int expect_error) {
  if (command_phase == 0) {
    snprintf(file_name, sizeof file_name, "%s", file);
    manager.KsLink = target;
    manager.Scope = scope;
    manager.Export = (BOOL)is_export;
    manager.Import = (BOOL)!is_export;
    config_manager(&manager);
    if (manager.Error && !expect_error) return stop(done_text, manager.StatusID);
    command_phase = 1;
    return;
  }
  config_manager(&manager);
  if (!manager.CommandDone) return;
  if (manager.Error != (BOOL)(expect_error != 0)) return stop(done_text, manager.StatusID);
  show(done_text, manager.StatusID);
  manager.Export = manager.Import = FALSE;
  config_manager(&manager);
  command_phase = 0;
  step = next;
}

void kscom_demo_cycle(void) {
  if (step == STOPPED || step == FINISHED) return;
  if (!manager.Enable) {
    manager.DeviceName = device;
    manager.FileName = file_name;
    manager.Enable = TRUE;
    config_manager(&manager);
  }
  switch (step) {
    case LINKS: links(); break;
    case IMPORT_LEGACY:
      command(0, "legacy.xml", NULL, ksCOM_CONFIG_SCOPE_COMPONENT, "legacy.xml imported (alarms converted)",
              EXPORT_ALL, 0);
      break;
    case EXPORT_ALL:
      command(1, "cfg.xml", NULL, ksCOM_CONFIG_SCOPE_COMPONENT, "whole configuration exported to cfg.xml",
              IMPORT_BACK, 0);
      break;
    case IMPORT_BACK:
      command(0, "cfg.xml", NULL, ksCOM_CONFIG_SCOPE_COMPONENT, "cfg.xml imported back", EXPORT_BRANCH, 0);
      break;
    case EXPORT_BRANCH:
      command(1, "branch.xml", &get_default.KsLink, ksCOM_CONFIG_SCOPE_BRANCH,
              "default registry's branch exported to branch.xml", IMPORT_MISSING, 0);
      break;
    case IMPORT_MISSING:
      command(0, "missing.xml", NULL, ksCOM_CONFIG_SCOPE_COMPONENT, "missing.xml refused (not on USER)",
              EXPORT_NODEV, 1);
      break;
    case EXPORT_NODEV:
      manager.DeviceName = no_device;
      command(1, "cfg.xml", NULL, ksCOM_CONFIG_SCOPE_COMPONENT, "export to NODEV refused (no such device)",
              FINISHED, 1);
      if (step != EXPORT_NODEV) manager.DeviceName = device;
      if (step == FINISHED) show("configuration exported to USER and imported back", 0);
      break;
    default: write_legacy(); break;
  }
}

/* Called from the demo's exit: lets go of the configuration manager's job. */
void kscom_demo_exit(void) {
  manager.Enable = FALSE;
  if (config_manager) config_manager(&manager);
}
