/* The NC module record's areas that its published layout leaves free, and which part of
 * the manager keeps what in them. The record's size is fixed (8,268 bytes), so these
 * areas are shared: each part places its fields by its own offset, and this file holds
 * them apart at compile time, so that no two parts ever write the same bytes.
 *   +204 .. +623    the network-cycle records of the channels and their module header, then
 *                   from +584 the system-module download's fields (boot/nc_sysmod.h)
 *   +872 .. +959    the cyclic task's copy of its channels' record addresses (nc_cycle_state.h)
 *   +7572 .. +7979  the drive information record (408 bytes, copied out by action 165)
 *   +7980 ..        the HXR links of the channels
 *   +8016 ..        the boot's fields
 *   +8176 ..        the drive network's interface information and time-outs (net/nc_net_if.h)
 *   +8212 ..        the simulation settings of the module and its channels (net/nc_sim.h)
 *   +8224 ..        the hardware information's state and the module's hardware fields (boot/nc_hwinfo.h)
 *   +8248 ..        the address of the module's boot parameter list (boot/nc_boot_cycpar.h)
 *   +8252 ..        the address of the drive-parameter states of its channels (boot/nc_orvparinit.h)
 *   +8256 ..        the start tick of the cyclic module-data reading's wait (boot/nc_boot_cycpar.h)
 * and, in the NC list's header, the system-module download's transfer record at +4256, the
 * drive network's fields at +4320 before the boot's at +4360
 * and the drive-parameter section with the module-data flag at +4372 (config/nc_initpar.h);
 * the extra HXR task's error record and time stamp are named fields of the list behind its
 * task record (+5168, +5176, orv10/nc_list.h).
 * In each channel command record (832 bytes): +20 .. +643 the parameter-list buffer
 * (cmd/nc_par_list.h), +644 the block-transfer record (cmd/nc_par_service.h), +656 the
 * trace status last seen (net/nc_net.h), +660 the network-cycle transfer record.
 * A part that needs room takes it here, behind the last, and adds its line. */
#include "boot/nc_boot.h"
#include "boot/nc_boot_cycpar.h"
#include "boot/nc_hwinfo.h"
#include "boot/nc_orvparinit.h"
#include "boot/nc_sysmod.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_list.h"
#include "cmd/nc_par_service.h"
#include "net/nc_net.h"
#include "net/nc_hxr.h"
#include "net/nc_net_if.h"
#include "net/nc_sim.h"
#include "netcyc/nc_netcyc.h"
#include "nc_cycle_state.h"

ORV10_STATIC_ASSERT(offsetof(NC_MOD, res204) == NC_NETCYC_REC_OFS &&
                        NC_NETCYC_MOD_OFS + sizeof(NC_NETCYC_MOD) <= offsetof(NC_MOD, res204) + sizeof(((NC_MOD*)0)->res204),
                    "network-cycle records inside the free area at +204");
ORV10_STATIC_ASSERT(NC_CYC_MOD_OFS >= offsetof(NC_MOD, res870) && NC_CYC_MOD_OFS % 4u == 0 &&
                        NC_CYC_MOD_OFS + sizeof(NC_CYC_MOD) <= offsetof(NC_MOD, res870) + sizeof(((NC_MOD*)0)->res870),
                    "the cyclic task's record addresses inside the free area at +870");
ORV10_STATIC_ASSERT(NC_MOD_DRIVE_INFO == offsetof(NC_MOD, res7572), "drive information at the start of the tail");
ORV10_STATIC_ASSERT(NC_HXR_LINK_OFS >= NC_MOD_DRIVE_INFO + NC_MOD_DRIVE_INFO_SIZE, "HXR links behind the drive information");
ORV10_STATIC_ASSERT(NC_BOOT_MOD_OFS >= NC_HXR_LINK_OFS + NC_AXIS_CHANNELS * sizeof(NC_HXR_LINK), "boot fields behind the HXR links");
ORV10_STATIC_ASSERT(NC_BOOT_MOD_OFS + sizeof(NC_BOOT_MOD) <= sizeof(NC_MOD), "boot fields inside the record");
ORV10_STATIC_ASSERT(NC_NET_MOD_OFS >= NC_BOOT_MOD_OFS + sizeof(NC_BOOT_MOD) &&
                        NC_NET_MOD_OFS + sizeof(NC_NET_MOD) <= sizeof(NC_MOD),
                    "drive network fields behind the boot's, inside the record");
