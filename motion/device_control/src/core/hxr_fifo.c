/* The error FIFO. An entry counts as a warning from number 0x8000 on, else as an error;
 * a full ring keeps its first 15 entries, turns the 16th into 1001 "Error-FIFO overflow"
 * and drops the rest until the next read. The counts follow the numbers stored, so that
 * the overflow entry is counted as the error it is read back as, and a read of an empty
 * FIFO clears both counts and both status bits. */
#include "hxr_fifo.h"
#include <string.h>

#define FIFO_WARNING_FROM 0x8000u

void hxr_fifo_init(HxrErrFifo* f, uint32_t* status, uint32_t error_bit, uint32_t warning_bit) {
  memset(f, 0, sizeof *f);
  f->status = status;
  f->error_bit = error_bit;
  f->warning_bit = warning_bit;
}

static int is_warning(uint16_t n) { return n >= FIFO_WARNING_FROM; }

void write_error_fifo(HxrErrFifo* f, uint16_t number, const void* info) {
  if (f->overflow) return;
  HxrFifoEntry* e = &f->entry[f->wr];
  e->number = number;
  e->info = 0;
  if (info) memcpy(&e->info, info, 4);
  if (f->rd == (f->wr + 1) % HXR_FIFO_SIZE) {
    f->overflow = 1;
    e->number = HXR_ERR_FIFO_OVERFLOW;
  }
  f->wr = (int16_t)((f->wr + 1) % HXR_FIFO_SIZE);
  if (is_warning(e->number)) {
    ++f->warning_count;
    f->cur_warning_bit = f->warning_bit;
    *f->status |= f->warning_bit;
  } else {
    ++f->error_count;
    f->cur_error_bit = f->error_bit;
    *f->status |= f->error_bit;
  }
}

void read_error_fifo(HxrErrFifo* f) {
  if (f->rd == f->wr && !f->overflow) {
    f->last_number = 0;
    f->last_info = 0;
    f->error_count = 0;
    f->warning_count = 0;
    f->cur_error_bit = 0;
    f->cur_warning_bit = 0;
    *f->status &= ~(f->error_bit | f->warning_bit);
    return;
  }
  const HxrFifoEntry* e = &f->entry[f->rd];
  f->last_number = e->number;
  f->last_info = e->info;
  f->rd = (int16_t)((f->rd + 1) % HXR_FIFO_SIZE);
  f->overflow = 0;
  if (is_warning(e->number)) {
    if (--f->warning_count <= 0) {
      f->warning_count = 0;
      f->cur_warning_bit = 0;
      *f->status &= ~f->warning_bit;
    }
  } else if (--f->error_count <= 0) {
    f->error_count = 0;
    f->cur_error_bit = 0;
    *f->status &= ~f->error_bit;
  }
}

void pmod_write_error_fifo(HxrInst* h, uint16_t number, const void* info) { write_error_fifo(&h->glax->fifo, number, info); }

/* 183: the oldest entry becomes the error record (180, 181), which the group answers. */
void pmod_rd_error_rec(HxrInst* h, const HxrValue* v) {
  if (v) return;
  read_error_fifo(&h->glax->fifo);
}
