// A section reader over nothing, for code that must be handed a reader it does not read
// (a mapping factory that brings its own tables): every group is missing, every
// property absent (its getters give their defaults), and a visit walks nothing.
#pragma once
#include <cstdint>
#include "kest/platform/IConfig.hpp"

namespace zrtest {

class EmptyConfigReader final : public kest::IConfigReader {
 public:
  int32_t enterGroup(const char*) override { return -1; }
  int32_t nextGroup(const char*) override { return -1; }
  void leaveGroup() override {}
  int32_t deleteGroup(const char*) override { return -1; }
  int32_t visit(kest::IConfigVisitor&) override { return 0; }
  kest::IConfigProperty& property(const char*) override { return none_; }

 private:
  class NoProperty final : public kest::IConfigProperty {
   public:
    bool exists() const override { return false; }
    const char* name() const override { return ""; }
    bool getBool(bool f) const override { return f; }
    int32_t getInt32(int32_t f) const override { return f; }
    uint32_t getUint32(uint32_t f) const override { return f; }
    float getFloat32(float f) const override { return f; }
    double getFloat64(double f) const override { return f; }
    const char* getText(const char* f) const override { return f; }
  };
  NoProperty none_;
};

}  // namespace zrtest
