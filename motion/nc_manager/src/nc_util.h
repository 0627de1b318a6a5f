/* Small building blocks of the NC manager shared by all its parts: the NC FIFO (a ring of
 * fixed-size entries inside a record), sem_alloc (a one-byte busy flag taken without
 * blocking under a critical section), the text and number helpers, and the NC manager's
 * own critical sections taken only when they exist. */
#ifndef NC_UTIL_H
#define NC_UTIL_H
#include "config/nc_config_summary.h"
#include "orv10/nc_list.h"
#include "zr/rtk.h"
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- NC FIFO ---- */
void nc_fifo_init(NC_FIFO_HDR* fifo, uint16_t entry_size, uint16_t count);
/* 1 when the flag word is nonzero (full or overflow marked); else the slot, the next write
 * position and 0 (the full flag is set already when the next position meets the read one).
 * The caller fills the slot and stores the next position. */
unsigned nc_fifo_get_p_wr_data(NC_FIFO_HDR* fifo, void** slot, uint16_t* next);
/* 1 when empty; else the entry, the next read position and 0. The caller stores the next
 * position and clears the full flag. */
unsigned nc_fifo_get_p_rd_data(NC_FIFO_HDR* fifo, void** entry, uint16_t* next);

/* ---- busy flags ---- */
/* 1 when the byte was 0 and is now 1; 0 when it was taken or the section failed. */
unsigned sem_alloc(volatile uint8_t* flag, RTK_HANDLE critical_section);
/* Gives a flag that sem_alloc took back (0) under the same section, so that the thread
 * taking it next sees what was written before (no section yet: a plain store). */
void sem_free(volatile uint8_t* flag, RTK_HANDLE critical_section);
/* Sets a flag that the manager holds by its own state (not taken through sem_alloc), and
 * reads one, under the section that sem_alloc takes it under. */
void sem_hold(volatile uint8_t* flag, RTK_HANDLE critical_section);
unsigned sem_taken(const volatile uint8_t* flag, RTK_HANDLE critical_section);

/* Waits n ticks of 10 ms; 0 is the kernel's shortest wait (other ready tasks run). */
void nc_wait_ticks(uint32_t ticks);

/* The NC manager's critical sections (handle 0: not created yet, nothing is taken). */
/* A kernel critical section entered and left (nothing for handle 0); inline, as the
 * cyclic task takes one around every channel's commands. */
static inline void nc_cs_enter(RTK_HANDLE cs) {
  if (cs) RtkEnterCriticalSection(cs);
}
static inline void nc_cs_leave(RTK_HANDLE cs) {
  if (cs) RtkLeaveCriticalSection(cs);
}

/* ---- texts (NC_TEXT_REF: a reference into a loaded table text) ---- */
/* The length of the text at s, at most max (no byte past max is read). */
static inline size_t nc_strnlen(const char* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}
/* Appends the number as "%lu" and then the text. */
void strcat_number_and_string(char* dest, unsigned long number, const char* text);
void nc_strupr(char* text);
/* Copies exactly length characters and ends them with NUL. */
void text_string_copy(const char* source, char* dest, uint32_t length);
void copy_nc_xml_text_to_string(NC_TEXT_REF text, char* dest);
/* 1 when the first length characters differ, else the word's character at length. */
int text_string_compare(const char* text, const char* word, uint32_t length);
/* 1 when the lengths differ, else the comparison of the characters (0 equal). */
int nc_xml_txt_compare(NC_TEXT_REF a, NC_TEXT_REF b);
/* Copies text up to the separator or end, trimming as asked, ends with NUL; answers the
 * separator's address, or NULL when the end was reached. */
const char* string_copy_until_separator(char* dest, const char* text, const char* end,
                                        char separator, int skip_leading, int trim_trailing);

/* ---- numbers ---- */
unsigned long nc_text_to_ulong(const char* text);
uint16_t nc_text_to_UINT(const char* text);
float nc_text_to_REAL(const char* text);
/* "%c.%c%c.%c" from the four digits of the version's "%04X" form (0x5092: "5.09.2"). */
void nc_version_to_string(uint16_t version, char* dest);

#ifdef __cplusplus
}
#endif
#endif
