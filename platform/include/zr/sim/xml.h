/* Leak check of the XML data service (zr/xml.h). */
#ifndef ZR_SIM_XML_H
#define ZR_SIM_XML_H
#include "zr/xml.h"
/* Documents alive (created and not yet released), for leak checks in tests. */
ZR_EXTERN_C ZR_API uint32_t zr_xml_live_documents(void);
#endif
