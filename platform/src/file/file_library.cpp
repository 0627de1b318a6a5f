// The file library over host directories: devices (declared and linked), confinement of
// every name to its device's directory, file and folder handles, and the block protocol
// with a configurable number of busy answers (see zr/file.h).
#include "zr/sim/file.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "file/file_paths.hpp"
#include "symbols.hpp"
#include "guard.hpp"

namespace {

// A linkHandle of 0 marks a device declared through zr_file_device_set; DevLink gives its devices
// a non-zero one, which is what DevUnlink searches for.
struct Device { std::string root; UDINT linkHandle = 0; };
struct OpenFile { int fd; USINT mode; };
// A listing taken when the folder was opened. `next` is the index of the entry DirReadEx hands out
// next; it only moves forward.
struct OpenDir { std::vector<fiDIR_READ_EX_DATA> entries; size_t next = 0; };

std::mutex g_lock;
std::map<std::string, Device> g_devices;
std::map<UDINT, OpenFile> g_files;
std::map<UDINT, OpenDir> g_dirs;
// Files and folders draw their handles from this one counter, so a handle is in g_files or in
// g_dirs but not in both.
UDINT g_nextIdent = 1;
UDINT g_nextLink = 1;
UDINT g_busyCalls = 0;
UDINT g_busyAnswers = 0;

// Block records carry addresses as UDINT numbers. Address 0 becomes a null pointer, which the
// operations test for before use.
const char* text(UDINT address) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(address)); }
template <class T>
T* data(UDINT address) { return reinterpret_cast<T*>(static_cast<uintptr_t>(address)); }

// Counts upward, skipping 0 and handles still open. After 4294967295 the counter goes on at 1,
// where long-lived handles may still exist; hence the search in both maps. The caller holds
// g_lock.
UDINT newIdent() {
  UDINT id;
  do {
    id = g_nextIdent++;
    if (g_nextIdent == 0) g_nextIdent = 1;
  } while (id == 0 || g_files.count(id) || g_dirs.count(id));
  return id;
}

// ENOENT and ENOTDIR do not tell whether the file or a folder on the way is missing, so the caller
// passes the status that fits its operation.
UINT fromErrno(int e, UINT notFound) {
  switch (e) {
    case ENOENT: case ENOTDIR: return notFound;
    case EEXIST: case ENOTEMPTY: return FILE_ERR_EXISTS;
    case EACCES: case EPERM: case EROFS: case EISDIR: return FILE_ERR_ACCESS;
    case ENOSPC: case EDQUOT: case EFBIG: return FILE_ERR_NO_SPACE;
    // Opening with O_NOFOLLOW reports a link as ELOOP, which gives the same answer as a link found
    // by resolveNames.
    case ELOOP: return FILE_ERR_INVALID_PATH;
    case ENAMETOOLONG: return FILE_ERR_INVALID_PATH;
    default: return FILE_ERR_IO;
  }
}

