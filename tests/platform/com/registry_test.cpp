// Registries, the registry factory and registration at "kest.Com": notifications to
// services, listeners, watches and tracked references; remove and its busy answer;
// the walk over descendants; the live-object set that stale link words are checked
// against; platform services made absent.
#include <algorithm>
#include "kest/platform/IRegistryFactory.hpp"
#include "support.hpp"

using namespace comtest;

namespace {

// Link words are 32-bit addresses, so a pointer is cut to its low 32 bits. The step through
// uintptr_t is needed because C++ refuses a direct cast from a pointer to a narrower integer. Two
// addresses that differ only above bit 31 would give the same word.
uint32_t wordOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Gives each test a counted pointer to the registry factory on top of the base fixture, plus a
// helper that makes registries and hangs them below a parent.
class ComRegistry : public ComFixture {
 protected:
  // The base set-up comes before the factory look-up. A fatal failure here makes googletest skip
  // the test body, so tests use the factory without checking it again.
  void SetUp() override {
    ComFixture::SetUp();
    factory = findAs<kest::IRegistryFactory>("kest.Com.Factory");
    ASSERT_TRUE(factory);
  }
  // The factory's count is given back before the base class tears down, so this fixture holds no
  // platform object by then.
  void TearDown() override {
    factory.reset();
    ComFixture::TearDown();
  }
  // Creates a registry by name and, when a parent is given, registers it there. Without a parent
  // it is known to the factory alone, which is the state takeBack accepts. Failures use EXPECT
  // because ASSERT cannot return a value, so the result may be null; the caller then holds the
  // count.
  Tavik::Pointer<kest::IRegistry> make(const char* name, kest::IRegistry* parent = nullptr) {
    Tavik::Pointer<kest::IRegistry> r;
    factory->create(r, name, 1);
    EXPECT_TRUE(r) << name;
    if (r && parent) {
      EXPECT_EQ(parent->registerService(r, nullptr), 0);
    }
    return r;
  }
  Tavik::Pointer<kest::IRegistryFactory> factory;
};

}  // namespace

TEST_F(ComRegistry, RootRegistryHoldsTheCommunicationServiceAndPlatformServices) {
  kest::IRegistry* root = GetServiceRegistry();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->getInstanceName(), "kest.Com.Main");
  Tavik::Pointer<KV::IAbstractService> found;
  root->find(found, "kest.Com", 0x300001u);
  ASSERT_TRUE(found);
  // The handle is the address of the IComService part of the object. The found pointer is
  // therefore cast down through IService first, since a base part may lie at another address than
  // the interface compared here.
  EXPECT_EQ(wordOf(static_cast<kest::IComService*>(static_cast<kest::IService*>(found.get()))), KsComHandle());
  EXPECT_TRUE(found->hasInterface(kest::IComService::id_));
  for (const char* name : {"kest.Com.Factory", "kest.Com.Diag", "kest.Com.Event", "kest.Com.Config", "kest.Kitfold",
                           "kest.Faceplate"}) {
    // The same pointer is reused for each name, so a miss has to clear it; otherwise the service
    // of the previous pass would make the check succeed.
    root->find(found, name, 0x300001u);
    EXPECT_TRUE(found) << name;
  }
  for (const char* name : {"kest.Com.Main", "kest.Com.Default"}) {
    // Registries are asked for with 0x300002u where the services above took 0x300001u. The
    // interface check confirms that the answer really is a registry.
    com()->findService(found, name, 0x300002u);
    ASSERT_TRUE(found) << name;
    EXPECT_TRUE(found->hasInterface(kest::IRegistry::id_));
    EXPECT_STREQ(found->getInstanceName(), name);
  }
}

