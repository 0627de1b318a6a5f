/* The boot's slots (`nc_boot_entries`, nc_boot.h): all empty, so that every part of the
 * boot calls the library's own download, module data, drive parameters, hardware
 * information and cyclic entries; a test sets a slot to stand in for one of them. The
 * table lies at the bottom of the boot, so that the waits below the parts it names can
 * read it too. */
#include "boot/nc_boot.h"

NC_BOOT_ENTRIES nc_boot_entries;
