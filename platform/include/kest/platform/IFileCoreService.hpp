// "kest.FileMan.Core": the file manager of the communication service. Its listing
// reads a folder of a file device in the background context and hands the entries
// out as storage items.
//
// Listing request, in order: device, directory ("" = the device's own folder), the
// first entry to deliver, the most entries to deliver, the kinds (FileKinds bits),
// the filter ('*' any run, '?' one character, letter case ignored; null or "" = all),
// the sort mode (FileSortMode) and a reserved word (0). The caller has told the
// record `started`; the listing fills the list (after the entries it holds) in the
// background and then completes the record, or fails it with 0xC0000000 + the file
// library's status (fault point "filecore.list" fails it with FILE_ERR_IO), or with
// 0xC0000000 + FILE_ERR_INVALID_PARAM for a request without device or list. The
// list and record must live until then. Every item is given back with its
// `release`. Entries with equal sort keys keep the name order.
//
// Slot order: the IService operations, then list. Item slots: the two destructor
// slots, release, name, device, directory, isDirectory, size, modified.
#pragma once
#include <cstdint>
#include <vector>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IService.hpp"

namespace kest {

namespace FileKinds {
constexpr uint32_t kDirectories = 1u;
constexpr uint32_t kFiles = 2u;
}  // namespace FileKinds

namespace FileSortMode {
constexpr uint32_t kNameAscending = 0u;
constexpr uint32_t kNameDescending = 1u;
constexpr uint32_t kDateAscending = 4u;
constexpr uint32_t kDateDescending = 5u;
}  // namespace FileSortMode

class IStorageItem {
 public:
  virtual ~IStorageItem() {}
  virtual void release() = 0;
  virtual const char* name() const = 0;
  virtual const char* device() const = 0;
  virtual const char* directory() const = 0;
  virtual bool isDirectory() const = 0;
  virtual uint32_t size() const = 0;      // bytes
  virtual uint32_t modified() const = 0;  // seconds since 1970
};

struct FileListRequest {
  const char* device;
  const char* directory;
  uint32_t first;
  uint32_t maxEntries;
  uint32_t kinds;
  const char* filter;
  uint32_t sortMode;
  uint32_t reserved;
};

class IFileCoreService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xBAC63198u};
  // 0 = queued; negative = refused at once (the record untouched).
  virtual int32_t list(std::vector<IStorageItem*>* out, const FileListRequest* request, IAsyncResult* result) = 0;
};

}  // namespace kest
