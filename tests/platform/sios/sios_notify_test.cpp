// The network cycle's service: notifications run once activated and only then, in the
// order start, ready, output release, ready; the consumer sees the images of the
// interface whose cycle runs, which hold each node's frames at plGetNodeInfo's places;
// single calls fail on their fault points; the task classes' names and priorities.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "zr/plk.h"
#include "zr/sim/fault.h"
#include "zr/sim/drive.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/sios.h"
#include "zr/sim/task.h"
#include "zr/symbols.h"

namespace {

constexpr USINT kBus = 3;

// One record is the argument of all three callbacks, so they share the call log and the ready flag
// that on_release sets and on_start clears.
struct Subscriber {
  ZR_IMG_CONSUMER* consumer = nullptr;
  std::string calls;
  // A release answer other than 0 means the output was released; 0 makes the cycle report a
  // release error.
  UDINT ready = 0, release_answer = 1;
  bool always_ready = false;
  UDINT act = 0;
  long put_at = -1;  // an output byte the consumer writes in its cycle
  uint8_t put = 0;
};

extern "C" {
// The consumer is activated here because that works only inside a network cycle. The output is
// written only after a successful activation, since a failed one leaves no image to write to.
void on_start(void* a) {
  auto* s = static_cast<Subscriber*>(a);
  s->calls += 's';
  s->act = _imgConsumerAct(s->consumer);
  if (s->put_at >= 0 && s->act == 0) s->consumer->output[s->put_at] = s->put;
  // Cleared at each start, or the 1 left by the last cycle's release would make this cycle look
  // ready too early.
  s->ready = 0;
}
UDINT on_ready(void* a) {
  auto* s = static_cast<Subscriber*>(a);
  s->calls += 'r';
  return s->always_ready ? 1u : s->ready;
}
UDINT on_release(void* a) {
  auto* s = static_cast<Subscriber*>(a);
  s->calls += 'o';
  s->ready = 1;
  return s->release_answer;
}
}

class SiosNotify : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ZR_PLK_IF_CFG cfg{"IF3", kBus, 400, 2, 1, 0};
    ASSERT_EQ(zr_plk_add_interface(&cfg), PL_OK);
    ASSERT_EQ(zr_plk_add_node(kBus, 2, FALSE), PL_OK);
    // The name must match the one in subscribe, which ties the notification to this consumer.
    s.consumer = _imgConsumerAlloc("Img");
    ASSERT_NE(s.consumer, nullptr);
  }
  void TearDown() override {
    // Faults are cleared before the reset so that none armed by a test is left for the next.
    zr_fault_clear_all();
    zr_platform_reset();
  }
  // The 2 is the kind that zr_sios_notification_kind gives back. A return of 0 means no
  // subscription.
  UDINT subscribe(Subscriber& sub) {
    return _siosSubscribeNotification("Img", 2, on_start, &sub, on_ready, &sub, on_release, &sub, 1);
  }
  Subscriber s;
};

TEST_F(SiosNotify, ANotificationRunsOnceActivatedInTheOrderOfTheCycle) {
  EXPECT_EQ(_imgConsumerAlloc("Img"), s.consumer) << "one consumer per name";
  EXPECT_EQ(_imgConsumerAct(s.consumer), 1u) << "outside a network cycle";
  const UDINT h = subscribe(s);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(zr_sios_notification_kind(h), 2u);
  EXPECT_EQ(zr_sios_network_cycle(kBus), ZR_SIOS_CYCLE_IDLE);
  EXPECT_EQ(s.calls, "") << "not yet activated";
  // A handle that was not given out is refused, and the notification of h stays as it was.
  EXPECT_NE(_siosActivateNotification(h + 1), 0u);
  ASSERT_EQ(_siosActivateNotification(h), 0u);
  EXPECT_EQ(zr_sios_network_cycle(kBus), 0u);
  // Start clears ready, the first poll answers 0, the release sets it to 1 and the second poll
  // answers 1.
  EXPECT_EQ(s.calls, "sror");
  EXPECT_EQ(s.act, 0u);
  EXPECT_EQ(s.consumer->input, zr_sios_image(kBus, FALSE));
  EXPECT_EQ(s.consumer->output, zr_sios_image(kBus, TRUE));
  EXPECT_EQ(zr_sios_activations(), 1u);
  EXPECT_NE(zr_sios_image(kBus + 1, FALSE), s.consumer->input) << "an image pair per interface";

  s.always_ready = true;
  // The first poll already answers 1, before any output was released, and the cycle reports that
  // as early.
  EXPECT_EQ(zr_sios_network_cycle(kBus), ZR_SIOS_CYCLE_EARLY);
  s.always_ready = false;
  s.release_answer = 0;
  // The poll before the release is in order again, so the answer 0 of on_release is the only cause
  // left.
  EXPECT_EQ(zr_sios_network_cycle(kBus), ZR_SIOS_CYCLE_RELEASE);

  EXPECT_NE(_siosUnsubscribeNotification(h + 1), 0u);
  EXPECT_EQ(_siosUnsubscribeNotification(h), 0u);
  EXPECT_EQ(zr_sios_notification_count(), 0u);
  EXPECT_EQ(zr_sios_network_cycle(kBus), ZR_SIOS_CYCLE_IDLE);
}

