/* The controller's table of named process variables.
 *
 * Applications (and tests, and the runner) declare their variables here: a name, the
 * address of the variable's memory (owned by the caller, it must outlive the
 * declaration) and a type description built with the zr_pv_* type calls below. Names
 * reach into the variables: "a.b" is member b of structure a, "a[1]" element 1 of
 * array a (the declared index, so an array declared from 1 starts at "a[1]"), and any
 * mix of them ("Data.List[2].Code"). Members and names are matched exactly (case
 * matters). A REFERENCE TO member is followed transparently; a name that leads through
 * a reference holding 0 has type information but no address.
 *
 * Look-up calls (the controller's names), all answering 0 or a status below:
 *   PV_xgetadr  address and length in bytes;
 *   PV_ninfo    IEC type code, length and dimension: elementary and subrange values
 *               give their (base) type and dimension 1; structures type 0 and their
 *               member count; enumerations type 0, length 4, dimension 1; arrays the
 *               type code of their innermost element (0 for enumerations), the whole
 *               length and their element count, except that an array whose innermost
 *               element is a structure answers ZR_IEC_DT15 (15, array of structures);
 *   PV_item     the name of member `index` of a structure (at most 32 characters and
 *               the NUL into a buffer of 33 bytes; a longer name is refused with
 *               ZR_PV_ERR_ITEM_NAME, never cut); 14713 for item 0 of an enumeration
 *               and of an array of enumerations;
 *   PVx_access  address, length in bytes and element count (1 for anything that is
 *               not an array).
 *
 * Extended element information: the functions "pveiIterateElements", "pveiGetName",
 * "pveiGetType", "pveiGetBaseType", "pveiGetSize", "pveiGetAddr", "pveiIsEnum",
 * "pveiIterateEnumValues", "pveiEnumGetNumericValue", "pveiHasSubrange",
 * "pveiGetSubrangeLimits", "pveiIsReferenceTo" and "pveiGetBaseAddrAndOffset" are
 * optional platform functions: they are reached only through the symbol table
 * (SystemGotSearch, zr/symbols.h) and called through the pointer types declared here.
 * zr_pv_set_extended(FALSE) removes them from the table (zr_sym_reset and
 * zr_platform_reset bring them back), so a test can run the path of a controller
 * without them. Their behaviour:
 *   - pveiIterateElements(name, cb, ctx) calls cb once per elementary value of the
 *     named variable in layout order (members in declaration order, elements in index
 *     order, into references); cb answering false ends the iteration, which still
 *     answers true; an unknown name answers false and calls nothing; the host running
 *     out of memory for the element names ends the walk with false. A PVELEM is valid
 *     only during its call-back.
 *   - an element's name is relative to the named variable: "" for the variable itself
 *     when it is elementary, else a path such as ".b", "[3]" or "[0].code";
 *     pveiGetName answers false when the buffer cannot hold the name and its NUL.
 *   - pveiGetType: the IEC type code; 0 for enumerations and subranges, whose
 *     pveiGetBaseType is 0 (enumeration) or the subrange's base type.
 *   - pveiGetAddr: the element's address (0 behind a reference holding 0); for an
 *     element reached through a reference, pveiIsReferenceTo is true and
 *     pveiGetBaseAddrAndOffset gives the address of the reference's own storage (the
 *     innermost reference on the path; 0 when an outer reference holds 0) and the
 *     offset to add to the address stored there.
 *   - pveiIterateEnumValues answers 0 after calling cb for each value in declaration
 *     order (until it answers false), ZR_PV_ERR_NOT_ENUM for other elements.
 *
 * Changes of the table (declare, undeclare, clear) are told to the platform's
 * process-variable transfer service, which keeps its references current. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/pv.h. */
#ifndef ZR_PV_H
#define ZR_PV_H
#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif
#include "zr/types.h"
ZR_BEGIN_C

/* IEC type codes of process variables (32 bits). */
typedef enum IEC_TYPE {
  ZR_IEC_INVALID = 0, ZR_IEC_BOOL = 1, ZR_IEC_SINT = 2, ZR_IEC_INT = 3, ZR_IEC_DINT = 4,
  ZR_IEC_USINT = 5, ZR_IEC_UINT = 6, ZR_IEC_UDINT = 7, ZR_IEC_REAL = 8, ZR_IEC_STRING = 9,
  ZR_IEC_ULINT = 10, ZR_IEC_DATE_AND_TIME = 11, ZR_IEC_TIME = 12, ZR_IEC_DATE = 13,
  ZR_IEC_LREAL = 14, ZR_IEC_DT15 = 15, ZR_IEC_TIME_OF_DAY = 16, ZR_IEC_BYTE = 17,
  ZR_IEC_WORD = 18, ZR_IEC_DWORD = 19, ZR_IEC_LWORD = 20, ZR_IEC_WSTRING = 21,
  ZR_IEC_OCTET = 22, ZR_IEC_LINT = 23, ZR_IEC_TYPE_WORD = 0x7FFFFFFF
} IEC_TYPE;