// Splits a device-relative name into components; false when it would leave the device.
bool splitName(const char* name, std::vector<std::string>& parts) {
  parts.clear();
  if (std::strlen(name) >= FILE_NAME_MAX) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (std::strchr(name, ':')) return false;
  std::string part;
  auto flush = [&]() -> bool {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (const char* p = name; *p; ++p) {
    if (*p == '/' || *p == '\\') {
      if (!flush()) return false;
    } else {
      part += *p;
    }
  }
  // The last component has no separator after it, so it is checked and stored here; without this a
  // trailing ".." would pass.
  return flush();
}

// The host path of `name` on `device` (the device's own folder for a null or empty name
// when allowRoot). No symbolic link below the device's root is followed.
UINT resolveNames(const char* device, const char* name, bool allowRoot, std::string& out) {
  if (!device) return FILE_ERR_NULL_POINTER;
  auto it = g_devices.find(device);
  if (it == g_devices.end()) return FILE_ERR_DEVICE_NOT_FOUND;
  if (!name && !allowRoot) return FILE_ERR_NULL_POINTER;
  std::vector<std::string> parts;
  if (name && !splitName(name, parts)) return FILE_ERR_INVALID_PATH;
  if (parts.empty() && !allowRoot) return FILE_ERR_INVALID_PATH;
  out = it->second.root;
  bool exists = true;
  for (const auto& part : parts) {
    out += '/';
    out += part;
    struct stat st;
    if (exists && ::lstat(out.c_str(), &st) != 0) exists = false;  // the rest does not exist yet
    // Checked for each existing component, the last included: for "a/b" both root/a and root/a/b
    // are looked at. A link in the middle would otherwise lead out of the device's directory,
    // since O_NOFOLLOW guards only the last component.
    if (exists && S_ISLNK(st.st_mode)) return FILE_ERR_INVALID_PATH;
  }
  return 0;
}
UINT resolve(UDINT pDevice, UDINT pName, bool allowRoot, std::string& out) {
  return resolveNames(text(pDevice), text(pName), allowRoot, out);
}

// The block protocol: busy answers first, then the operation under the library's lock.
// A fault answers FILE_ERR_IO instead of the operation; with `faultAfter` (closing) the
// operation runs first, so the handle is released as a failing host close releases it.
// The host running out of memory within an operation answers FILE_ERR_NO_SPACE; the
// operations take what they hold (host files, folders, handles) back when that happens.
template <class Record, class Op>
void run(Record* r, const char* point, Op op, bool faultAfter = false) {
  if (!r) return;
  // A call with enable off drops a countdown in progress; the next enabled call starts a new one.
  if (!r->enable) {
    r->status = FILE_DISABLED;
    r->i.state = 0;
    r->i.busy = 0;
    return;
  }
  std::lock_guard<std::mutex> g(g_lock);
  if (r->i.state == 0) {
    r->i.state = 1;
    // The count is copied when the run starts, so a later zr_file_set_busy_calls does not change a
    // run under way. It is capped at 65535 because the field is a UINT; a plain cast would turn
    // 65536 into 0.
    r->i.busy = static_cast<UINT>(std::min<UDINT>(g_busyCalls, 0xFFFFu));
  }
  if (r->i.busy > 0) {
    --r->i.busy;
    ++g_busyAnswers;
    r->status = FILE_BUSY;
    return;
  }
  // Cleared before the operation, so that whatever its outcome the next enabled call is a new run.
  // The fault point is checked once per run, not on busy answers.
  r->i.state = 0;
  auto guardedOp = [&] { return zr::guarded(static_cast<UINT>(FILE_ERR_NO_SPACE), op); };
  if (faultAfter) {
    const UINT status = guardedOp();
    r->status = zr_fault_hit(point) ? FILE_ERR_IO : status;
    return;
  }
  r->status = zr_fault_hit(point) ? FILE_ERR_IO : guardedOp();
}

// Opens a regular file (never through a link); its handle and length.
UINT openHost(const std::string& path, int flags, UDINT& ident, USINT mode, UDINT* length = nullptr) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fromErrno(errno, FILE_ERR_FILE_NOT_FOUND);
  struct stat st;
  // A folder opens without error for reading, so the file type has to be tested on the open
  // descriptor. Testing the descriptor rather than the path also ensures that the file checked is
  // the file used.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FILE_ERR_FILE_NOT_FOUND;
  }
  ident = newIdent();
  // Until the table holds the descriptor nothing else would close it, so a failed insertion must
  // close it here.
  if (!zr::guarded(false, [&] { return g_files.emplace(ident, OpenFile{fd, mode}).second; })) {
    ::close(fd);
    return FILE_ERR_NO_SPACE;
  }
  if (length) *length = static_cast<UDINT>(st.st_size);
  return 0;
}

// 0 and its status when `path` names a regular file itself (a link is not followed).
UINT regularFile(const std::string& path, struct stat& st) {
  if (::lstat(path.c_str(), &st) != 0) return fromErrno(errno, FILE_ERR_FILE_NOT_FOUND);
  return S_ISREG(st.st_mode) ? 0u : FILE_ERR_FILE_NOT_FOUND;
}

// Calls fn(name, status) for each entry of a host folder that is itself a folder or a
// regular file (links are not followed, "." and ".." are left out). False, with errno
// set, when the folder cannot be opened.
template <class Fn>
bool forEachEntry(const std::string& path, Fn fn) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(path.c_str()), &::closedir);  // closed when fn throws too
  // A null pointer runs no closedir, so errno still holds opendir's reason when the caller reads
  // it.
  if (!d) return false;
  while (dirent* e = ::readdir(d.get())) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    struct stat st;
    // An entry that disappears between readdir and lstat is skipped rather than failing the whole
    // listing.
    if (::lstat((path + "/" + e->d_name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) fn(e->d_name, st);
  }
  return true;
}

