/* The NC manager's configuration readers: the module look-up that every reader of NC
 * data modules uses, the configuration module "orv10cfg" and the deployment tables
 * (XML, root "NcDeployment", one "NcObject" per NC object) with their checks and logger
 * entries. read_nc_cfg() is the start-up's entry; it fills the configuration summary
 * (nc_config_summary.h) that the NC list construction reads.
 *
 * Logger entries go to ER_write_string: 10560 class 1 for errors, 10561 for warnings
 * (class 2) and information (class 3). The block of the configuration copy comes from
 * the platform system memory (SM_malloc; fault point "sm.malloc" makes it fail with 10522). */
#ifndef NC_CONFIG_H
#define NC_CONFIG_H
#include "nc_config_summary.h"
#include "nc_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An error record: parameter identifier, error number, information. */
typedef struct NC_CFG_ERR_REC {
  uint16_t par_id;
  uint16_t nr;
  uint32_t info;
} NC_CFG_ERR_REC;

#define NC_LOG_ERR  10560u
#define NC_LOG_WARN 10561u

/* Fills the module functions of the table by name (newer set, else the older set when
 * it is complete); 0 when one set is complete, else a bit mask of the missing newer
 * functions. */
uint32_t nc_zr_funct_find_module_functions(NC_ZR_FUNCT* f);

/* ---- module look-up ---- */
void get_ncmod_properties_by_handle(const NC_ZR_FUNCT* f, uint32_t handle, NC_MOD_PROPS* props);
void get_ncmod_properties_by_name(const NC_ZR_FUNCT* f, const char* name, NC_MOD_PROPS* props);
/* 0 with the section's address and length; 1 with a code in err->nr (0 not found,
 * 1 not a data module, 2 NC module type differs, 3 section 0 unreadable, 4 the section
 * unreadable, 5 the section is empty) and its information in err->info. */
uint32_t search_nc_mod(const NC_ZR_FUNCT* f, const char* name, uint8_t nc_type, NC_CFG_ERR_REC* err,
                       uint32_t section, const uint8_t** data, uint32_t* length, NC_MOD_PROPS* props);
/* The next data module of that NC module type (and sub-type when nonzero) after the
 * one that *position (older set: entry index) or *handle (newer set) names, 0 = from
 * the first; 0 when found (its sub-type in *found_sub unless that is NULL), 1 when no
 * further module qualifies. */
uint32_t search_next_nc_mod(const NC_ZR_FUNCT* f, uint8_t nc_type, uint8_t sub_type,
                            uint32_t* position, uint32_t* handle, NC_MOD_PROPS* props,
                            uint8_t* found_sub);
/* Reads bytes 28 and 29 of section 0; 0 or the read status. */
uint32_t nc_mod_read_types(const NC_ZR_FUNCT* f, const NC_MOD_PROPS* props, uint8_t* nc_type, uint8_t* sub_type);
/* Address and length of a section of a found module; 0 or the status. */
uint32_t nc_mod_section(const NC_ZR_FUNCT* f, const NC_MOD_PROPS* props, uint32_t section,
                        const uint8_t** data, uint32_t* length);

/* ---- configuration module and deployment tables ---- */
/* One interface record's name and node list, whatever the interface type. */
typedef struct NC_CFG_IF_VIEW {
  const char* name;        /* the record's name field (NUL-terminated within name_size) */
  uint32_t name_size;
  uint16_t* nodes;         /* node list, ending at the first 0 or at max_nodes */
  uint32_t max_nodes;
  uint32_t max_nr;         /* highest node number of the type */
  uint8_t* node_count;
} NC_CFG_IF_VIEW;
/* Interface records of the type (CAN, Powerlink, HXR; 0 for any other type). */
uint32_t nc_cfg_if_count(const NC_CFG_INFO* info, int32_t if_type);
/* The view of record `index` of the type; 0 when there is no such record. */
int nc_cfg_if_view(const NC_CFG_INFO* info, int32_t if_type, uint32_t index, NC_CFG_IF_VIEW* view);
/* Entries of the view's node list before its first 0. */
uint32_t nc_cfg_if_nodes(const NC_CFG_IF_VIEW* view);
/* 0 all read, 1 error (number in err, or 0 when only logged), 2 no node configured. */
uint32_t read_nc_cfg(const NC_MOD_PROPS* man, uint8_t** cfg_copy, NC_CFG_ERR_REC* err,
                     NC_CFG_INFO* info, uint32_t* sec_len);
int32_t count_nc_obj_depl(NC_CFG_INFO* info);
uint32_t read_nc_depl(NC_CFG_INFO* info);
uint32_t read_nc_depl_rec(NC_XML_STATE* reader, NC_CFG_INFO* info, NC_DEPL_REC* rec,
                          uint32_t nrec, uint8_t sub_type);
void get_nc_depl_rec_PV(NC_CFG_INFO* info, NC_DEPL_REC* rec);
uint32_t init_xml_nc_obj_depl(NC_XML_STATE* state, NC_XML_STATE** reader, const NC_MOD_PROPS* props,
                              const NC_ZR_FUNCT* f);
void write_log_depl_objnr_and_mod(uint32_t obj_nr, const NC_MOD_PROPS* props);
void write_log_depl_objele(const char* element_name);
void write_log_if_not_in_nccfg(const char* buffer, int32_t if_type);
void write_log_nodenr_error(const char* buffer, uint32_t node_nr, uint32_t kind);
void sort_node_nr(uint16_t* list, uint32_t count);

/* Releases the block that read_nc_cfg allocated (tests, benchmarks). */
void nc_cfg_free(NC_CFG_INFO* info);

#ifdef __cplusplus
}
#endif
#endif
