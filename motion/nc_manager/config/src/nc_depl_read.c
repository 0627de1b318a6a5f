/* Reading the deployment tables: every type-28 data module (the NC manager's own,
 * sub-type 128, and with the CNC product also sub-type 144) holds an XML text with the
 * root "NcDeployment" and one "NcObject" element per NC object. Each NcObject's
 * attributes become a deployment record; the checks and logger entries are those of
 * the configuration reading. Records keep references into the loaded table text. */
#include "nc_config.h"
#include "nc_cfg_util.h"
#include "nc_depl_index.h"
#include "zr/pv.h"
#include "zr/syslog.h"
#include <ctype.h>
#include <stdio.h>
#include <string.h>

/* nc_xmlAttrNext_GetData cuts names to 39 characters. The longest name compared below has 28, so a
   cut name matches none of them and counts as unknown. */
#define ATTR_NAME_SIZE 40u
/* The copied length is also the length kept in each NC_TEXT_REF, so a referenced text of at most
   79 characters plus its NUL fits any local buffer of this size. */
#define ATTR_VALUE_SIZE 80u   /* values are at most 79 characters */
/* Length in bytes that PVx_access must report for a variable to be taken as an axis structure. */
#define AXIS_STRUCT_SIZE 1228u

/* Two empty references are equal whatever their pointers; the length test keeps memcmp away from a
   NULL pointer. */
static int refs_eq(const NC_TEXT_REF* a, const NC_TEXT_REF* b) {
  return a->len == b->len && (a->len == 0 || memcmp(a->ptr, b->ptr, a->len) == 0);
}
/* A decimal number made of digits only; 0 when the text is not one. */
static int parse_dec(const char* s, uint32_t* v) {
  /* *v is written only on success, so the caller's value survives a refused text. */
  uint32_t r = 0;
  if (!*s) return 0;
  for (; *s; ++s) {
    if (!isdigit((unsigned char)*s)) return 0;
    /* Checked before the multiplication: 429496728 * 10 + 9 = 4294967289 still fits in 32 bits.
       That is also the largest number accepted. */
    if (r > 429496728u) return 0;
    r = r * 10u + (uint32_t)(*s - '0');
  }
  *v = r;
  return 1;
}
/* Leading decimal digits (0 when none). */
static uint32_t lead_dec(const char* s) {
  uint32_t r = 0;
  /* Stops before a further digit could overflow, and drops the digits that are left: "5000000000"
     gives 500000000. Text behind the digits is ignored, so "3x" gives 3. */
  for (; isdigit((unsigned char)*s) && r < 429496729u; ++s) r = r * 10u + (uint32_t)(*s - '0');
  return r;
}

/* 1 when one of the first nrec records has that name: by the index when it holds
 * exactly those records, else by a walk over them. */
static int name_used(const NC_CFG_INFO* info, const NC_TEXT_REF* ref, uint32_t nrec) {
  /* The index may be NULL when its memory could not be had, or lag behind when an add failed. The
     counts then differ and the walk gives the same answer, only more slowly. */
  if (info->depl_index && nc_depl_index_count(info->depl_index) == nrec)
    return nc_depl_index_find_name(info->depl_index, info->depl, ref) >= 0;
  for (uint32_t i = 0; i < nrec; ++i)
    if (refs_eq(&info->depl[i].name, ref)) return 1;
  return 0;
}

/* 1 when one of the first nrec records, no manager, is the same NC object as rec. */
static int object_defined(const NC_CFG_INFO* info, const NC_DEPL_REC* rec, uint32_t nrec) {
  /* The key is interface type, interface index, node, object type and channel. Two axes on one
     node but on different channels are therefore different objects. */
  if (info->depl_index && nc_depl_index_count(info->depl_index) == nrec)
    return nc_depl_index_find_object(info->depl_index, info->depl, rec) >= 0;
  for (uint32_t i = 0; i < nrec; ++i) {
    const NC_DEPL_REC* o = &info->depl[i];
    if (o->obj_type != NC_OBJTYP_MANAGER && o->node_nr == rec->node_nr && o->if_type == rec->if_type &&
        o->if_index == rec->if_index && o->obj_type == rec->obj_type && o->channel == rec->channel)
      return 1;
  }
  return 0;
}

