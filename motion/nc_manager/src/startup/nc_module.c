/* The NC manager's module record: the loader's entries, its version 5.92 and its data
 * sections: section 0 the release's date and time, the last one the name of the data
 * module that holds its descriptor tables (absent on the target, the built-in tables
 * serve). */
#include "startup/nc_startup.h"
#include "zr/loader.h"

static const char release[] = "2026-12-27 00:00:00";
static const char data_module[] = "orv10dat";
static const zr_module_section sections[2] = {{release, sizeof release}, {data_module, sizeof data_module}};

ZR_MODULE_DEFINE_SECTIONS("orv10man", 0, nc_man_init, nc_man_exit, 0x50, 0x92, sections, 2);
