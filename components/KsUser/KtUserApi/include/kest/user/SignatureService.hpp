// The electronic signature of one signature block, "Sign" in the block's registry
// (kind 0x300001, number 0xAF658236): an action is released by a second password check
// of a user of the level configured for it, or rejected after the configured number
// of failed attempts or by abort. Slot order after the IService operations: sign,
// abort.
#pragma once
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IService.hpp"
#include "llvm/ADT/StringRef.h"

namespace kest {

class ISignatureService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xAF658236u};

  // The outcome reaches `result` only.
  virtual void sign(llvm::StringRef user, llvm::StringRef password, llvm::StringRef comment, int32_t action,
                    IAsyncResult* result) = 0;
  virtual void abort(int32_t action) = 0;
};

}  // namespace kest