/* Logger entries of a refused deployment record. */
void write_log_depl_objnr_and_mod(uint32_t obj_nr, const NC_MOD_PROPS* props) {
  char buf[64];
  /* Number 0 stands for a failure of the table as a whole, before any object was opened; only the
     table's name is logged then. */
  if (obj_nr) ER_write_string(NC_LOG_ERR, obj_nr, 1, "NC object number (see info)");
  snprintf(buf, sizeof buf, "NC Mapping table: %s", props ? props->name : "");
  ER_write_string(NC_LOG_ERR, 0, 1, buf);
}

void write_log_depl_objele(const char* element_name) {
  ER_write_string(NC_LOG_ERR, 0, 1, element_name ? element_name : "");
  ER_write_string(NC_LOG_ERR, 0, 1, "Element name not 'NcObject'");
}

void write_log_if_not_in_nccfg(const char* buffer, int32_t if_type) {
  char buf[48];
  ER_write_string(NC_LOG_ERR, 0, 1, buffer ? buffer : "");
  switch (if_type) {
    case NC_IFTYP_PLK: ER_write_string(NC_LOG_ERR, 0, 1, "IF Type: Powerlink"); break;
    case NC_IFTYP_CAN: ER_write_string(NC_LOG_ERR, 0, 1, "IF Type: CAN"); break;
    case NC_IFTYP_HXR: ER_write_string(NC_LOG_ERR, 0, 1, "IF Type: HXR"); break;
    default:
      snprintf(buf, sizeof buf, "IF Type: %u (invalid ?)", (unsigned)if_type);
      ER_write_string(NC_LOG_ERR, 0, 1, buf);
  }
  ER_write_string(NC_LOG_ERR, 0, 1, "IF not in NC configuration");
}

/* The node number travels in the entry's info field. A NodeNumber that was no decimal number shows
   up there as 4294967295, the mark set by read_nc_depl_rec. */
void write_log_nodenr_error(const char* buffer, uint32_t node_nr, uint32_t kind) {
  ER_write_string(NC_LOG_ERR, 0, 1, buffer ? buffer : "");
  ER_write_string(NC_LOG_ERR, node_nr, 1,
                  kind == 1 ? "NodeNr invalid (see info)" : "NodeNr also in HwCfg (see info)");
}

static void log_err(const char* text) { ER_write_string(NC_LOG_ERR, 0, 1, text); }
/* Logs the offending item first and the reason second. The constant 1 is the failure result of the
   record readers, so they can return this call directly. */
static uint32_t refuse(const char* attr, const char* text) {
  log_err(attr);
  log_err(text);
  return 1;
}

/* Length of a name NUL-terminated within its field of max bytes. */
static size_t field_len(const char* s, size_t max) {
  /* A name that fills its whole field has no NUL, so the search is bounded by the field and strlen
     would run past it. */
  const char* z = memchr(s, 0, max);
  return z ? (size_t)(z - s) : max;
}

/* Index of the interface record of that type and name, or -1. */
static int32_t find_if(const NC_CFG_INFO* info, int32_t if_type, const char* name, size_t len) {
  NC_CFG_IF_VIEW v;
  /* nc_cfg_if_view returns 0 at the first index behind the table, which ends the loop. Names must
     agree in length and in case, so a mere prefix does not match. */
  for (uint32_t i = 0; nc_cfg_if_view(info, if_type, i, &v); ++i)
    if (field_len(v.name, v.name_size) == len && memcmp(v.name, name, len) == 0) return (int32_t)i;
  return -1;
}

