/* The demo's file reader (see file_reader.h). */
#include "file_reader.h"
#include <string.h>

enum { R_OPEN, R_READ, R_CLOSE, R_DONE, R_FAILED };

static UDINT word(const void* p) { return (UDINT)(uintptr_t)p; }

/* Returns -1 so that a step can record the failure and leave in one statement. R_FAILED then lands
   in the default case, so later calls repeat -1 with what and status unchanged. */
static int failed(demo_file_reader* r, const char* what, UINT status) {
  r->what = what;
  r->status = status;
  r->step = R_FAILED;
  return -1;
}

void demo_file_reader_start(demo_file_reader* r, const char* device, const char* name) {
  memset(r, 0, sizeof *r);
  r->device = device;
  r->name = name;
  r->step = R_OPEN;
}

/* Each call runs one block once, and a busy block keeps its step. With no busy answer the results
   are 0, 0, 1: open, read, close. */
int demo_file_reader_step(demo_file_reader* r) {
  switch (r->step) {
    case R_OPEN:
      r->open.enable = TRUE; r->open.pDevice = word(r->device); r->open.pFile = word(r->name);
      r->open.mode = FILE_MODE_READ;
      FileOpen(&r->open);
      if (r->open.status == 0) r->step = R_READ;
      else if (r->open.status != FILE_BUSY) return failed(r, "open", r->open.status);
      return 0;
    case R_READ: {
      /* A file of 5000 bytes is cut to 4096. The array has one byte more, so data[4096] still
         takes the terminator. */
      UDINT len = r->open.filelen < DEMO_FILE_READER_MAX ? r->open.filelen : DEMO_FILE_READER_MAX;
      r->rd.enable = TRUE; r->rd.ident = r->open.ident; r->rd.offset = 0;
      r->rd.pDest = word(r->data); r->rd.len = len;
      FileRead(&r->rd);
      if (r->rd.status == 0) {
        r->data[len] = '\0';
        r->step = R_CLOSE;
      } else if (r->rd.status != FILE_BUSY) {
        return failed(r, "read", r->rd.status);
      }
      return 0;
    }
    case R_CLOSE:
      r->cls.enable = TRUE; r->cls.ident = r->open.ident;
      FileClose(&r->cls);
      if (r->cls.status == 0) {
        r->step = R_DONE;
        return 1;
      }
      if (r->cls.status != FILE_BUSY) return failed(r, "close", r->cls.status);
      return 0;
    case R_DONE: return 1;
    default: return -1;
  }
}
