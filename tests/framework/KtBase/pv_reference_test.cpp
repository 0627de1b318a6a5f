// Process-variable references: the update rules by behaviour, and safe references
// registered at the transfer service (resolution, module replacement, retry).
#include <gtest/gtest.h>
#include "kest/pv/PvReference.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using kest::PvReference;
using kest::SafePvReference;

// Checks how a variable reference takes updates and decides whether it is valid, first by calling
// update directly and then through the transfer service. The service calls registered references
// back when their variable changes, so those tests declare, remove or refresh simulated variables
// and then look at the reference. SafePvReference registers itself on construction, whereas Watch
// is a plain PvReference registered by hand to count the calls.
TEST(PvReferenceUpdate, ExpectedTypeBehaviour) {
  int x = 0;
  // ZR_IEC_INVALID leaves the expected type open: the first update, here UINT, fixes it, and the
  // later REAL is then a mismatch.
  PvReference any("x", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID);
  EXPECT_FALSE(any.valid());
  EXPECT_FALSE(any.updated());
  EXPECT_EQ(any.address(), nullptr);
  any.update(ZR_IEC_UINT, &x, 2, 1, 0);
  EXPECT_TRUE(any.valid());
  EXPECT_EQ(any.type(), ZR_IEC_UINT);
  any.update(ZR_IEC_REAL, &x, 4, 1, 0);  // another type: not valid, the first type kept
  EXPECT_FALSE(any.valid());
  EXPECT_EQ(any.type(), ZR_IEC_UINT);

  PvReference dint("x", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_DINT);
  // valid and updated are independent: a mismatch still stores the address and sets updated, so
  // the address may be used only after checking valid.
  dint.update(ZR_IEC_REAL, &x, 4, 1, 0);
  EXPECT_FALSE(dint.valid());
  EXPECT_EQ(dint.address(), &x);  // stored all the same
  EXPECT_EQ(dint.length(), 4u);
  EXPECT_TRUE(dint.updated());
  dint.suspend();
  EXPECT_FALSE(dint.updated());
  dint.update(ZR_IEC_DINT, &x, 4, 1, 0);
  EXPECT_TRUE(dint.updated());
  EXPECT_TRUE(dint.valid());
  dint.setInvalid();
  EXPECT_FALSE(dint.valid());

  // With any type allowed, the DINT given here is no condition and is replaced by the REAL of the
  // update.
  PvReference loose("x", kest::PV_REFERENCE_ANY_TYPE, ZR_IEC_DINT);
  loose.update(ZR_IEC_REAL, &x, 4, 1, 0);
  EXPECT_TRUE(loose.valid());
  EXPECT_EQ(loose.type(), ZR_IEC_REAL);
  // 7 is neither of the behaviours used above: such a reference does not become valid and keeps
  // its type, yet takes over elements and first index.
  PvReference odd("x", static_cast<kest::PvReferenceBehaviour>(7), ZR_IEC_DINT);
  odd.update(ZR_IEC_REAL, &x, 4, 9, -1);
  EXPECT_FALSE(odd.valid());
  EXPECT_EQ(odd.type(), ZR_IEC_DINT);
  EXPECT_EQ(odd.elements(), 9u);
  EXPECT_EQ(odd.firstIndex(), -1);
  EXPECT_TRUE(odd.updated());
}

class SafeReference : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    // Bounds 1 to 4 make Arr[2] the C++ element arr_[1] and the first index 1.
    ASSERT_EQ(zr_pv_declare("Arr", arr_, zr_pv_array(zr_pv_basic(ZR_IEC_INT), 1, 4)), 0u);
    ASSERT_EQ(zr_pv_declare_basic("Cnt", &cnt_, ZR_IEC_UDINT), 0u);
  }
  INT arr_[4]{};
  UDINT cnt_ = 0;
};

