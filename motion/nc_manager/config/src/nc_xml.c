/* The NC manager's XML pull reader (nc_xml.h). Every scan is bounded by the end of
 * the text; XML declarations, processing instructions and comments are stepped over
 * as a whole while looking for elements and element ends. */
#include "nc_xml.h"
#include <ctype.h>
#include <stddef.h>
#include <string.h>

_Static_assert(sizeof(NC_XML_STATE) == NC_XML_STATE_SIZE, "reader state is 16 bytes");

/* isspace of the C locale, without a library call per character. */
static int is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static int is_name_start(char c) { return isalpha((unsigned char)c) || c == ':' || c == '_'; }
/* Only '<' and '/' start markup, an element or an element end; the scans step over
 * every other character at once: the first of the two at or behind p, or end. */
static const char* next_markup(const char* p, const char* end) {
  if (p >= end) return end;
  const char* lt = memchr(p, '<', (size_t)(end - p));
  const char* limit = lt ? lt : end;
  const char* sl = limit > p ? memchr(p, '/', (size_t)(limit - p)) : NULL;
  return sl ? sl : limit;
}
static int ele_begin(const char* pos, const char* end) {
  return pos && end - pos >= 2 && pos[0] == '<' && is_name_start(pos[1]);
}

NC_XML_STATE* nc_xmlMemOpen(const char* text, uint32_t length, void* state, uint32_t state_size) {
  if (!state || state_size < NC_XML_STATE_SIZE || (!text && length)) return NULL;
  NC_XML_STATE* st = (NC_XML_STATE*)state;
  st->depth = 0;
  st->nest = 0;
  st->start = text;
  st->pos = text;
  st->end = text + length;
  return st;
}

int nc_xmlEleBegin(const char* pos, const char* end) { return ele_begin(pos, end); }

/* Behind "<!--...-->" or "<?...?>" starting at p; p itself when none starts there;
 * end when the construct is not closed. */
static const char* skip_markup(const char* p, const char* end) {
  if (end - p >= 4 && memcmp(p, "<!--", 4) == 0) {
    for (const char* q = p + 4; end - q >= 3; ++q)
      if (q[0] == '-' && q[1] == '-' && q[2] == '>') return q + 3;
    return end;
  }
  if (end - p >= 2 && p[0] == '<' && p[1] == '?') {
    for (const char* q = p + 2; end - q >= 2; ++q)
      if (q[0] == '?' && q[1] == '>') return q + 2;
    return end;
  }
  return p;
}

/* A "/" that ends an element: preceded by "<" or followed by ">". */
static int is_end_slash(const NC_XML_STATE* st, const char* p) {
  return *p == '/' && ((p > st->start && p[-1] == '<') || (st->end - p >= 2 && p[1] == '>'));
}

int32_t nc_xmlElOpenNext(NC_XML_STATE* st, const char** name) {
  if (name) *name = NULL;
  if (!st) return 0;
  const char* p = st->pos;
  while ((p = next_markup(p, st->end)) < st->end) {
    const char* q = skip_markup(p, st->end);
    if (q != p) { p = q; continue; }
    if (is_end_slash(st, p)) { st->pos = p; return 0; }
    if (ele_begin(p, st->end)) {
      const char* n = p + 1;
      const char* e = n;
      while (e < st->end && !is_space(*e) && *e != '>') ++e;
      if (e >= st->end) { st->pos = st->end; return -1; }
      st->depth++;
      st->pos = e;
      if (name) *name = n;
      return (int32_t)(e - n);
    }
    ++p;
  }
  st->pos = st->end;
  return 0;
}

