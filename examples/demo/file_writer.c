/* The demo's file writer (see file_writer.h). */
#include "file_writer.h"
#include <string.h>

enum { W_DELETE, W_CREATE, W_WRITE, W_CLOSE, W_DONE, W_FAILED };

static UDINT word(const void* p) { return (UDINT)(uintptr_t)p; }

static int failed(demo_file_writer* w, const char* what, UINT status) {
  w->what = what;
  w->status = status;
  w->step = W_FAILED;
  return -1;
}

/* The memset has to come first: it also resets the file blocks, so a used writer can start again. */
void demo_file_writer_start(demo_file_writer* w, const char* device, const char* name, const char* data) {
  memset(w, 0, sizeof *w);
  w->device = device;
  w->name = name;
  w->data = data;
  w->step = W_DELETE;
}

/* Call until the result is not 0. With no busy answer that takes four calls, 0, 0, 0, 1, and
   further calls repeat the final result. */
int demo_file_writer_step(demo_file_writer* w) {
  switch (w->step) {
    case W_DELETE:
      w->del.enable = TRUE; w->del.pDevice = word(w->device); w->del.pName = word(w->name);
      FileDelete(&w->del);
      /* Success and error both lead on to create; only busy repeats the delete. */
      if (w->del.status != FILE_BUSY) w->step = W_CREATE; /* a missing file is fine */
      return 0;
    case W_CREATE:
      w->create.enable = TRUE; w->create.pDevice = word(w->device); w->create.pFile = word(w->name);
      FileCreate(&w->create);
      if (w->create.status == 0) w->step = W_WRITE;
      else if (w->create.status != FILE_BUSY) return failed(w, "create", w->create.status);
      return 0;
    case W_WRITE:
      w->wr.enable = TRUE; w->wr.ident = w->create.ident; w->wr.offset = 0;
      /* The terminating zero is not written: "cycles=100\n" gives 11 bytes. The length is taken
         again on each busy call, so the text must stay unchanged until the write ends. */
      w->wr.pSrc = word(w->data); w->wr.len = (UDINT)strlen(w->data);
      FileWrite(&w->wr);
      if (w->wr.status == 0) w->step = W_CLOSE;
      else if (w->wr.status != FILE_BUSY) return failed(w, "write", w->wr.status);
      return 0;
    case W_CLOSE:
      w->cls.enable = TRUE; w->cls.ident = w->create.ident;
      FileClose(&w->cls);
      if (w->cls.status == 0) {
        w->step = W_DONE;
        return 1;
      }
      if (w->cls.status != FILE_BUSY) return failed(w, "close", w->cls.status);
      return 0;
    case W_DONE: return 1;
    default: return -1;
  }
}
