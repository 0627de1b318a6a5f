// The configuration manager's job and its helpers: ConfigMgmtFunc runs one export or
// import in the communication service's background context for a KsComConfigManager
// block; FileVisitor imports file after file, DirReader walks a device's root folder
// for the files matching a pattern.
//
// Lifetime: the block owns its job and posts it with the job itself as the result, so
// the run's end is the communication service's last touch of the job: completed or
// failed after execute, or aborted when the service drops the job unrun. Only then does
// the block see the job as done (an aborted one with the abort status). When the block
// lets go of a job that is still posted (Enable falling during a command), the job is
// marked abandoned and destroys itself at that end; otherwise the block destroys it at
// once.
#pragma once
#include <atomic>
#include <cstdint>
#include "ConfigImport.hpp"
#include "kest/PlatformHeap.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/Pointer.hpp"
#include "llvm/ADT/SmallString.h"

namespace kest {
namespace ConfigManager {

class ConfigMgmtFunc final : public IFunction, public IAsyncResult, public kest::Internal::PlatformHeapObject {
 public:
  bool init(const Tavik::Pointer<IRegistry>& registry, bool branch, bool exportFlag, const char* fileName,
            const char* deviceName);
  int32_t execute() override;

  // The result side, driven by the communication service.
  bool started() override { return true; }
  bool failed(int32_t status) override;
  bool completed() override;
  bool aborted() override;

  // The last run has ended (the status is its result).
  bool done() const { return life_.load(std::memory_order_acquire) == kDone; }
  int32_t status() const { return status_; }
  // The block's side: before a post, and when the post was refused.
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
  enum : uint32_t { kIdle = 0, kPosted = 1, kAbandoned = 2, kDone = 3 };
  // The run's end: posted -> done, or an abandoned job destroys itself.
  bool end_();

  bool exportFlag_ = false;
  bool branch_ = false;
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
