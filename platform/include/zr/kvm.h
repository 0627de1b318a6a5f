/* Data modules made at run time: module memory, the packed module name, check sums and
 * the installation into the module store (zr/module.h), and the write into an installed
 * module's data by its data-object ident.
 *
 * A data module image built in module memory has this layout (big-endian where "BE"):
 * +0 0x2B 0x97, +2 the module type ('F'), +4 the packed name (8 bytes, conv_asc2kvstr),
 * +14 BE u32 the total size, +32, +36, +40, +44 BE u32 the offsets where sections 0, 1
 * and 2 begin and where section 2 ends, +48 the version's high byte, +54 its low byte,
 * +76 section 0's bytes 28.. (the NC module type record). Behind the end offset the
 * image keeps 4 check-sum bytes for every started 508 bytes of it (MO_chk_checksum
 * writes them, the installation checks them). The installed module stays in the module
 * memory it was built in; its data-object ident and data address stay valid until the
 * store is reset. An installation replaces an installed module of the same name, as a
 * download does: the older one leaves the store (its memory is no longer installed and
 * may be freed), a newer ident and handle stand for the name.
 *
 * The packed name: up to 10 characters out of letters, digits and '_', 6 bits each
 * (0 pads), the first character in the top bits of a big-endian 64-bit word.
 *
 * Every call here is also an entry of the symbol table under its name. Fault points:
 * "kvm.alloc", "kvm.flush", "kvm.free", "kvm.install", "kvm.checksum", "kvm.name",
 * "kvm.write", "module.ncda" (ncda_id and ncda_inf) (each makes its call fail with its
 * error status). */
#ifndef ZR_KVM_H
#define ZR_KVM_H
#include "zr/types.h"
ZR_BEGIN_C
#define ZR_KVM_ERR_PARAM    0x3501u /* null pointer, size 0, malformed image */
#define ZR_KVM_ERR_MEMORY   0x3502u /* no module memory */
#define ZR_KVM_ERR_ADDRESS  0x3503u /* not an address KvmAllocModuleMemory handed out */
#define ZR_KVM_ERR_NAME     0x3504u /* name empty, too long or of other characters */
#define ZR_KVM_ERR_CHECKSUM 0x3505u /* the image's check sums do not match */
#define ZR_KVM_ERR_BUSY     0x3507u /* the memory holds an installed module */
#define ZR_KVM_ERR_REFUSED  0x3508u /* refused (fault point) */
#define ZR_KVM_ERR_IDENT    0x3509u /* no installed module has that data-object ident */
#define ZR_KVM_ERR_RANGE    0x350Au /* past the end of the module's data */
#define ZR_KVM_NAME_MAX     10u

ZR_API UINT KvmAllocModuleMemory(UDINT size, USINT mem_type, UDINT* address);
ZR_API UINT KvmFlushModuleMemory(UDINT address);
/* Refused (ZR_KVM_ERR_BUSY) while an installed module lies in the memory. */
ZR_API UINT KvmFreeModuleMemory(UDINT address);
/* Mode 1 writes the check sums behind the image's end offset; *status 0. */
ZR_API UINT MO_chk_checksum(UDINT module, USINT mode, USINT* status);
ZR_API UINT conv_asc2kvstr(const char* name, USINT packed[8]);
/* Installation by the newer set: the module's handle. */
ZR_API UINT _KV_installEx(UDINT module, UDINT reserved1, UDINT reserved2, UDINT* handle);
/* Installation by the older set: the module's index in the module table. */
ZR_API UINT _KV_install(UDINT module, UDINT reserved, UINT* index, UDINT* reserved_out);
/* Writes into the data section of the installed module with that data-object ident. */
ZR_API UINT ncda_wr(UDINT ident, UDINT offset, const void* data, UDINT length);
/* The NC data module of that name whose NC type record (byte 28 of section 0) holds
 * `type`: its data-object ident (ZR_KVM_ERR_IDENT when there is none). */
ZR_API UINT ncda_id(USINT type, const char* name, UDINT* ident);
/* Address and length of the data (section 2) of the NC data module with that ident;
 * *info (may be null) is 0. ZR_KVM_ERR_IDENT when no module has that ident. */
ZR_API UINT ncda_inf(UDINT ident, UDINT* address, UDINT* length, UDINT* info);
ZR_END_C
#endif
