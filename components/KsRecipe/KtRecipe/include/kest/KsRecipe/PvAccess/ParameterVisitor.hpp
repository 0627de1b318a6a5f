// What a walk over a process variable reports: every elementary value (ParameterInfo),
// every structure and (tree walk only) every array, to an IParameterVisitor.
// ParameterVisitorBase keeps the depth (0 for the registered variable itself, 1 and
// more inside it) and hands each report to a hook.
#pragma once
#include "kest/Status.hpp"
#include "zr/types.h"

namespace kest {
namespace KsRecipe {

struct ParameterInfo {
  const char* name;      // own name: member name, the trimmed registered name, or the array's name
  const char* fullName;  // the complete variable name, as the platform accepts it
  UDINT address;
  UDINT type;            // IEC type code
  UDINT size;            // bytes
  DINT index;            // element index of an array of elementary values (tree walk); else -1
};

class IParameterVisitor {
 public:
  virtual ~IParameterVisitor() {}
  virtual void visitVariable(const ParameterInfo& info) = 0;
  // name: member name (the registered name at the top, null for an element of an array
  // of structures); index: that element's index, else -1.
  virtual void visitStructureStart(const char* fullName, const char* name, int index) = 0;
  virtual void visitStructureEnd() = 0;
  virtual void visitArrayStart(const char* fullName, const char* name, UDINT count) = 0;
  virtual void visitArrayEnd() = 0;
  // TRUE continues the walk.
  virtual bool visitFailed(const char* name, Status status) = 0;
};

class ParameterVisitorBase : public IParameterVisitor {
 public:
  void visitVariable(const ParameterInfo& info) override {
    ++depth_;
    parameterFound(info);
    --depth_;
  }
  void visitStructureStart(const char* fullName, const char* name, int index) override {
    ++depth_;
    structureBegin(fullName, name, index);
  }
  void visitStructureEnd() override {
    structureEnd();
    --depth_;
  }
  void visitArrayStart(const char* fullName, const char* name, UDINT count) override {
    ++depth_;
    arrayBegin(fullName, name, count);
  }
  void visitArrayEnd() override {
    arrayEnd();
    --depth_;
  }
  bool visitFailed(const char*, Status) override { return true; }

  virtual void parameterFound(const ParameterInfo&) {}
  virtual void structureBegin(const char*, const char*, int) {}
  virtual void structureEnd() {}
  virtual void arrayBegin(const char*, const char*, UDINT) {}
  virtual void arrayEnd() {}

  int32_t depth() const { return depth_; }

 protected:
  int32_t depth_ = -1;
};

}  // namespace KsRecipe
}  // namespace kest
