// Counted process-variable references of the query engine and their server.
#include "kest/query/QueryPvReference.hpp"
#include "kest/pv/PvReference.hpp"

namespace kest {

// Registers the object with the transfer service if there is one; the destructor takes it out
// again, so the service is told before the memory goes.
QueryPvReference::QueryPvReference(llvm::StringRef name) : name_(name) {
  name_.c_str();
  if (ITransferService* t = Internal::transferService()) t->registerReference(this);
}

QueryPvReference::~QueryPvReference() {
  if (ITransferService* t = Internal::transferService()) t->unregisterReference(this);
}

// fetch_sub gives the count before the subtraction, so c is the count that remains. It is kept in
// a local because the object may be gone when it is returned.
int32_t QueryPvReference::release() {
  int32_t c = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (c < 1) delete this;
  return c;
}

// Unlike setInvalid, this keeps address_, so the last known address can still be read while valid_
// is false.
void QueryPvReference::suspend() {
  validAddress_.store(nullptr, std::memory_order_release);
  valid_.store(false, std::memory_order_release);
}

void QueryPvReference::setInvalid() {
  validAddress_.store(nullptr, std::memory_order_release);
  valid_.store(false, std::memory_order_release);
  address_.store(nullptr, std::memory_order_release);
}

void QueryPvReference::update(IEC_TYPE type, void* address, unsigned long size, unsigned long,
                              long) {
  type_.store(type, std::memory_order_release);
  address_.store(address, std::memory_order_release);
  size_.store(size, std::memory_order_release);
  valid_.store(true, std::memory_order_release);
  // Published last: a reader that acquires this address also sees the matching type and size.
  validAddress_.store(address, std::memory_order_release);
}

Tavik::Pointer<QueryPvReference> QueryPvReferenceServer::getPvReference(llvm::StringRef name) {
  for (auto& r : references_)
    if (r->nameRef() == name) return r;
  references_.push_back(Tavik::Pointer<QueryPvReference>(new QueryPvReference(name)));
  return references_.back();
}

}  // namespace kest
