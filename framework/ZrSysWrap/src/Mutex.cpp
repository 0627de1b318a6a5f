// Kernel critical sections and counting semaphores as classes.
#include "kv/Mutex.hpp"
#include "kv/Exception.hpp"

namespace KV {
namespace Core {
namespace {
// Wraps kernel handles so that a constructor either ends with a created object or throws, and the
// destructor deletes what was created. The exception code keeps only the low 16 bits of the
// status: 0x12345 becomes 0xD0002345.
long kernelErrorCode(RTK_STATUS e) { return static_cast<long>(0xD0000000u | (e & 0xFFFFu)); }
}  // namespace

Mutex::Mutex(const char* name) {
  RTK_STATUS e = RtkCreateCriticalSection(name, &handle_);
  if (e != RTK_OK) {
    handle_ = 0;
    ThrowRuntimeException(kernelErrorCode(e), "RtkCreateCriticalSection() <%s> failed (Error %d)",
                          name ? name : "", static_cast<int>(e));
  }
}

Mutex::~Mutex() {
  if (handle_ != 0) RtkDeleteCriticalSection(handle_);
  handle_ = 0;
}

void Mutex::lock() { RtkEnterCriticalSection(handle_); }
// Only a true result may be paired with unlock(); a false one means the section was not entered.
bool Mutex::tryLock() { return RtkTryEnterCriticalSection(handle_) == RTK_OK; }
void Mutex::unlock() { RtkLeaveCriticalSection(handle_); }

// Starts with its full count available, so with a count of 1 the first acquire succeeds at once.
Semaphore::Semaphore(unsigned long count, const char* name) : Semaphore(name, count, count) {}

Semaphore::Semaphore(const char* name, unsigned long initial, unsigned long maximum) {
  RTK_STATUS e = RtkCreateSemaphoreEx(name, initial, maximum, &handle_);
  if (e != RTK_OK) {
    handle_ = 0;
    ThrowRuntimeException(kernelErrorCode(e), "RtkCreateSemaphoreEx() <%s> failed (Error %d)",
                          name ? name : "", static_cast<int>(e));
  }
}

Semaphore::~Semaphore() {
  if (handle_ != 0) RtkDeleteSemaphore(handle_);
  handle_ = 0;
}

// A timeout and a kernel error both read as false here.
bool Semaphore::tryAcquire(unsigned long timeout) { return RtkAcquireSemaphore(handle_, timeout) == RTK_OK; }
void Semaphore::acquire() { RtkAcquireSemaphore(handle_, RTK_WAIT_FOREVER); }
void Semaphore::release() { RtkReleaseSemaphore(handle_); }

}  // namespace Core
}  // namespace KV
