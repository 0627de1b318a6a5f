// The signature audit event, its pool and its sender.
#include "kest/user/Signature/SignatureEvent.hpp"
#include <cstring>
#include "kest/user/LibraryEvents.hpp"

namespace kest {
namespace User {

namespace {

void writeText(ISerializer& s, const char* key, const char* text) {
  s.writeString(key, text, static_cast<uint32_t>(std::strlen(text)));
}
}  // namespace

const char* SignatureEvent::typeText(int32_t type) {
  static const char* const kTexts[] = {"OK", "FAIL", "ABORT", "FATAL"};
  return type >= 0 && type <= 3 ? kTexts[type] : "";
}

void SignatureEvent::setData(int32_t status, TypeEnum type, int32_t action, llvm::StringRef op, llvm::StringRef id,
                             llvm::StringRef comment) {
  status_ = status;
  type_ = type;
  action_ = action;
  buffer_.clear();
  buffer_.append(op.begin(), op.end());
  buffer_.push_back('\0');
  idAt_ = static_cast<uint32_t>(buffer_.size());
  buffer_.append(id.begin(), id.end());
  buffer_.push_back('\0');
  commentAt_ = static_cast<uint32_t>(buffer_.size());
  buffer_.append(comment.begin(), comment.end());
  buffer_.push_back('\0');
}

void SignatureEvent::getEventData(ISerializer& s) {
  writeText(s, "desc", "ESignature");
  writeText(s, "op", buffer_.empty() ? "" : buffer_.data());
  const char* map = registry ? registry->getInstanceName() : nullptr;
  writeText(s, "map", map != nullptr ? map : "");
  s.writeInt("typ", type_);
  s.writeInt("err", status_);
  s.writeInt("act", action_);
  writeText(s, "typt", typeText(type_));
  writeText(s, "id", buffer_.size() > idAt_ ? buffer_.data() + idAt_ : "");
  writeText(s, "cmt", buffer_.size() > commentAt_ ? buffer_.data() + commentAt_ : "");
}

bool SignatureEvent::finish() {
  registry.reset();
  return true;
}

void SignatureEvent::dispose() {
  registry.reset();
  SignatureEventSender::pool().push(*this);
}

SignatureEventPool& SignatureEventSender::pool() { return LibraryStatic<SignatureEventPool>::get(); }

void SignatureEventSender::sendEvent(const Tavik::Pointer<IRegistry>& registry, SignatureEvent::TypeEnum type,
                                     llvm::StringRef id, llvm::StringRef op, llvm::StringRef comment, int32_t action,
                                     int32_t status) {
  SignatureEvent* e = pool().get();
  if (e == nullptr) return;
  e->setData(status, type, action, op, id, comment);
  postPooledEvent(pool(), e, registry);
}

}  // namespace User
}  // namespace kest
