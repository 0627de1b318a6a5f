/* The library's binding to the NC manager and its loader entries. In loader phase 1 Init
 * binds (initMCLibrary): the NC manager's list and services through ncalloc, one
 * zero-filled block from TMP_alloc laid out with the records of mc_records.h, every axis
 * record initialised from its NC object, and the two hooks entered last. exitMCLibrary
 * removes the hooks first, unlinks the records and frees the block. */
#ifndef MC_BINDING_H
#define MC_BINDING_H
#include "mc_plcopen_par.h"
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

long Init(long phase);
long exitMCLibrary(long phase);
/* 0 bound, 10690 no NC manager, 29498 failed (logged). */
uint16_t initMCLibrary(void);
/* Looks a platform function up by name: 0 found; with a non-zero mode a miss is logged
 * (29499; mode 1 as a fatal error). */
uint16_t GetFPAsLib(const char* name, void** fn, uint16_t mode, uint32_t context);
/* The module's element of that type and channel, or NULL. */
NC_OBJ_ELE* getP_ObjEle(const NC_MOD* mod, uint16_t type, uint16_t channel);

#ifdef __cplusplus
}
#endif
#endif
