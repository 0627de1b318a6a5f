// The counted pointer of the user-management core, over users (counted through their
// acquire and release) and roles (through their own count). Copying adds a count,
// dropping one removes it; the object destroys itself when its count falls to 0. The
// counts are atomic, since users and roles are held from the cyclic task, the
// background jobs and the store's notification context at once.
#pragma once
#include <utility>

namespace kest {
namespace User {

template <class T>
class LockPointer {
 public:
  LockPointer() = default;
  LockPointer(T* object) : p_(object) {  // NOLINT: a pointer becomes counted
    if (p_ != nullptr) p_->acquire();
  }
  LockPointer(const LockPointer& o) : LockPointer(o.p_) {}
  LockPointer(LockPointer&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  LockPointer(const LockPointer<U>& o) : LockPointer(static_cast<T*>(o.get())) {}  // NOLINT
  ~LockPointer() { reset(); }
  LockPointer& operator=(LockPointer o) {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() {
    T* p = p_;
    p_ = nullptr;
    if (p != nullptr) p->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const LockPointer& o) const { return p_ == o.p_; }
  bool operator!=(const LockPointer& o) const { return p_ != o.p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace User
}  // namespace kest