ORV10_STATIC_ASSERT(NC_NET_LIST_OFS >= offsetof(MC_NC_LIST, res3796) &&
                        NC_NET_LIST_OFS + sizeof(NC_NET_LIST) <= NC_BOOT_LIST_OFS,
                    "drive network fields of the list before the boot's");
ORV10_STATIC_ASSERT(NC_SIM_MOD_OFS >= NC_NET_MOD_OFS + sizeof(NC_NET_MOD) &&
                        NC_SIM_MOD_OFS + sizeof(NC_SIM_MOD) <= sizeof(NC_MOD),
                    "simulation settings behind the drive network's fields, inside the record");
ORV10_STATIC_ASSERT(NC_HWINFO_MOD_OFS >= NC_SIM_MOD_OFS + sizeof(NC_SIM_MOD) &&
                        NC_HWINFO_MOD_OFS + sizeof(NC_HWINFO_MOD) <= sizeof(NC_MOD),
                    "hardware information behind the simulation settings, inside the record");
ORV10_STATIC_ASSERT(sizeof(NC_DRIVE_INFO) == NC_MOD_DRIVE_INFO_SIZE, "drive information record's size");
ORV10_STATIC_ASSERT(NC_BOOT_CYCPAR_OFS >= NC_HWINFO_MOD_OFS + sizeof(NC_HWINFO_MOD) &&
                        NC_BOOT_CYCPAR_OFS + sizeof(void*) <= sizeof(NC_MOD),
                    "boot parameter list's address behind the hardware information");
ORV10_STATIC_ASSERT(NC_ORVPAR_OFS >= NC_BOOT_CYCPAR_OFS + sizeof(void*) && NC_ORVPAR_OFS + sizeof(void*) <= sizeof(NC_MOD),
                    "drive-parameter states' address behind the boot parameter list's");
ORV10_STATIC_ASSERT(NC_ORVPAR_LIST_OFS >= NC_BOOT_LIST_OFS + sizeof(NC_BOOT_LIST) &&
                        NC_ORVPAR_LIST_OFS + sizeof(NC_ORVPAR_LIST) <= offsetof(MC_NC_LIST, nclink_started),
                    "drive-parameter section of the list behind the boot's, inside the reserved area");
ORV10_STATIC_ASSERT(NC_BOOT_SYSMOD_TICK_OFS >= NC_ORVPAR_OFS + sizeof(void*) &&
                        NC_BOOT_SYSMOD_TICK_OFS + sizeof(uint32_t) <= sizeof(NC_MOD),
                    "cyclic module-data reading's start tick behind the drive-parameter states' address");
ORV10_STATIC_ASSERT(NC_SYSMOD_MOD_OFS >= NC_NETCYC_MOD_OFS + sizeof(NC_NETCYC_MOD) &&
                        NC_SYSMOD_MOD_OFS + sizeof(NC_SYSMOD_MOD) <= offsetof(NC_MOD, res204) + sizeof(((NC_MOD*)0)->res204),
                    "system-module download's fields behind the network-cycle records, inside the free area at +204");
ORV10_STATIC_ASSERT(NC_SYSMOD_LIST_OFS >= offsetof(MC_NC_LIST, res3796) &&
                        NC_SYSMOD_LIST_OFS + sizeof(NC_SYSMOD_LIST) <= NC_NET_LIST_OFS,
                    "system-module transfer record before the drive network's fields");
ORV10_STATIC_ASSERT(NC_CHAN_PAR_LIST_OFS + sizeof(NC_CHAN_PAR_LIST) <= NC_CHAN_BLOCK_XFER &&
                        NC_CHAN_BLOCK_XFER + 12u <= NC_CHAN_TRACE_SEEN &&
                        NC_CHAN_TRACE_SEEN + 1u <= NC_NETCYC_TRANSFER_OFS &&
                        NC_NETCYC_TRANSFER_OFS + sizeof(NC_NETCYC_TRANSFER) <= offsetof(NC_CHANNEL_CMD, modobj_named),
                    "the channel command record's parameter list, block transfer, trace status and network-cycle record apart");
