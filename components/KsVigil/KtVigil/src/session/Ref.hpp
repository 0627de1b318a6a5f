// A counted reference to one of the alarm core's own counted objects (sessions,
// property sets, attached-value containers and definitions), which count themselves
// through addRef/release. Copying adds a reference, reassignment takes the new object
// before it lets the old one go, destruction and reset release. `adopt` takes over a
// reference the caller already holds.
#pragma once
#include <cstddef>
#include <type_traits>

namespace kest {
namespace KsAlarm {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}       // NOLINT: an empty reference
  explicit Ref(T* p) : p_(p) {
    if (p_ != nullptr) p_->addRef();
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}  // NOLINT
  ~Ref() { reset(); }

  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }

  Ref& operator=(const Ref& o) {
    assign(o.p_);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      T* old = p_;
      p_ = o.p_;
      o.p_ = nullptr;
      if (old != nullptr) old->release();
    }
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  void reset() {
    T* old = p_;
    p_ = nullptr;
    if (old != nullptr) old->release();
  }
  // Hands the reference over to the caller, leaving this one empty.
  T* detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  void assign(T* p) {
    if (p != nullptr) p->addRef();
    T* old = p_;
    p_ = p;
    if (old != nullptr) old->release();
  }
  T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const Ref<T>& a, const Ref<U>& b) { return a.get() != b.get(); }

}  // namespace KsAlarm
}  // namespace kest
