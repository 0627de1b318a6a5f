/* Writes one whole file on a file device with the file library's blocks, one step per
 * call, as an IEC program calls them once per cycle: delete (a missing file is fine),
 * create, write, close. Used by the demo's parts that put a file on USER. */
#ifndef DEMO_FILE_WRITER_H
#define DEMO_FILE_WRITER_H
#include "zr/file.h"

typedef struct demo_file_writer {
  const char* device;
  const char* name;
  const char* data;
  int step;           /* internal */
  const char* what;   /* the step that failed ("create", "write", "close") */
  UINT status;        /* its status */
  FileDelete_typ del;
  FileCreate_typ create;
  FileWrite_typ wr;
  FileClose_typ cls;
} demo_file_writer;

/* Starts writing `data` (NUL-terminated) to `name` on `device`; the texts must live
 * until the write has ended. */
void demo_file_writer_start(demo_file_writer* w, const char* device, const char* name, const char* data);
/* One step: 0 still busy, 1 written, -1 failed (what and status tell why). */
int demo_file_writer_step(demo_file_writer* w);
#endif
