/* The NC manager's XML pull reader: moves through an XML text in memory element by
 * element and attribute by attribute, without copying, allocating or building a tree.
 * The caller opens the elements it wants to enter and closes each one it opened.
 * Text content, entity references and validation are not interpreted. Every scan stops
 * at the end of the text given to nc_xmlMemOpen; nothing is read beyond it.
 *
 * Used by the deployment-table reader, the drive-parameter tables and the other XML
 * texts of the NC manager. */
#ifndef NC_XML_H
#define NC_XML_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reader state (16 bytes, owned by the caller). */
typedef struct NC_XML_STATE {
  uint16_t depth;     /* open elements */
  uint16_t nest;      /* nesting counter used while closing */
  const char* start;  /* start of the text */
  const char* pos;    /* current position */
  const char* end;    /* start + length */
} NC_XML_STATE;

#define NC_XML_STATE_SIZE 16u

/* The state, or NULL when state_size is below 16 (or text/state is NULL). */
NC_XML_STATE* nc_xmlMemOpen(const char* text, uint32_t length, void* state, uint32_t state_size);
/* 1 when an element starts at pos: "<" followed by a letter, ":" or "_" (before end). */
int nc_xmlEleBegin(const char* pos, const char* end);
/* Length of the next element's name (position behind it, depth + 1); 0 when the level
 * has no further element (position on the "/" of the end) or the text ends; -1 when the
 * text ends inside the name. */
int32_t nc_xmlElOpenNext(NC_XML_STATE* st, const char** name);
/* 0 when the current element was closed; -1 when none is open; -2 when the text ended. */
int32_t nc_xmlElClose(NC_XML_STATE* st);
/* Length of the next attribute's name; 0 when the start tag ends; -1 or -2 at the end. */
int32_t nc_xmlAttrNext(NC_XML_STATE* st, const char** name);
/* Length of the attribute's value; -2 no "=", -4 no quote, -1/-3/-5 the text ended. */
int32_t nc_xmlAttrText(NC_XML_STATE* st, const char** value);
/* 0 with the next attribute copied (cut to size - 1, NUL-terminated), 1 when there is
 * none. *value_len is the copied length (0 when the value could not be read), *value_pos
 * the value's position in the text (NULL then). */
int32_t nc_xmlAttrNext_GetData(NC_XML_STATE* st, char* name, uint32_t name_size, char* value,
                               uint32_t value_size, uint32_t* value_len, const char** value_pos);
/* 0 with the next element's name copied, 1 when there is none. */
int32_t nc_xmlElOpenNext_GetName(NC_XML_STATE* st, char* name, uint32_t name_size);
/* The position just behind the next ">", or NULL when the text ends first. */
const char* nc_xmlElAct_PtrAfterLineEnd(NC_XML_STATE* st);

#ifdef __cplusplus
}
#endif
#endif