OpenFile* findFile(UDINT ident) {
  auto it = g_files.find(ident);
  return it == g_files.end() ? nullptr : &it->second;
}

// The descriptors are closed before the map is cleared, as the map is their only record. Folder
// handles hold copied entries and need no host close. The counters return to their initial values,
// so handles start again at 1.
void resetLibrary() {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto& [id, f] : g_files) ::close(f.fd);
  g_files.clear();
  g_dirs.clear();
  g_devices.clear();
  g_nextIdent = 1;
  g_nextLink = 1;
  g_busyCalls = 0;
  g_busyAnswers = 0;
}

// Constructed at program start. It does not run resetLibrary itself, since the variables above
// already start with the values a reset gives them.
struct RegisterReset {
  RegisterReset() {
    zr_platform_on_reset(&resetLibrary, 50);
    // the blocks that the motion family looks up by name
    zr_sym_register_default("FileCreate", reinterpret_cast<void*>(&FileCreate));
    zr_sym_register_default("FileOpen", reinterpret_cast<void*>(&FileOpen));
    zr_sym_register_default("FileClose", reinterpret_cast<void*>(&FileClose));
    zr_sym_register_default("FileRead", reinterpret_cast<void*>(&FileRead));
    zr_sym_register_default("FileWrite", reinterpret_cast<void*>(&FileWrite));
    zr_sym_register_default("FileCopy", reinterpret_cast<void*>(&FileCopy));
    zr_sym_register_default("FileDelete", reinterpret_cast<void*>(&FileDelete));
  }
} g_registerReset;

}  // namespace

// Takes g_lock itself, so it must not be called from inside a block operation, which already holds
// this non-recursive mutex; those use resolve. A name for the device's own folder is refused.
UINT zr::file::host_path(const char* device, const char* name, std::string& out) {
  std::lock_guard<std::mutex> g(g_lock);
  return resolveNames(device, name, false, out);
}