/* "<IF name>,<decimal>" of HXR_IF_TaskClass and OrvantCycleTimeMode. */
static uint32_t read_if_number(NC_CFG_INFO* info, const char* attr, const char* value, int hxr) {
  /* The longest pair takes 39 + 2 + 79 + 1 = 121 characters and the NUL. The buffer is used again
     below for the message with the number. */
  char buf[ATTR_VALUE_SIZE + 64];
  const char* comma = strchr(value, ',');
  snprintf(buf, sizeof buf, "%s=\"%s\"", attr, value);
  const char* missing = hxr ? "Syntax error: TaskClassNumber missing" : "Syntax error: DriveCycleTimeMode missing";
  const char* nodec = hxr ? "Syntax error: TaskClassNumber is no decimal number"
                          : "Syntax error: DriveCycleTimeMode is no decimal number";
  if (!comma || !comma[1]) return refuse(buf, missing);
  /* Only the first character behind the comma has to be a digit; lead_dec ignores what follows the
     number. */
  if (!isdigit((unsigned char)comma[1])) return refuse(buf, nodec);
  uint32_t num = lead_dec(comma + 1);
  size_t nlen = (size_t)(comma - value);
  int32_t if_type = hxr ? NC_IFTYP_HXR : NC_IFTYP_PLK;
  int32_t idx = find_if(info, if_type, value, nlen);
  if (idx < 0) {
    char name[ATTR_VALUE_SIZE];
    /* The value has at most 79 characters including the comma, so nlen is at most 78 and the NUL
       fits. */
    memcpy(name, value, nlen);
    name[nlen] = '\0';
    write_log_if_not_in_nccfg(name, if_type);
    return 1;
  }
  if (hxr) {
    NC_CFG_HXR_IF* r = &info->hxr_if[idx];
    snprintf(buf, sizeof buf, "%.*s: TaskClassNumber = %u", (int)(nlen > 40 ? 40 : nlen), value, (unsigned)num);
    ER_write_string(NC_LOG_WARN, 0, 3, buf);
    /* A class of 0 in the record means not set yet. A set class, from the configuration or from an
       earlier attribute, may be repeated but not changed. The number 0 is refused either way: here
       when a class is set, by the next test when none is. Records still at 0 get the manager's
       class later in read_nc_cfg. */
    if (r->task_class != 0 && r->task_class != num)
      return refuse(attr, "Different values for TaskClassNumber for one HXR IF");
    if (num == 0 && r->task_class == 0) return refuse(attr, "\"TaskClassNumber = 0\" is not allowed");
    r->task_class = (uint8_t)num;
  } else {
    snprintf(buf, sizeof buf, "%.*s: OrvantCycleTimeMode = %u", (int)(nlen > 40 ? 40 : nlen), value, (unsigned)num);
    ER_write_string(NC_LOG_WARN, 0, 3, buf);
    info->plk_if[idx].cycle_time_mode = (uint8_t)(num & 0xFFu);
  }
  return 0;
}

/* Looks up the process variable that has the object's access name. Finding none is no error: p_pv
   stays NULL and the record remains valid. The two counters grow only for variables that were
   accepted. */
void get_nc_depl_rec_PV(NC_CFG_INFO* info, NC_DEPL_REC* rec) {
  const NC_CFG_SEC* sec = nc_cfg_sec(info);
  char name[ATTR_VALUE_SIZE];
  rec->p_pv = NULL;
  if (!sec || sec->pv_lookup != 1 || rec->name.len == 0 || rec->name.len >= sizeof name) return;
  if (rec->obj_type != NC_OBJTYP_AXIS && rec->obj_type != NC_OBJTYP_V_AXIS) return;
  memcpy(name, rec->name.ptr, rec->name.len);
  name[rec->name.len] = '\0';
  UDINT adr = 0, len = 0, elems = 0;
  /* Accepts a single variable of exactly the axis structure's length; an array or a variable of
     another type length leaves p_pv NULL. */
  if (PVx_access(name, &adr, &len, &elems) != 0 || elems != 1 || len != AXIS_STRUCT_SIZE || !adr) return;
  rec->p_pv = (void*)(uintptr_t)adr;
  if (rec->obj_type == NC_OBJTYP_AXIS) info->pv_axis_count++;
  else info->pv_v_axis_count++;
}

/* Works in two stages: the loop takes the attributes in the order of the text, then the checks
   that need the whole object follow. Returns 1 after logging a refusal. Returns 0 with a filled
   record, or with a cleared one (name.len 0) when the object is to be skipped. The records before
   nrec must be complete, as duplicates are looked for among them. Besides rec it changes info:
   interface settings, node lists, the idle task priority and the variable counters. */
