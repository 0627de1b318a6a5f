// Query process-variable references: one per name in the server, their states as the
// transfer service moves them, and their count.
#include <gtest/gtest.h>
#include "kest/query/QueryPvReference.hpp"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

class QueryReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ASSERT_EQ(zr_pv_declare_basic("Cnt", &cnt_, ZR_IEC_UDINT), 0u);
    ASSERT_EQ(zr_pv_declare_basic("cnt", &lower_, ZR_IEC_DINT), 0u);
  }
  UDINT cnt_ = 0;
  DINT lower_ = 0;
};

TEST_F(QueryReferences, OnePerExactName) {
  kest::QueryPvReferenceServer server;
  auto a = server.getPvReference("Cnt");
  auto b = server.getPvReference("Cnt");
  auto c = server.getPvReference("cnt");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(server.size(), 2u);
  EXPECT_EQ(a->type(), ZR_IEC_UDINT);
  EXPECT_EQ(c->type(), ZR_IEC_DINT);
  auto missing = server.getPvReference("Missing");
  EXPECT_FALSE(missing->valid());
  EXPECT_EQ(missing->type(), ZR_IEC_BOOL);
  EXPECT_EQ(missing->address(), nullptr);
}

TEST_F(QueryReferences, SuspendKeepsTheAddressInvalidClearsIt) {
  kest::QueryPvReferenceServer server;
  auto r = server.getPvReference("Cnt");
  ASSERT_TRUE(r->valid());
  EXPECT_EQ(r->address(), &cnt_);
  EXPECT_EQ(r->validAddress(), &cnt_);
  r->suspend();
  EXPECT_FALSE(r->valid());
  EXPECT_EQ(r->address(), &cnt_);
  EXPECT_EQ(r->validAddress(), nullptr);  // a writer sees no target while suspended
  zr_pv_refresh("Cnt");  // the service suspends and updates it again
  EXPECT_TRUE(r->valid());
  EXPECT_EQ(r->validAddress(), &cnt_);
  ASSERT_EQ(zr_pv_undeclare("Cnt"), 0u);  // the service invalidates it
  EXPECT_FALSE(r->valid());
  EXPECT_EQ(r->address(), nullptr);
  EXPECT_EQ(r->validAddress(), nullptr);
}

TEST_F(QueryReferences, CountedAndUnregisteredWhenTheLastHolderGoes) {
  struct Probe : kest::QueryPvReference {
    explicit Probe(bool* gone) : QueryPvReference("Cnt"), gone_(gone) {}
    ~Probe() override { *gone_ = true; }
    bool* gone_;
  };
  bool gone = false;
  Tavik::Pointer<kest::QueryPvReference> held;
  {
    Tavik::Pointer<kest::QueryPvReference> p(new Probe(&gone));
    held = p;
  }
  EXPECT_FALSE(gone);
  held.reset();
  EXPECT_TRUE(gone);
  zr_pv_refresh(nullptr);  // no call reaches the destroyed reference
}

}  // namespace
