// The signature audit event (type 0x4090F003), one per outcome of a signature request,
// from a pool of 20 (blocks of 10 beyond), posted at "kest.Com.Event" for the registry
// of the signature service. Record, in order: "desc" ("ESignature"), "op" (the user
// name), "map" (the registry's instance name, "" without one), "typ", "err" (the
// status), "act" (the action ID), "typt" ("OK", "FAIL", "ABORT", "FATAL"), "id" (the
// signature's ident) and "cmt" (the comment).
#pragma once
#include <cstdint>
#include "kest/EventPool.hpp"
#include "kest/platform/Event.hpp"
#include "kest/platform/Pointer.hpp"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace User {

class SignatureEvent : public kest::Event {
 public:
  static constexpr uint32_t kType = 0x4090F003u;
  enum TypeEnum : int32_t { TYPE_OK = 0, TYPE_FAIL = 1, TYPE_ABORT = 2, TYPE_FATAL = 3 };
  static const char* typeText(int32_t type);

  void dispose() override;
  bool isOfType(unsigned long type) override { return type == kType; }
  void getEventData(ISerializer& serializer) override;
  bool finish() override;

  // The three texts go into the one buffer, each ended by a NUL.
  void setData(int32_t status, TypeEnum type, int32_t action, llvm::StringRef op, llvm::StringRef id,
               llvm::StringRef comment);

 private:
  int32_t status_ = 0;
  TypeEnum type_ = TYPE_OK;
  int32_t action_ = 0;
  uint32_t idAt_ = 1;
  uint32_t commentAt_ = 2;
  llvm::SmallVector<char, 100> buffer_;
};

using SignatureEventPool = EventPool<SignatureEvent, 20, 10>;

struct SignatureEventSender {
  // Without an event service, or when the post is refused, the event goes back to the
  // pool and nothing is sent.
  static void sendEvent(const Tavik::Pointer<IRegistry>& registry, SignatureEvent::TypeEnum type, llvm::StringRef id,
                        llvm::StringRef op, llvm::StringRef comment, int32_t action, int32_t status);
  static SignatureEventPool& pool();
};

}  // namespace User
}  // namespace kest
