// The alarm session and builder interfaces are called across separately built
// libraries by slot: each operation is reached here through its slot number in the
// virtual table, so a reordered or inserted declaration fails.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "kest/alarm/AlarmSession.hpp"

namespace {

// The overridden operations do nothing but leave their name in this shared string. A test clears
// it, calls one numbered table entry through a raw pointer and compares the name found. Without
// the clearing, an entry that records nothing could pass on the name left by the call before.
// Session operations are expected from slot 0, builder operations from slot 2.
std::string g_called;

// The order of the overrides here has no effect on the slots; an override takes the slot that the
// interface's own declaration order gave it.
class RecordingSession final : public kest::IAlarmSession {
 public:
  bool activate() override { g_called = "activate"; return true; }
  bool reset() override { g_called = "reset"; return true; }
  bool acknowledge() override { g_called = "acknowledge"; return true; }
  uint32_t getId() const override { g_called = "getId"; return 0; }
  uint32_t getState() const override { g_called = "getState"; return 0; }
  void addRef() override { g_called = "addRef"; }
  void release() override { g_called = "release"; }
};

class RecordingBuilder final : public kest::IAlarmBuilder {
 public:
  void addRef() override { g_called = "addRef"; }
  void release() override { g_called = "release"; }
  bool set() override { g_called = "set"; return true; }
  void linkLogEvent(const kest::Log::EventRef&) override { g_called = "linkLogEvent"; }
  void attachString(const char*, const char*) override { g_called = "attachString"; }
  void attachInt32(const char*, int32_t) override { g_called = "attachInt32"; }
  void attachUInt32(const char*, uint32_t) override { g_called = "attachUInt32"; }
  void attachBoolean(const char*, bool) override { g_called = "attachBoolean"; }
  void attachFloat64(const char*, double) override { g_called = "attachFloat64"; }
  // The three overloads share a name, so the recorded text includes the parameter type; otherwise
  // a swap among them would go unnoticed.
  void attachUnitValue(const char*, double, const char*) override { g_called = "attachUnitValue(double)"; }
  void attachUnitValue(const char*, long, const char*) override { g_called = "attachUnitValue(long)"; }
  void attachUnitValue(const char*, unsigned long, const char*) override { g_called = "attachUnitValue(unsigned long)"; }
};

// Slot `i` of the object's virtual table, called with the object as `this`.
template <typename R, typename... A>
R callSlot(void* object, unsigned i, A... args) {
  // Relies on the object's first word being the pointer to its virtual table.
  void** table = *static_cast<void***>(object);
  // The cast checks nothing: R and A must agree with the operation really in that slot, and the
  // object goes first because a member function receives its this pointer as a hidden first
  // argument.
  return reinterpret_cast<R (*)(void*, A...)>(table[i])(object, args...);
}

TEST(AlarmInterfaces, SessionOperationsSitInTheirSlotsBeforeTheDestructors) {
  RecordingSession s;
  // The position in this list is the expected slot number.
  const char* names[] = {"activate", "reset", "acknowledge", "getId", "getState", "addRef", "release"};
  for (unsigned i = 0; i < 7; ++i) {
    g_called.clear();
    // The return type in the call must fit the slot: 0 to 2 return bool, 3 and 4 uint32_t, 5 and 6
    // nothing.
    if (i < 3) callSlot<bool>(&s, i);
    else if (i < 5) callSlot<uint32_t>(&s, i);
    else callSlot<void>(&s, i);
    EXPECT_EQ(g_called, names[i]) << "slot " << i;
  }
}

TEST(AlarmInterfaces, BuilderOperationsFollowTheTwoDestructorSlots) {
  RecordingBuilder b;
  kest::Log::EventRef none;
  g_called.clear(); callSlot<void>(&b, 2); EXPECT_EQ(g_called, "addRef");
  g_called.clear(); callSlot<void>(&b, 3); EXPECT_EQ(g_called, "release");
  g_called.clear(); callSlot<bool>(&b, 4); EXPECT_EQ(g_called, "set");
  // A reference parameter is passed as an address, hence the pointer type in the call.
  g_called.clear(); callSlot<void, const kest::Log::EventRef*>(&b, 5, &none); EXPECT_EQ(g_called, "linkLogEvent");
  g_called.clear(); callSlot<void, const char*, const char*>(&b, 6, "k", "t"); EXPECT_EQ(g_called, "attachString");
  g_called.clear(); callSlot<void, const char*, int32_t>(&b, 7, "k", 1); EXPECT_EQ(g_called, "attachInt32");
  g_called.clear(); callSlot<void, const char*, uint32_t>(&b, 8, "k", 1u); EXPECT_EQ(g_called, "attachUInt32");
  g_called.clear(); callSlot<void, const char*, int>(&b, 9, "k", 1); EXPECT_EQ(g_called, "attachBoolean");
  g_called.clear(); callSlot<void, const char*, double>(&b, 10, "k", 1.0); EXPECT_EQ(g_called, "attachFloat64");
  // Slots 11 to 13 hold the overloads in the order double, long, unsigned long; the template
  // arguments are spelled out so that each call has the parameter types of its slot.
  g_called.clear(); callSlot<void, const char*, double, const char*>(&b, 11, "k", 1.0, "u");
  EXPECT_EQ(g_called, "attachUnitValue(double)");
  g_called.clear(); callSlot<void, const char*, long, const char*>(&b, 12, "k", 1L, "u");
  EXPECT_EQ(g_called, "attachUnitValue(long)");
  g_called.clear(); callSlot<void, const char*, unsigned long, const char*>(&b, 13, "k", 1UL, "u");
  EXPECT_EQ(g_called, "attachUnitValue(unsigned long)");
}

}  // namespace