int32_t nc_xmlElClose(NC_XML_STATE* st) {
  if (!st || st->depth == 0) return -1;
  const char* p = st->pos;
  st->nest = 0;
  while ((p = next_markup(p, st->end)) < st->end) {
    const char* q = skip_markup(p, st->end);
    if (q != p) { p = q; continue; }
    if (ele_begin(p, st->end)) {
      st->nest++;
      p += 2;
      continue;
    }
    if (is_end_slash(st, p)) {
      if (st->nest > 0) {
        st->nest--;
      } else {
        st->pos = p + 1;
        st->depth--;
        return 0;
      }
    }
    ++p;
  }
  st->pos = st->end;
  return -2;
}

int32_t nc_xmlAttrNext(NC_XML_STATE* st, const char** name) {
  if (name) *name = NULL;
  if (!st) return -1;
  const char* p = st->pos;
  while (p < st->end && is_space(*p)) ++p;
  if (p >= st->end) { st->pos = p; return -1; }
  if (*p == '>' || (*p == '/' && st->end - p >= 2 && p[1] == '>')) { st->pos = p; return 0; }
  const char* n = p;
  while (p < st->end && !is_space(*p) && *p != '=') ++p;
  if (p >= st->end) { st->pos = p; return -2; }
  st->pos = p;
  if (name) *name = n;
  return (int32_t)(p - n);
}

int32_t nc_xmlAttrText(NC_XML_STATE* st, const char** value) {
  if (value) *value = NULL;
  if (!st) return -1;
  const char* p = st->pos;
  while (p < st->end && is_space(*p)) ++p;
  if (p >= st->end) { st->pos = p; return -1; }
  if (*p != '=') { st->pos = p; return -2; }
  ++p;
  while (p < st->end && is_space(*p)) ++p;
  if (p >= st->end) { st->pos = p; return -3; }
  if (*p != '"' && *p != '\'') { st->pos = p; return -4; }
  char quote = *p++;
  const char* v = p;
  p = p < st->end ? memchr(p, quote, (size_t)(st->end - p)) : NULL;
  if (!p) { st->pos = st->end; return -5; }
  st->pos = p + 1;
  if (value) *value = v;
  return (int32_t)(p - v);
}

/* Copies len bytes cut to size - 1 and a NUL; the copied length. */
static uint32_t copy_cut(char* dst, uint32_t size, const char* src, int32_t len) {
  if (!dst || size == 0) return 0;
  uint32_t n = 0;
  if (src && len > 0) {
    n = (uint32_t)len;
    if (n > size - 1) n = size - 1;
    memcpy(dst, src, n);
  }
  dst[n] = '\0';
  return n;
}

int32_t nc_xmlAttrNext_GetData(NC_XML_STATE* st, char* name, uint32_t name_size, char* value,
                               uint32_t value_size, uint32_t* value_len, const char** value_pos) {
  const char* n = NULL;
  const char* v = NULL;
  if (value_len) *value_len = 0;
  if (value_pos) *value_pos = NULL;
  int32_t nl = nc_xmlAttrNext(st, &n);
  copy_cut(name, name_size, n, nl > 0 && name_size >= 2 ? nl : 0);
  if (nl <= 0) {
    copy_cut(value, value_size, NULL, 0);
    return 1;
  }
  int32_t vl = nc_xmlAttrText(st, &v);
  const uint32_t copied = copy_cut(value, value_size, v, vl >= 0 ? vl : 0);
  if (vl >= 0) {
    if (value_len) *value_len = copied;
    if (value_pos) *value_pos = v;
  }
  return 0;
}

int32_t nc_xmlElOpenNext_GetName(NC_XML_STATE* st, char* name, uint32_t name_size) {
  const char* n = NULL;
  copy_cut(name, name_size, NULL, 0);
  int32_t nl = nc_xmlElOpenNext(st, &n);
  if (nl <= 0) return 1;
  if (name_size >= 2) copy_cut(name, name_size, n, nl);
  return 0;
}

const char* nc_xmlElAct_PtrAfterLineEnd(NC_XML_STATE* st) {
  if (!st) return NULL;
  for (const char* p = st->pos; p < st->end; ++p)
    if (*p == '>') return p + 1;
  return NULL;
}
