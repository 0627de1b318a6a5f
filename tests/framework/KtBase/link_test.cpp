// Links: the status of every kind of link word pair, the immutable-link policy over
// changing links with its status receiver, the conversion into a registry, and links
// whose registry went away.
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/Link.hpp"
#include "kest/Service.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {
constexpr uint32_t K = kest::kLinkIntegrityConstant;
uint32_t wordOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
KsComIdentType linkTo(uint32_t w) { return KsComIdentType{{w, w ^ K}}; }

struct Receiver : kest::IStatusReceiver {
  std::vector<int32_t> calls;  // the status set, or 0 for clearStatus
  void setStatus(int32_t s) override { calls.push_back(s); }
  void clearStatus() override { calls.push_back(0); }
};

class Component : public kest::ServiceBase<kest::IComponentService> {
 public:
  Component() : ServiceBase("kest.Test.Component") {}
  bool isActive() override { return true; }
};
}  // namespace

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    kest::IComService* com = kest::kestCom::tryGetSafe();
    Tavik::Pointer<KV::IAbstractService> f;
    com->findService(f, "kest.Com.Factory", KV::kServiceKind);
    factory_ = kest::serviceCast<kest::IRegistryFactory>(f);
    ASSERT_TRUE(factory_);
  }
  Tavik::Pointer<kest::IRegistry> newRegistry(const char* name) {
    Tavik::Pointer<kest::IRegistry> r;
    factory_->create(r, name, 1);
    EXPECT_TRUE(r);
    EXPECT_GE(GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(r), nullptr), 0);
    return r;
  }
  void dropRegistry(Tavik::Pointer<kest::IRegistry>& r) {
    GetServiceRegistry()->unregisterService(Tavik::Pointer<kest::IService>(r));
    EXPECT_EQ(r->remove(), 0);
    r.reset();
  }
  Tavik::Pointer<kest::IRegistryFactory> factory_;
};

TEST_F(Links, StatusOfLinkWords) {
  struct Case { uint32_t w0, w1; int32_t status; };
  const Case cases[] = {
      {0, 0, kest::Code::ERR_KSLINK_CORRUPT},                // empty, never assigned link
      {0, K, kest::Code::OK},                                // empty but consistent: passes the word check
      {1, 1 ^ K, kest::Code::ERR_KSLINK_INVALID},            // pseudo-link main
      {2, 2 ^ K, kest::Code::ERR_KSLINK_INVALID},            // pseudo-link default
      {1, 1, kest::Code::ERR_KSLINK_CORRUPT},
      {2, 0, kest::Code::ERR_KSLINK_CORRUPT},
      {0x1000, 0x1000 ^ K, kest::Code::OK},
      {0x1000, 0x1001 ^ K, kest::Code::ERR_KSLINK_CORRUPT},  // overwritten check word
  };
  for (const auto& c : cases) {
    KsComIdentType l{{c.w0, c.w1}};
    EXPECT_EQ(kest::Internal::validateLink(l).word(), c.status) << c.w0 << "/" << c.w1;
    EXPECT_EQ(kest::isLinkValid(&l).word(), c.status);
  }
  EXPECT_EQ(kest::isLinkValid(static_cast<const KsComIdentType*>(nullptr)).word(), kest::Code::ERR_KSLINK_NULL);
  EXPECT_EQ(K, kest::IRegistry::id_.number);
}

TEST_F(Links, ImmutableLinkKeepsFirstValidLinkAndReportsChangesOnce) {
  Receiver rx;
  kest::KsLinkPolicies::ImmutableLink policy(&rx);
  KsComIdentType a = linkTo(0x1000), b = linkTo(0x2000), bad{{5, 5}};
  EXPECT_EQ(policy.check(&bad).word(), kest::Code::ERR_KSLINK_CORRUPT);  // does not use up the first use
  EXPECT_EQ(policy.check(&a).word(), 0);
  EXPECT_EQ(policy.check(&a).word(), 0);
  EXPECT_EQ(policy.check(&b).word(), kest::Code::ERR_KSLINK_CHANGED);
  EXPECT_EQ(policy.check(&b).word(), kest::Code::ERR_KSLINK_CHANGED);
  EXPECT_EQ(policy.check(&a).word(), 0);
  EXPECT_EQ(policy.check(nullptr).word(), kest::Code::ERR_KSLINK_NULL);
  EXPECT_EQ(policy.storedWord(), 0x1000u);
  const std::vector<int32_t> expected = {kest::Code::ERR_KSLINK_CORRUPT, 0, kest::Code::ERR_KSLINK_CHANGED, 0,
                                         kest::Code::ERR_KSLINK_NULL};
  EXPECT_EQ(rx.calls, expected);
}

// The policy as it was before its inline shortcut for an unchanged good link: the full
// check, the store on first use and the report on every call.
class ReferenceImmutableLink {
 public:
  explicit ReferenceImmutableLink(kest::IStatusReceiver* receiver) : receiver_(receiver) {}
  int32_t check(const KsComIdentType* link) {
    int32_t st = link == nullptr ? kest::Code::ERR_KSLINK_NULL : kest::Internal::validateLink(*link).word();
    if (st == 0) {
      if (firstUse_) {
        firstUse_ = false;
        stored_ = link->Internal[0];
      } else if (link->Internal[0] != stored_) {
        st = kest::Code::ERR_KSLINK_CHANGED;
      }
    }
    if (receiver_ != nullptr && st != lastStatus_) {
      if (st < 0) receiver_->setStatus(st);
      else receiver_->clearStatus();
    }
    lastStatus_ = st;
    return st;
  }
  uint32_t stored_ = 0;
  int32_t lastStatus_ = 0;

