// The process variables that configured queries name (the update counter, the result
// arrays, the variables of WHERE conditions), each registered once at the transfer
// service as a counted reference; the reference server of a query manager hands out
// one reference per name for all of its queries.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/Pointer.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "zr/pv.h"

namespace kest {

class QueryPvReference : public IPvReference {
 public:
  // Not valid, no address, type BOOL; then registered at the transfer service (which
  // may update it at once). Without a transfer service it stays not valid.
  explicit QueryPvReference(llvm::StringRef name);
  ~QueryPvReference() override;  // unregisters
  QueryPvReference(const QueryPvReference&) = delete;
  QueryPvReference& operator=(const QueryPvReference&) = delete;

  // Counted by Tavik::Pointer; deleted when the count drops below 1.
  int32_t acquire() { return count_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  int32_t release();

  void suspend() override;      // not valid, the address is kept
  void setInvalid() override;   // not valid, no address
  void update(IEC_TYPE type, void* address, unsigned long size, unsigned long elements,
              long firstIndex) override;
  const char* name() const override { return name_.data(); }  // NUL kept behind
  llvm::StringRef nameRef() const { return name_.str(); }

  bool valid() const { return valid_.load(std::memory_order_acquire); }
  void* address() const { return address_.load(std::memory_order_acquire); }
  // The address while valid, null otherwise: what a writer checks before each write.
  void* validAddress() const { return validAddress_.load(std::memory_order_acquire); }
  IEC_TYPE type() const { return type_.load(std::memory_order_acquire); }
  // The size of the last update: the engine bounds its reads of WSTRING values by it.
  unsigned long size() const { return size_.load(std::memory_order_acquire); }

 private:
  std::atomic<void*> address_{nullptr};
  std::atomic<void*> validAddress_{nullptr};
  std::atomic<int32_t> count_{0};
  std::atomic<bool> valid_{false};
  std::atomic<IEC_TYPE> type_{ZR_IEC_BOOL};
  llvm::SmallString<40> name_;
  std::atomic<unsigned long> size_{0};
};

// One reference per variable name (exact, case matters) for all queries of a query
// manager; references stay until the server is destroyed.
class QueryPvReferenceServer {
 public:
  QueryPvReferenceServer() = default;
  ~QueryPvReferenceServer() = default;  // releases every reference it keeps
  QueryPvReferenceServer(const QueryPvReferenceServer&) = delete;
  QueryPvReferenceServer& operator=(const QueryPvReferenceServer&) = delete;

  Tavik::Pointer<QueryPvReference> getPvReference(llvm::StringRef name);
  size_t size() const { return references_.size(); }

 private:
  llvm::SmallVector<Tavik::Pointer<QueryPvReference>, 10> references_;
};

}  // namespace kest
