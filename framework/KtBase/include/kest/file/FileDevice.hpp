// A file device by name: checks that it answers, links it to a device parameter text
// (for example "/DEVICE=C:"), and creates or removes folders on it. Background use only,
// as for kest::File. The destructor does not unlink.
#pragma once
#include "kest/Status.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class FileDevice {
 public:
  explicit FileDevice(const char* deviceName);

  // True when the device answers (DirInfo on its own folder succeeds).
  bool checkValid();
  Status link(const char* parameter);
  // 0 when not linked.
  Status unlink();
  // A folder that exists already counts as created.
  Status createFolder(const char* folder);
  // Removes the folder with its contents; a folder that does not exist counts as removed.
  Status removeFolder(const char* folder);

  llvm::StringRef name() const { return name_; }
  unsigned long linkHandle() const { return handle_; }

 private:
  llvm::SmallString<50> name_;
  unsigned long handle_ = 0;
};

}  // namespace kest
