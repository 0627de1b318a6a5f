// Fuzzes the error-text requests of MC_KV_ReadAxisError (through the axis's error-text
// record and the NC manager's subject 1, action 271) and MC_KV_GetErrorText (through the
// library's message-text request) on a hand-wired channel (the tests' ChannelRig), with
// the NC manager's real formatter writing the texts (nc_text_service.c): the input gives
// Format, Columns, DataLength, the name bytes (up to the whole 81-byte STRING, without a
// NUL) and Mode, the pending errors and the record to describe, and per call what the
// application and the NC manager do (Enable, Acknowledge, Execute, a busy object, a
// refused FIFO, the idle task running). After every call nothing outside the two
// application buffers' DataLength bytes and the instances' own fields has changed; at
// the end both blocks come back to idle with the message lock free.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include "mc_channel_rig.hpp"
#include "mc_globals.h"
#include "orv10/mc/mc_axis_error.h"

extern "C" {
void fuzz_nc_text_init(void);
void fuzz_nc_text_export(void* request, unsigned mode, unsigned refuse);
void fuzz_nc_text_format(void* request);
void* fuzz_nc_text_take(void);
}

namespace {
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t dword() { return word() | static_cast<uint32_t>(word()) << 16; }
};

Reader* in = nullptr;
unsigned busy_object = 0, refuse_fifo = 0;
NC_ERR_DISPLAY* posted = nullptr;  // the axis's record whose copy the idle task formats
NC_ERR_DISPLAY posted_copy;

// Subject 1 of the NC manager on the axis: 271 takes the text request as the NC
// manager does (busy while a request runs; no buffer: status 1; below 40 bytes: 2; else
// a copy for the idle task), 257 acknowledges the current error.
unsigned short action(NC_OBJ_ELE* ele, unsigned short s, unsigned short a, unsigned short) {
  auto* ax = static_cast<ORV10AXIS_typ*>(ele->data);
  NC_ERR_DISPLAY* d = &ax->err;
  if (s != 1) return 0;
  if (busy_object) return 1;
  if (a == 257) {
    for (auto& c : d->counts)
      if (c) {
        --c;
        break;
      }
    return 0;
  }
  if (a != 271) return 0;
  if (d->ready == 0 && d->status == 0) return 1;
  d->ready = 0;
  d->status = 0;
  if (!d->data_adr) {
    d->status = 1;
    return 0;
  }
  if (d->data_len < 40) {
    d->status = 2;
    return 0;
  }
  if (refuse_fifo) {
    d->status = 3;
    return 0;
  }
  posted_copy = *d;
  std::memset(posted_copy.res40, 0, sizeof posted_copy.res40);
  posted = d;
  return 0;
}

unsigned short text_export(MC_NC_LIST*, void* request, unsigned short mode) {
  fuzz_nc_text_export(request, mode, refuse_fifo);
  return 0;
}

// The idle task: the axis's copy formatted and its status and lines handed back, the
// library's request formatted where it stands.
void idle() {
  if (posted) {
    fuzz_nc_text_format(&posted_copy);
    posted->status = posted_copy.status;
    posted->ready = posted_copy.ready;
    posted = nullptr;
  }
  if (void* r = fuzz_nc_text_take()) fuzz_nc_text_format(r);
}

constexpr size_t kMargin = 64, kRoom = 1024;
struct Buffer {
  uint8_t b[kMargin + kRoom + kMargin];
  void reset() { std::memset(b, 0xA5, sizeof b); }
  uint32_t address() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b + kMargin)); }
  // nothing before the buffer nor beyond its DataLength bytes written
  void check(uint16_t length) const {
    for (size_t i = 0; i < sizeof b; ++i)
      if ((i < kMargin || i >= kMargin + length) && b[i] != 0xA5) std::abort();
  }
};

template <class T>
struct Guarded {
  uint8_t before[16];
  T b;
  uint8_t after[16];
  void arm() {
    std::memset(before, 0xA5, sizeof before);
    std::memset(after, 0xA5, sizeof after);
  }
  void check() const {
    for (int i = 0; i < 16; ++i)
      if (before[i] != 0xA5 || after[i] != 0xA5) std::abort();
  }
};

