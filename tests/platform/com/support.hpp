// Test doubles for the communication-service tests: a counted service with the
// framework's service semantics, a recording weak reference, listener and job.
#pragma once
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IDataWriter.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace comtest {

// A service as the framework builds them: release never destroys, remove destroys at
// a count of 0 or below; remembers the registry it was registered in.
class TestService : public kest::IComponentService {
 public:
  explicit TestService(std::string name, bool* destroyed = nullptr) : name_(std::move(name)), destroyed_(destroyed) {}
  ~TestService() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }
  int32_t acquire() override { return ++count_; }
  int32_t release() override { return --count_; }
  uint32_t getClassification() const override { return 0x300001u; }
  const char* getInstanceName() const override { return name_.c_str(); }
  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == kest::IComponentService::id_ || id == kest::IService::id_;
  }
  void dumpInfo(kest::IDataWriter&) override {}
  int32_t remove() override {
    int32_t c = count_;
    if (c > 0) return c;
    delete this;
    return c;
  }
  void onRegistration(const Tavik::Pointer<kest::IRegistry>& r) override { registry = r; ++registrations; }
  void onUnregistration(const Tavik::Pointer<kest::IRegistry>&) override { registry.reset(); ++unregistrations; }
  bool isActive() override { return true; }

  int32_t count() const { return count_; }
  Tavik::Pointer<kest::IRegistry> registry;
  int registrations = 0;
  int unregistrations = 0;

 private:
  std::string name_;
  bool* destroyed_;
  std::atomic<int32_t> count_{0};
};

// Records assign/onService as the framework's weak reference would see them.
class RecordingRef : public kest::IServiceRef {
 public:
  void assign(KV::IAbstractService* s) override {
    assigned.push_back(s);
    held = s;
  }
  void onService(KV::IAbstractService* s) override {
    gone.push_back(s);
    if (held == s) held = nullptr;
  }
  std::vector<KV::IAbstractService*> assigned, gone;
  KV::IAbstractService* held = nullptr;
};

class RecordingListener : public kest::IServiceCallback {
 public:
  void onService(KV::IAbstractService* s) override { names.push_back(s->getInstanceName()); }
  std::vector<std::string> names;
};

using zrtest::com;
using zrtest::findAs;

class ComFixture : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  void TearDown() override { zr_platform_reset(); }
};

// Every configuration in the fixture text form (zr_config_dump_text).
inline std::string configDump() {
  uint32_t n = zr_config_dump_text(nullptr, 0);
  std::string s(n + 1, '\0');
  zr_config_dump_text(&s[0], n + 1);
  s.resize(n);
  return s;
}

// A fresh platform and its configuration service.
class ConfigServiceFixture : public ComFixture {
 protected:
  void SetUp() override {
    ComFixture::SetUp();
    cfg = findAs<kest::IConfigService>("kest.Com.Config");
    ASSERT_TRUE(cfg);
  }
  void TearDown() override {
    cfg.reset();
    ComFixture::TearDown();
  }
  Tavik::Pointer<kest::IConfigService> cfg;
};

}  // namespace comtest
