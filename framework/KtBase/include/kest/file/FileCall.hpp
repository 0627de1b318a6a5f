// Helpers for code that calls the file library's blocks directly (the file classes here,
// a component's directory walk): an address as the blocks' UDINT argument, polling a
// block until it is no longer busy, and the status word of a platform file error.
#pragma once
#include <cstdint>
#include "kest/Status.hpp"
#include "zr/file.h"

namespace kest {
namespace FileCall {

inline UDINT addr(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

// Calls the block with enable set, again while it answers busy; returns its final status.
template <class Record>
UINT poll(void (*block)(Record*), Record& record) {
  record.enable = 1;
  do block(&record);
  while (record.status == FILE_BUSY);
  return record.status;
}

// A platform file error e as a status: error severity, facility 0, code e.
inline Status toStatus(UINT e) { return e == 0 ? Status(0) : Status(statusWord(0xC0000000u + e)); }

}  // namespace FileCall
}  // namespace kest
