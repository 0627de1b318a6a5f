// The storage fields of a multi-axis trace record, and its text-file target as an upload
// leaves it for the text conversion: the line buffer and a file of the given format and
// name on the device "DEV" (tests, fuzz targets and benchmarks set the device up).
#pragma once
#include <cstring>
#include <vector>
#include "trace/nc_mutrc.h"

namespace zrtest {

// The record's storage fields: kind, format, the name and the device "DEV".
inline void storage_target(MUTRC_DATA& d, uint16_t kind, uint16_t format, const char* name) {
  d.cfg.kind = kind;
  d.cfg.format = format;
  std::memset(d.cfg.name, 0, sizeof d.cfg.name);
  std::memcpy(d.cfg.name, name, std::strlen(name) < sizeof d.cfg.name ? std::strlen(name) : sizeof d.cfg.name);
  std::memset(d.cfg.device, 0, sizeof d.cfg.device);
  std::memcpy(d.cfg.device, "DEV", 4);
}

inline void text_file_target(MUTRC_DATA& d, std::vector<char>& line, uint32_t line_size, uint16_t format,
                             const char* name) {
  line.assign(line_size, '\0');
  d.line_buf = line.data();
  d.line_buf_size = line_size;
  storage_target(d, MUTRC_KIND_FILE, format, name);
}

}  // namespace zrtest
