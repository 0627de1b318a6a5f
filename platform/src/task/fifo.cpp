// Message FIFOs of the kernel: a byte budget, one message per write, non-blocking writes
// and reads that block the calling task (or plain thread) until a message arrives.
#include "task/kernel.h"
#include "guard.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include <cstring>
#include <deque>

using namespace zr::kernel;

namespace {
struct Fifo final : Object {
  Fifo() : Object(Kind::Fifo) {}
  UDINT capacity = 0, used = 0;
  std::deque<std::vector<uint8_t>> messages;
  WaitList readers;
};

void reset_fifos() {
  std::unique_lock<std::mutex> l(lock());
  auto& t = table();
  for (auto& o : t)
    if (o && o->kind == Kind::Fifo) {
      o->deleted = true;
      wake(static_cast<Fifo&>(*o).readers);
      o.reset();
    }
}
struct Boot { Boot() { zr_platform_on_reset(&reset_fifos, -90); } } g_boot;
}  // namespace

extern "C" {
RTK_STATUS RtkCreateFifo(const char* name, UDINT size, RTK_HANDLE* fifo) {
  if (!fifo) return RTK_ERR_PARAM;
  *fifo = 0;
  if (size == 0) return RTK_ERR_PARAM;
  if (zr_fault_hit("rtk.fifo")) return RTK_ERR_NO_MEMORY;
  return zr::guarded(static_cast<RTK_STATUS>(RTK_ERR_NO_MEMORY), [&] {
    auto f = std::make_shared<Fifo>();
    f->name = name ? name : "";
    f->capacity = size;
    std::unique_lock<std::mutex> l(lock());
    *fifo = insert(f);
    return static_cast<RTK_STATUS>(RTK_OK);
  });
}

RTK_STATUS RtkDeleteFifo(RTK_HANDLE h) {
  std::unique_lock<std::mutex> l(lock());
  auto f = get<Fifo>(h, Kind::Fifo);
  if (!f) return RTK_ERR_HANDLE;
  f->deleted = true;
  erase(h, Kind::Fifo);
  wake(f->readers);
  return RTK_OK;
}

RTK_STATUS RtkWriteFifo(RTK_HANDLE h, const void* data, UDINT length) {
  if (!data || length == 0) return RTK_ERR_PARAM;
  std::unique_lock<std::mutex> l(lock());
  auto f = get<Fifo>(h, Kind::Fifo);
  if (!f) return RTK_ERR_HANDLE;
  if (length > f->capacity - f->used) return RTK_ERR_FIFO_FULL;
  const auto* p = static_cast<const uint8_t*>(data);
  // Out of host memory the message is refused as if the FIFO had no room for it.
  if (!zr::guarded(false, [&] { f->messages.emplace_back(p, p + length); return true; })) return RTK_ERR_FIFO_FULL;
  f->used += length;
  wake(f->readers);
  return RTK_OK;
}

RTK_STATUS RtkReadFifo(RTK_HANDLE h, void* buffer, UDINT size, UDINT timeout_us, UDINT* length) {
  if (length) *length = 0;
  if (!buffer) return RTK_ERR_PARAM;
  RTK_STATUS st = RTK_OK;
  {
    std::unique_lock<std::mutex> l(lock());
    auto f = get<Fifo>(h, Kind::Fifo);
    if (!f) return RTK_ERR_HANDLE;
    Fifo* fp = f.get();
    if (!wait(l, f->readers, [fp] { return fp->deleted || !fp->messages.empty(); }, timeout_us)) {
      st = RTK_ERR_TIMEOUT;
    } else if (f->deleted) {
      st = RTK_ERR_HANDLE;
    } else {
      auto& m = f->messages.front();
      const UDINT n = static_cast<UDINT>(m.size()) < size ? static_cast<UDINT>(m.size()) : size;
      std::memcpy(buffer, m.data(), n);
      f->used -= static_cast<UDINT>(m.size());
      f->messages.pop_front();
      if (length) *length = n;
    }
  }
  leave_if_killed();
  return st;
}
}