 private:
  kest::IStatusReceiver* receiver_;
  bool firstUse_ = true;
};

TEST_F(Links, ImmutableLinkAnswersAsTheFullCheckOnRandomLinkSequences) {
  // Good links (word 0 with its check word among them), pseudo-links, broken check
  // words, an empty link and no link, in random order and in runs of the same link.
  KsComIdentType pool[] = {linkTo(0x1000), linkTo(0x2000), linkTo(0), linkTo(1), linkTo(2),
                           {{0x1000, 0x1000}}, {{0, 0}}, {{0x2000, 0x1000 ^ K}}};
  const size_t kinds = sizeof pool / sizeof pool[0];
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    Receiver rx, rxRef;
    kest::KsLinkPolicies::ImmutableLink policy(&rx);
    ReferenceImmutableLink reference(&rxRef);
    for (int step = 0; step < 2000; ++step) {
      const size_t k = rng() % (kinds + 1);
      const KsComIdentType* link = k == kinds ? nullptr : &pool[k];
      const int repeat = 1 + static_cast<int>(rng() % 4);
      for (int r = 0; r < repeat; ++r) {
        ASSERT_EQ(policy.check(link).word(), reference.check(link)) << "seed " << seed << " step " << step;
        ASSERT_EQ(policy.lastStatus(), reference.lastStatus_);
        ASSERT_EQ(policy.storedWord(), reference.stored_);
      }
    }
    EXPECT_EQ(rx.calls, rxRef.calls) << "seed " << seed;
  }
}

TEST_F(Links, FirstInvalidThenValidKeepsTheValidOne) {
  kest::KsLinkPolicies::ImmutableLink policy;
  KsComIdentType pseudo = linkTo(1), b = linkTo(0x2000);
  EXPECT_EQ(policy.check(&pseudo).word(), kest::Code::ERR_KSLINK_INVALID);
  EXPECT_EQ(policy.check(&b).word(), 0);
  EXPECT_EQ(policy.storedWord(), 0x2000u);
}

TEST_F(Links, CastNamesOnlyLiveRegistries) {
  Tavik::Pointer<kest::IRegistry> reg = newRegistry("Press");
  KsComIdentType l = linkTo(wordOf(reg.get()));
  EXPECT_EQ(kest::ksLinkCast(l).get(), reg.get());
  EXPECT_TRUE(kest::ksLinkCast(linkTo(1)).empty());
  EXPECT_TRUE(kest::ksLinkCast(linkTo(2)).empty());
  KsComIdentType corrupt{{l.Internal[0], 0}};
  EXPECT_TRUE(kest::ksLinkCast(corrupt).empty());

  // A service is not a registry, though its word is live.
  Component* c = new Component();
  Tavik::Pointer<kest::IService> held(c);
  ASSERT_GE(kest::kestCom::tryGetSafe()->registerService(held, nullptr), 0);
  EXPECT_TRUE(kest::ksLinkCast(linkTo(wordOf(c))).empty());
  kest::kestCom::tryGetSafe()->unregisterService(held);

  // The registry goes away: its link still passes the word check, but is not followed.
  dropRegistry(reg);
  EXPECT_EQ(kest::Internal::validateLink(l).word(), 0);
  EXPECT_TRUE(kest::ksLinkCast(l).empty());
  held.reset();
  c->remove();
}

TEST_F(Links, EnsureValidAssignsTheRegistry) {
  Tavik::Pointer<kest::IRegistry> reg = newRegistry("Oven");
  KsComIdentType l = linkTo(wordOf(reg.get()));
  Tavik::Pointer<kest::IRegistry> out;
  EXPECT_EQ(kest::Internal::ensureKsLinkIsValid(&l, out).word(), 0);
  EXPECT_EQ(out.get(), reg.get());
  EXPECT_EQ(kest::Internal::ensureKsLinkIsValid(nullptr, out).word(), kest::Code::ERR_KSLINK_NULL);
  KsComIdentType pseudo = linkTo(2);
  EXPECT_EQ(kest::Internal::ensureKsLinkIsValid(&pseudo, out).word(), kest::Code::ERR_KSLINK_INVALID);
  EXPECT_EQ(out.get(), reg.get());  // a failed check leaves the output

  // The registry went away: activation fails with 0xC0910001 after logging 0xC0910005.
  out.reset();
  dropRegistry(reg);
  uint32_t before = zr_diag_count();
  EXPECT_EQ(kest::Internal::ensureKsLinkIsValid(&l, out).word(), kest::Code::ERR_ACTIVATION);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(zr_diag_count(), before + 1);
  zr_diag_record rec;
  ASSERT_TRUE(zr_diag_get(before, &rec));
  EXPECT_EQ(rec.status, kest::Code::ERR_KSLINK_CORRUPT);
  EXPECT_STREQ(rec.source, "kest.Component.Activate");
}

TEST_F(Links, EmptyLinkIsNoticedBeforeItIsChecked) {
  KsComIdentType empty{{0, 0}};
  Tavik::Pointer<kest::IRegistry> out;
  uint32_t before = zr_com_empty_link_notices();
  EXPECT_EQ(kest::Internal::ensureKsLinkIsValid(&empty, out).word(), kest::Code::ERR_KSLINK_CORRUPT);
  EXPECT_EQ(zr_com_empty_link_notices(), before + 1);
  KsComIdentType filled = linkTo(0x1000);
  kest::Internal::ensureKsLinkIsValid(&filled, out);
  EXPECT_EQ(zr_com_empty_link_notices(), before + 1);
}