TEST_F(ComRegistry, ComRegistrationNotifiesServiceAndWatchersAndRefusesTakenNames) {
  TestService a("kest.Test.A"), twin("kest.Test.A");
  RecordingRef early, late;
  // Watching a name that nobody holds yet succeeds and assigns nothing; the assignment follows
  // when a service of that name registers.
  ASSERT_EQ(com()->watch("kest.Test.A", 0x300001u, &early), 0);
  EXPECT_TRUE(early.assigned.empty());
  ASSERT_EQ(com()->registerService(&a, nullptr), 0);
  EXPECT_EQ(a.registrations, 1);
  // Registration through com() lands in the root registry, and the service is told which registry
  // took it.
  EXPECT_EQ(a.registry.get(), GetServiceRegistry());
  EXPECT_EQ(early.held, &a);
  ASSERT_EQ(com()->watch("kest.Test.A", 0x300001u, &late), 0);
  EXPECT_EQ(late.held, &a) << "a present service is assigned at once";
  // The twin is another object with the same name. It is refused while the first holds the name,
  // whatever its address.
  EXPECT_LT(com()->registerService(&twin, nullptr), 0);

  Tavik::Pointer<KV::IAbstractService> found;
  com()->findService(found, "kest.Test.A", 0x300001u);
  EXPECT_EQ(found.get(), &a);
  // Gives back the count that the look-up handed out, so the unregistration below runs without a
  // count held by the test.
  found.reset();

  ASSERT_EQ(com()->unregisterService(&a), 0);
  // The service and both watchers hear of the departure: early, enrolled before the registration,
  // and late, enrolled after it.
  EXPECT_EQ(a.unregistrations, 1);
  EXPECT_EQ(early.held, nullptr);
  EXPECT_EQ(late.held, nullptr);
  EXPECT_EQ(early.gone.size(), 1u) << "told once even when watching and tracking";
  com()->findService(found, "kest.Test.A", 0x300001u);
  EXPECT_FALSE(found);
  // A second unregistration is an error, not a silent success.
  EXPECT_LT(com()->unregisterService(&a), 0);
  // Both references live on the stack and com() was given their addresses, so they are taken off
  // before the scope ends.
  com()->untrack(&early);
  com()->untrack(&late);
  // Registration, watches and look-ups must have returned what they took. A count left over would
  // point at a stack object about to vanish.
  EXPECT_EQ(a.count(), 0);
}

TEST_F(ComRegistry, RefusedWatchAndRegistrationAndUntrackEndsReports) {
  TestService a("kest.Test.A");
  RecordingRef ref;
  // The number says how many calls the fault refuses. With 1, the next watch fails and the one
  // after it is judged on its own, here for its null name.
  zr_fault_arm("com.watch", 1);
  EXPECT_LT(com()->watch("kest.Test.A", 0x300001u, &ref), 0);
  EXPECT_LT(com()->watch(nullptr, 0x300001u, &ref), 0);
  zr_fault_arm("com.register", 1);
  EXPECT_LT(com()->registerService(&a, nullptr), 0);
  // The same watch that was refused above is accepted once the fault is used up.
  ASSERT_EQ(com()->watch("kest.Test.A", 0x300001u, &ref), 0);
  ASSERT_EQ(com()->track(&ref), 0);
  // One untrack ends both the watch and the tracking made just before, so neither the arrival nor
  // the departure below reaches the reference.
  ASSERT_EQ(com()->untrack(&ref), 0);
  // Succeeds under the same name as the refused attempt, which shows that a refusal does not
  // occupy the name.
  ASSERT_EQ(com()->registerService(&a, nullptr), 0);
  ASSERT_EQ(com()->unregisterService(&a), 0);
  EXPECT_TRUE(ref.assigned.empty());
  EXPECT_TRUE(ref.gone.empty());
}

TEST_F(ComRegistry, TrackedReferenceHearsOfAServiceLeavingAnyRegistry) {
  auto comp = make("Machine", GetServiceRegistry());
  TestService s("kest.Vigil.Service");
  RecordingRef ref;
  // Tracking takes no name, unlike a watch. The reference is told which service left, even from a
  // registry below the root.
  com()->track(&ref);
  ASSERT_EQ(comp->registerService(&s, nullptr), 0);
  ASSERT_EQ(comp->unregisterService(&s), 0);
  // Stops here on an empty list, because the next line reads its first element.
  ASSERT_EQ(ref.gone.size(), 1u);
  EXPECT_EQ(ref.gone[0], &s);
  com()->untrack(&ref);
  // Takes the registry out of the root, where make() had put it.
  GetServiceRegistry()->unregisterService(comp);
}

