/* The NC manager's configuration as the start-up hands it to the NC list construction.
 *
 * read_nc_cfg() (nc_config.h) reads the NC configuration module "orv10cfg" and the
 * deployment tables and fills NC_CFG_INFO, the start-up's working record. Everything it
 * points to lies in one block: the copy of the configuration module's data section 2
 * (NC_CFG_SEC and the interface records behind it), 440 bytes for an HXR record built
 * from a "HXR." POWERLINK record, the deployment records (NC_DEPL_REC, 100 bytes each)
 * and a table of (deployment count + 1) words. nc_list_init() reads only this record
 * and the block; the deployment records' texts point into the loaded table modules.
 *
 * Layouts that the configuration module fixes (section header, interface records) and
 * the deployment record's size, which the NC list's header relies on, are checked below.
 * The operating-system functions that the module look-up calls are those of NC_ZR_FUNCT
 * (orv10/nc_list.h), the record that the start-up builds and copies to NC list +4540. */
#ifndef NC_CONFIG_SUMMARY_H
#define NC_CONFIG_SUMMARY_H

#include <stddef.h>
#include <stdint.h>
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#define NC_CFG_STATIC_ASSERT static_assert
#else
#define NC_CFG_STATIC_ASSERT _Static_assert
#endif

/* ---- NC data modules ------------------------------------------------------------ */

#define NC_MO_TYPE_DATA        0x46u /* 'F': a data module */
#define NC_MODTYP_CFG          11u   /* NC configuration module */
#define NC_MODTYP_INITPAR      12u   /* INIT parameter module */
#define NC_MODTYP_ETX          13u   /* text module */
#define NC_MODTYP_DBL          15u   /* drive module data */
#define NC_MODTYP_PARTAB       16u   /* drive-parameter table */
#define NC_MODTYP_DEPL         28u   /* deployment table */
#define NC_SUBTYP_NCMAN        128u  /* the NC manager's own modules */
#define NC_SUBTYP_CNC          144u  /* the CNC product's deployment table */
#define NC_MODHDR_TYPE_OFS     28u   /* byte of section 0: NC module type */
#define NC_MODHDR_SUBTYPE_OFS  29u   /* byte of section 0: sub-type */

/* Interface types as the deployment records carry them. */
#define NC_IFTYP_CAN      0
#define NC_IFTYP_PLK      1
#define NC_IFTYP_HXR      129
#define NC_IFTYP_NONE     (-1)       /* ncMANAGER */

/* NC object types. */
#define NC_OBJTYP_AXIS    1u
#define NC_OBJTYP_MODULE  3u
#define NC_OBJTYP_V_AXIS  4u
#define NC_OBJTYP_MANAGER 254u
/* The longest name of an NC object other than the manager: its data structure holds the
 * name in 48 bytes (+28), ending with a NUL. */
#define NC_DEPL_OBJ_NAME_MAX 47u

/* Module properties as the module look-up reports them (all 0 when not found). */
typedef struct NC_MOD_PROPS {
  uint32_t adr;        /* module address */
  uint32_t handle;     /* module handle (old functions: address of the table entry) */
  uint32_t hobrint_id; /* data-object identifier */
  char name[12];       /* NUL-terminated, up to 11 characters */
  uint16_t version;    /* major in the high byte, revision in the low byte */
  uint8_t mo_type;     /* module type ('F' = data module) */
  uint8_t mem_type;    /* memory type, 255 when it cannot be read */
} NC_MOD_PROPS;
NC_CFG_STATIC_ASSERT(sizeof(NC_MOD_PROPS) == 28, "NC_MOD_PROPS size");

/* ---- Configuration module orv10cfg, data section 2 (little-endian) ---------------- */

#define NC_CFG_MARK 0xFFFEu

/* The fixed head of the section; the interface tables follow from +27 on. */
typedef struct NC_CFG_SEC {
  uint16_t mark;              /* +0  0xFFFE */
  uint16_t trace_per_node;    /* +2  network-trace entries per configured node */
  uint16_t trace_extra;       /* +4  extra bytes of the trace area and data room of each drive-trace
                                      upload buffer (raised to 252 in the copy) */
  uint8_t task_class;         /* +6  task class of the NC manager (0 = 1) */
  uint8_t pv_lookup;          /* +7  1 = object names are looked up as process variables */
  uint8_t sysmod_bcast;       /* +8  system-module download by broadcast allowed */
  uint8_t skip_reset_check;   /* +9  no drive-reset check after a system-module download */
  uint8_t safety_logbook;     /* +10 safety logbook reading enabled */
  uint8_t res11;
  uint8_t netinit_default;    /* +12 0 basis init off, 2 third switch on */
  uint8_t auto_netinit;       /* +13 0 = automatic network initialisation off */
  uint8_t netinit_sw4;        /* +14 fourth network-initialisation switch */
  uint8_t netinit_sw5;        /* +15 fifth network-initialisation switch */
  uint8_t res16;
  uint8_t fb_trace;           /* +17 1 = block calls into the network trace */
  uint8_t keep_startup_trace; /* +18 keep the start-up entries of the trace ring */
  uint8_t long_trace;         /* +19 the network trace may exceed 65535 entries */
  uint8_t cam_parallel;       /* +20 parallel CAM transfer */
  uint8_t cam_task_class;     /* +21 task class of the CAM transfer task (0 = manager's) */
  uint8_t res22[2];
  uint16_t cnc_opts;          /* +24 bit 0: do not read the CNC product's table */
  uint8_t res26;
  uint8_t can_count;          /* +27 number c of CAN interface records */
} NC_CFG_SEC;
NC_CFG_STATIC_ASSERT(sizeof(NC_CFG_SEC) == 28, "NC_CFG_SEC size");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_SEC, task_class) == 6, "NC_CFG_SEC +6");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_SEC, netinit_default) == 12, "NC_CFG_SEC +12");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_SEC, fb_trace) == 17, "NC_CFG_SEC +17");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_SEC, cam_task_class) == 21, "NC_CFG_SEC +21");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_SEC, cnc_opts) == 24, "NC_CFG_SEC +24");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_SEC, can_count) == 27, "NC_CFG_SEC +27");
#define NC_CFG_SEC_MIN_LEN 36u /* the section must be longer than 35 bytes */