/* Status answers of the look-up and declaration calls. */
#define ZR_PV_ERR_NOT_FOUND 14710u  /* no such variable, member or element */
#define ZR_PV_ERR_REFERENCE 14711u  /* the name leads through a reference holding 0 */
#define ZR_PV_ERR_ITEM      14712u  /* PV_item: no member with that index */
#define ZR_PV_ENUM_ITEM     14713u  /* PV_item: item 0 of an enumeration */
#define ZR_PV_ERR_ARGUMENT  14714u  /* null argument, bad name or bad type */
#define ZR_PV_ERR_EXISTS    14715u  /* zr_pv_declare: the name is in use */
#define ZR_PV_ERR_NOT_ENUM  14716u  /* pveiIterateEnumValues: no enumeration */
#define ZR_PV_ERR_ITEM_NAME 14717u  /* PV_item: the member's name is longer than 32 characters */

ZR_API UINT PV_xgetadr(const char* name, UDINT* address, UDINT* length);
ZR_API UINT PV_ninfo(const char* name, UDINT* type, UDINT* length, UINT* dimension);
ZR_API UINT PV_item(const char* name, UINT index, char* buffer);
ZR_API UINT PVx_access(const char* name, UDINT* address, UDINT* length, UDINT* elements);

/* Extended element information (look the functions up by name; see above). */
typedef struct PVELEM PVELEM;
typedef struct ENUMVAL ENUMVAL;
typedef bool (*PVEI_ELEMENT_CB)(PVELEM* element, void* context);
typedef bool (*PVEI_ENUM_CB)(ENUMVAL* value, void* context);
typedef bool (*pveiIterateElements_t)(const char* name, PVEI_ELEMENT_CB cb, void* context);
typedef bool (*pveiGetName_t)(PVELEM* element, char* buffer, unsigned int size);
typedef UDINT (*pveiGetType_t)(PVELEM* element);
typedef UDINT (*pveiGetBaseType_t)(PVELEM* element);
typedef UDINT (*pveiGetSize_t)(PVELEM* element);
typedef UDINT (*pveiGetAddr_t)(PVELEM* element);
typedef bool (*pveiIsEnum_t)(PVELEM* element);
typedef UINT (*pveiIterateEnumValues_t)(PVELEM* element, PVEI_ENUM_CB cb, void* context);
typedef DINT (*pveiEnumGetNumericValue_t)(ENUMVAL* value);
typedef bool (*pveiHasSubrange_t)(PVELEM* element);
typedef void (*pveiGetSubrangeLimits_t)(PVELEM* element, int* low, int* high);
typedef bool (*pveiIsReferenceTo_t)(PVELEM* element);
typedef UDINT (*pveiGetBaseAddrAndOffset_t)(PVELEM* element, unsigned int* offset);


ZR_END_C

#ifdef __cplusplus
#include "kest/platform/IService.hpp"
static_assert(sizeof(IEC_TYPE) == 4, "IEC type codes are 32-bit words");

namespace kest {

/* A reference object kept current by the transfer service: update with the variable's
 * type, address, size in bytes, element count (1 for anything but an array) and first
 * index (0 for anything but an array) whenever the name resolves; suspend while the
 * variable's module is being replaced; setInvalid when the name does not resolve (any
 * more). name() is the variable's name, NUL-terminated, valid while registered. */
class IPvReference {
 public:
  virtual ~IPvReference() {}
  virtual void suspend() = 0;
  virtual void setInvalid() = 0;
  virtual void update(IEC_TYPE type, void* address, unsigned long size, unsigned long elements,
                      long firstIndex) = 0;
  virtual const char* name() const = 0;
};

/* "kest.Com.Transfer": registerReference resolves the name at once (update or
 * setInvalid from within the call) and keeps the reference current on every change of
 * the table; unregisterReference ends that (an unknown reference is no error), no call
 * reaches the reference afterwards.
 * Both answer 0, or a negative status: REFERENCE_NULL for a null reference, ALREADY
 * when registerReference is given a registered one, FAULT when the fault point "transfer.register" /
 * "transfer.unregister" is armed, and from registerReference when the host has no memory
 * left to keep the reference (nothing registered). zr_pv_refresh(name) suspends each reference of that
 * name and updates it again (the sequence of a replaced module). */
class ITransferService : public IService {
 public:
  /* The text service answers the same number: the name tells them apart. */
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x678DF1EEu};
  static constexpr const char* serviceName_ = "kest.Com.Transfer";
  static constexpr int32_t REFERENCE_NULL = static_cast<int32_t>(0xC0000001u);
  static constexpr int32_t ALREADY = static_cast<int32_t>(0xC0000002u);
  static constexpr int32_t FAULT = static_cast<int32_t>(0xC0000003u);
  virtual int32_t registerReference(IPvReference* reference) = 0;
  virtual int32_t unregisterReference(IPvReference* reference) = 0;
};

}  // namespace kest
#endif
#endif