TEST_F(SafeReference, ResolvedAtRegistrationAndKeptCurrent) {
  SafePvReference cnt("Cnt", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID);
  ASSERT_TRUE(cnt.valid());
  EXPECT_EQ(cnt.type(), ZR_IEC_UDINT);
  EXPECT_EQ(cnt.address(), &cnt_);
  SafePvReference element("Arr[2]", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID);
  EXPECT_EQ(element.address(), &arr_[1]);
  SafePvReference arr("Arr", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID);
  EXPECT_EQ(arr.length(), sizeof(arr_));
  EXPECT_EQ(arr.elements(), 4u);
  EXPECT_EQ(arr.firstIndex(), 1);
  // An unknown name is not final: the reference stays registered and becomes valid once Nope is
  // declared further down.
  SafePvReference none("Nope", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID);
  EXPECT_FALSE(none.valid());

  UDINT other = 0;
  ASSERT_EQ(zr_pv_undeclare("Cnt"), 0u);
  EXPECT_FALSE(cnt.valid());
  ASSERT_EQ(zr_pv_declare_basic("Cnt", &other, ZR_IEC_UDINT), 0u);
  EXPECT_TRUE(cnt.valid());
  EXPECT_EQ(cnt.address(), &other);
  UDINT nope = 0;
  ASSERT_EQ(zr_pv_declare_basic("Nope", &nope, ZR_IEC_UDINT), 0u);
  EXPECT_TRUE(none.valid());

  zr_fault_arm("transfer.register", 1);  // re-initialised under a new name: one retry
  ASSERT_EQ(none.registerToService("Cnt", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_UDINT), 0);
  EXPECT_EQ(none.address(), &other);
  // Two refusals use up both the first attempt and its retry, so the call fails and the reference,
  // valid a moment ago, is no longer valid.
  zr_fault_arm("transfer.register", 2);
  EXPECT_NE(none.registerToService("Cnt", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_UDINT), 0);
  EXPECT_FALSE(none.valid());
}

TEST_F(SafeReference, ReplacedModuleSuspendsThenUpdates) {
  struct Watch : PvReference {
    Watch() : PvReference("Cnt", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID) {}
    int suspends = 0, updates = 0;
    bool updatedWhenSuspended = true;
    // The state is read after the base call, so it shows what a user sees between suspension and
    // the next update.
    void suspend() override { ++suspends; PvReference::suspend(); updatedWhenSuspended = updated(); }
    void update(IEC_TYPE t, void* a, unsigned long s, unsigned long e, long f) override {
      ++updates;
      PvReference::update(t, a, s, e, f);
    }
  } w;
  kest::ITransferService* t = kest::Internal::transferService();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->registerReference(&w), 0);
  // A repeated registration is reported and brings no second update, so the count stays at 1.
  EXPECT_EQ(t->registerReference(&w), kest::ITransferService::ALREADY);
  EXPECT_EQ(w.updates, 1);
  zr_pv_refresh("Cnt");
  EXPECT_EQ(w.suspends, 1);
  EXPECT_FALSE(w.updatedWhenSuspended);
  EXPECT_EQ(w.updates, 2);
  EXPECT_TRUE(w.updated());
  zr_pv_refresh("Arr");  // another variable: untouched
  EXPECT_EQ(w.updates, 2);
  // The service works with a pointer to the local w, so w must be unregistered before it goes out
  // of scope.
  ASSERT_EQ(t->unregisterReference(&w), 0);
  zr_pv_refresh(nullptr);
  EXPECT_EQ(w.updates, 2);
}

TEST_F(SafeReference, FailedRegistrationLeavesItNotValid) {
  // With -1 the refusals do not run out, so the retry fails too; a constructor returns no status,
  // and valid() is where the failure shows.
  zr_fault_arm("transfer.register", -1);
  SafePvReference cnt("Cnt", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID);
  EXPECT_FALSE(cnt.valid());
  zr_fault_clear_all();
}

}  // namespace
