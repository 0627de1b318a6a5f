/* The multi-axis trace's configuration text ".mtc": the opening of the reader over a text
 * with the check of its root element "Trace". */
#ifndef NC_MTC_H
#define NC_MTC_H
#include "config/nc_xml.h"
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_MTC_READER   32151u
#define NC_ERR_MTC_EMPTY    32418u
#define NC_ERR_MTC_ORDER    32419u

/* Opens the reader on the length bytes at text (state of 16 bytes) and reads the root
 * element's name: 0 with the reader inside the root's start tag, else 1 with 32151 (no
 * reader), 32418 (no element) or 32419 (the root is not "Trace") in err. */
unsigned init_xml_mtc(const char* text, uint32_t length, NC_XML_STATE* state, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
