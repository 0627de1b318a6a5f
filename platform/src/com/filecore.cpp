// "kest.FileMan.Core": folder listings of file devices as storage items. A listing is
// a job of the background context: it reads the folder through the file library (a
// snapshot in name order), keeps the entries of the asked kinds that match the
// filter, sorts them stably by the asked mode and hands out the asked window.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include "com/com_internal.hpp"
#include "guard.hpp"
#include "com/platform_service.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/platform/IFileCoreService.hpp"
#include "zr/file.h"
#include "zr/sim/fault.h"

namespace zr::com {
namespace {

constexpr int32_t failure(uint32_t fileStatus) { return static_cast<int32_t>(0xC0000000u + fileStatus); }

class Item final : public kest::IStorageItem {
 public:
  Item(const fiDIR_READ_EX_DATA& d, const char* device, const char* directory)
      : name_(d.Filename), device_(device), directory_(directory), dir_(d.Mode == FILE_ENTRY_DIR),
        size_(d.Filelength), modified_(d.Date) {}
  void release() override { delete this; }
  const char* name() const override { return name_.c_str(); }
  const char* device() const override { return device_.c_str(); }
  const char* directory() const override { return directory_.c_str(); }
  bool isDirectory() const override { return dir_; }
  uint32_t size() const override { return size_; }
  uint32_t modified() const override { return modified_; }

 private:
  std::string name_, device_, directory_;
  bool dir_;
  uint32_t size_, modified_;
};

// '*' any run, '?' one character, letters without case.
bool matches(const char* pattern, const char* text) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == '?' ||
               std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*text))) {
      ++pattern;
      ++text;
    } else if (star != nullptr) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

template <class R, class F>
void callUntilDone(R& r, F f) {
  r.enable = 1;
  do f(&r); while (r.status == FILE_BUSY);
}

class ListingJob final : public kest::IFunction {
 public:
  ListingJob(std::vector<kest::IStorageItem*>* out, const kest::FileListRequest& request)
      : out_(out), device_(request.device), directory_(request.directory ? request.directory : ""),
        filter_(request.filter ? request.filter : ""), first_(request.first), max_(request.maxEntries),
        kinds_(request.kinds), sort_(request.sortMode) {}

  int32_t execute() override {
    if (zr_fault_hit("filecore.list")) return failure(FILE_ERR_IO);
    std::vector<Item*> found;
    // The listing is made whole on the heap before anything reaches the caller's list:
    // out of host memory it ends with FILE_ERR_NO_SPACE and hands out nothing.
    uint32_t read = readFolder_(found);
    if (read == 0 && !zr::guarded(false, [&] {
          out_->reserve(out_->size() + std::min<size_t>(max_, found.size()));
          return true;
        }))
      read = FILE_ERR_NO_SPACE;
    if (read != 0) {
      for (Item* i : found) i->release();
      return failure(read);
    }
    sort_items_(found);
    size_t index = 0;
    for (Item* i : found) {
      if (index >= first_ && index - first_ < max_) out_->push_back(i);
      else i->release();
      ++index;
    }
    return 0;
  }

 private:
  uint32_t readFolder_(std::vector<Item*>& found) {
    DirOpen_typ open{};
    open.pDevice = static_cast<UDINT>(reinterpret_cast<uintptr_t>(device_.c_str()));
    open.pName = static_cast<UDINT>(reinterpret_cast<uintptr_t>(directory_.c_str()));
    callUntilDone(open, DirOpen);
    if (open.status != 0) return open.status;
    // The folder is closed however the walk ends, the host running out of memory too.
    const uint32_t status = zr::guarded(static_cast<uint32_t>(FILE_ERR_NO_SPACE), [&]() -> uint32_t {
      for (;;) {
        fiDIR_READ_EX_DATA data{};
        DirReadEx_typ next{};
        next.ident = open.ident;
        next.pData = static_cast<UDINT>(reinterpret_cast<uintptr_t>(&data));
        next.data_len = sizeof data;
        callUntilDone(next, DirReadEx);
        if (next.status == FILE_ERR_NO_MORE_ENTRIES) return 0u;
        if (next.status != 0) return next.status;
        const uint32_t kind = data.Mode == FILE_ENTRY_DIR ? kest::FileKinds::kDirectories : kest::FileKinds::kFiles;
        if ((kinds_ & kind) == 0) continue;
        if (!filter_.empty() && !matches(filter_.c_str(), data.Filename)) continue;
        auto item = std::make_unique<Item>(data, device_.c_str(), directory_.c_str());
        found.push_back(item.get());  // owned by `found` from here on
        item.release();
      }
    });
    DirClose_typ close{};
    close.ident = open.ident;
    callUntilDone(close, DirClose);
    return status;
  }

  // The snapshot is in name order; a stable sort keeps it for equal keys.
  void sort_items_(std::vector<Item*>& items) const {
    switch (sort_) {
      case kest::FileSortMode::kNameDescending:
        std::reverse(items.begin(), items.end());
        break;
      case kest::FileSortMode::kDateAscending:
        std::stable_sort(items.begin(), items.end(), [](Item* a, Item* b) { return a->modified() < b->modified(); });
        break;
      case kest::FileSortMode::kDateDescending:
        std::stable_sort(items.begin(), items.end(), [](Item* a, Item* b) { return a->modified() > b->modified(); });
        break;
      default:
        break;
    }
  }

  std::vector<kest::IStorageItem*>* out_;
  std::string device_, directory_, filter_;
  uint32_t first_, max_, kinds_, sort_;
};

class FileCore final : public PlatformService<kest::IFileCoreService> {
 public:
  FileCore() : PlatformService("kest.FileMan.Core") {}
  int32_t list(std::vector<kest::IStorageItem*>* out, const kest::FileListRequest* request,
               kest::IAsyncResult* result) override {
    if (out == nullptr || request == nullptr || request->device == nullptr) return failure(FILE_ERR_INVALID_PARAM);
    ListingJob* job = zr::guarded(static_cast<ListingJob*>(nullptr), [&] { return new ListingJob(out, *request); });
    if (job == nullptr) return failure(FILE_ERR_NO_SPACE);
    const int32_t queued = com().enqueue(job, result, 1, 0);
    if (queued < 0) delete job;
    return queued < 0 ? queued : 0;
  }
};

FileCore& fileCore() { static FileCore* s = new FileCore; return *s; }
const bool g_published = publish(&fileCore(), nullptr, 80);

}  // namespace
}  // namespace zr::com