extern "C" {

void FileOpen(FileOpen_typ* r) {
  run(r, "file.open", [&]() -> UINT {
    std::string path;
    if (UINT e = resolve(r->pDevice, r->pFile, false, path)) return e;
    // Indexed by the mode, so the order must stay read, write, read-write. The range check below
    // has to come before the lookup.
    static const int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    if (r->mode > FILE_MODE_READWRITE) return FILE_ERR_INVALID_PARAM;
    UDINT ident = 0, length = 0;
    if (UINT e = openHost(path, flags[r->mode], ident, r->mode, &length)) return e;
    // Outputs are written only after success; a failed open leaves the record's ident and filelen
    // as they were.
    r->ident = ident;
    r->filelen = length;
    return 0;
  });
}

void FileCreate(FileCreate_typ* r) {
  run(r, "file.create", [&]() -> UINT {
    std::string path;
    if (UINT e = resolve(r->pDevice, r->pFile, false, path)) return e;
    UDINT ident = 0;
    // O_EXCL refuses an existing file instead of opening or emptying it. It also means that a file
    // present after FILE_ERR_NO_SPACE is the one just made.
    if (UINT e = openHost(path, O_RDWR | O_CREAT | O_EXCL, ident, FILE_MODE_READWRITE)) {
      if (e == FILE_ERR_NO_SPACE) ::unlink(path.c_str());  // made by this call: nothing is left behind
      // When creating, "not found" means that the folder to hold the file is missing.
      return e == FILE_ERR_FILE_NOT_FOUND ? FILE_ERR_DIR_NOT_FOUND : e;
    }
    r->ident = ident;
    return 0;
  });
}

void FileRead(FileRead_typ* r) {
  run(r, "file.read", [&]() -> UINT {
    OpenFile* f = findFile(r->ident);
    if (!f) return FILE_ERR_INVALID_IDENT;
    if (f->mode == FILE_MODE_WRITE) return FILE_ERR_ACCESS;
    if (r->len == 0) return 0;
    if (!r->pDest) return FILE_ERR_NULL_POINTER;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return FILE_ERR_IO;
    // The whole range must lie within the file before a byte is copied: at size 100, offset 90
    // with len 10 is accepted and len 11 is refused. The sum is 64-bit because 4294967290 + 10
    // would wrap to 4 in 32 bits.
    if (static_cast<uint64_t>(r->offset) + r->len > static_cast<uint64_t>(st.st_size)) return FILE_ERR_RANGE;
    UDINT done = 0;
    // pread may deliver less than asked, so the loop continues after the bytes already read. A
    // result of 0 means that the file became shorter after the size check.
    while (done < r->len) {
      const ssize_t n = ::pread(f->fd, data<char>(r->pDest) + done, r->len - done, static_cast<off_t>(r->offset) + done);
      if (n <= 0) return n == 0 ? FILE_ERR_RANGE : fromErrno(errno, FILE_ERR_IO);
      done += static_cast<UDINT>(n);
    }
    return 0;
  });
}

void FileWrite(FileWrite_typ* r) {
  run(r, "file.write", [&]() -> UINT {
    OpenFile* f = findFile(r->ident);
    if (!f) return FILE_ERR_INVALID_IDENT;
    if (f->mode == FILE_MODE_READ) return FILE_ERR_ACCESS;
    if (r->len == 0) return 0;
    if (!r->pSrc) return FILE_ERR_NULL_POINTER;
    UDINT done = 0;
    // There is no range check as in FileRead: writing past the end extends the file, and a gap
    // reads as zeros. If a later part fails, the parts already written stay.
    while (done < r->len) {
      const ssize_t n = ::pwrite(f->fd, data<const char>(r->pSrc) + done, r->len - done,
                                 static_cast<off_t>(r->offset) + done);
      if (n <= 0) return fromErrno(errno, FILE_ERR_IO);
      done += static_cast<UDINT>(n);
    }
    return 0;
  });
}

void FileClose(FileClose_typ* r) {
  run(r, "file.close", [&]() -> UINT {
    auto it = g_files.find(r->ident);
    if (it == g_files.end()) return FILE_ERR_INVALID_IDENT;
    const int rc = ::close(it->second.fd);
    // Erased even when close reports an error, so the handle is gone either way and a second
    // FileClose answers FILE_ERR_INVALID_IDENT.
    g_files.erase(it);
    return rc == 0 ? 0u : FILE_ERR_IO;
  }, true);
}

void FileDelete(FileDelete_typ* r) {
  run(r, "file.delete", [&]() -> UINT {
    std::string path;
    if (UINT e = resolve(r->pDevice, r->pName, false, path)) return e;
    struct stat st;
    if (UINT e = regularFile(path, st)) return e;
    return ::unlink(path.c_str()) == 0 ? 0u : fromErrno(errno, FILE_ERR_FILE_NOT_FOUND);
  });
}

void FileInfo(FileInfo_typ* r) {
  run(r, "file.info", [&]() -> UINT {
    std::string path;
    if (UINT e = resolve(r->pDevice, r->pName, false, path)) return e;
    if (!r->pInfo) return FILE_ERR_NULL_POINTER;
    struct stat st;
    if (UINT e = regularFile(path, st)) return e;
    auto* info = data<fiFILE_INFO>(r->pInfo);
    info->size = static_cast<UDINT>(st.st_size);
    info->date = static_cast<DATE_AND_TIME>(st.st_mtime);
    return 0;
  });
}

void FileRename(FileRename_typ* r) {
  run(r, "file.rename", [&]() -> UINT {
    std::string from, to;
    if (UINT e = resolve(r->pDevice, r->pName, false, from)) return e;
    if (UINT e = resolve(r->pDevice, r->pNewName, false, to)) return e;
    struct stat st;
    if (UINT e = regularFile(from, st)) return e;
    // rename would silently replace an existing file, so the target is looked up first. Renaming a
    // file to its own name therefore answers FILE_ERR_EXISTS.
    if (::lstat(to.c_str(), &st) == 0) return FILE_ERR_EXISTS;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0u : fromErrno(errno, FILE_ERR_DIR_NOT_FOUND);
  });
}

void FileCopy(FileCopy_typ* r) {
  run(r, "file.copy", [&]() -> UINT {
    std::string from, to;
    if (UINT e = resolve(r->pSrcDev, r->pSrc, false, from)) return e;
    // A destination device address of 0 means the source's device.
    if (UINT e = resolve(r->pDestDev ? r->pDestDev : r->pSrcDev, r->pDest, false, to)) return e;
    struct stat st;
    if (UINT e = regularFile(from, st)) return e;
    if (::lstat(to.c_str(), &st) == 0) {
      if (!(r->option & FILE_COPY_OVERWRITE)) return FILE_ERR_EXISTS;
      if (!S_ISREG(st.st_mode)) return FILE_ERR_ACCESS;
    }
    std::error_code ec;
    // overwrite_existing can be passed in every case, because an existing target without
    // FILE_COPY_OVERWRITE has already been refused above.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? fromErrno(ec.value(), FILE_ERR_DIR_NOT_FOUND) : 0u;
  });
}

void DirInfo(DirInfo_typ* r) {
  run(r, "file.dirinfo", [&]() -> UINT {
    std::string path;
    if (UINT e = resolve(r->pDevice, r->pPath, true, path)) return e;
    UDINT dirs = 0, files = 0;
    // Counts the folder's direct entries only; subfolders are not entered. A null or empty path
    // counts the device's own folder.
    if (!forEachEntry(path, [&](const char*, const struct stat& st) { ++(S_ISDIR(st.st_mode) ? dirs : files); }))
      return fromErrno(errno, FILE_ERR_DIR_NOT_FOUND);
    r->dirnum = dirs;
    r->filenum = files;
    return 0;
  });
}

void DirCreate(DirCreate_typ* r) {
  run(r, "file.dircreate", [&]() -> UINT {
    std::string path;
    if (UINT e = resolve(r->pDevice, r->pName, false, path)) return e;
    // Makes one level only: a missing parent gives FILE_ERR_DIR_NOT_FOUND. A regular file of the
    // same name also gives FILE_ERR_DIR_EXISTS.
    if (::mkdir(path.c_str(), 0755) == 0) return 0;
    return errno == EEXIST ? FILE_ERR_DIR_EXISTS : fromErrno(errno, FILE_ERR_DIR_NOT_FOUND);
  });
}

void DirDeleteEx(DirDeleteEx_typ* r) {
  run(r, "file.dirdelete", [&]() -> UINT {
    std::string path;
    if (UINT e = resolve(r->pDevice, r->pName, false, path)) return e;
    struct stat st;
    // remove_all would delete a plain file as well, so the type is tested first. The device's own
    // folder cannot be reached here, because resolve refuses an empty name or ".".
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FILE_ERR_DIR_NOT_FOUND;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // removes links, never follows them
    return ec ? fromErrno(ec.value(), FILE_ERR_DIR_NOT_FOUND) : 0u;
  });
}

void DirOpen(DirOpen_typ* r) {
  run(r, "file.diropen", [&]() -> UINT {
    std::string path;
    if (UINT e = resolve(r->pDevice, r->pName, true, path)) return e;
    OpenDir dir;
    const bool opened = forEachEntry(path, [&](const char* name, const struct stat& st) {
      if (std::strlen(name) >= FILE_NAME_MAX) return;  // a name the record cannot hold is not listed
      fiDIR_READ_EX_DATA entry{};
      std::strcpy(entry.Filename, name);
      entry.Date = static_cast<DATE_AND_TIME>(st.st_mtime);
      entry.Filelength = S_ISREG(st.st_mode) ? static_cast<UDINT>(st.st_size) : 0;
      entry.Mode = S_ISDIR(st.st_mode) ? FILE_ENTRY_DIR : FILE_ENTRY_FILE;
      dir.entries.push_back(entry);
    });
    if (!opened) return fromErrno(errno, FILE_ERR_DIR_NOT_FOUND);
    // readdir promises no order; sorting by bytes makes listings repeatable, with "B" before "a".
    // Changes to the folder after this point do not show through the handle.
    std::sort(dir.entries.begin(), dir.entries.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.Filename, b.Filename) < 0; });
    r->ident = newIdent();
    g_dirs[r->ident] = std::move(dir);
    return 0;
  });
}

