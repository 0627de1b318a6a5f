/* Reads one whole (small) file from a file device with the file library's blocks, one
 * step per call, as an IEC program calls them once per cycle: open, read, close. Used by
 * the demo's parts that show a file that a library wrote on USER. */
#ifndef DEMO_FILE_READER_H
#define DEMO_FILE_READER_H
#include "zr/file.h"

#define DEMO_FILE_READER_MAX 4096u

typedef struct demo_file_reader {
  const char* device;
  const char* name;
  char data[DEMO_FILE_READER_MAX + 1]; /* the file's bytes (cut to DEMO_FILE_READER_MAX), NUL-terminated */
  int step;                            /* internal */
  const char* what;                    /* the step that failed ("open", "read", "close") */
  UINT status;                         /* its status */
  FileOpen_typ open;
  FileRead_typ rd;
  FileClose_typ cls;
} demo_file_reader;

/* Starts reading `name` on `device`; the texts must live until the read has ended. */
void demo_file_reader_start(demo_file_reader* r, const char* device, const char* name);
/* One step: 0 still busy, 1 read (data holds the file), -1 failed (what and status tell why). */
int demo_file_reader_step(demo_file_reader* r);
#endif
