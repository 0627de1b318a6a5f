// Process-variable references: the update rules by behaviour, the safe reference's
// registration with its one retry, and this library's cached transfer service.
#include "kest/pv/PvReference.hpp"
#include "kest/ExitList.hpp"
#include "kest/Service.hpp"
#include "kv/Mutex.hpp"

namespace kest {

PvReference::PvReference(llvm::StringRef name, PvReferenceBehaviour behaviour, IEC_TYPE type)
    : type_(type), name_(name), behaviour_(behaviour) {
  name_.c_str();  // keep the NUL behind the characters for name()
}

void PvReference::init(llvm::StringRef name, PvReferenceBehaviour behaviour, IEC_TYPE type) {
  name_ = name;
  name_.c_str();
  behaviour_ = behaviour;
  type_.store(type, std::memory_order_release);
}

void PvReference::suspend() { updated_.store(false, std::memory_order_release); }

void PvReference::setInvalid() { valid_.store(false, std::memory_order_release); }

void PvReference::update(IEC_TYPE type, void* address, unsigned long size, unsigned long elements,
                         long firstIndex) {
  address_.store(address, std::memory_order_release);
  length_.store(size, std::memory_order_release);
  elements_.store(elements, std::memory_order_release);
  firstIndex_.store(firstIndex, std::memory_order_release);
  if (behaviour_ == PV_REFERENCE_ANY_TYPE) {
    type_.store(type, std::memory_order_release);
    valid_.store(true, std::memory_order_release);
  } else if (behaviour_ == PV_REFERENCE_EXPECTED_TYPE) {
    IEC_TYPE expected = type_.load(std::memory_order_acquire);
    if (expected == ZR_IEC_INVALID) {
      type_.store(type, std::memory_order_release);
      valid_.store(true, std::memory_order_release);
    } else {
      valid_.store(type == expected, std::memory_order_release);
    }
  }
  updated_.store(true, std::memory_order_release);
}

SafePvReference::SafePvReference(llvm::StringRef name, PvReferenceBehaviour behaviour, IEC_TYPE type)
    : PvReference(name, behaviour, type) {
  if (registerToService(name, behaviour, type) != 0) setInvalid();
}

SafePvReference::~SafePvReference() {
  if (ITransferService* t = Internal::transferService()) t->unregisterReference(this);
}

Status SafePvReference::registerToService(llvm::StringRef name, PvReferenceBehaviour behaviour,
                                          IEC_TYPE type) {
  init(name, behaviour, type);
  ITransferService* t = Internal::transferService();
  if (!t) {
    setInvalid();
    return Code::SERVICE_NOT_FOUND;
  }
  Status s = t->registerReference(this);
  if (s == 0) return 0;
  Status u = t->unregisterReference(this);
  if (u != 0) {
    setInvalid();
    return u;
  }
  s = t->registerReference(this);
  if (s != 0) setInvalid();
  return s;
}

namespace Internal {
namespace {
KV::Core::Mutex g_transferLock{"kest.PvReference"};
ITransferService* g_transfer = nullptr;

void releaseTransfer() {
  KV::Core::MutexLock g(g_transferLock);
  if (g_transfer) g_transfer->release();
  g_transfer = nullptr;
}
}  // namespace

ITransferService* transferService() {
  KV::Core::MutexLock g(g_transferLock);
  if (g_transfer) return g_transfer;
  IComService* com = kestCom::tryGet();
  if (!com) return nullptr;
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, "kest.Com.Transfer", KV::kServiceKind);
  Tavik::Pointer<ITransferService> t = serviceCast<ITransferService>(found);
  if (!t) return nullptr;
  t->acquire();  // kept until the library's exit
  g_transfer = t.get();
  kest_atexit(&releaseTransfer);
  return g_transfer;
}
}  // namespace Internal

}  // namespace kest
