// Message FIFOs of the kernel: a byte budget, one message per write, non-blocking writes
// and reads that block the calling task (or plain thread) until a message arrives; a
// read takes the oldest message whole (what does not fit the reader's buffer is lost).
#include "task/kernel.h"
#include "guard.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include <cstring>
#include <algorithm>
#include <vector>

using namespace zr::kernel;

namespace {
// The messages lie one after the other in a ring of bytes and their lengths in a ring of
// their own; both grow (by doubling, the bytes up to the FIFO's budget) only when more is
// queued than ever before, so that a FIFO in steady use allocates nothing per message.
struct Fifo final : Object {
  Fifo() : Object(Kind::Fifo) {}
  UDINT capacity = 0, used = 0;
  std::vector<uint8_t> bytes;  // the ring; the oldest message starts at `head`
  UDINT head = 0;
  std::vector<UDINT> lengths;  // the ring of lengths; the oldest at `first`
  UDINT first = 0, count = 0;
  WaitList readers;

  // Room for `more` bytes and one more length (may throw out of host memory, changing
  // nothing then).
  void make_room(UDINT more) {
    if (count == lengths.size()) {
      std::vector<UDINT> grown(lengths.empty() ? 8 : 2 * lengths.size());
      for (UDINT i = 0; i < count; ++i) grown[i] = lengths[(first + i) % lengths.size()];
      lengths.swap(grown);
      first = 0;
    }
    if (used + more > bytes.size()) {
      const size_t want = std::max<size_t>({size_t{used} + more, 2 * bytes.size(), 64});
      std::vector<uint8_t> grown(std::min<size_t>(want, capacity));
      copy_out(grown.data(), head, used);
      bytes.swap(grown);
      head = 0;
    }
  }
  // Copies n bytes of the ring from offset `at` on (wrapping) into out.
  void copy_out(uint8_t* out, UDINT at, UDINT n) const {
    if (n == 0) return;
    const UDINT size = static_cast<UDINT>(bytes.size());
    const UDINT part = std::min(n, size - at);
    std::memcpy(out, bytes.data() + at, part);
    std::memcpy(out + part, bytes.data(), n - part);
  }
  void push(const uint8_t* p, UDINT n) {
    const UDINT size = static_cast<UDINT>(bytes.size());
    const UDINT at = (head + used) % size;
    const UDINT part = std::min(n, size - at);
    std::memcpy(bytes.data() + at, p, part);
    std::memcpy(bytes.data(), p + part, n - part);
    lengths[(first + count) % lengths.size()] = n;
    ++count;
    used += n;
  }
  // Takes the oldest message off, copying at most `size` bytes of it into out; its length.
  UDINT pop(uint8_t* out, UDINT size) {
    const UDINT n = lengths[first];
    copy_out(out, head, std::min(n, size));
    head = static_cast<UDINT>((head + size_t{n}) % bytes.size());
    first = static_cast<UDINT>((first + 1) % lengths.size());
    --count;
    used -= n;
    return n;
  }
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
  if (!zr::guarded(false, [&] { f->make_room(length); return true; })) return RTK_ERR_FIFO_FULL;
  f->push(p, length);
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
    if (!wait(l, f->readers, [fp] { return fp->deleted || fp->count != 0; }, timeout_us)) {
      st = RTK_ERR_TIMEOUT;
    } else if (f->deleted) {
      st = RTK_ERR_HANDLE;
    } else {
      const UDINT whole = f->pop(static_cast<uint8_t*>(buffer), size);
      if (length) *length = whole < size ? whole : size;
    }
  }
  leave_if_killed();
  return st;
}
}