uint32_t read_nc_depl_rec(NC_XML_STATE* reader, NC_CFG_INFO* info, NC_DEPL_REC* rec,
                          uint32_t nrec, uint8_t sub_type) {
  char an[ATTR_NAME_SIZE], av[ATTR_VALUE_SIZE];
  uint32_t vlen = 0;
  const char* vpos = NULL;
  int have_type = 0, have_iftype = 0, have_node = 0, ignored = 0;
  int have_plc_dis = 0, have_cnc = 0;
  uint32_t plc_dis = 0, node = 0;
  /* The default for objects without the attribute; it is stored as 0 further down. */
  uint32_t channel = 1;
  const int cnc_table = sub_type == NC_SUBTYP_CNC;
  memset(rec, 0, sizeof *rec);
  rec->depl_subtype = sub_type;

  while (nc_xmlAttrNext_GetData(reader, an, sizeof an, av, sizeof av, &vlen, &vpos) == 0) {
    /* The reference points into the table's text and is not NUL-terminated there, so it has to be
       used with its length. An unreadable value becomes an empty reference. */
    NC_TEXT_REF ref = {vpos, vpos ? vlen : 0};
    const uint16_t t = rec->obj_type;
    /* These flags know only the attributes read so far. An attribute tied to an object type must
       therefore stand behind "Type": PLCopen_Disabled in front of Type="ncAXIS" is refused. */
    const int is_axis = have_type && t == NC_OBJTYP_AXIS;
    const int is_ax_vax = have_type && (t == NC_OBJTYP_AXIS || t == NC_OBJTYP_V_AXIS);
    const int is_man = have_type && t == NC_OBJTYP_MANAGER;
    if (!strcmp(an, "AccessName") || !strcmp(an, "Name")) {
      /* An empty name passes here, because counted records all have a name; it is refused after
         the loop. */
      if (name_used(info, &ref, nrec)) return refuse(an, "AccessName multiple used");
      rec->name = ref;
    } else if (!strcmp(an, "Disabled")) {
      if (nc_ieq(av, "TRUE")) ignored = 1;
    } else if (!strcmp(an, "InterfaceName")) {
      rec->if_name = ref;
    } else if (!strcmp(an, "InterfaceType")) {
      /* An empty value counts as a missing attribute, which is an error later for every object but
         a manager. */
      if (!vlen) continue;
      have_iftype = 1;
      /* A table of the CNC software writes "Virtual" for the HXR type. Objects of other interface
         types are skipped there, whereas the manager's own tables refuse them. */
      if (cnc_table) {
        if (!strcmp(av, "Powerlink")) rec->if_type = NC_IFTYP_PLK;
        else if (!strcmp(av, "Virtual")) rec->if_type = NC_IFTYP_HXR;
        else ignored = 1;
      } else if (!strcmp(av, "CAN")) rec->if_type = NC_IFTYP_CAN;
      else if (!strcmp(av, "Powerlink")) rec->if_type = NC_IFTYP_PLK;
      else if (!strcmp(av, "HXR")) rec->if_type = NC_IFTYP_HXR;
      else return refuse(an, "Invalid Interface Type");
    } else if (!strcmp(an, "NodeNumber")) {
      have_node = 1;
      /* The mark lies above every node range, so the range check below refuses it. Waiting until
         then lets a manager, which returns before that check, carry any text here. */
      if (!parse_dec(av, &node)) node = 0xFFFFFFFFu;
    } else if (!strcmp(an, "Channel")) {
      if (!parse_dec(av, &channel)) return refuse(an, "'Channel' invalid");
    } else if (!strcmp(an, "Type")) {
      have_type = 1;
      /* Both spellings of a type are accepted. In a CNC table only axes give records; other types
         are skipped without an entry. */
      if (!strcmp(av, "ncAXIS") || !strcmp(av, "ncACHSE")) rec->obj_type = NC_OBJTYP_AXIS;
      else if (cnc_table) ignored = 1;
      else if (!strcmp(av, "ncV_AXIS") || !strcmp(av, "ncV_ACHSE")) rec->obj_type = NC_OBJTYP_V_AXIS;
      else if (!strcmp(av, "ncMODULE") || !strcmp(av, "ncMODUL")) rec->obj_type = NC_OBJTYP_MODULE;
      else if (!strcmp(av, "ncMANAGER")) rec->obj_type = NC_OBJTYP_MANAGER;
      else return refuse(an, "Invalid NC Object Type");
    } else if (!strcmp(an, "OrvantParameterModule")) {
      rec->orv_par_mod = ref;
    } else if (!strcmp(an, "PLCopen_Disabled")) {
      if (is_man) continue;
      if (!is_ax_vax) return refuse(an, "Only for 'ncAXIS', 'ncV_AXIS'");
      plc_dis = lead_dec(av);
      /* The exclusion is tested here and again under CNC_Enabled, since either attribute may come
         first. A value of 0 on either side is no conflict. */
      if (have_cnc && rec->cnc_enabled && plc_dis) return refuse(an, "Not, if also 'CNC_Enabled' is set");
      have_plc_dis = 1;
      /* This field has two uses: PLCopen_Disabled for axes and NetBasisInitNr for the manager.
         Check obj_type before reading it. */
      rec->disabled_or_nbi = ref;
    } else if (!strcmp(an, "HXR_AX_HwPv")) {
      if (is_man) continue;
      if (!is_axis || !have_iftype || rec->if_type != NC_IFTYP_HXR) return refuse(an, "Only for 'ncAXIS' at HXR IF");
      rec->hxr_hw_pv = ref;
    } else if (!strcmp(an, "HXR_IF_TaskClass")) {
      if (!is_man) return refuse(an, "Attribute only for 'ncMANAGER'");
      if (read_if_number(info, an, av, 1)) return 1;
    } else if (!strcmp(an, "OrvantSimulation")) {
      if (is_man) continue;
      if (!is_ax_vax) return refuse(an, "Only for 'ncAXIS', 'ncV_AXIS'");
      if (nc_ieq(av, "OFF")) rec->sim_mode = 0;
      else if (nc_ieq(av, "STANDARD")) rec->sim_mode = 1;
      else if (nc_ieq(av, "COMPLETE")) rec->sim_mode = 2;
      else return refuse(av, "Invalid for 'OrvantSimulation':");
      /* Set for "OFF" as well, so that an explicit OFF is not replaced by the default that
         read_tables applies for a simulation target. */
      rec->sim_source = NC_SIM_SRC_ATTR;
    } else if (!strcmp(an, "CNC_Enabled")) {
      if (is_man) continue;
      if (cnc_table) return refuse(an, "Not for axis of CNC software");
      if (!is_axis) return refuse(an, "Only for 'ncAXIS'");
      uint32_t v = lead_dec(av);
      if (have_plc_dis && plc_dis && v) return refuse(an, "Not, if also 'PLCopen_Disabled' is set");
      have_cnc = 1;
      /* Limited to 255 before the cast; 256 would otherwise become 0 and read as not enabled. */
      rec->cnc_enabled = (uint8_t)(v ? (v > 255 ? 255 : v) : 0);
    } else if (!strcmp(an, "PLCopen_CyclicData_TaskClass")) {
      if (is_man) continue;
      if (!is_ax_vax) return refuse(an, "Only for 'ncAXIS', 'ncV_AXIS'");
      if (have_iftype && rec->if_type == NC_IFTYP_HXR) return refuse(an, "Not for axes at HXR IF");
      rec->cyc_task_class = ref;
    } else if (cnc_table) {
      continue;  /* the remaining attributes only from the NC manager's own tables */
    } else if (!strcmp(an, "InitParameterModule")) {
      rec->init_par_mod = ref;
    } else if (!strcmp(an, "NcManCtrl")) {
      if (!is_man) return refuse(an, "Only for 'ncMANAGER'");
      /* Shared like disabled_or_nbi: NcManCtrl for the manager, PLCopen_ModPos for axes. */
      rec->ctrl_or_modpos = ref;
    } else if (!strcmp(an, "OrvantPar_Orv10cfg_Disabled")) {
      if (!is_man) return refuse(an, "Only for 'ncMANAGER'");
      char buf[ATTR_NAME_SIZE + ATTR_VALUE_SIZE + 8];
      info->orv_par_cfg_disabled = lead_dec(av);
      snprintf(buf, sizeof buf, "%s=\"%s\"", an, av);
      ER_write_string(NC_LOG_WARN, 128, 2, buf);
    } else if (!strcmp(an, "NetBasisInitNr")) {
      if (!is_man) return refuse(an, "Only for 'ncMANAGER'");
      rec->disabled_or_nbi = ref;
    } else if (!strcmp(an, "PLCopen_ModPos")) {
      if (is_man) continue;
      if (!is_ax_vax) return refuse(an, "Only for 'ncAXIS', 'ncV_AXIS'");
      rec->ctrl_or_modpos = ref;
    } else if (!strcmp(an, "NetworkInit")) {
      if (!is_axis && !is_man) return refuse(an, "Only for 'ncAXIS', 'ncMANAGER'");
      rec->network_init = ref;
    } else if (!strcmp(an, "PrioNcIdleTask")) {
      if (!is_man) return refuse(an, "Only for 'ncMANAGER'");
      char buf[ATTR_NAME_SIZE + 16];
      uint32_t v = lead_dec(av);
      /* The stored priority is limited to 16 bits, while the logger entry shows the number as it
         was read. */
      info->prio_nc_idle_task = (uint16_t)(v > 65535u ? 65535u : v);
      snprintf(buf, sizeof buf, "%s: %u", an, (unsigned)v);
      ER_write_string(NC_LOG_WARN, 128, 2, buf);
    } else if (!strcmp(an, "OrvantCycleTimeMode")) {
      if (!is_man) return refuse(an, "Attribute only for 'ncMANAGER'");
      if (read_if_number(info, an, av, 0)) return 1;
    }
    /* unknown attributes are ignored */
    if (ignored) break;
  }
  /* The cleared name length tells read_tables not to count the record; the next object then reuses
     its place. */
  if (ignored) { memset(rec, 0, sizeof *rec); return 0; }

  /* 1. name and type; interface for every object but the manager */
  if (!rec->name.len) return log_err("'AccessName' not defined"), 1;
  if (!have_type) return log_err("'Type' not defined"), 1;
  const int is_man = rec->obj_type == NC_OBJTYP_MANAGER;
  /* an object's data structure holds its name in a field of 48 bytes: a longer name is
   * refused, never cut to one that another object might have (the manager has none) */
  if (!is_man && rec->name.len > NC_DEPL_OBJ_NAME_MAX) {
    char name[ATTR_VALUE_SIZE];
    const uint32_t n = rec->name.len < sizeof name ? rec->name.len : (uint32_t)(sizeof name - 1);
    memcpy(name, rec->name.ptr, n);
    name[n] = '\0';
    return refuse(name, "'AccessName' too long");
  }
  /* A manager belongs to no interface. Whatever interface attributes it carried are wiped, and it
     returns before the node, channel and duplicate checks. */
  if (is_man) {
    rec->if_type = NC_IFTYP_NONE;
    memset(&rec->if_name, 0, sizeof rec->if_name);
    rec->if_index = 0;
    rec->node_nr = 0;
    rec->channel = 0;
    return 0;
  }
  if (!rec->if_name.len) return log_err("'InterfaceName' not defined"), 1;
  if (!have_iftype) return log_err("'InterfaceType' not defined"), 1;
  /* 2. node number in the range of the interface type */
  char oname[ATTR_VALUE_SIZE];
  memcpy(oname, rec->name.ptr, rec->name.len);
  oname[rec->name.len] = '\0';
  if (!have_node) return log_err("'NodeNumber' not defined"), 1;
  uint32_t max_nr = rec->if_type == NC_IFTYP_CAN ? NC_CAN_MAX_NODENR
                    : rec->if_type == NC_IFTYP_PLK ? NC_PLK_MAX_NODENR : NC_HXR_MAX_NODENR;
  /* Node 0 must be refused because 0 marks the free end of an interface's node list. */
  if (node < 1 || node > max_nr) {
    write_log_nodenr_error(oname, node, 1);
    return 1;
  }
  rec->node_nr = (uint16_t)node;
  /* 3. channel */
  if (channel < 1 || channel > 3) return refuse("Channel", "'Channel' invalid");
  /* The text counts channels from 1 to 3, the record from 0 to 2. */
  rec->channel = (uint16_t)(channel - 1u);
  /* 4. the interface record */
  const char* ifn = rec->if_name.ptr;
  size_t ifl = rec->if_name.len;
  if (cnc_table && rec->if_type == NC_IFTYP_HXR) {
    /* In CNC tables a virtual axis names its interface as "HXR:" plus the configured name. Other
       names are skipped without an error. Only the local pointer moves past the prefix;
       rec->if_name keeps it. */
    if (ifl < 4 || memcmp(ifn, "HXR:", 4) != 0) { memset(rec, 0, sizeof *rec); return 0; }
    ifn += 4;
    ifl -= 4;
  }
  int32_t idx = find_if(info, rec->if_type, ifn, ifl);
  if (idx < 0) {
    char b[ATTR_VALUE_SIZE];
    memcpy(b, ifn, ifl);
    b[ifl] = '\0';
    write_log_if_not_in_nccfg(b, rec->if_type);
    return 1;
  }
  /* read_nc_cfg turns a first POWERLINK record with this prefix into an HXR interface, so objects
     have to name it under the HXR type. */
  if (rec->if_type == NC_IFTYP_PLK && strncmp(info->plk_if[idx].name, "HXR.", 4) == 0) {
    log_err("Powerlink Interface \"HXR.\"");
    log_err("Interface for NcObj not allowed");
    return 1;
  }
  /* Completes the fields compared by object_defined; type, node and channel must be set before
     that call too. */
  rec->if_index = (uint16_t)idx;
  /* 5. the same object twice */
  if (object_defined(info, rec, nrec)) return refuse(oname, "NC object repeatedly defined");
  /* 6. axes enter their node into the interface's node list */
  if (rec->obj_type == NC_OBJTYP_AXIS || rec->obj_type == NC_OBJTYP_V_AXIS) {
    NC_CFG_IF_VIEW v;
    nc_cfg_if_view(info, rec->if_type, (uint32_t)idx, &v);
    uint16_t* list = v.nodes;
    /* node_count still holds the number of nodes from the configuration, as it is recounted only
       after all tables are read. It separates configured nodes from those that tables added. */
    uint32_t max = v.max_nodes, orig = *v.node_count;
    uint32_t k = 0;
    while (k < max && list[k] != 0 && list[k] != rec->node_nr) ++k;
    /* With the list {3, 5, 0} and orig 2, node 7 is entered at position 2. A later axis on node 7
       stops at k = 2, which is not below orig, and shares the entry. Node 5 stops at k = 1 and is
       refused for a real axis on the first channel, but accepted for a virtual axis or another
       channel. */
    if (k < max && list[k] == 0) {
      list[k] = rec->node_nr;
    } else if (k < orig && rec->obj_type == NC_OBJTYP_AXIS && rec->channel == 0) {
      write_log_nodenr_error(oname, rec->node_nr, 2);
      return 1;
    }
  }
  /* 7. the process variable as axis structure */
  get_nc_depl_rec_PV(info, rec);
  return 0;
}

