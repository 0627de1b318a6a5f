// A fake of the alarm component's factory and of the local alarm service it makes, for
// tests of components that raise their own alarms: the factory registers one service
// in the registry it is asked for, and the service records every call as text
// ("createOrSetExisting UserLocked", "reset 3", ...) and knows only the alarm names it
// is given. Sessions and builders count themselves; the test reads the counts back.
#pragma once
#include <string>
#include <vector>
#include "kest/Service.hpp"
#include "kest/alarm/VigilService.hpp"

namespace zrtest {

// One log, held by reference, ties these fakes together: the factory hands it to the service it
// registers, and the service hands it to the sessions and builders it makes. Calls are appended as
// text before a name is checked, so refused requests show up too. Constructors and destructors
// move the two live counts, which return to zero once the references given out are released. The
// log must therefore outlive every object made with it, since even a last release writes to it.
struct VigilLog {
  std::vector<std::string> calls;
  int liveSessions = 0;
  int liveBuilders = 0;
};

// The count starts at 1 for whoever receives the session, and the protected destructor leaves
// release() as the way to end it. The count is a plain int, so references must not be taken or
// dropped from several threads at once.
class FakeSession : public kest::IAlarmSession {
 public:
  FakeSession(VigilLog& log, uint32_t id) : log_(log), id_(id) { ++log_.liveSessions; }
  bool activate() override { log_.calls.push_back("activate " + std::to_string(id_)); return true; }
  bool reset() override { log_.calls.push_back("reset " + std::to_string(id_)); return true; }
  bool acknowledge() override { return true; }
  uint32_t getId() const override { return id_; }
  uint32_t getState() const override { return 0; }
  void addRef() override { ++count_; }
  void release() override {
    if (--count_ == 0) delete this;
  }

 protected:
  ~FakeSession() override { --log_.liveSessions; }

 private:
  VigilLog& log_;
  uint32_t id_;
  int count_ = 1;
};

class FakeBuilder : public kest::IAlarmBuilder {
 public:
  explicit FakeBuilder(VigilLog& log) : log_(log) { ++log_.liveBuilders; }
  ~FakeBuilder() override { --log_.liveBuilders; }
  void addRef() override { ++count_; }
  void release() override {
    if (--count_ == 0) delete this;
  }
  bool set() override { log_.calls.push_back("builder.set"); return true; }
  void linkLogEvent(const kest::Log::EventRef&) override { log_.calls.push_back("builder.linkLogEvent"); }
  // Text, int and uint entries carry the value, as in "builder.int Code=-5"; bool and real entries
  // carry the key alone, and unit values leave no entry.
  void attachString(const char* k, const char* t) override { log_.calls.push_back(std::string("builder.string ") + k + "=" + t); }
  void attachInt32(const char* k, int32_t v) override { log_.calls.push_back(std::string("builder.int ") + k + "=" + std::to_string(v)); }
  void attachUInt32(const char* k, uint32_t v) override { log_.calls.push_back(std::string("builder.uint ") + k + "=" + std::to_string(v)); }
  void attachBoolean(const char* k, bool) override { log_.calls.push_back(std::string("builder.bool ") + k); }
  void attachFloat64(const char* k, double) override { log_.calls.push_back(std::string("builder.real ") + k); }
  void attachUnitValue(const char*, double, const char*) override {}
  void attachUnitValue(const char*, long, const char*) override {}
  void attachUnitValue(const char*, unsigned long, const char*) override {}

 private:
  VigilLog& log_;
  int count_ = 1;
};

class FakeVigilService : public kest::ServiceBase<kest::IVigilService> {
 public:
  FakeVigilService(VigilLog& log, std::vector<std::string> names)
      : ServiceBase("kest.Vigil.Service"), log_(log), names_(std::move(names)) {}
  uint32_t getAccess(uint32_t, kest::IRegistry*, bool) override { return 0; }
  int32_t createAndSetNew(const char* name, kest::IAlarmSession** session) override {
    log_.calls.push_back(std::string("createAndSetNew ") + name);
    // As an int32_t this code is negative, so a caller testing for a status below zero sees a
    // failure; the session pointer stays untouched.
    if (!known(name)) return static_cast<int32_t>(0xC0901342u);
    auto* s = new FakeSession(log_, ++ids_);
    // The caller takes over the initial reference. Without an out pointer nobody could release the
    // session, so it is dropped at once and the live count falls back.
    if (session != nullptr) *session = s;
    else s->release();
    return 0;
  }
  int32_t createOrSetExisting(const char* name, uint32_t* id, kest::IAlarmSession** session) override {
    // The id is logged as it came in, before it is overwritten, with 99 for a null pointer: an id
    // of 0 and a session pointer give "createOrSetExisting UserLocked 0 out".
    log_.calls.push_back(std::string("createOrSetExisting ") + name + " " + std::to_string(id ? *id : 99) +
                         (session ? " out" : ""));
    if (!known(name)) return static_cast<int32_t>(0xC0901342u);
    if (id != nullptr) *id = ++ids_;
    return 0;
  }
  int32_t create(const char* name, kest::IAlarmBuilder** builder, kest::IAlarmSession** session) override {
    log_.calls.push_back(std::string("create ") + name + (session ? " out" : ""));
    // A null builder pointer gets the same status as an unknown name.
    if (!known(name) || builder == nullptr) return static_cast<int32_t>(0xC0901342u);
    *builder = giveBuilder ? new FakeBuilder(log_) : nullptr;
    return 0;
  }
  int32_t findSessionByName(const char* name, kest::IAlarmSession** session, uint32_t mode) override {
    log_.calls.push_back(std::string("findSessionByName ") + name + " " + std::to_string(mode));
    if (!active || !known(name)) return static_cast<int32_t>(0xC0901324u);
    *session = new FakeSession(log_, ++ids_);
    return 0;
  }
  int32_t findSessionById(uint32_t, kest::IAlarmSession**, uint32_t) override { return static_cast<int32_t>(0xC0901324u); }

  // When false, create() still answers 0 but hands out a null builder, so a caller's null check
  // can be tested apart from its status check.
  bool giveBuilder = true;
  // When false, findSessionByName() finds nothing, even for a known name.
  bool active = true;

 private:
  bool known(const char* name) const {
    for (auto& n : names_)
      if (n == name) return true;
    return false;
  }
  VigilLog& log_;
  std::vector<std::string> names_;
  // Incremented before use, so the first id is 1; sessions and createOrSetExisting() draw from the
  // same sequence.
  uint32_t ids_ = 0;
};

class FakeVigilFactory : public kest::ServiceBase<kest::IVigilFactory> {
 public:
  FakeVigilFactory(VigilLog& log, std::vector<std::string> names)
      : ServiceBase("kest.Vigil.Factory"), log_(log), names_(std::move(names)) {}
  kest::IVigilService* createAlarmService(kest::IRegistry* registry) override {
    if (registry == nullptr) return nullptr;
    // Logged ahead of registration, so the entry stays even when registering fails and null is
    // returned.
    log_.calls.push_back(std::string("createAlarmService ") + registry->getInstanceName());
    auto* s = new FakeVigilService(log_, names_);
    if (registry->registerService(Tavik::Pointer<kest::IService>(s), this) < 0) {
      s->remove();
      return nullptr;
    }
    last = s;
    return s;
  }
  // The service registered most recently, for a test to switch its flags; a failed registration
  // leaves the earlier value. This plain pointer keeps nothing alive.
  FakeVigilService* last = nullptr;

 private:
  VigilLog& log_;
  std::vector<std::string> names_;
};

}  // namespace zrtest
