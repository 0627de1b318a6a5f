// The signature service "Sign" of one signature block: `sign` checks the user's
// password at the user manager (tryLoginUser: no session, but the account's lock-out
// applies), compares the user's level with the level of the action (section "ESign" of
// the block's configuration: "Ident", "UserLevel", "Actions"), counts failed attempts
// and rejects the action after "SignAttempts" of them (section "Mgr" of the
// user-management object). Each outcome sends a signature event; `state` hands the
// block each release (1) or rejection (2) once.
//
// Refusals: a service that read no "ESign" section releases nothing (0xC0926005,
// logged once); an unknown or inactive user reads to the caller as a wrong password
// (0xC0926000) while its event keeps 0xC0926001; a correct password of too low a level
// does not clear the failed count, which only a release, an abort or a rejection does.
//
// A check in flight is carried by a SignCheck, the completion context at the manager. A
// service destroyed while one is in flight lets it go: the manager still counts the
// outcome on the account, and the context ends itself when the outcome arrives.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include "kest/Service.hpp"
#include "kest/Status.hpp"
#include "kest/platform/IConfig.hpp"
#include "kest/user/DetachableResult.hpp"
#include "kest/user/Signature/SignatureEvent.hpp"
#include "kest/user/SignatureService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace User {

class Signature;

namespace Internal {
class SignCheck : public DetachableResult {
 public:
  explicit SignCheck(Signature& s) : service_(s) {}
  bool started() override { return true; }
  IAsyncResult* caller = nullptr;

 private:
  void deliver_(EndEnum end, int32_t status) override;
  Signature& service_;
};
}  // namespace Internal

class Signature : public ServiceBase<ISignatureService>, public IConfigCallback {
 public:
  enum StateEnum : int32_t { STATE_NONE = 0, STATE_RELEASED = 1, STATE_REJECTED = 2 };
  static constexpr int32_t kLogEventConfig = statusWord(0xC091000Au);

  explicit Signature(const Tavik::Pointer<IUserManagerService>& manager);
  ~Signature() override;

  void sign(llvm::StringRef user, llvm::StringRef password, llvm::StringRef comment, int32_t action,
            IAsyncResult* result) override;
  void abort(int32_t action) override;
  // The outcome not yet collected (0 none), reset to 0 by reading it.
  int32_t state() { return state_.exchange(STATE_NONE); }
  int32_t action() const { return action_.load(); }

  void onData(const char* name, const char* section, IConfigReader& reader) override;
  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override;
  void onUnregistration(const Tavik::Pointer<IRegistry>& registry) override;

  // Attaches the service to the section "ESign" of `blockConfiguration` and to "Mgr"
  // of the user-management object, and reads both once. 0 or the first refusal.
  Status attachConfiguration(const char* blockConfiguration);
  void detachConfiguration();

  int32_t defaultLevel() const { return defaultLevel_; }
  uint32_t attempts() const { return attempts_.load(); }
  uint32_t failedCount() const { return failed_.load(); }
  const llvm::SmallString<40>& ident() const { return ident_; }

 private:
  friend class Internal::SignCheck;
  void readESign_(IConfigReader& reader);
  void onCompleted_();
  void onFailed_(int32_t status);
  void send_(SignatureEvent::TypeEnum type, int32_t status, llvm::StringRef op, llvm::StringRef comment);
  Tavik::Pointer<IRegistry> registryPointer_() const;
  IAsyncResult* takeCaller_();

  int32_t defaultLevel_ = -1;
  std::atomic<uint32_t> attempts_{3};
  std::atomic<uint32_t> failed_{0};
  std::atomic<int32_t> action_{0};
  std::atomic<int32_t> state_{STATE_NONE};
  IRegistry* plainRegistry_ = nullptr;
  llvm::SmallVector<std::pair<int32_t, int32_t>, 10> actions_;
  llvm::SmallString<40> ident_;
  llvm::SmallString<40> user_;
  llvm::SmallString<60> comment_;
  Tavik::Pointer<IUserManagerService> manager_;
  Internal::SignCheck* check_;
  bool configured_ = false;
  bool refusalLogged_ = false;
  std::string blockConfiguration_;
};

}  // namespace User
}  // namespace kest
