// The signature service of one signature block.
#include "kest/user/Signature/Signature.hpp"
#include <cstring>
#include "kest/ComLookup.hpp"
#include "kest/Log.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/user/UserLog.hpp"

namespace kest {
namespace User {

namespace {
class LevelQuery : public IUserManagerService::IUserQuery {
 public:
  void onStart() override {}
  bool onUser(IUserManagerService::IUserInfo& u, IUserManagerService::IUserData&) override {
    level = u.userLevel();
    return true;
  }
  void onEnd() override {}
  int32_t level = -1;
};

// Visits the groups below "Actions": each group's "ID" and "UserLevel" (values carry
// over to the next group) become one pair when the group is left.
class ActionVisitor : public IConfigVisitor {
 public:
  explicit ActionVisitor(llvm::SmallVectorImpl<std::pair<int32_t, int32_t>>& out) : out_(out) {}
  bool enterGroup(const char*) override {
    ++depth_;
    return true;
  }
  bool leaveGroup() override {
    if (depth_ == 1) out_.emplace_back(id_, level_);
    if (depth_ > 0) --depth_;
    return true;
  }
  bool property(IConfigProperty& p) override {
    if (depth_ != 1) return true;
    if (std::strcmp(p.name(), "ID") == 0) id_ = p.getInt32(0);
    if (std::strcmp(p.name(), "UserLevel") == 0) level_ = p.getInt32(0);
    return true;
  }