#define NC_CAN_MAX_NODES 32
#define NC_PLK_MAX_NODES 253
#define NC_HXR_MAX_NODES 200
#define NC_CAN_MAX_NODENR 32u
#define NC_PLK_MAX_NODENR 253u
#define NC_HXR_MAX_NODENR 200u

typedef struct NC_CFG_CAN_IF {  /* 104 bytes */
  char name[33];                /* +0 */
  uint8_t node_count;           /* +33 written by the reader */
  uint8_t res34[6];
  uint16_t nodes[NC_CAN_MAX_NODES]; /* +40, ends at the first 0 */
} NC_CFG_CAN_IF;
NC_CFG_STATIC_ASSERT(sizeof(NC_CFG_CAN_IF) == 104, "NC_CFG_CAN_IF size");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_CAN_IF, node_count) == 33, "NC_CFG_CAN_IF +33");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_CAN_IF, nodes) == 40, "NC_CFG_CAN_IF +40");

typedef struct NC_CFG_PLK_IF {  /* 544 bytes */
  char name[32];                /* +0 */
  uint8_t cyc_task_class;       /* +32 task class of the PLCopen cyclic data (0 to 3) */
  uint8_t ext_coupling;         /* +33 extended coupling data on the broadcast channel */
  uint8_t cycle_time_mode;      /* +34 drive cycle-time mode ("OrvantCycleTimeMode") */
  uint8_t res35;
  uint8_t node_count;           /* +36 written by the reader */
  uint8_t res37;
  uint16_t nodes[NC_PLK_MAX_NODES]; /* +38, ends at the first 0 */
} NC_CFG_PLK_IF;
NC_CFG_STATIC_ASSERT(sizeof(NC_CFG_PLK_IF) == 544, "NC_CFG_PLK_IF size");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_PLK_IF, cycle_time_mode) == 34, "NC_CFG_PLK_IF +34");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_PLK_IF, node_count) == 36, "NC_CFG_PLK_IF +36");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_PLK_IF, nodes) == 38, "NC_CFG_PLK_IF +38");

typedef struct NC_CFG_HXR_IF {  /* 440 bytes, device-controller axes */
  char name[32];                /* +0 */
  uint16_t mem_share;           /* +32 size of the interface's memory share */
  uint8_t ext_coupling;         /* +34 extended coupling data */
  uint8_t task_class;           /* +35 task class number (0 = the manager's) */
  uint8_t res36[3];
  uint8_t node_count;           /* +39 written by the reader */
  uint16_t nodes[NC_HXR_MAX_NODES]; /* +40, ends at the first 0 */
} NC_CFG_HXR_IF;
NC_CFG_STATIC_ASSERT(sizeof(NC_CFG_HXR_IF) == 440, "NC_CFG_HXR_IF size");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_HXR_IF, task_class) == 35, "NC_CFG_HXR_IF +35");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_HXR_IF, node_count) == 39, "NC_CFG_HXR_IF +39");
NC_CFG_STATIC_ASSERT(offsetof(NC_CFG_HXR_IF, nodes) == 40, "NC_CFG_HXR_IF +40");

/* ---- Deployment record ---------------------------------------------------------- */

/* A reference into the loaded table text (not NUL-terminated; len 0 = not given). */
typedef struct NC_TEXT_REF {
  const char* ptr;
  uint32_t len;
} NC_TEXT_REF;
NC_CFG_STATIC_ASSERT(sizeof(NC_TEXT_REF) == 8, "NC_TEXT_REF size");

#define NC_SIM_SRC_NONE   0u
#define NC_SIM_SRC_ATTR   1u
#define NC_SIM_SRC_TARGET 2u

