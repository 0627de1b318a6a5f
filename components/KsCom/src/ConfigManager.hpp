// The configuration manager's job and its helpers: ConfigMgmtFunc runs one export or
// import in the communication service's background context for a KsComConfigManager
// block; FileVisitor imports file after file, DirReader walks a device's root folder
// for the files matching a pattern.
//
// Lifetime: the block owns its job. When the block lets go of a job that is still
// posted (Enable falling during a command), the job is marked abandoned and destroys
// itself when its run ends; otherwise the block destroys it at once.
#pragma once
#include <atomic>
#include <cstdint>
#include "ConfigImport.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/Pointer.hpp"
#include "llvm/ADT/SmallString.h"

namespace kest {
namespace ConfigManager {

class ConfigMgmtFunc final : public IFunction {
 public:
  bool init(const Tavik::Pointer<IRegistry>& registry, bool branch, bool exportFlag, const char* fileName,
            const char* deviceName);
  int32_t execute() override;

  bool done() const { return done_.load(std::memory_order_acquire); }
  int32_t status() const { return status_; }
  // The block's side: before a post, and when it lets go of the job.
  void markPosted() { life_.store(kPosted, std::memory_order_release); }
  void markIdle() { life_.store(kIdle, std::memory_order_release); }
  // Destroys the job now, or, while a posted run has not ended, when it ends.
  static void release(ConfigMgmtFunc* job);

  int32_t exportConfig_();
  int32_t importConfig_();

  // Block memory of the previous call.
  bool prevExport = false;
  bool prevImport = false;
  bool running = false;

 private:
  enum : uint32_t { kIdle = 0, kPosted = 1, kAbandoned = 2 };
  bool exportFlag_ = false;
  bool branch_ = false;
  std::atomic<bool> done_{false};
  int32_t status_ = 0;
  Tavik::Pointer<IRegistry> registry_;
  llvm::SmallString<50> fileName_;
  llvm::SmallString<50> deviceName_;
  std::atomic<uint32_t> life_{kIdle};
};

class IFileVisitor {
 public:
  virtual ~IFileVisitor() {}
  virtual bool onFile(const char* name) = 0;  // TRUE: go on
};

class FileVisitor final : public IFileVisitor {
 public:
  FileVisitor(Tavik::Pointer<IRegistry> registry, const char* device, bool branch)
      : registry_(static_cast<Tavik::Pointer<IRegistry>&&>(registry)), device_(device), branch_(branch) {}
  bool onFile(const char* name) override;
  int32_t lastError() const { return lastError_; }

 private:
  Tavik::Pointer<IRegistry> registry_;
  const char* device_;
  bool branch_;
  int32_t lastError_ = 0;
};

class DirReader {
 public:
  DirReader(const char* device, const char* pattern, IFileVisitor& visitor);
  ~DirReader();
  int32_t read();

 private:
  const char* pattern_;
  IFileVisitor& visitor_;
  uint32_t ident_ = 0;
  bool open_ = false;
  int32_t error_ = 0;
};

}  // namespace ConfigManager
}  // namespace kest
