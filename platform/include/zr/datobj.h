/* Data objects: named blocks of memory that applications create at run time and that
 * live in the module store as modules of type 0x41, so the module list shows them
 * beside the data modules. A data object has one section, its payload; its memory type
 * is DATOBJ_MEM_USRRAM (2, kept over a restart), DATOBJ_MEM_USRROM (3) or
 * DATOBJ_MEM_DRAM (65). Names have 1 to 10 characters and are unique among all
 * modules.
 *
 * Calling: fill the record (enable TRUE and the inputs) and call the block once; it
 * acts at once and sets status: 0 is success, anything else one of the DATOBJ_ERR_*
 * numbers. With enable FALSE a block answers DATOBJ_ERR_DISABLED and does nothing.
 * Idents and memory addresses are 32-bit words, as on the PC target.
 *
 * Create copies len bytes from pCpyData into the new object (zeros when pCpyData is 0);
 * Info reports its ident, address, length, memory type and the Option given at creation.
 * Read and Write move len bytes at Offset within the payload (DATOBJ_ERR_RANGE past
 * its end, nothing moved). Move gives the object another memory type: it keeps name and
 * bytes and gets a new ident and address (the old ident is refused afterwards).
 * Attach and Detach count the users of the object's memory; Detach without a matching
 * Attach is refused.
 *
 * MO_list walks every loaded module (data objects and data modules alike) in the order
 * they were installed: start with prev_index 0xFFFF and pass the index it returns back
 * as prev_index; after the last module it answers ZR_MO_ERR_END (zr/module.h).
 *
 * Fault points (an armed point answers DATOBJ_ERR_IO and changes nothing):
 * "datobj.create", "datobj.info", "datobj.attach", "datobj.read", "datobj.write",
 * "datobj.move", "datobj.delete". */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/datobj.h. */
#ifndef ZR_DATOBJ_H
#define ZR_DATOBJ_H
#include "zr/types.h"
ZR_BEGIN_C

#define DATOBJ_ERR_DISABLED     65534u
#define DATOBJ_ERR_NAME         20600u  /* null, empty or longer than 10 characters */
#define DATOBJ_ERR_EXISTS       20601u  /* a module of that name is loaded */
#define DATOBJ_ERR_NOT_FOUND    20602u  /* no data object of that name or ident */
#define DATOBJ_ERR_MEMTYPE      20603u  /* memory type other than 2, 3, 65 */
#define DATOBJ_ERR_LENGTH       20605u  /* a length of 0 at creation */
#define DATOBJ_ERR_RANGE        20606u  /* read or write past the payload's end */
#define DATOBJ_ERR_PARAM        20607u  /* null source or destination */
#define DATOBJ_ERR_NOT_ATTACHED 20610u  /* detach without attach */
#define DATOBJ_ERR_IO           20611u  /* the memory refused the operation */
#define DATOBJ_ERR_NO_MEMORY    20612u  /* longer than DATOBJ_LEN_MAX, or the host out of memory */

#define DATOBJ_MEM_USRRAM  2u
#define DATOBJ_MEM_USRROM  3u
#define DATOBJ_MEM_DRAM    65u
#define DATOBJ_NAME_MAX    10u
#define DATOBJ_LEN_MAX     0x10000000u  /* 256 MiB: the simulated user memory */
#define DATOBJ_MODULE_TYPE 0x41u

typedef struct DatObjCreate_typ {
  BOOL enable; const char* pName; UDINT len; USINT MemType; UDINT Option; UDINT pCpyData;
  UINT status; UDINT ident; UDINT pDatObjMem;
} DatObjCreate_typ;
typedef struct DatObjInfo_typ {
  BOOL enable; const char* pName;
  UINT status; UDINT ident; UDINT pDatObjMem; UDINT len; USINT MemType; UDINT Option;
} DatObjInfo_typ;
typedef struct DatObjAttach_typ { BOOL enable; UDINT ident; UINT status; UDINT pDatObjMem; } DatObjAttach_typ;
typedef struct DatObjDetach_typ { BOOL enable; UDINT ident; UINT status; } DatObjDetach_typ;
typedef struct DatObjRead_typ {
  BOOL enable; UDINT ident; UDINT Offset; UDINT pDestination; UDINT len; UINT status;
} DatObjRead_typ;
typedef struct DatObjWrite_typ {
  BOOL enable; UDINT ident; UDINT Offset; UDINT pSource; UDINT len; UINT status;
} DatObjWrite_typ;
typedef struct DatObjMove_typ {
  BOOL enable; UDINT ident; USINT MemType; UINT status; UDINT identNew; UDINT pDatObjMem;
} DatObjMove_typ;
typedef struct DatObjDelete_typ { BOOL enable; UDINT ident; UINT status; } DatObjDelete_typ;

ZR_API void DatObjCreate(DatObjCreate_typ* fb);
ZR_API void DatObjInfo(DatObjInfo_typ* fb);
ZR_API void DatObjAttach(DatObjAttach_typ* fb);
ZR_API void DatObjDetach(DatObjDetach_typ* fb);
ZR_API void DatObjRead(DatObjRead_typ* fb);
ZR_API void DatObjWrite(DatObjWrite_typ* fb);
ZR_API void DatObjMove(DatObjMove_typ* fb);
ZR_API void DatObjDelete(DatObjDelete_typ* fb);

/* One module of the module list: 28 bytes. */
typedef struct MO_List_typ {
  char name[12];      /* +0 NUL-terminated */
  USINT version;      /* +12 */
  USINT revision;     /* +13 */
  USINT mem_type;     /* +14 */
  USINT type;         /* +15 module type; DATOBJ_MODULE_TYPE for a data object */
  UDINT adr;          /* +16 module address */
  UDINT length;       /* +20 length of the module image */
  UDINT reserved;     /* +24 */
} MO_List_typ;
ZR_API UINT MO_list(UINT prev_index, UINT* index, MO_List_typ* entry);

ZR_END_C
#endif
