// Fuzzes the text conversion of an upload over arbitrary drive blocks. The input's head
// gives the trace list (number of channel entries, whether the trigger's block comes
// last, each block's length as the upload reports it, the line buffer's size and the
// format); the rest is the upload's memory image, header and blocks, exactly as long as
// it is, so that nothing may be read past it or written past the line buffer.
#include <stdlib.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "nc_mini_list.hpp"
#include "nc_mutrc_text_target.hpp"
#include "startup/nc_startup.h"
#include "trace/nc_mutrc.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  static bool booted = false;
  if (!booted) {
    zr_platform_reset();
    char templ[] = "/tmp/fuzz_mutrc_text_XXXXXX";
    if (!mkdtemp(templ) || zr_file_device_set("DEV", templ) != 0) abort();
    booted = true;
  }
  const size_t head = 4;
  if (n < head) return 0;
  const unsigned entries = in[0] % 8u, with_trigger = in[1] & 1u, blocks = entries + with_trigger;
  const uint32_t line_size = (in[1] & 2u) ? MUTRC_LINE_BUF_SIZE : 16u + in[2];
  const uint16_t format = (in[3] & 1u) ? MUTRC_FORMAT_CSV : MUTRC_FORMAT_TAB;
  if (n < head + 2u * blocks) return 0;
  zrtest::NcMiniList nl;
  nl.list.element_count = 9;
  if (InitZrFunct(&nl.list.zr_funct) != 0) return 0;
  nc_read_tamberlo_fun(&nl.list);
  static MUTRC_DATA d;
  std::memset(&d, 0, sizeof d);
  d.entries = static_cast<uint8_t>(entries);
  for (unsigned i = 0; i < blocks; ++i) {
    const uint32_t len = in[head + 2 * i] | static_cast<uint32_t>(in[head + 2 * i + 1]) << 8;
    MUTRC_ENTRY& e = i < entries ? d.entry[i] : d.trigger;
    e.ele = &nl.ele[6 + i % 3];
    e.count = 1;
    e.length = len;
  }
  const size_t at = head + 2u * blocks, rest = n - at;
  const uint32_t hdr = 48u * (blocks + 1u);
  d.hdr_len = rest < hdr ? static_cast<uint32_t>(rest) : hdr;
  d.data_len = static_cast<uint32_t>(rest) - d.hdr_len;
  std::vector<uint8_t> image(in + at, in + n);
  std::vector<char> line;
  zrtest::text_file_target(d, line, line_size, format, "fz");
  mutrc_convert_bin_to_text_file(&nl.list, &d, image.data(), d.line_buf);
  if (d.file_buf_used) abort();  // the writer holds nothing afterwards
  if (d.file_buf) SM_free(d.file_buf);
  return 0;
}
