// The plain save of one account record for the floors of the benchmarks: the file
// opened, the record's bytes written at their place and the file closed with the file
// library's calls, each polled to its end, as every save of a record does.
#pragma once
#include <cstdint>
#include "zr/file.h"

namespace wardenbench {

inline UDINT addr(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

// Creates (or empties) the file `file` on `device` with `length` zero bytes.
inline bool createRecordFile(const char* device, const char* file, uint32_t length) {
  FileDelete_typ fd{};
  fd.enable = 1;
  fd.pDevice = addr(device);
  fd.pName = addr(file);
  do FileDelete(&fd);
  while (fd.status == FILE_BUSY);
  FileCreate_typ fc{};
  fc.enable = 1;
  fc.pDevice = addr(device);
  fc.pFile = addr(file);
  do FileCreate(&fc);
  while (fc.status == FILE_BUSY);
  if (fc.status != 0) return false;
  static const unsigned char zero[256] = {};
  bool ok = true;
  for (uint32_t at = 0; at < length; at += sizeof zero) {
    FileWrite_typ fw{};
    fw.enable = 1;
    fw.ident = fc.ident;
    fw.offset = at;
    fw.pSrc = addr(zero);
    fw.len = length - at < sizeof zero ? length - at : sizeof zero;
    do FileWrite(&fw);
    while (fw.status == FILE_BUSY);
    ok = ok && fw.status == 0;
  }
  FileClose_typ cl{};
  cl.enable = 1;
  cl.ident = fc.ident;
  do FileClose(&cl);
  while (cl.status == FILE_BUSY);
  return ok && cl.status == 0;
}

// Opens the file, writes `length` bytes of `record` at `offset`, closes it; true when
// all three succeeded.
inline bool saveRecord(const char* device, const char* file, uint32_t offset, const void* record, uint32_t length) {
  FileOpen_typ fo{};
  fo.enable = 1;
  fo.pDevice = addr(device);
  fo.pFile = addr(file);
  fo.mode = FILE_MODE_READWRITE;
  do FileOpen(&fo);
  while (fo.status == FILE_BUSY);
  if (fo.status != 0) return false;
  FileWrite_typ fw{};
  fw.enable = 1;
  fw.ident = fo.ident;
  fw.offset = offset;
  fw.pSrc = addr(record);
  fw.len = length;
  do FileWrite(&fw);
  while (fw.status == FILE_BUSY);
  FileClose_typ fc{};
  fc.enable = 1;
  fc.ident = fo.ident;
  do FileClose(&fc);
  while (fc.status == FILE_BUSY);
  return fw.status == 0 && fc.status == 0;
}

}  // namespace wardenbench
