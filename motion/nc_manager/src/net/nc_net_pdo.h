/* Binding the drive network library and laying out the process data of every drive
 * channel (PDO mapping): the basic layout, or the drive's own mapping read point by
 * point, each point's length bounded by the field it fills. */
#ifndef NC_NET_PDO_H
#define NC_NET_PDO_H
#include "orv10/nc_list.h"
#include "net/nc_net.h"
#include "net/nc_net_open.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_PDO_INFO     32243u
#define NC_ERR_PDO_NONE     32244u
#define NC_PDO_TO_POINTS    2u
#define NC_PDO_FROM_POINTS  7u
/* The map lies at the start of the 96 bytes that the basic layout first sets to 0xFF;
 * the frames' buffers (+44 to +151) and the safety data (+216 to +293) stay clear of it. */
#define NC_PDO_FILL_OFS     308u
#define NC_PDO_FILL_SIZE    96u
#define NC_PDO_OFS          NC_PDO_FILL_OFS
#define NC_OPT_PDO_LOG      0x800u

typedef struct NC_PDO_POINT {
  uint16_t offset;   /* bytes within the node's frame */
  uint16_t length;   /* bytes */
} NC_PDO_POINT;

typedef struct NC_PDO_MAP {
  NC_PDO_POINT to[NC_PDO_TO_POINTS];
  uint16_t to_total;
  NC_PDO_POINT from[NC_PDO_FROM_POINTS];
  uint16_t from_total;
  uint8_t differs;      /* the from-drive layout is not the basic one */
  uint8_t variable;     /* read from the drive */
} NC_PDO_MAP;
ORV10_SIZE(NC_PDO_MAP, 42);
ORV10_STATIC_ASSERT(sizeof(NC_PDO_MAP) <= NC_PDO_FILL_SIZE, "the map inside the filled area");

/* The map of a channel of a module. */
NC_PDO_MAP* nc_pdo_map(NC_MOD* mod, unsigned channel);
/* Fixed field lengths of the points: to drive 12, 20; from drive 12, 4, 16, 20, 8, 8, 8. */
extern const uint16_t nc_pdo_to_max[NC_PDO_TO_POINTS];
extern const uint16_t nc_pdo_from_max[NC_PDO_FROM_POINTS];

/* The library's ten functions by name: 0, or 1 after a logger entry naming the missing
 * one. The table is what every NC module's +4712 points to. */
unsigned nc_net_read_plk_fkt(MC_NC_LIST* list);
const NC_PLK_FUNCT* nc_net_plk_funct(void);
void nc_net_Init_Basic_PDO_Mapping(NC_MOD* mod);
/* 0, or 1 with the error in the record. */
unsigned nc_net_Init_Variable_PDO_Mapping(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err);
unsigned nc_net_Init_PDO_Mapping(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
