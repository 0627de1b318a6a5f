/* Text and number helpers of the NC manager: bounded copies, whole-word comparison of
 * configuration texts, the number readers of configuration attributes and the version
 * text. */
#include "nc_util.h"
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Converts and compares short texts in buffers that the caller owns. The copying and appending
   functions are not told the size of dest, so the caller must provide room for the result and its
   terminating zero. Comparisons give 0 for equal, and the number readers turn a null text into 0. */
void strcat_number_and_string(char* dest, unsigned long number, const char* text) {
  char buf[24];
  snprintf(buf, sizeof buf, "%lu", number);
  strcat(dest, buf);
  if (text) strcat(dest, text);
}

void nc_strupr(char* text) {
  if (!text) return;
  for (; *text; ++text) *text = (char)toupper((unsigned char)*text);
}

void text_string_copy(const char* source, char* dest, uint32_t length) {
  memcpy(dest, source, length);
  dest[length] = '\0';
}

void copy_nc_xml_text_to_string(NC_TEXT_REF text, char* dest) {
  text_string_copy(text.ptr, dest, text.len);
}

int text_string_compare(const char* text, const char* word, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (word[i] == '\0' || text[i] != word[i]) return 1;
  /* All length characters matched; the result is 0 only if word ends here too. "abc" against
     "abcd" with length 3 gives 'd', not equal. */
  return (unsigned char)word[length];
}

int nc_xml_txt_compare(NC_TEXT_REF a, NC_TEXT_REF b) {
  if (a.len != b.len) return 1;
  return a.len ? memcmp(a.ptr, b.ptr, a.len) : 0;
}

/* Returns the position of the separator itself, so the caller must step over it, or NULL when end
   came first. With ';' and both flags, " ab ;c" yields "ab" and a pointer to ";c". */
const char* string_copy_until_separator(char* dest, const char* text, const char* end,
                                        char separator, int skip_leading, int trim_trailing) {
  const char* p = text;
  if (skip_leading)
    while (p < end && *p == ' ') ++p;
  const char* stop = p;
  while (stop < end && *stop != separator) ++stop;
  size_t n = (size_t)(stop - p);
  if (trim_trailing)
    while (n > 0 && p[n - 1] == ' ') --n;
  memcpy(dest, p, n);
  dest[n] = '\0';
  return stop < end ? stop : NULL;
}

/* The base is fixed by the prefix: "0x1F" gives 31, while "010" is decimal 10, not octal. */
unsigned long nc_text_to_ulong(const char* text) {
  if (!text) return 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return strtoul(text + 2, NULL, 16);
  return strtoul(text, NULL, 10);
}

uint16_t nc_text_to_UINT(const char* text) { return (uint16_t)(nc_text_to_ulong(text) & 0xFFFFu); }

float nc_text_to_REAL(const char* text) { return text ? strtof(text, NULL) : 0.0f; }

/* 0x1234 becomes "1.23.4", so dest needs 7 bytes. */
void nc_version_to_string(uint16_t version, char* dest) {
  char d[8];
  snprintf(d, sizeof d, "%04X", (unsigned)version);
  sprintf(dest, "%c.%c%c.%c", d[0], d[1], d[2], d[3]);
}