/* On success the reader stands inside the root element, ready for next_nc_object. *reader points
   into the caller's state, which must live as long as the table is read. On failure the reason and
   the table's name are logged and *reader is NULL. */
uint32_t init_xml_nc_obj_depl(NC_XML_STATE* state, NC_XML_STATE** reader, const NC_MOD_PROPS* props,
                              const NC_ZR_FUNCT* f) {
  const uint8_t* data = NULL;
  uint32_t len = 0;
  const char* name = NULL;
  *reader = NULL;
  if (nc_mod_section(f, props, 2, &data, &len) != 0) { log_err("MO_read(DeplSection)"); goto fail; }
  if (len == 0) { log_err("DeplSection empty"); goto fail; }
  *reader = nc_xmlMemOpen((const char*)data, len, state, sizeof *state);
  if (!*reader) { log_err("Error nc_xmlMemOpen"); goto fail; }
  int32_t nl = nc_xmlElOpenNext(*reader, &name);
  if (nl <= 0) { log_err("Error first nc_xmlElOpenNext"); goto fail; }
  /* The name lies unterminated in the text, so its length is compared before its bytes. */
  if (nl != 12 || memcmp(name, "NcDeployment", 12) != 0) { log_err("First elem. not 'NcDeployment'"); goto fail; }
  return 0;
fail:
  write_log_depl_objnr_and_mod(0, props);
  *reader = NULL;
  return 1;
}