void DirReadEx(DirReadEx_typ* r) {
  run(r, "file.dirread", [&]() -> UINT {
    auto it = g_dirs.find(r->ident);
    if (it == g_dirs.end()) return FILE_ERR_INVALID_IDENT;
    if (!r->pData) return FILE_ERR_NULL_POINTER;
    if (r->data_len < sizeof(fiDIR_READ_EX_DATA)) return FILE_ERR_INVALID_PARAM;
    OpenDir& d = it->second;
    // With three entries the fourth call and those after it answer FILE_ERR_NO_MORE_ENTRIES.
    // Starting over takes a new DirOpen.
    if (d.next >= d.entries.size()) return FILE_ERR_NO_MORE_ENTRIES;
    *data<fiDIR_READ_EX_DATA>(r->pData) = d.entries[d.next++];
    return 0;
  });
}

void DirClose(DirClose_typ* r) {
  run(r, "file.dirclose", [&]() -> UINT {
    return g_dirs.erase(r->ident) ? 0u : FILE_ERR_INVALID_IDENT;
  }, true);
}

void DevLink(DevLink_typ* r) {
  run(r, "file.devlink", [&]() -> UINT {
    const char* name = text(r->pDevice);
    const char* param = text(r->pParam);
    if (!name || !param) return FILE_ERR_NULL_POINTER;
    if (!*name || std::strpbrk(name, "/\\")) return FILE_ERR_INVALID_PARAM;
    if (g_devices.count(name)) return FILE_ERR_DEVICE_EXISTS;
    const char* at = std::strstr(param, "/DEVICE=");
    if (!at) return FILE_ERR_INVALID_PARAM;
    at += 8;
    // The value ends at the first blank or tab, so a linked path cannot contain one.
    const std::string target(at, std::strcspn(at, " \t"));
    // "<device>" or "<device>/<path>"; the device name may itself end in ':' ("C:").
    const size_t sep = target.find_first_of("/\\");
    const std::string base = target.substr(0, sep);
    const std::string sub = sep == std::string::npos ? std::string() : target.substr(sep + 1);
    auto it = g_devices.find(base);
    if (it == g_devices.end()) return FILE_ERR_DEVICE_NOT_FOUND;
    std::string path;
    const UDINT baseAddr = static_cast<UDINT>(reinterpret_cast<uintptr_t>(base.c_str()));
    const UDINT subAddr = static_cast<UDINT>(reinterpret_cast<uintptr_t>(sub.c_str()));
    if (UINT e = resolve(baseAddr, subAddr, true, path)) return e;
    struct stat st;
    // resolve also accepts paths that do not exist, so the target must be shown to be a folder
    // here.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FILE_ERR_DIR_NOT_FOUND;
    // The link keeps the resolved host path, not the base device's name, so it goes on working
    // after the base device is removed.
    Device dev{path, g_nextLink++};
    if (g_nextLink == 0) g_nextLink = 1;
    g_devices[name] = dev;
    r->handle = dev.linkHandle;
    return 0;
  });
}