TEST_F(SiosNotify, TheImagesHoldTheNodesFramesAtTheirPlaces) {
  uint32_t info[10] = {};
  ASSERT_EQ(plGetNodeInfo("IF3.ST2", info), PL_OK);
  const uint32_t status = 0xA55A1234;
  zr_drive_set_status(kBus, 2, 1, status);
  // Nothing is subscribed in this test; the images are exchanged all the same. Two cycles are
  // needed because the node's answer reaches the input image one cycle late.
  zr_sios_network_cycle(kBus);  // the node frames its status
  zr_sios_network_cycle(kBus);  // which the next cycle's input image holds
  uint32_t got = 0;
  // info[2] is where the node's input frame starts in the image. The bytes are copied because that
  // place need not be aligned for a 32-bit read.
  std::memcpy(&got, zr_sios_image(kBus, FALSE) + info[2] + 76 + 12, 4);
  EXPECT_EQ(got, status);
}

// A node's to-drive frame in a network cycle: the consumer's bytes of the output image
// and, beside them, what a task class's cyclic entry copied into the frame since the
// last cycle (before, the image sent zeros over the entry's bytes).
extern "C" void sees_frame(void* c, zr_drive_node_view* v) { std::memcpy(c, v->to_drive, 64); }

TEST_F(SiosNotify, TheOutputImageCarriesTheCyclicEntriesOfTheNode) {
  uint8_t seen[64] = {};
  const ZR_DRIVE_BEHAVIOUR b{nullptr, nullptr, &sees_frame, seen};
  ASSERT_EQ(zr_drive_set_behaviour(kBus, 2, &b), 0u);
  uint32_t info[10] = {};
  ASSERT_EQ(plGetNodeInfo("IF3.ST2", info), PL_OK);
  int32_t set = 0;
  UDINT ce = 0;
  // The four bytes at 44 of the node's output frame are bound to set, which must live as long as
  // the entry is stepped.
  ASSERT_EQ(plCECreate("%QBPL3.2.44:SINT[4]", &set, 1, &ce), PL_OK);
  s.always_ready = true;
  // info[0] is where the node's output frame starts in the image, so the consumer writes the
  // frame's byte 0, well away from the entry's bytes 44 to 47.
  s.put_at = static_cast<long>(info[0]);
  const UDINT h = subscribe(s);
  ASSERT_EQ(_siosActivateNotification(h), 0u);
  // The values change every byte between rounds, so a stale frame would show. For 0x01020304 the
  // consumer's byte is 0x04, for -7 it is 0xF9.
  for (int32_t v : {0x01020304, -7, 99}) {
    set = v;
    // The step must come before the network cycle: the cycle sends what the frame holds at that
    // moment.
    zr_taskclass_step(1);  // the entry's output copied into the frame
    s.put = static_cast<uint8_t>(v);
    zr_sios_network_cycle(kBus);
    int32_t got = 0;
    std::memcpy(&got, seen + 44, 4);
    EXPECT_EQ(got, v) << "the cyclic entry's bytes";
    EXPECT_EQ(seen[0], static_cast<uint8_t>(v)) << "the consumer's byte";
  }
}

