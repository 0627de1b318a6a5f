/* The names that a .mtc text uses for what the trace record holds as numbers and
 * addresses: the trigger's condition text for its event code (both ways) and the NC
 * object of a name (see nc_mtc.h). Nothing here copies a text: names are compared where
 * they stand, so a text of any length is only ever read up to its end or its field's. */
#include "trace/nc_mtc.h"
#include "trace/nc_mutrc.h"
#include <string.h>

typedef struct COND_NAME {
  const char* name;
  int code;
} COND_NAME;

/* The single names; ncENTRY only completes a window's name. */
static const COND_NAME k_single[] = {
    {"ncOFF", 0}, {"ncIN_WINDOW", 20}, {"ncOUT_WINDOW", 30}, {"ncABOVE_WINDOW", 40}, {"ncBELOW_WINDOW", 50},
};
#define K_ENTRY "ncENTRY"
#define K_ENTRY_ADD 4

static const COND_NAME k_text[] = {
    {"ncOFF", 0},
    {"ncIN_WINDOW", 20},
    {"ncIN_WINDOW+ncENTRY", 24},
    {"ncOUT_WINDOW", 30},
    {"ncOUT_WINDOW+ncENTRY", 34},
    {"ncABOVE_WINDOW", 40},
    {"ncABOVE_WINDOW+ncENTRY", 44},
    {"ncBELOW_WINDOW", 50},
    {"ncBELOW_WINDOW+ncENTRY", 54},
};

static int is_blank(char c) { return c == ' '; }

static int same(const char* s, size_t n, const char* word) { return strlen(word) == n && memcmp(s, word, n) == 0; }

/* The code of one name (the span s, n), -1 for none; ncENTRY is K_ENTRY_ADD. */
static int name_code(const char* s, size_t n) {
  if (n == 0 || n > MTC_COND_NAME_MAX) return -1;
  if (same(s, n, K_ENTRY)) return K_ENTRY_ADD;
  for (size_t i = 0; i < sizeof k_single / sizeof k_single[0]; ++i)
    if (same(s, n, k_single[i].name)) return k_single[i].code;
  return -1;
}

/* Reads one name, with the blanks before and after it, from *p up to end. */
static int next_name(const char** p, const char* end) {
  const char* s = *p;
  while (s < end && is_blank(*s)) ++s;
  const char* e = s;
  while (e < end && !is_blank(*e) && *e != '+') ++e;
  const int code = name_code(s, (size_t)(e - s));
  while (e < end && is_blank(*e)) ++e;
  *p = e;
  return code;
}

int ParIDTraceTrigger_EventValue_for_ConditionText(const char* text) {
  if (!text) return -1;
  const char* end = text + nc_strnlen(text, MTC_COND_TEXT_MAX + 1u);
  if (end - text > (long)MTC_COND_TEXT_MAX) return -1;
  const char* p = text;
  const int first = next_name(&p, end);
  if (first < 0) return -1;
  if (p == end) return first == K_ENTRY_ADD ? -1 : first;
  if (*p != '+') return -1;
  ++p;
  const int second = next_name(&p, end);
  if (second < 0 || p != end) return -1;
  /* A window's name and ncENTRY, in either order. */
  const int window = first == K_ENTRY_ADD ? second : first, other = first == K_ENTRY_ADD ? first : second;
  if (other != K_ENTRY_ADD || window == K_ENTRY_ADD || window == 0) return -1;
  return window + K_ENTRY_ADD;
}

int mtc_is_true(const char* text) {
  static const char k_true[] = "TRUE";
  for (size_t i = 0; i < sizeof k_true; ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? (char)(text[i] - 'a' + 'A') : text[i];
    if (c != k_true[i]) return 0;
  }
  return 1;
}

const char* mtc_condition_text(unsigned event) {
  for (size_t i = 0; i < sizeof k_text / sizeof k_text[0]; ++i)
    if ((unsigned)k_text[i].code == event) return k_text[i].name;
  return NULL;
}

/* ---- NC objects ---- */

static int named_type(const NC_OBJ_ELE* e) {
  return e->data && (e->obj_type == NC_OBJ_AXIS || e->obj_type == NC_OBJ_V_AXIS);
}

const NC_OBJ_ELE* mtc_axis_element(const MC_NC_LIST* list, const void* data) {
  if (!list || !list->first_element || !data) return NULL;
  for (unsigned i = 0; i < list->element_count; ++i) {
    const NC_OBJ_ELE* e = &list->first_element[i];
    if (named_type(e) && e->data == data) return e;
  }
  return NULL;
}

const char* mtc_object_name(const void* data, size_t* length) {
  const char* name = ((const ORV10AXIS_typ*)data)->name;
  *length = nc_strnlen(name, sizeof ((const ORV10AXIS_typ*)data)->name);
  return name;
}

void* NcObject_for_NcObjectName(MC_NC_LIST* list, const char* name) {
  const size_t n = name ? nc_strnlen(name, MTC_NAME_MAX + 1u) : (size_t)0;
  if (!list || !list->first_element || n == 0 || n > MTC_NAME_MAX) return NULL;
  for (unsigned i = 0; i < list->element_count; ++i) {
    const NC_OBJ_ELE* e = &list->first_element[i];
    if (!named_type(e)) continue;
    size_t len = 0;
    const char* own = mtc_object_name(e->data, &len);
    if (len == n && memcmp(own, name, n) == 0) return e->data;
  }
  return NULL;
}