void DevUnlink(DevUnlink_typ* r) {
  run(r, "file.devunlink", [&]() -> UINT {
    for (auto it = g_devices.begin(); it != g_devices.end(); ++it)
      if (r->handle != 0 && it->second.linkHandle == r->handle) {
        g_devices.erase(it);
        return 0;
      }
    return FILE_ERR_INVALID_IDENT;
  });
}

UINT zr_file_device_set(const char* device, const char* host_dir) {
  if (!device || !host_dir) return FILE_ERR_NULL_POINTER;
  if (!*device || std::strpbrk(device, "/\\")) return FILE_ERR_INVALID_PARAM;
  struct stat st;
  if (::stat(host_dir, &st) != 0 || !S_ISDIR(st.st_mode)) return FILE_ERR_DIR_NOT_FOUND;
  std::lock_guard<std::mutex> g(g_lock);
  // Replaces a device of the same name, where DevLink would refuse. If that was a link, its handle
  // no longer finds anything.
  g_devices[device] = Device{host_dir, 0};
  return 0;
}

void zr_file_device_remove(const char* device) {
  if (!device) return;
  std::lock_guard<std::mutex> g(g_lock);
  g_devices.erase(device);
}

void zr_file_set_busy_calls(UDINT calls) {
  std::lock_guard<std::mutex> g(g_lock);
  g_busyCalls = calls;
}

// The total over all blocks since the last reset; setting a new busy count does not clear it.
UDINT zr_file_busy_answers(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_busyAnswers;
}

UDINT zr_file_open_handles(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return static_cast<UDINT>(g_files.size() + g_dirs.size());
}

}  // extern "C"
