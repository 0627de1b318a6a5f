// Tavik::Pointer: an intrusive smart pointer over any object with acquire()/release()
// (every Tavik::IObject, and the diagnostic service's log events, which count
// themselves). Copying acquires; reassignment acquires the new object before it
// releases the old one, so self-assignment is harmless; destruction and reset release.
// It may be empty. Functions that hand an object back fill a Pointer passed by
// reference, which stays empty when there is none. One word, like a raw pointer.
#pragma once
#include <cstddef>
#include <type_traits>

namespace Tavik {

template <class T>
class Pointer {
 public:
  Pointer() = default;
  Pointer(std::nullptr_t) {}  // NOLINT: an empty pointer
  Pointer(T* p) : p_(p) {     // NOLINT: acquires p
    if (p_ != nullptr) p_->acquire();
  }
  Pointer(const Pointer& o) : Pointer(o.p_) {}
  Pointer(Pointer&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  Pointer(const Pointer<U>& o) : Pointer(static_cast<T*>(o.get())) {}  // NOLINT
  ~Pointer() { reset(); }

  Pointer& operator=(const Pointer& o) { assign(o.p_); return *this; }
  Pointer& operator=(T* p) { assign(p); return *this; }
  Pointer& operator=(std::nullptr_t) { reset(); return *this; }
  Pointer& operator=(Pointer&& o) noexcept {
    if (this != &o) {
      T* old = p_;
      p_ = o.p_;
      o.p_ = nullptr;
      if (old != nullptr) old->release();
    }
    return *this;
  }

  void reset() {
    T* old = p_;
    p_ = nullptr;
    if (old != nullptr) old->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool empty() const { return p_ == nullptr; }

 private:
  void assign(T* p) {
    if (p != nullptr) p->acquire();
    T* old = p_;
    p_ = p;
    if (old != nullptr) old->release();
  }
  T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Pointer<T>& a, const Pointer<U>& b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const Pointer<T>& a, const Pointer<U>& b) { return a.get() != b.get(); }
template <class T>
bool operator==(const Pointer<T>& a, std::nullptr_t) { return a.get() == nullptr; }
template <class T>
bool operator!=(const Pointer<T>& a, std::nullptr_t) { return a.get() != nullptr; }

}  // namespace Tavik
