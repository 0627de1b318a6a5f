// The visitor stack with which the alarm definitions, the snippets and the monitor
// configuration read nested configuration groups: the reader's visit talks to one
// ConfigVisitor, which hands every step to the visitor on top of its stack. A visitor
// answers enterGroup with the visitor for that group (itself, a new one, or none to
// skip the group and its contents); leaving a group pops it.
//
// Visitors count themselves with a plain count (one load runs in one context): they
// start at 0, the creator's counted pointer raises it to 1, and the last release
// deletes them.
#pragma once
#include <cstdint>
#include <string>
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IObject.hpp"
#include "kest/platform/Pointer.hpp"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

class IExtendedConfigVisitor : public Tavik::IObject {
 public:
  virtual Tavik::Pointer<IExtendedConfigVisitor> enterGroup(const char* name) = 0;
  virtual bool leaveGroup() = 0;
  virtual bool property(IConfigProperty& property) = 0;
};

using VisitorRef = Tavik::Pointer<IExtendedConfigVisitor>;

// What the visitors read of a property: its key, and its value as text ("" for none).
inline llvm::StringRef propertyKey(IConfigProperty& p) { return llvm::StringRef(p.name() != nullptr ? p.name() : ""); }
inline std::string propertyText(IConfigProperty& p) {
  const char* t = p.getText("");
  return t != nullptr ? t : "";
}

class ExtendedConfigVisitorBase : public IExtendedConfigVisitor {
 public:
  ExtendedConfigVisitorBase() = default;
  ExtendedConfigVisitorBase(const ExtendedConfigVisitorBase&) = delete;
  ExtendedConfigVisitorBase& operator=(const ExtendedConfigVisitorBase&) = delete;

  int32_t acquire() override { return ++count_; }
  int32_t release() override {
    if (--count_ <= 0) {
      delete this;
      return 0;
    }
    return count_;
  }
  VisitorRef enterGroup(const char*) override { return VisitorRef(); }
  bool leaveGroup() override { return true; }
  bool property(IConfigProperty&) override { return true; }

 protected:
  ~ExtendedConfigVisitorBase() override = default;

 private:
  int32_t count_ = 0;
};

class ConfigVisitor final : public IConfigVisitor {
 public:
  explicit ConfigVisitor(VisitorRef root) { stack_.push_back(static_cast<VisitorRef&&>(root)); }
  ~ConfigVisitor() override;
  ConfigVisitor(const ConfigVisitor&) = delete;
  ConfigVisitor& operator=(const ConfigVisitor&) = delete;

  bool enterGroup(const char* name) override;
  bool leaveGroup() override;
  bool property(IConfigProperty& property) override;

 private:
  llvm::SmallVector<VisitorRef, 10> stack_;
};

}  // namespace KsAlarm
}  // namespace kest
