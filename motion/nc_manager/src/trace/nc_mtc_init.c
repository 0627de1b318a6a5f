/* The opening of a .mtc text (see nc_mtc.h). */
#include "trace/nc_mtc.h"
#include <string.h>

static unsigned fail(ErrorRecord* err, uint16_t number) {
  err->Number = number;
  err->Info = 0;
  return 1;
}

unsigned init_xml_mtc(const char* text, uint32_t length, NC_XML_STATE* state, ErrorRecord* err) {
  if (!nc_xmlMemOpen(text, length, state, NC_XML_STATE_SIZE)) return fail(err, NC_ERR_MTC_READER);
  char name[50];
  if (nc_xmlElOpenNext_GetName(state, name, sizeof name) != 0) return fail(err, NC_ERR_MTC_EMPTY);
  return strcmp(name, "Trace") ? fail(err, NC_ERR_MTC_ORDER) : 0u;
}