TEST_F(SiosNotify, SingleCallsFailOnTheirPoints) {
  // The count of 1 makes just the next call fail, so each point is tested by a failing call and,
  // for most, the same call succeeding after it.
  zr_fault_arm("sios.imgalloc", 1);
  EXPECT_EQ(_imgConsumerAlloc("Img"), nullptr);
  EXPECT_EQ(_imgConsumerAlloc("Img"), s.consumer) << "only the one call";
  zr_fault_arm("sios.subscribe", 1);
  EXPECT_EQ(subscribe(s), 0u);
  const UDINT h = subscribe(s);
  zr_fault_arm("sios.activate", 1);
  EXPECT_NE(_siosActivateNotification(h), 0u);
  ASSERT_EQ(_siosActivateNotification(h), 0u);
  zr_fault_arm("sios.imgact", 1);
  zr_sios_network_cycle(kBus);
  EXPECT_EQ(s.act, 1u);
  EXPECT_EQ(s.consumer->input, nullptr) << "the failed activation set no image";
  zr_fault_arm("sios.unsubscribe", 1);
  // The refused call leaves the notification subscribed, which gives the reset at the end
  // something to remove.
  EXPECT_NE(_siosUnsubscribeNotification(h), 0u);
  EXPECT_EQ(_siosGetTickUsec(), 400u);
  zr_sios_set_tick_usec(800);
  EXPECT_EQ(_siosGetTickUsec(), 800u);
  zr_fault_arm("sios.tick", 1);
  // A tick of 0 is how this call reports failure, as it has no status to return.
  EXPECT_EQ(_siosGetTickUsec(), 0u);
  zr_platform_reset();
  EXPECT_EQ(_siosGetTickUsec(), 400u);
  EXPECT_EQ(zr_sios_notification_count(), 0u) << "a reset ends every notification";
}

TEST_F(SiosNotify, TaskClassesAndTheDataTypeMutex) {
  char name[16];
  // Class numbers run from 1 to 8; 0 and 9 are the nearest ones outside and give null.
  ASSERT_NE(_TcNo2Name(1, name, sizeof name), nullptr);
  EXPECT_STREQ(name, "Cyclic #1");
  EXPECT_EQ(_TcNo2Name(0, name, sizeof name), nullptr);
  EXPECT_EQ(_TcNo2Name(9, name, sizeof name), nullptr);
  // The priority falls by one with each class, 255 minus its number: 254 for class 1 and 247 for
  // class 8.
  EXPECT_EQ(_TcInfoGetCyclicPriority(_TcGetHandle("Cyclic #1")), 254u);
  EXPECT_EQ(_TcInfoGetCyclicPriority(_TcGetHandle("Cyclic #8")), 247u);
  // The whole name must match, so text after the number is refused as well.
  for (const char* bad : {"Cyclic #9", "Cyclic #1x", "Cyclic", ""}) EXPECT_EQ(_TcGetHandle(bad), nullptr) << bad;
  EXPECT_EQ(_TcInfoGetCyclicPriority(nullptr), 0u);
  zr_fault_arm("sios.tcname", 1);
  EXPECT_EQ(_TcNo2Name(1, name, sizeof name), nullptr);
  zr_fault_arm("sios.tchandle", 1);
  EXPECT_EQ(_TcGetHandle("Cyclic #1"), nullptr);

  _siosTakeDataTypeMutex();
  EXPECT_EQ(zr_sios_mutex_depth(), 1);
  _siosReleaseDataTypeMutex();
  _siosReleaseDataTypeMutex();  // without its take: nothing
  EXPECT_EQ(zr_sios_mutex_depth(), 0);
  // The total counts takes only and does not fall with a release, unlike the depth.
  EXPECT_EQ(zr_sios_mutex_takes(), 1u);
  EXPECT_EQ(_siosCheckCycleTimeOn(), 1u);
  for (const char* f : {"_siosSubscribeNotification", "_imgConsumerAct", "_TcInfoGetCyclicPriority"}) {
    UDINT a = 0;
    EXPECT_EQ(sysSymFindByName(f, &a, nullptr), 0u) << f;
  }
}

}  // namespace
