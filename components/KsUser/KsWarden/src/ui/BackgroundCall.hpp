// One service call of a screen command run as a job of the communication service's
// background context instead of in the screen's cycle: a password's key is derived
// with hundreds of thousands of rounds, far longer than a cycle may take. The job owns
// a copy of the secret text it hands to the call and wipes it when it ends; its end
// report goes to the command's counted receiver (SharedResult), which the command polls.
#pragma once
#include <functional>
#include <new>
#include "kest/Service.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/user/Wipe.hpp"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace User {
namespace UserIf {

class BackgroundCall final : public IFunction {
 public:
  using Call = std::function<int32_t(llvm::StringRef secret)>;

  // Posts `call` with a copy of `secret`; its status ends `result`. A refused post
  // ends `result` with the refusal at once.
  static void post(Call call, llvm::StringRef secret, IAsyncResult* result) {
    BackgroundCall* job = new (std::nothrow) BackgroundCall(std::move(call), secret);
    IComService* com = kestCom::get();
    int32_t st = job == nullptr ? kest::Code::NULL_POINTER
                 : com == nullptr ? kest::Code::COM_NOT_AVAILABLE
                                  : com->post(job, result, 1u, 0);
    if (st >= 0) return;
    delete job;
    if (result != nullptr) {
      result->started();
      result->failed(st);
    }
  }

  int32_t execute() override {
    const int32_t st = call_(llvm::StringRef(secret_.data(), secret_.size()));
    wipe_();
    return st;
  }
  ~BackgroundCall() override { wipe_(); }

 private:
  BackgroundCall(Call call, llvm::StringRef secret) : call_(std::move(call)), secret_(secret.begin(), secret.end()) {}
  void wipe_() {
    secureWipe(secret_.data(), secret_.capacity());
    secret_.clear();
  }

  Call call_;
  llvm::SmallVector<char, 132> secret_;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
