/* The multi-axis trace's configuration text ".mtc": the opening of the reader over a text
 * with the check of its root element "Trace", and the helpers that the reader, the
 * writer and the diagnostics pages share (condition texts, the NC objects a text names).
 * The reader and the writer themselves and the load and save commands are declared with
 * the trace record in trace/nc_mutrc.h.
 *
 * A name in the text is held at most MTC_NAME_MAX characters, a trigger condition at most
 * MTC_COND_TEXT_MAX and each of its names MTC_COND_NAME_MAX: a longer value is refused
 * (32423, 32425, 32424), never cut to something that might name another object. */
#ifndef NC_MTC_H
#define NC_MTC_H
#include "config/nc_xml.h"
#include "orv10/nc_list.h"
#include <stddef.h>
#include "nc_util.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_MTC_READER   32151u
#define NC_ERR_MTC_EMPTY    32418u
#define NC_ERR_MTC_ORDER    32419u

#define MTC_NAME_MAX        64u   /* an NcObject name */
#define MTC_COND_TEXT_MAX   64u   /* a trigger condition */
#define MTC_COND_NAME_MAX   32u   /* one name of a condition */
#define MTC_ELEMENT_SIZE    50u   /* element names up to 49 characters */
#define MTC_ATTR_SIZE       80u   /* attribute names and values up to 79 */
/* The longest .mtc file a load reads: a configuration's text is at most a dozen lines and
 * one per channel (100), each of up to 512 characters (some 57 KB); a longer file is no
 * configuration's and is refused unread (32418). */
#define MTC_TEXT_MAX        (256u * 1024u)

/* Opens the reader on the length bytes at text (state of 16 bytes) and reads the root
 * element's name: 0 with the reader inside the root's start tag, else 1 with 32151 (no
 * reader), 32418 (no element) or 32419 (the root is not "Trace") in err. */
unsigned init_xml_mtc(const char* text, uint32_t length, NC_XML_STATE* state, ErrorRecord* err);

/* 1 when text is "TRUE" in any letter case. */
int mtc_is_true(const char* text);

/* The condition text of an event code ("ncABOVE_WINDOW+ncENTRY" for 44), NULL for a code
 * that has none. */
const char* mtc_condition_text(unsigned event);
/* The element of an axis or virtual axis of the list whose data record is `data`, or
 * NULL. */
const NC_OBJ_ELE* mtc_axis_element(const MC_NC_LIST* list, const void* data);
/* The NC object name of an axis's data record (byte 28) and its length. */
const char* mtc_object_name(const void* data, size_t* length);

#ifdef __cplusplus
}
#endif
#endif