 private:
  llvm::SmallVectorImpl<std::pair<int32_t, int32_t>>& out_;
  int32_t id_ = 0, level_ = 0;
  uint32_t depth_ = 0;
};
}  // namespace

void Internal::SignCheck::deliver_(EndEnum end, int32_t status) {
  if (end == END_COMPLETED) {
    service_.onCompleted_();
  } else if (end == END_FAILED) {
    service_.onFailed_(status);
  } else {
    IAsyncResult* c = service_.takeCaller_();
    if (c != nullptr) c->aborted();
  }
}

Signature::Signature(const Tavik::Pointer<IUserManagerService>& manager)
    : ServiceBase<ISignatureService>("Sign"), manager_(manager), check_(new Internal::SignCheck(*this)) {}

Signature::~Signature() {
  check_->detach();
  detachConfiguration();
}

Tavik::Pointer<IRegistry> Signature::registryPointer_() const { return Tavik::Pointer<IRegistry>(plainRegistry_); }

IAsyncResult* Signature::takeCaller_() {
  IAsyncResult* c = check_->caller;
  check_->caller = nullptr;
  check_->busy.store(false);
  return c;
}

void Signature::send_(SignatureEvent::TypeEnum type, int32_t status, llvm::StringRef op, llvm::StringRef comment) {
  SignatureEventSender::sendEvent(registryPointer_(), type, ident_, op, comment, action_.load(), status);
}

void Signature::sign(llvm::StringRef user, llvm::StringRef password, llvm::StringRef comment, int32_t action,
                     IAsyncResult* result) {
  if (result != nullptr) result->started();
  if (state_.load() != STATE_NONE || check_->busy.load()) {
    if (result != nullptr) result->failed(Code::ERR_SIGNATURE_BUSY);
    return;
  }
  if (!manager_) {
    // The library's user manager did not register: nothing can check the password.
    if (result != nullptr) result->failed(kest::Code::COM_NOT_AVAILABLE);
    return;
  }
  user_ = user;
  comment_ = comment;
  action_.store(action);
  if (!configured_) {
    if (!refusalLogged_) {
      refusalLogged_ = true;
      Log::EventRef ev = Log::event(UserLog::convert(Code::ERR_INSUFFICIENT_RIGHTS), kLogEventConfig, "Sign");
      if (ev) {
        ev->attach("ESign");
        ev.send();
      }
    }
    send_(SignatureEvent::TYPE_FAIL, Code::ERR_INSUFFICIENT_RIGHTS, user_, "");
    if (result != nullptr) result->failed(Code::ERR_INSUFFICIENT_RIGHTS);
    return;
  }
  {
    KV::Core::MutexLock l(check_->lock);
    check_->caller = result;
    check_->busy.store(true);
  }
  manager_->tryLoginUser(user, password, check_);
}

void Signature::onCompleted_() {
  LevelQuery q;
  manager_->getUserInfo(user_, q);
  int32_t required = defaultLevel_;
  const int32_t act = action_.load();
  for (auto& a : actions_)
    if (a.first == act) {
      required = a.second;
      break;
    }
  IAsyncResult* c;
  if (q.level >= required) {
    failed_.store(0);
    send_(SignatureEvent::TYPE_OK, 0, user_, comment_);
    int32_t none = STATE_NONE;
    state_.compare_exchange_strong(none, STATE_RELEASED);
    c = takeCaller_();
    if (c != nullptr) c->completed();
    return;
  }
  send_(SignatureEvent::TYPE_FAIL, Code::ERR_INSUFFICIENT_RIGHTS, user_, "");
  c = takeCaller_();
  if (c != nullptr) c->failed(Code::ERR_INSUFFICIENT_RIGHTS);
}

void Signature::onFailed_(int32_t status) {
  uint32_t n = failed_.fetch_add(1) + 1;
  send_(SignatureEvent::TYPE_FAIL, status, user_, "");
  uint32_t limit = attempts_.load();
  IAsyncResult* c;
  if (limit >= 1 && n >= limit) {
    send_(SignatureEvent::TYPE_FATAL, Code::ERR_SIGNATURE_FAILED, user_, "");
    failed_.store(0);
    state_.store(STATE_REJECTED);
    c = takeCaller_();
    if (c != nullptr) c->failed(Code::ERR_SIGNATURE_FAILED);
    return;
  }
  // Callers do not learn which names exist.
  if (status == Code::ERR_USER_NOT_EXISTING) status = Code::ERR_PASSWORD_WRONG;
  c = takeCaller_();
  if (c != nullptr) c->failed(status);
}

void Signature::abort(int32_t action) {
  failed_.store(0);
  action_.store(action);
  state_.store(STATE_REJECTED);
  send_(SignatureEvent::TYPE_ABORT, 0, "", "");
}

void Signature::readESign_(IConfigReader& reader) {
  llvm::StringRef ident = reader.property("Ident").getText("");
  if (!ident.empty())
    ident_ = ident;
  else if (plainRegistry_ != nullptr && plainRegistry_->getInstanceName() != nullptr)
    ident_ = plainRegistry_->getInstanceName();
  defaultLevel_ = reader.property("UserLevel").getInt32(-1);
  actions_.clear();
  if (reader.enterGroup("Actions") >= 0) {
    ActionVisitor v(actions_);
    reader.visit(v);
  }
  reader.leaveGroup();
  configured_ = true;
}

void Signature::onData(const char*, const char* section, IConfigReader& reader) {
  if (section != nullptr && std::strcmp(section, "ESign") == 0)
    readESign_(reader);
  else
    attempts_.store(reader.property("SignAttempts").getUint32(3));
}

void Signature::onRegistration(const Tavik::Pointer<IRegistry>& registry) { plainRegistry_ = registry.get(); }

void Signature::onUnregistration(const Tavik::Pointer<IRegistry>&) { plainRegistry_ = nullptr; }

Status Signature::attachConfiguration(const char* blockConfiguration) {
  detachConfiguration();
  auto cfg = kest::Internal::findComService<IConfigService>("kest.Com.Config");
  if (!cfg) return kest::Code::COM_NOT_AVAILABLE;
  blockConfiguration_ = blockConfiguration != nullptr ? blockConfiguration : "";
  Status first = 0;
  const std::pair<const char*, const char*> sections[] = {{blockConfiguration_.c_str(), "ESign"},
                                                          {UserConfigBase::objectName(), "Mgr"}};
  for (auto& s : sections) {
    int32_t st = cfg->registerCallback(s.first, s.second, this);
    IConfigReader* r = cfg->openForReading(s.first, s.second, 0);
    if (r != nullptr) {
      onData(s.first, s.second, *r);
      cfg->closeSection(r);
    } else if (st >= 0) {
      st = statusWord(0xC09003EBu);
    }
    if (st < 0 && first >= 0) first = st;
  }
  return first;
}

void Signature::detachConfiguration() {
  if (blockConfiguration_.empty()) return;
  auto cfg = kest::Internal::findComService<IConfigService>("kest.Com.Config");
  if (cfg) {
    cfg->unregisterCallback(blockConfiguration_.c_str(), "ESign", this);
    cfg->unregisterCallback(UserConfigBase::objectName(), "Mgr", this);
  }
  blockConfiguration_.clear();
}

}  // namespace User
}  // namespace kest