typedef struct NC_DEPL_REC {     /* 100 bytes, one per accepted NcObject */
  int16_t if_type;               /* +0  0 CAN, 1 POWERLINK, 129 HXR, -1 ncMANAGER */
  uint16_t if_index;             /* +2  position among the interfaces of its type */
  uint16_t node_nr;              /* +4  0 for ncMANAGER */
  uint16_t obj_type;             /* +6  1, 3, 4, 254 */
  uint16_t channel;              /* +8  channel index (Channel - 1) */
  uint8_t depl_subtype;          /* +10 128 or 144 */
  uint8_t cnc_enabled;           /* +11 CNC_Enabled value */
  uint8_t sim_source;            /* +12 0 none, 1 attribute, 2 simulation target */
  uint8_t sim_mode;              /* +13 0 OFF, 1 STANDARD, 2 COMPLETE */
  uint8_t std_table;             /* +14 1 = from "ORV10MAP" or "BOLUD0MAP" */
  uint8_t res15;
  NC_TEXT_REF name;              /* +16 "AccessName" or "Name" */
  NC_TEXT_REF if_name;           /* +24 "InterfaceName" */
  NC_TEXT_REF init_par_mod;      /* +32 "InitParameterModule" */
  NC_TEXT_REF orv_par_mod;       /* +40 "OrvantParameterModule" */
  NC_TEXT_REF ctrl_or_modpos;    /* +48 "NcManCtrl" (ncMANAGER) or "PLCopen_ModPos" */
  NC_TEXT_REF network_init;      /* +56 "NetworkInit" */
  NC_TEXT_REF disabled_or_nbi;   /* +64 "PLCopen_Disabled" or "NetBasisInitNr" (ncMANAGER) */
  NC_TEXT_REF hxr_hw_pv;         /* +72 "HXR_AX_HwPv" */
  NC_TEXT_REF cyc_task_class;    /* +80 "PLCopen_CyclicData_TaskClass" */
  void* p_nc_obj_ele;            /* +88 the NC object element (filled by the NC list) */
  void* p_pv;                    /* +92 the object's process variable, 0 when none */
  uint32_t res96;
} NC_DEPL_REC;
NC_CFG_STATIC_ASSERT(sizeof(NC_DEPL_REC) == 100, "NC_DEPL_REC size (NC list +4892)");
NC_CFG_STATIC_ASSERT(offsetof(NC_DEPL_REC, name) == 16, "NC_DEPL_REC +16");
NC_CFG_STATIC_ASSERT(offsetof(NC_DEPL_REC, p_nc_obj_ele) == 88, "NC_DEPL_REC +88");

/* ---- Configuration summary ------------------------------------------------------ */

typedef struct NC_CFG_INFO {
  uint32_t node_count;           /* total node count of all interfaces */
  uint8_t* cfg;                  /* the copy of the configuration section (NC_CFG_SEC first) */
  uint32_t cfg_len;              /* length of the configuration section */
  uint32_t trace_entries;        /* network-trace entry count */
  uint16_t trace_hdr_size;       /* 16 (short ring header) or 28 (long) */
  uint16_t if_count;             /* interfaces of all types */
  uint16_t can_count;
  uint16_t plk_count;
  uint16_t hxr_count;
  uint16_t hxr_node_count;       /* nodes of all HXR interfaces */
  NC_CFG_CAN_IF* can_if;         /* first record of each kind in the copy */
  NC_CFG_PLK_IF* plk_if;
  NC_CFG_HXR_IF* hxr_if;
  uint32_t hxr_mem_share;        /* sum of the HXR memory shares */
  uint32_t cfg_mod_adr;          /* address of the configuration module */
  int32_t depl_count;            /* number of deployment records */
  NC_DEPL_REC* depl;             /* the deployment records */
  uint16_t pv_axis_count;        /* axes whose structure is a process variable */
  uint16_t pv_v_axis_count;      /* virtual axes whose structure is a process variable */
  uint16_t prio_nc_idle_task;    /* "PrioNcIdleTask" (0 = not given) */
  uint8_t cnc;                   /* the CNC product's tables are read */
  uint8_t sim_target;            /* set by the start-up before the call */
  uint32_t orv_par_cfg_disabled; /* "OrvantPar_Orv10cfg_Disabled" */
  uint32_t* depl_words;          /* (depl_count + 1) words for the NC list */
  uint8_t hxr_task_class1;       /* HXR task class #1 (the manager's, 0 = none) */
  uint8_t hxr_task_class2;       /* HXR task class #2 (0 = none) */
  uint16_t drvtrc_buf_size;      /* data room of each drive-trace upload buffer: the
                                    configuration's word at +4, raised to 252 */
  const NC_ZR_FUNCT* zr_funct;   /* the operating system's module functions */
  uint32_t depl_capacity;        /* deployment records the block has room for */
  struct NC_DEPL_INDEX* depl_index; /* while the tables are read: the records so far by
                                       name and object (nc_depl_index.h), else NULL */
} NC_CFG_INFO;

/* Typed views of the copy; NULL when the section is too short for the field. */
static inline const NC_CFG_SEC* nc_cfg_sec(const NC_CFG_INFO* info) {
  return (info && info->cfg && info->cfg_len >= sizeof(NC_CFG_SEC)) ? (const NC_CFG_SEC*)(const void*)info->cfg : NULL;
}

#ifdef __cplusplus
}
#endif
#endif /* NC_CONFIG_SUMMARY_H */