void name_from(Reader& r, char* name) {
  const size_t n = r.byte() % (MC_TEXT_NAME_STRING + 1);
  std::memset(name, 0, MC_TEXT_NAME_STRING);
  for (size_t k = 0; k < n; ++k) {
    const uint8_t c = r.byte();
    name[k] = static_cast<char>(c ? c : 'x');
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  in = &r;
  fuzz_nc_text_init();
  posted = nullptr;
  busy_object = refuse_fifo = 0;
  mctest::ChannelRig rig;
  rig.mclist()->channelCount = 1;
  rig.mod.action_slot = reinterpret_cast<void*>(&action);
  rig.mclist()->pMessageText->fn = &text_export;
  ORV10AXIS_typ* ax = rig.ax(0);
  NC_ERR_DISPLAY& d = ax->err;
  d.ready = 1;  // the text service idle
  for (auto& c : d.counts) c = r.byte() % 4;
  d.current.ParID = r.word();
  d.current.Number = r.word();
  d.current.Info = r.dword();

  auto buf_kv = std::make_unique<Buffer>();
  auto buf_get = std::make_unique<Buffer>();
  buf_kv->reset();
  buf_get->reset();
  auto kv = std::make_unique<Guarded<MC_KV_ReadAxisError_typ>>();
  auto get = std::make_unique<Guarded<MC_KV_GetErrorText_typ>>();
  kv->arm();
  get->arm();
  kv->b = {};
  get->b = {};
  kv->b.Axis = ax;
  kv->b.Mode = r.byte() % 5;
  kv->b.Format = r.word();
  kv->b.Columns = r.word();
  kv->b.DataLength = static_cast<uint16_t>(r.word() % (kRoom + 1));
  kv->b.DataAddress = (r.byte() & 7) ? buf_kv->address() : 0;
  name_from(r, kv->b.TextModuleName);
  get->b.Format = r.word();
  get->b.Columns = r.word();
  get->b.DataLength = static_cast<uint16_t>(r.word() % (kRoom + 1));
  get->b.DataAddress = (r.byte() & 7) ? buf_get->address() : 0;
  name_from(r, get->b.TextModuleName);
  get->b.ErrorRecord.ParID = r.word();
  get->b.ErrorRecord.Number = r.word();
  get->b.ErrorRecord.Info = r.dword();
  const uint16_t kv_len = kv->b.DataLength, get_len = get->b.DataLength;

  for (int k = 0; k < 64 && r.n; ++k) {
    const uint8_t what = r.byte();
    kv->b.Enable = what & 1;
    kv->b.Acknowledge = (what >> 1) & 1;
    get->b.Execute = (what >> 2) & 1;
    busy_object = (what >> 4) & 1;
    refuse_fifo = (what >> 5) & 1;
    MC_KV_ReadAxisError(&kv->b);
    MC_KV_GetErrorText(&get->b);
    if (what & 8) idle();
    kv->check();
    get->check();
    buf_kv->check(kv_len);
    buf_get->check(get_len);
    if (kv->b.DataLength != kv_len || get->b.DataLength != get_len) std::abort();
  }
  // the end: the NC manager answers, Enable and Execute low
  busy_object = refuse_fifo = 0;
  kv->b.Enable = kv->b.Acknowledge = 0;
  get->b.Execute = 0;
  for (int k = 0; k < 6; ++k) {
    idle();
    MC_KV_ReadAxisError(&kv->b);
    MC_KV_GetErrorText(&get->b);
    buf_kv->check(kv_len);
    buf_get->check(get_len);
  }
  if (kv->b.state || kv->b.Busy || kv->b.Valid || kv->b.Error) std::abort();
  if (get->b.Busy || get->b.Done || get->b.Error) std::abort();
  if (rig.mclist()->pMessageText->lock.lock != 0) std::abort();
  in = nullptr;
  return 0;
}
