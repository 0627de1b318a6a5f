/* Process-variable names and process-variable configuration: two platform services
 * of the communication service, registered in the main registry at every reset.
 *
 * "kest.Com.PVName" (kest::IPVNameService): the process-variable name of an address.
 *   getName(buffer, size, address, 0, 1) writes the name of the declared variable that
 *   starts at `address` (the table of named variables, zr/pv.h) into the buffer (cut to
 *   size, always terminated) and answers 0; ZR_PVCONFIG_ERR_NO_VARIABLE for a null
 *   buffer or address, ZR_PVCONFIG_ERR_NOT_PV when no declared variable starts there.
 *   Fault point "pvname.getName" (ZR_PVCONFIG_ERR_REFUSED, also when the host has no
 *   memory left for the look-up).
 *
 * "kest.Com.PvConfig" (kest::IPVConfigService): a variable's value member by member
 *   into or out of an open configuration section (kest/IConfig.hpp). Structure members
 *   are properties named after the member, nested structures and arrays are groups
 *   named after the member, array elements are named "[i]" with the declared index.
 *   Values are written as text with the section's type code: BOOL "TRUE"/"FALSE",
 *   integers in decimal, REAL and LREAL in shortest round-trip form, STRING as is,
 *   WSTRING as UTF-8, enumerations, TIME and DATE_AND_TIME as numbers.
 *   write(accessor, address, typeName, length) and read(reader, address, typeName,
 *   length) answer 0; ZR_PVCONFIG_ERR_NO_VARIABLE for a null section or address,
 *   ZR_PVCONFIG_ERR_NOT_PV when the address is not the start of a declared variable,
 *   and read answers ZR_PVCONFIG_WRN_READ when some member had no property (or one
 *   that does not convert): that member keeps its value, all others are read.
 *   A STRING read longer than its field is cut to the field. The type name is not
 *   used. Fault points "pvconfig.read" and "pvconfig.write" (ZR_PVCONFIG_ERR_REFUSED).
 */
#ifndef ZR_PVCONFIG_H
#define ZR_PVCONFIG_H
#include "zr/types.h"

#define ZR_PVCONFIG_ERR_NO_VARIABLE 0xC09003EFu /* required argument null */
#define ZR_PVCONFIG_ERR_NOT_PV      0xC0902710u /* not a process variable */
#define ZR_PVCONFIG_WRN_READ        0x80902713u /* read with a warning */
#define ZR_PVCONFIG_ERR_REFUSED     0xC0902711u /* refused (fault point armed, out of memory) */

#ifdef __cplusplus
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IService.hpp"

namespace kest {

class IPVNameService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x0A848BACu};
  virtual int32_t getName(char* buffer, uint32_t size, uint32_t address, uint32_t reserved, uint32_t flags) = 0;
};

// The earlier interface of the same service; the service answers for both.
class IPVNameServiceV1 : public IPVNameService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x1A527475u};
};

class IPVConfigService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x9F32FB6Bu};
  virtual int32_t write(IConfigAccessor* accessor, uint32_t address, const char* typeName, uint32_t length) = 0;
  virtual int32_t read(IConfigReader* reader, uint32_t address, const char* typeName, uint32_t length) = 0;
};

}  // namespace kest
#endif
#endif
