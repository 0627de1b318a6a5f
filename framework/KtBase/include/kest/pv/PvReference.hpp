// References to process variables by name, kept current by the platform's transfer
// service ("kest.Com.Transfer"): the service resolves the name and reports the
// variable's type, address and size through update, and suspends or invalidates the
// reference while the variable is being replaced or is gone. Consumers read valid,
// updated, address, type and length before each access to the variable.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/Status.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "zr/pv.h"

namespace kest {

enum PvReferenceBehaviour : uint32_t {
  PV_REFERENCE_ANY_TYPE = 0,       // accepts whatever type the service reports
  PV_REFERENCE_EXPECTED_TYPE = 1,  // the expected type, or the first reported when it is 0
};

class PvReference : public IPvReference {
 public:
  PvReference(llvm::StringRef name, PvReferenceBehaviour behaviour, IEC_TYPE type);
  ~PvReference() override {}
  PvReference(const PvReference&) = delete;
  PvReference& operator=(const PvReference&) = delete;

  // New name, behaviour and expected type; valid and updated stay as they are.
  void init(llvm::StringRef name, PvReferenceBehaviour behaviour, IEC_TYPE type);

  void suspend() override;
  void setInvalid() override;
  void update(IEC_TYPE type, void* address, unsigned long size, unsigned long elements,
              long firstIndex) override;
  const char* name() const override { return name_.data(); }  // NUL kept behind
  llvm::StringRef nameRef() const { return name_.str(); }

  bool valid() const { return valid_.load(std::memory_order_acquire); }
  bool updated() const { return updated_.load(std::memory_order_acquire); }
  void* address() const { return address_.load(std::memory_order_acquire); }
  IEC_TYPE type() const { return type_.load(std::memory_order_acquire); }
  PvReferenceBehaviour behaviour() const { return behaviour_; }
  unsigned long length() const { return length_.load(std::memory_order_acquire); }
  // The fourth and fifth words of the last update: element count and first index.
  unsigned long elements() const { return elements_.load(std::memory_order_acquire); }
  long firstIndex() const { return firstIndex_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> valid_{false};
  std::atomic<bool> updated_{false};
  std::atomic<void*> address_{nullptr};
  std::atomic<IEC_TYPE> type_;
  llvm::SmallString<256> name_;
  PvReferenceBehaviour behaviour_;
  std::atomic<unsigned long> length_{0};
  std::atomic<unsigned long> elements_{0};
  std::atomic<long> firstIndex_{0};
};

// A reference registered at the transfer service for its whole lifetime. The service
// may update it during the registration, so valid and type can be read right after
// construction; a failed registration leaves it not valid.
class SafePvReference : public PvReference {
 public:
  SafePvReference(llvm::StringRef name, PvReferenceBehaviour behaviour, IEC_TYPE type);
  ~SafePvReference() override;

  // Re-initialises and registers; on failure unregisters and registers once more.
  // 0, or the failing status (SERVICE_NOT_FOUND without a transfer service) and the
  // reference not valid.
  Status registerToService(llvm::StringRef name, PvReferenceBehaviour behaviour, IEC_TYPE type);
};

namespace Internal {
// The transfer service of this library: looked up through the communication service
// on first use (again while it cannot be found) and then kept until the library's
// exit. Null when there is none.
ITransferService* transferService();
}  // namespace Internal

}  // namespace kest