TEST_F(ComRegistry, ListenersHearOfPresentAndLaterServicesUntilRemoved) {
  auto r = make("Machine");
  TestService a("A"), b("B"), c("C");
  ASSERT_EQ(r->registerService(&a, nullptr), 0);
  ASSERT_EQ(r->registerService(&b, nullptr), 0);
  RecordingListener l;
  // A new listener is told of the services already present, in order of registration, before
  // addListener returns.
  ASSERT_EQ(r->addListener(&l), 0);
  EXPECT_EQ(l.names, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(r->registerService(&c, nullptr), 0);
  EXPECT_EQ(l.names, (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(r->removeListener(&l), 0);
  // Removing a listener that is no longer enrolled is answered as an error.
  EXPECT_LT(r->removeListener(&l), 0);
  r->unregisterService(&c);
  TestService d("D");
  r->registerService(&d, nullptr);
  // Still A, B and C: neither the departure of C nor the arrival of D was reported after the
  // removal.
  EXPECT_EQ(l.names.size(), 3u);
  // The services live on the stack, so they leave the registry before it is removed.
  for (auto* s : {&a, &b, &d}) r->unregisterService(s);
  // This registry was made without a parent, so the factory takes it back directly; one that is
  // registered somewhere is refused with ZR_COM_ERR_STATE.
  factory->takeBack(r);
  r->remove();
}

TEST_F(ComRegistry, ListenerMayLeaveFromItsOwnCallback) {
  auto r = make("Machine");
  // Removes itself while the registry is still calling it, so the registry's loop over listeners
  // or services must survive a change made in its middle.
  struct Leaver : kest::IServiceCallback {
    kest::IRegistry* reg = nullptr;
    int calls = 0;
    void onService(KV::IAbstractService*) override {
      ++calls;
      reg->removeListener(this);
    }
  } leaver;
  leaver.reg = r.get();
  RecordingListener stays;
  TestService a("A"), b("B");
  r->registerService(&a, nullptr);
  r->registerService(&b, nullptr);
  // A and B are both present, yet the count stays at 1: after the first call the listener is gone
  // and the replay for it must stop.
  ASSERT_EQ(r->addListener(&leaver), 0);
  EXPECT_EQ(leaver.calls, 1) << "told of the first present service, then gone";
  r->addListener(&stays);
  TestService c("C");
  // The arrival of C reaches the remaining listener and not the one that left, so its removal was
  // complete and did not disturb the other.
  r->registerService(&c, nullptr);
  EXPECT_EQ(leaver.calls, 1);
  EXPECT_EQ(stays.names, (std::vector<std::string>{"A", "B", "C"}));
  for (auto* s : {&a, &b, &c}) r->unregisterService(s);
  r->removeListener(&stays);
  factory->takeBack(r);
  r->remove();
}

TEST_F(ComRegistry, RegistrationRefusals) {
  auto parent = make("P", GetServiceRegistry());
  auto child = make("P.C", parent.get());
  auto other = make("Other");
  // Names are checked at registration, so a service with an empty name can exist but is not
  // accepted.
  TestService unnamed("");
  TestService s("S"), sameName("S");
  ASSERT_EQ(parent->registerService(&s, nullptr), 0);
  // Each row gives the target registry, the item and the exact status. The row "itself" uses a
  // registry without a parent, so the rule that an item may have one parent cannot be what refuses
  // it.
  struct Case { const char* what; kest::IRegistry* into; kest::IService* item; int32_t status; } cases[] = {
      {"null item", parent.get(), nullptr, ZR_COM_ERR_NULL},
      {"empty name", parent.get(), &unnamed, ZR_COM_ERR_NAME},
      {"service name taken", parent.get(), &sameName, ZR_COM_ERR_NAME},
      {"registry already has a parent", other.get(), child.get(), ZR_COM_ERR_STATE},
      {"cycle: ancestor below its descendant", child.get(), parent.get(), ZR_COM_ERR_STATE},
      {"itself", other.get(), other.get(), ZR_COM_ERR_STATE},
      {"root registry", other.get(), GetServiceRegistry(), ZR_COM_ERR_STATE},
  };
  // The raw item is wrapped in a counted pointer for the length of one call; the null row gives an
  // empty pointer.
  for (auto& c : cases)
    EXPECT_EQ(c.into->registerService(Tavik::Pointer<kest::IService>(c.item), nullptr), c.status) << c.what;
  // The name S is free in this registry, so the refusal can come from the armed fault alone.
  zr_fault_arm("registry.register", 1);
  EXPECT_EQ(other->registerService(&sameName, nullptr), ZR_COM_ERR_REFUSED);
  // The refused unregistration leaves the service where it was: the second attempt succeeds, and
  // the third finds nothing left to remove.
  zr_fault_arm("registry.unregister", 1);
  EXPECT_EQ(parent->unregisterService(&s), ZR_COM_ERR_REFUSED);
  EXPECT_EQ(parent->unregisterService(&s), 0);
  EXPECT_EQ(parent->unregisterService(&s), ZR_COM_ERR_NOT_FOUND);
}

TEST_F(ComRegistry, ParentChildAndFindByKind) {
  auto p = make("Line", GetServiceRegistry());
  auto c = make("Line.Alarms", p.get());
  Tavik::Pointer<kest::IRegistry> out;
  c->parent(out);
  EXPECT_EQ(out.get(), p.get());
  // The out pointer still holds the previous answer in each of these calls. A hit replaces it and
  // a miss clears it.
  p->child(out, "Line.Alarms");
  EXPECT_EQ(out.get(), c.get());
  p->child(out, "Nope");
  EXPECT_FALSE(out);
  Tavik::Pointer<KV::IAbstractService> found;
  p->find(found, "Line.Alarms", 0x300002u);
  EXPECT_EQ(found.get(), static_cast<KV::IAbstractService*>(c.get()));
  p->find(found, "Line.Alarms", 1);
  EXPECT_FALSE(found) << "services and child registries are separate";
  factory->find(out, "Line.Alarms");
  EXPECT_EQ(out.get(), c.get());
  // Unregistering cuts the link to the parent, while the registry itself lives on through the
  // count held here.
  ASSERT_EQ(p->unregisterService(c), 0);
  c->parent(out);
  EXPECT_FALSE(out);
}

TEST_F(ComRegistry, RemoveAnswersBusyWhileArmedOrWhileChildrenLiveThenLetsEverythingGo) {
  auto p = make("Cell", GetServiceRegistry());
  auto c = make("Cell.Child", p.get());
  bool destroyed = false;
  // Made on the heap with no count kept by the test, so the registry's count is what keeps it
  // alive. The flag tells when it is destroyed.
  auto* owned = new TestService("kest.Component.Service", &destroyed);
  ASSERT_EQ(p->registerService(owned, nullptr), 0);
  RecordingRef ref;
  com()->track(&ref);
  // Taken while the registry is live, because the same word is checked again after the removal.
  const uint32_t word = wordOf(p.get());
  EXPECT_TRUE(zr_com_is_live_object(word));
  EXPECT_TRUE(zr_com_is_live_object(wordOf(static_cast<kest::IService*>(owned))));

  // Exactly 1 is the answer for being in use. The child has to be removed first, and that alone
  // clears the way here.
  EXPECT_EQ(p->remove(), 1) << "a live child keeps it in use";
  ASSERT_EQ(c->remove(), 0);
  // Two refusals are armed, so two calls answer non-zero and the third succeeds. In between, the
  // registry must keep its services, as the flag shows.
  zr_fault_arm("registry.remove", 2);
  EXPECT_NE(p->remove(), 0);
  EXPECT_NE(p->remove(), 0);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(p->remove(), 0);
  EXPECT_TRUE(destroyed) << "an uncounted service is let go with remove";
  EXPECT_EQ(ref.gone.size(), 1u);
  EXPECT_FALSE(zr_com_is_live_object(word)) << "a link word naming it is refused from now on";
  EXPECT_EQ(zr_com_acquire_live_object(word), nullptr);
  Tavik::Pointer<kest::IRegistry> out;
  factory->find(out, "Cell");
  EXPECT_FALSE(out);
  GetServiceRegistry()->child(out, "Cell");
  EXPECT_FALSE(out) << "a removed registry no longer holds its name";
  TestService late("late");
  // The caller's count keeps the removed object valid to call, but it accepts no further services.
  EXPECT_EQ(p->registerService(&late, nullptr), ZR_COM_ERR_STATE);
  // The freed name can be used at once. The address must differ, since the old object still exists
  // through p.
  auto again = make("Cell", GetServiceRegistry());
  EXPECT_NE(again.get(), p.get());
  // The caller still unregisters the removed one from its parent, as recyclers do.
  p->parent(out);
  EXPECT_EQ(out.get(), GetServiceRegistry());
  // Two registries called Cell have been below the root by now; the removed one is taken out by
  // identity, and the new one does not stand in its way.
  EXPECT_EQ(GetServiceRegistry()->unregisterService(p), 0);
  // Repeating remove on a registry already removed answers success, so a caller may do it again.
  EXPECT_EQ(p->remove(), 0);
  com()->untrack(&ref);
  EXPECT_NE(GetServiceRegistry()->remove(), 0) << "root registries never go away";
}

TEST_F(ComRegistry, WalkVisitsDescendantsDepthFirst) {
  auto a = make("A", GetServiceRegistry());
  auto b = make("A.B", a.get());
  auto c = make("A.B.C", b.get());
  auto d = make("A.D", a.get());
  TestService s("not a registry");
  a->registerService(&s, nullptr);
  RecordingListener all, direct, none;
  // With 1 the walk goes down through the levels: A.B, then its child A.B.C, and after that the
  // sibling A.D. Neither the starting registry nor the plain service is reported.
  ASSERT_EQ(a->walk(kest::IRegistry::id_, &all, 1), 0);
  EXPECT_EQ(all.names, (std::vector<std::string>{"A.B", "A.B.C", "A.D"}));
  // With 0 the walk stays with direct children, so A.B.C is left out.
  a->walk(kest::IRegistry::id_, &direct, 0);
  EXPECT_EQ(direct.names, (std::vector<std::string>{"A.B", "A.D"}));
  a->walk(kest::IComService::id_, &none, 1);
  EXPECT_TRUE(none.names.empty());
  // The removed registry was not unregistered from A.B, yet the walk passes over it.
  ASSERT_EQ(c->remove(), 0);
  RecordingListener afterRemove;
  a->walk(kest::IRegistry::id_, &afterRemove, 1);
  EXPECT_EQ(afterRemove.names, (std::vector<std::string>{"A.B", "A.D"}));
  a->unregisterService(&s);
}

TEST_F(ComRegistry, ServiceVisitsTakeOneInterfaceHereOrBelow) {
  auto a = make("SvA", GetServiceRegistry());
  auto b = make("SvA.B", a.get());
  TestService s1("s1"), s2("s2"), s3("s3");
  ASSERT_EQ(a->registerService(&s1, nullptr), 0);
  ASSERT_EQ(a->registerServiceAlt(&s2, nullptr), 0);  // registers like the first
  ASSERT_EQ(b->registerService(&s3, nullptr), 0);
  // The service is already registered here, so its own name is taken, and the second way of
  // registering applies the same rule.
  EXPECT_EQ(a->registerServiceAlt(&s1, nullptr), ZR_COM_ERR_NAME);
  // One visit per row: the interface asked for, whether to descend, and the names expected in
  // order.
  struct Case {
    KV::IfIdentifierType id;
    uint32_t recursive;
    std::vector<std::string> names;
  } cases[] = {
      {kest::IComponentService::id_, 0, {"s1", "s2"}},
      {kest::IComponentService::id_, 1, {"s1", "s2", "s3"}},
      {kest::IRegistry::id_, 1, {}},  // child registries are not services
      {kest::IComService::id_, 1, {}},
  };
  for (const Case& c : cases) {
    RecordingListener seen;
    // Descending adds s3 from SvA.B after the services of SvA itself; without it the visit ends at
    // s1 and s2.
    ASSERT_EQ(a->visitServices(c.id, &seen, c.recursive), 0);
    EXPECT_EQ(seen.names, c.names) << c.recursive;
  }
  EXPECT_EQ(a->visitServices(kest::IService::id_, nullptr, 0), ZR_COM_ERR_NULL);
  for (auto* s : {&s1, &s2}) a->unregisterService(s);
  b->unregisterService(&s3);
}

TEST_F(ComRegistry, FactoryCreatesOnceFindsAnywhereAndTakesBackUnregistered) {
  Tavik::Pointer<kest::IRegistry> r, twin, out;
  factory->create(r, "Conveyor_Config", 0);
  ASSERT_TRUE(r);
  EXPECT_STREQ(r->getInstanceName(), "Conveyor_Config");
  // The factory keeps names unique by itself: neither registry has a parent here. A refusal is
  // told through an empty out pointer.
  factory->create(twin, "Conveyor_Config", 0);
  EXPECT_FALSE(twin) << "the name is taken";
  factory->create(twin, "", 1);
  EXPECT_FALSE(twin);
  zr_fault_arm("factory.create", 1);
  factory->create(twin, "Other", 1);
  EXPECT_FALSE(twin);
  factory->find(out, "Conveyor_Config");
  EXPECT_EQ(out.get(), r.get());

  const uint32_t word = wordOf(r.get());
  // Taking back removes the name from the factory but does not end the registry; remove does that,
  // and afterwards its word is no longer live.
  ASSERT_EQ(factory->takeBack(r), 0);
  EXPECT_LT(factory->takeBack(r), 0);
  factory->find(out, "Conveyor_Config");
  EXPECT_FALSE(out);
  EXPECT_EQ(r->remove(), 0);
  EXPECT_FALSE(zr_com_is_live_object(word));

  // A registered registry cannot be taken back, because its parent still holds it.
  auto registered = make("Registered", GetServiceRegistry());
  EXPECT_EQ(factory->takeBack(registered), ZR_COM_ERR_STATE);
}

TEST_F(ComRegistry, FillLinkCreatesARegistryBelowTheParentAndWritesTheCheckWord) {
  uint32_t link[2] = {0, 0};
  Tavik::Pointer<kest::IRegistry> main(GetServiceRegistry());
  ASSERT_EQ(factory->fillLink(link, main), 0);
  EXPECT_NE(link[0], 0u);
  // The second word is the first one XORed with a constant. XORing it again gives back the first
  // word, so a link that was overwritten or never filled can be told from a real one.
  EXPECT_EQ(link[1], link[0] ^ kest::IRegistry::kLinkIntegrity);
  EXPECT_TRUE(zr_com_is_live_object(link[0]));
  // Turns a bare word into an object with a count of its own, which has to be released by hand
  // below because the result is a plain pointer.
  KV::IAbstractService* obj = zr_com_acquire_live_object(link[0]);
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->hasInterface(kest::IRegistry::id_));
  Tavik::Pointer<kest::IRegistry> parent;
  // The object arrives as its outermost base, so it is cast down step by step; the interface check
  // above is what justifies it.
  static_cast<kest::IRegistry*>(static_cast<kest::IService*>(obj))->parent(parent);
  EXPECT_EQ(parent.get(), GetServiceRegistry());
  obj->release();
  EXPECT_LT(factory->fillLink(nullptr, main), 0);
}

// A named link: the registry of that name below the default registry, made once and
// found again; null and empty names refused, a refused registration leaves no registry.
TEST_F(ComRegistry, NamedLinkMakesTheRegistryOnceBelowTheDefaultRegistry) {
  uint32_t link[2] = {0, 0}, again[2] = {0, 0};
  ASSERT_EQ(zr_com_named_link("Line1", link), 0);
  EXPECT_EQ(link[1], link[0] ^ kest::IRegistry::kLinkIntegrity);
  Tavik::Pointer<kest::IRegistry> found;
  // The registry behind a named link is also known to the factory, and its address is the first
  // link word.
  factory->find(found, "Line1");
  ASSERT_TRUE(found);
  EXPECT_EQ(wordOf(found.get()), link[0]);
  Tavik::Pointer<kest::IRegistry> parent;
  found->parent(parent);
  ASSERT_TRUE(parent);
  EXPECT_STREQ(parent->getInstanceName(), "kest.Com.Default");
  // Asking for the same name again must give the same registry, not a second one.
  ASSERT_EQ(zr_com_named_link("Line1", again), 0);
  EXPECT_EQ(again[0], link[0]);

  EXPECT_EQ(zr_com_named_link(nullptr, link), ZR_COM_ERR_NULL);
  EXPECT_EQ(zr_com_named_link("Line2", nullptr), ZR_COM_ERR_NULL);
  EXPECT_EQ(zr_com_named_link("", link), ZR_COM_ERR_NAME);
  // The fault strikes after the registry was created and before it has a parent. The new registry
  // has to be dropped then, or the factory would still find Line2.
  zr_fault_arm("registry.register", 1);
  EXPECT_LT(zr_com_named_link("Line2", link), 0);
  factory->find(found, "Line2");
  EXPECT_FALSE(found);
}

TEST_F(ComRegistry, FactoryRemoveAnswersPendingWhileBusyThenFreesTheNameInTheParent) {
  Tavik::Pointer<kest::IRegistry> main(GetServiceRegistry());
  Tavik::Pointer<kest::IRegistry> r;
  factory->create(r, "Screen", 1);
  ASSERT_TRUE(r);
  ASSERT_EQ(main->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr), 0);
  // One refusal is armed, so the first removal answers pending and the same call is made again
  // later. The name and the parent link stay until it succeeds.
  zr_fault_arm("registry.remove", 1);
  EXPECT_EQ(factory->remove(r), kest::IRegistryFactory::kRemovePending);
  Tavik::Pointer<kest::IRegistry> still;
  main->child(still, "Screen");
  EXPECT_TRUE(still) << "a pending removal leaves the registry where it is";
  still.reset();
  // A completed removal takes the registry out of both its parent and the factory, which is why
  // both are searched below.
  EXPECT_EQ(factory->remove(r), 0);
  Tavik::Pointer<kest::IRegistry> gone, found;
  main->child(gone, "Screen");
  factory->find(found, "Screen");
  EXPECT_FALSE(gone);
  EXPECT_FALSE(found);
  Tavik::Pointer<kest::IRegistry> again;
  factory->create(again, "Screen", 1);
  EXPECT_TRUE(again) << "the name is free for the next registry";
  EXPECT_LT(factory->remove(main), 0) << "a root registry is never removed";
  // An empty pointer is refused with an error.
  EXPECT_LT(factory->remove(Tavik::Pointer<kest::IRegistry>()), 0);
}

TEST_F(ComRegistry, LiveObjectSetKnowsHandlesRegistriesAndRegisteredServicesOnly) {
  EXPECT_TRUE(zr_com_is_live_object(KsComHandle()));
  EXPECT_TRUE(zr_com_is_live_object(wordOf(GetServiceRegistry())));
  // Zero and small numbers that no object can have as an address are refused like unknown words.
  EXPECT_FALSE(zr_com_is_live_object(0));
  EXPECT_FALSE(zr_com_is_live_object(1));
  EXPECT_FALSE(zr_com_is_live_object(2));
  TestService s("S");
  const uint32_t w = wordOf(static_cast<kest::IService*>(&s));
  // An address of an existing object is not enough: the word becomes live by registration and
  // stops being live when the service is unregistered.
  EXPECT_FALSE(zr_com_is_live_object(w));
  com()->registerService(&s, nullptr);
  EXPECT_TRUE(zr_com_is_live_object(w));
  KV::IAbstractService* got = zr_com_acquire_live_object(w);
  EXPECT_EQ(got, &s);
  EXPECT_EQ(s.count(), 2);  // the registry's and ours
  // The count is given back before the service leaves the registry, as the service itself is on
  // the stack.
  got->release();
  com()->unregisterService(&s);
  EXPECT_FALSE(zr_com_is_live_object(w));
}

TEST_F(ComRegistry, WithdrawnPlatformServiceIsAbsentUntilRepublishedOrReset) {
  RecordingRef ref;
  // The service is already present, so the reference is filled at once; withdrawing empties it and
  // republishing fills it again.
  com()->watch("kest.Com.Diag", 0x300001u, &ref);
  ASSERT_NE(ref.held, nullptr);
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Diag"));
  EXPECT_EQ(ref.held, nullptr);
  EXPECT_FALSE(findAs<kest::IService>("kest.Com.Diag"));
  ASSERT_TRUE(zr_com_republish("kest.Com.Diag"));
  EXPECT_NE(ref.held, nullptr);
  EXPECT_FALSE(zr_com_withdraw("kest.Nothing"));

  // With the communication service itself withdrawn, the handle is 0. The look-up below therefore
  // goes through the root registry and not through com().
  ASSERT_TRUE(zr_com_withdraw("kest.Com"));
  EXPECT_EQ(KsComHandle(), 0u);
  Tavik::Pointer<KV::IAbstractService> found;
  GetServiceRegistry()->find(found, "kest.Com", 0x300001u);
  EXPECT_FALSE(found);
  zr_platform_reset();
  EXPECT_NE(KsComHandle(), 0u);
  EXPECT_NE(ref.held, nullptr) << "weak references of libraries survive a reset";
  // acquire answers the count it has just made, and release undoes it. Taking the same reading
  // after another reset shows whether resets leave counts behind.
  const int32_t count = com()->acquire();
  com()->release();
  zr_platform_reset();
  EXPECT_EQ(com()->acquire(), count) << "resets do not pile up counts";
  com()->release();
  com()->untrack(&ref);
}

TEST_F(ComRegistry, AddressOfAGoneRegistryIsNotSoonReusedSoItsStaleLinkStaysRefused) {
  uint32_t stale;
  {
    auto r = make("Shortlived", GetServiceRegistry());
    // The word is kept past the life of the registry, as a stale link would keep it.
    stale = wordOf(r.get());
    ASSERT_EQ(r->remove(), 0);
    ASSERT_EQ(GetServiceRegistry()->unregisterService(r), 0);
  }  // last count released: the registry is deleted
  // An ordinary heap tends to hand a freed block to the next object of the same size. A stale word
  // would then name a different, live registry, so 200 further registries are made and compared.
  for (int i = 0; i < 200; ++i) {
    auto n = make(("Next" + std::to_string(i)).c_str());
    ASSERT_NE(wordOf(n.get()), stale) << i;
    // Made without a parent, so each one is taken back and removed before the next is created.
    factory->takeBack(n);
    n->remove();
  }
  EXPECT_FALSE(zr_com_is_live_object(stale));
}

TEST_F(ComRegistry, ResetForgetsRegistriesAndCountsEmptyLinkNotices) {
  auto r = make("Gone", GetServiceRegistry());
  const uint32_t w = wordOf(r.get());
  com()->emptyLinkNotice(0);
  EXPECT_EQ(zr_com_empty_link_notices(), 1u);
  zr_platform_reset();
  // The test still holds a count on the registry, so the object exists, but after the reset its
  // word is refused.
  EXPECT_FALSE(zr_com_is_live_object(w));
  EXPECT_EQ(zr_com_empty_link_notices(), 0u);
  Tavik::Pointer<kest::IRegistry> out;
  GetServiceRegistry()->child(out, "Gone");
  EXPECT_FALSE(out);
  r.reset();  // the last count deletes the retired registry
}