/* Next deployment table module; 0 found. */
static uint32_t next_depl_table(const NC_CFG_INFO* info, uint32_t* pos, uint32_t* handle,
                                NC_MOD_PROPS* props, uint8_t* sub) {
  /* pos and handle carry the search from one call to the next; a caller starts a new pass with
     both at 0. With the CNC product the search is called with sub-type 0, and the test below picks
     the two kinds of deployment table. */
  while (search_next_nc_mod(info->zr_funct, NC_MODTYP_DEPL, info->cnc ? 0 : NC_SUBTYP_NCMAN, pos, handle, props,
                            sub) == 0)
    if (*sub == NC_SUBTYP_NCMAN || *sub == NC_SUBTYP_CNC) return 0;
  return 1;
}

/* Opens the next NcObject of the table; 1 with the object, 0 at the table's end,
 * -1 after logging another element. */
static int32_t next_nc_object(NC_XML_STATE* r, uint32_t obj_nr, const NC_MOD_PROPS* props) {
  const char* name = NULL;
  int32_t nl = nc_xmlElOpenNext(r, &name);
  /* The reader also returns 0 when the text ends between elements, so such a table simply counts
     as finished. */
  if (nl == 0) return 0;
  if (nl < 0) {
    log_err("Error first nc_xmlElOpenNext");
    write_log_depl_objnr_and_mod(obj_nr, props);
    return -1;
  }
  if (nl != 8 || memcmp(name, "NcObject", 8) != 0) {
    char buf[ATTR_VALUE_SIZE];
    size_t n = (size_t)nl < sizeof buf - 1 ? (size_t)nl : sizeof buf - 1;
    memcpy(buf, name, n);
    buf[n] = '\0';
    write_log_depl_objele(buf);
    write_log_depl_objnr_and_mod(obj_nr, props);
    return -1;
  }
  /* The object is now open. The caller has to close it before the next call, or the search would
     go on among the object's own children. */
  return 1;
}

