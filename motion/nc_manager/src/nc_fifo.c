/* The NC FIFO: a ring of fixed-size entries behind a 12-byte header inside a record (the
 * idle-task requests of the modules, the error FIFO of every NC object), and sem_alloc,
 * the busy flag that the commands and acyclic channels take without blocking. */
#include "nc_util.h"
#include "zr/task.h"

void nc_fifo_init(NC_FIFO_HDR* fifo, uint16_t entry_size, uint16_t count) {
  fifo->flags = 0;
  fifo->wr = NC_FIFO_HDR_SIZE;
  fifo->rd = NC_FIFO_HDR_SIZE;
  fifo->end = (uint16_t)(NC_FIFO_HDR_SIZE + entry_size * count);
  fifo->entry_size = entry_size;
}

static uint16_t advance(const NC_FIFO_HDR* fifo, uint16_t pos) {
  pos = (uint16_t)(pos + fifo->entry_size);
  return pos >= fifo->end ? (uint16_t)NC_FIFO_HDR_SIZE : pos;
}

unsigned nc_fifo_get_p_wr_data(NC_FIFO_HDR* fifo, void** slot, uint16_t* next) {
  if (fifo->flags != 0 || fifo->entry_size == 0) return 1;
  *slot = (uint8_t*)fifo + fifo->wr;
  *next = advance(fifo, fifo->wr);
  if (*next == fifo->rd) fifo->flags |= NC_FIFO_FULL;
  return 0;
}

unsigned nc_fifo_get_p_rd_data(NC_FIFO_HDR* fifo, void** entry, uint16_t* next) {
  if (fifo->rd == fifo->wr && !(fifo->flags & NC_FIFO_FULL)) return 1;
  *entry = (uint8_t*)fifo + fifo->rd;
  *next = advance(fifo, fifo->rd);
  return 0;
}

unsigned sem_alloc(volatile uint8_t* flag, RTK_HANDLE cs) {
  if (RtkEnterCriticalSection(cs) != RTK_OK) return 0;
  unsigned taken = 0;
  if (*flag == 0) {
    *flag = 1;
    taken = 1;
  }
  RtkLeaveCriticalSection(cs);
  return taken;
}

void sem_free(volatile uint8_t* flag, RTK_HANDLE cs) {
  const int held = cs != 0 && RtkEnterCriticalSection(cs) == RTK_OK;
  *flag = 0;
  if (held) RtkLeaveCriticalSection(cs);
}

void sem_hold(volatile uint8_t* flag, RTK_HANDLE cs) {
  const int held = cs != 0 && RtkEnterCriticalSection(cs) == RTK_OK;
  *flag = 1;
  if (held) RtkLeaveCriticalSection(cs);
}

unsigned sem_taken(const volatile uint8_t* flag, RTK_HANDLE cs) {
  const int held = cs != 0 && RtkEnterCriticalSection(cs) == RTK_OK;
  const unsigned taken = *flag != 0;
  if (held) RtkLeaveCriticalSection(cs);
  return taken;
}


void nc_wait_ticks(uint32_t ticks) { RtkSleepTaskUsec(ticks * NC_TICK_US); }
