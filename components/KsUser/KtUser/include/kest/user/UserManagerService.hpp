// The user manager service "kest.User" as the core's objects present themselves to it:
// the access-right values and the read views of a user and of a role that the manager
// hands to its queries. Slot orders after the two destructor slots:
// IUserInfo: isActive, isAdmin, userLevel, identifier, name, preferences, userRights,
// role, additionalData. IRoleInfo: identifier, userLevel, userRights, isAdmin.
#pragma once
#include <cstdint>
#include <utility>
#include "kest/platform/IService.hpp"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class IUserManagerService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xC4B4C562u};

  enum UserRightEnum : uint32_t { RIGHT_UNDEFINED = 0, RIGHT_NONE = 1, RIGHT_VIEW = 2, RIGHT_ACTUATE = 3, RIGHT_FULL = 4 };
  static constexpr uint32_t kRightCount = 20;

  using DataPair = std::pair<llvm::StringRef, llvm::StringRef>;

  class IUserInfo {
   public:
    virtual ~IUserInfo() {}
    virtual bool isActive() const = 0;
    virtual bool isAdmin() const = 0;
    virtual int32_t userLevel() const = 0;
    virtual llvm::StringRef identifier() const = 0;
    virtual llvm::StringRef name() const = 0;
    virtual llvm::StringRef preferences() const = 0;
    // Right `index` (below kRightCount; the callers check it).
    virtual UserRightEnum userRights(uint32_t index) const = 0;
    // The identifier of the index-th role; empty beyond the roles held.
    virtual llvm::StringRef role(uint32_t index) const = 0;
    // The index-th additional pair; empty beyond index 9.
    virtual DataPair additionalData(uint32_t index) const = 0;
  };

  class IRoleInfo {
   public:
    virtual ~IRoleInfo() {}
    virtual llvm::StringRef identifier() const = 0;
    virtual int32_t userLevel() const = 0;
    virtual llvm::ArrayRef<UserRightEnum> userRights() const = 0;
    virtual bool isAdmin() const = 0;
  };
};

}  // namespace kest