/* First pass over the tables, made before the records have memory: read_nc_cfg sizes the block by
   this count. Disabled and skipped objects are counted too, so the result is an upper limit for
   the records. It relies on info->cnc being set already, and returns -1 once the failure has been
   logged. */
int32_t count_nc_obj_depl(NC_CFG_INFO* info) {
  uint32_t pos = 0, handle = 0;
  NC_MOD_PROPS props;
  uint8_t sub;
  int32_t count = 0;
  while (next_depl_table(info, &pos, &handle, &props, &sub) == 0) {
    NC_XML_STATE st, *r;
    if (init_xml_nc_obj_depl(&st, &r, &props, info->zr_funct) != 0) return -1;
    uint32_t n = 0;
    for (;;) {
      int32_t res = next_nc_object(r, n + 1, &props);
      if (res < 0) return -1;
      if (res == 0) break;
      ++n;
      if (nc_xmlElClose(r) != 0) break;
      /* Bounds the size computed in read_nc_cfg: 65536 objects at 104 bytes make 6815744 bytes,
         well inside 32 bits. */
      if (count + (int32_t)n >= 0x10000) break;  /* no table holds more objects */
    }
    count += (int32_t)n;
  }
  return count;
}

static int std_table_name(const char* name) { return nc_ieq(name, "ORV10MAP") || nc_ieq(name, "BOLUD0MAP"); }

