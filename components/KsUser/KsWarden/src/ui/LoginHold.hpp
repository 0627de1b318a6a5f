// The operator screens' hold on the login service of their link's login block, kept
// from one cycle to the next. The library's own login service (User::LoginService) is
// kept counted: a cycle reads only its departure count (one load) and lets the service
// go in the first cycle that finds it changed, so a service that its registry removed
// meanwhile is destroyed with that release. Any other login service is kept by a weak
// reference, which the communication service clears when the service goes, and counted
// for one cycle's calls only, so that its registry can still destroy it.
//
// A service reaches the hold through a LoginReport made where the registry listener
// reports it (the background context) and taken by the cyclic task: the report's weak
// reference forgets a service that goes meanwhile, and its departure count taken at the
// report tells the bind that the service went and came back in between (it is then
// bound by the later report). The hold is used by the cyclic task only.
#pragma once
#include <cstdint>
#include "kest/Service.hpp"
#include "kest/user/LoginService.hpp"
#include "kest/user/UserLoginService.hpp"

namespace kest {
namespace User {
namespace UserIf {

// The library's own login service behind a service, or null.
inline LoginService* ownLogin(KV::IAbstractService* service) {
  if (service == nullptr || !service->hasInterface(LoginService::ownId_)) return nullptr;
  return static_cast<LoginService*>(static_cast<IUserLoginService*>(service));
}

// A reported login service on its way from the listener to the cyclic task.
struct LoginReport {
  explicit LoginReport(KV::IAbstractService* service) {
    if (LoginService* own = ownLogin(service)) departures = own->departures();
    weak.assign(service);
  }
  WeakServiceRef<IUserLoginService> weak;
  uint32_t departures = 0;
};

// One cycle's use of the held service: the service (null once it went), the library's
// own service when it is that, and for another service the count that keeps it for
// the cycle.
class LoginUse {
 public:
  explicit operator bool() const { return service_ != nullptr; }
  IUserLoginService* get() const { return service_; }
  IUserLoginService* operator->() const { return service_; }
  IUserLoginService& operator*() const { return *service_; }
  LoginService* own() const { return own_; }
  // The published words, inline for the library's own service.
  uint32_t handle() const { return own_ != nullptr ? own_->actUserHandle() : service_->actUserHandle(); }
  int32_t level() const { return own_ != nullptr ? own_->actUserLevel() : service_->actUserLevel(); }
  bool admin() const { return own_ != nullptr ? own_->actAdmin() : service_->actAdmin(); }

 private:
  friend class LoginHold;
  IUserLoginService* service_ = nullptr;
  LoginService* own_ = nullptr;
  Tavik::Pointer<IUserLoginService> counted_;
};

class LoginHold {
 public:
  LoginHold() = default;
  LoginHold(const LoginHold&) = delete;
  LoginHold& operator=(const LoginHold&) = delete;

  // Binds the reported service; FALSE when it went since the report.
  bool take(const LoginReport& report) {
    release();
    Tavik::Pointer<IUserLoginService> service = report.weak.lock();
    if (!service) return false;
    if (LoginService* own = ownLogin(service.get())) {
      if (own->departures() != report.departures) return false;
      own_ = own;
      departures_ = report.departures;
      return true;
    }
    weak_.assign(service.get());
    return !weak_.empty();
  }
  void release() {
    own_.reset();
    weak_.assign(nullptr);
  }

  // The library's own service while it stays where it was found, else null (it is let
  // go once it went). Inline: it is the one step of the usual cycle.
  __attribute__((always_inline)) LoginService* own() {
    LoginService* s = own_.get();
    if (s == nullptr || s->departures() == departures_) return s;
    own_.reset();
    return nullptr;
  }
  // The service for this cycle's calls; empty once it went.
  LoginUse use() {
    LoginUse u;
    if (own_) {
      u.own_ = own();
      u.service_ = u.own_;
      return u;
    }
    u.counted_ = weak_.lock();
    u.service_ = u.counted_.get();
    return u;
  }
  bool empty() { return !use(); }

  // The service counted for one call of a command, or empty once it went.
  Tavik::Pointer<IUserLoginService> lock() const {
    if (own_) {
      if (own_->departures() != departures_) return Tavik::Pointer<IUserLoginService>();
      return Tavik::Pointer<IUserLoginService>(own_.get());
    }
    return weak_.lock();
  }

 private:
  Tavik::Pointer<LoginService> own_;
  uint32_t departures_ = 0;
  WeakServiceRef<IUserLoginService> weak_;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
