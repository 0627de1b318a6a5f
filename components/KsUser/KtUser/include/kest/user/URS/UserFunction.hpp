// The base of the export, import and check-pass jobs of the user database: a function
// object for the communication service's background context with the device and file
// name it works on (copied in by the export service before each run).
#pragma once
#include <string>
#include "kest/platform/IFunction.hpp"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace User {

class UserFunction : public IFunction {
 public:
  void setFile(llvm::StringRef device, llvm::StringRef file) {
    device_.assign(device.data(), device.size());
    file_.assign(file.data(), file.size());
  }
  const std::string& device() const { return device_; }
  const std::string& file() const { return file_; }

 protected:
  std::string device_;
  std::string file_;
};

}  // namespace User
}  // namespace kest