static uint32_t read_tables(NC_CFG_INFO* info);

uint32_t read_nc_depl(NC_CFG_INFO* info) {
  /* A NULL index is accepted: the duplicate checks then walk the records. Creating and freeing it
     around read_tables covers every return path in there. */
  info->depl_index = nc_depl_index_new(info->depl_capacity);
  const uint32_t r = read_tables(info);
  nc_depl_index_free(info->depl_index);
  /* The checks use the index whenever the pointer is set, so it must not outlive the memory. */
  info->depl_index = NULL;
  return r;
}

/* Second pass, which fills the records. nrec runs on across the tables, so names and objects must
   be unique over all of them. The first refused object ends the whole reading. */
static uint32_t read_tables(NC_CFG_INFO* info) {
  uint32_t pos = 0, handle = 0;
  NC_MOD_PROPS props;
  uint8_t sub;
  uint32_t nrec = 0;
  info->depl_count = 0;
  while (next_depl_table(info, &pos, &handle, &props, &sub) == 0) {
    NC_XML_STATE st, *r;
    if (init_xml_nc_obj_depl(&st, &r, &props, info->zr_funct) != 0) return 1;
    for (uint32_t obj = 1;; ++obj) {
      int32_t res = next_nc_object(r, obj, &props);
      if (res < 0) return 1;
      if (res == 0) break;
      /* Tested before the object's attributes are read, because read_nc_depl_rec writes to the
         record even when the object turns out to be skipped. */
      if (nrec >= info->depl_capacity) {
        log_err("CntNcObjDepl exceeded");
        write_log_depl_objnr_and_mod(obj, &props);
        return 1;
      }
      NC_DEPL_REC* rec = &info->depl[nrec];
      if (read_nc_depl_rec(r, info, rec, nrec, sub) != 0) {
        write_log_depl_objnr_and_mod(obj, &props);
        memset(rec, 0, sizeof *rec);
        return 1;
      }
      if (rec->name.len) {
        rec->std_table = (uint8_t)std_table_name(props.name);
        /* On a simulation target, axes without an OrvantSimulation attribute get mode 1; the
           source field records that the target chose it. */
        if (info->sim_target && (rec->obj_type == NC_OBJTYP_AXIS || rec->obj_type == NC_OBJTYP_V_AXIS) &&
            rec->sim_source == NC_SIM_SRC_NONE) {
          rec->sim_mode = 1;
          rec->sim_source = NC_SIM_SRC_TARGET;
        }
        /* The index takes the record at its own count, so this must run once per kept record,
           after the record is filled and in step with nrec. */
        nc_depl_index_add(info->depl_index, info->depl);
        ++nrec;
        info->depl_count = (int32_t)nrec;
      }
      /* A failed close ends this table only; the records read so far stay and the next table
         follows. */
      if (nc_xmlElClose(r) != 0) break;
    }
  }
  return 0;
}
