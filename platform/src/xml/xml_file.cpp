// File transfer of the XML service through the platform's file library: a document is
// read whole (up to ZR_XML_MAX_TEXT bytes), and written into a temporary file that replaces the target only when it
// was written completely (the earlier file is kept under a backup name until the new
// one is in place, and put back when that fails). The library's busy answers are polled
// (background context).
#include <cstring>
#include <string>
#include "xml_document.hpp"
#include "zr/file.h"

namespace zr::xml {

namespace {

UDINT word(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

template <class Block, class Call>
UINT run(Block& b, Call call) {
  b.enable = TRUE;
  do call(&b); while (b.status == FILE_BUSY);
  return b.status;
}

UINT closeFile(UDINT ident) {
  FileClose_typ c{};
  c.ident = ident;
  return run(c, FileClose);
}

UINT deleteFile(const char* device, const char* name) {
  FileDelete_typ d{};
  d.pDevice = word(device);
  d.pName = word(name);
  return run(d, FileDelete);
}

UINT renameFile(const char* device, const char* from, const char* to) {
  FileRename_typ r{};
  r.pDevice = word(device);
  r.pName = word(from);
  r.pNewName = word(to);
  return run(r, FileRename);
}

}  // namespace

int32_t readFile(const char* file, const char* device, std::string& out) {
  FileOpen_typ o{};
  o.pDevice = word(device);
  o.pFile = word(file);
  o.mode = FILE_MODE_READ;
  if (UINT s = run(o, FileOpen)) return ZR_XML_FILE_ERROR(s);
  if (o.filelen > ZR_XML_MAX_TEXT) {
    closeFile(o.ident);
    return ZR_XML_ERR_TOO_LONG;
  }
  out.assign(o.filelen, '\0');
  UINT s = 0;
  if (o.filelen != 0) {
    FileRead_typ r{};
    r.ident = o.ident;
    r.offset = 0;
    r.pDest = word(&out[0]);
    r.len = o.filelen;
    s = run(r, FileRead);
  }
  UINT c = closeFile(o.ident);
  if (s == 0) s = c;
  return s != 0 ? ZR_XML_FILE_ERROR(s) : 0;
}

int32_t writeFile(const char* file, const char* device, const std::string& text) {
  const std::string temp = std::string(file) + ".~tmp";
  deleteFile(device, temp.c_str());  // left over from an interrupted save
  FileCreate_typ cr{};
  cr.pDevice = word(device);
  cr.pFile = word(temp.c_str());
  if (UINT s = run(cr, FileCreate)) return ZR_XML_FILE_ERROR(s);
  UINT s = 0;
  if (!text.empty()) {
    FileWrite_typ w{};
    w.ident = cr.ident;
    w.offset = 0;
    w.pSrc = word(text.data());
    w.len = static_cast<UDINT>(text.size());
    s = run(w, FileWrite);
  }
  UINT c = closeFile(cr.ident);
  if (s == 0) s = c;
  // The earlier file steps aside under a backup name until the new one is in place.
  const std::string backup = std::string(file) + ".~bak";
  bool backed_up = false;
  if (s == 0) {
    deleteFile(device, backup.c_str());
    UINT b = renameFile(device, file, backup.c_str());
    if (b == 0) backed_up = true;
    else if (b != FILE_ERR_FILE_NOT_FOUND) s = b;
  }
  if (s == 0) {
    s = renameFile(device, temp.c_str(), file);
    if (s != 0 && backed_up) renameFile(device, backup.c_str(), file);
  }
  if (s != 0) {
    deleteFile(device, temp.c_str());
    return ZR_XML_FILE_ERROR(s);
  }
  if (backed_up) deleteFile(device, backup.c_str());
  return 0;
}

}  // namespace zr::xml
