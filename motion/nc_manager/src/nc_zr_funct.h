/* The operating-system functions that the NC manager finds by name at start-up (see
 * nc_zr_funct.c), and the name of its own module. */
#ifndef NC_ZR_FUNCT_H
#define NC_ZR_FUNCT_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_MAN_MODULE           "orv10man"

/* 1 when the version (four characters) is at least `min`: the three digits as text
 * first, then the letter without regard to case. */
int ZR_has_min_version(const char* version, const char* min);
/* kind 1: logs 10560 with the name when missing; kind 2: logs 10561; kind 0: silent.
 * 0 when found, else 1. */
unsigned get_p_zr_function(const char* name, void** address, unsigned kind);
unsigned get_p_global_function(const char* name, void** address, unsigned kind);
/* The function table; 0, or 1 when a required function is missing (logged). */
unsigned InitZrFunct(NC_ZR_FUNCT* table);
/* The seven file functions (all optional; +4976 := 1 when all exist). */
void nc_read_tamberlo_fun(MC_NC_LIST* list);
/* "ncda_wr" (required): 0, or 10530. */
unsigned nc_read_ncda_fun(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif
