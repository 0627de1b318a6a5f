// RemovableService: a service still counted when its registry removes it is destroyed by
// the release of its last holder (never before, never twice); every departure advances
// the departure count the holders watch; a removed service is never bound again.
#include <gtest/gtest.h>
#include "kest/Service.hpp"
#include "kest/user/RemovableService.hpp"

namespace {

class IProbe : public kest::IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x7E570001u};
};

class Probe final : public kest::User::RemovableService<IProbe> {
 public:
  explicit Probe(int* destroyed) : RemovableService("Probe"), destroyed_(destroyed) {}
  ~Probe() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// A registry's life of the service: registered (its count), unregistered, let go.
TEST(RemovableService, DestroyedByTheLastReleaseAfterTheRemoval) {
  struct Case {
    int holders;  // counts held by others when the registry removes the service
  };
  for (const Case c : {Case{0}, Case{1}, Case{3}}) {
    int destroyed = 0;
    auto* p = new Probe(&destroyed);
    p->acquire();  // the registry's count
    for (int i = 0; i < c.holders; ++i) p->acquire();
    EXPECT_EQ(p->departures(), 0u);
    p->onUnregistration(Tavik::Pointer<kest::IRegistry>());
    const uint32_t afterUnregistration = p->departures();
    EXPECT_EQ(afterUnregistration, 1u);
    p->release();
    EXPECT_EQ(p->remove(), c.holders) << c.holders;
    if (c.holders == 0) {
      EXPECT_EQ(destroyed, 1);
      continue;
    }
    EXPECT_EQ(destroyed, 0) << "still counted";
    EXPECT_TRUE(p->removed());
    EXPECT_EQ(p->departures(), 2u) << "the removal is a departure too";
    EXPECT_EQ(p->remove(), c.holders) << "a second removal changes nothing";
    for (int i = 0; i < c.holders - 1; ++i) p->release();
    EXPECT_EQ(destroyed, 0) << c.holders;
    p->release();
    EXPECT_EQ(destroyed, 1) << c.holders;
  }
}

// While removed and still held, a weak reference refuses the service (its count after an
// acquire is not positive), and the acquire and release of that look leave the last
// holder's release to destroy it.
TEST(RemovableService, ARemovedServiceIsNotBoundAgain) {
  int destroyed = 0;
  auto* p = new Probe(&destroyed);
  p->acquire();
  EXPECT_EQ(p->remove(), 1);
  kest::WeakServiceRef<IProbe> weak;
  weak.assign(p);
  EXPECT_TRUE(weak.empty());
  EXPECT_EQ(destroyed, 0);
  p->release();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
