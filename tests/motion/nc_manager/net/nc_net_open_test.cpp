// The identities and acyclic channels of the drive nodes over the simulated network: the
// node's identifier, its channel, the bus's broadcast and error-output channels opened
// once and taken over by the bus's second module, and the refusals.
#include <gtest/gtest.h>
#include "nc_drive_fixture.hpp"
#include "net/nc_net_open.h"
#include "syslog_logged.hpp"
#include "zr/sim/syslog.h"
#include <string>

namespace {
using zrtest::logged;

// Each test starts from two modules on kBus whose channel handles are all zero, so a handle that
// is non-zero afterwards was opened or taken over by the call under test.
class NcNetOpen : public ::testing::Test, protected NcDriveFixture {
 protected:
  NC_MOD* m2 = nullptr;
  void SetUp() override {
    build(false, true);
    m2 = m->next;
    ASSERT_NE(m2, nullptr);
    for (NC_MOD* x : {m, m2}) {
      x->if_functions = &plk;
      x->bus = kBus;
      nc_acyc(x)->handle = 0;
      nc_acyc(x)->bcast_handle = 0;
      x->err_out_handle = 0;
      nc_acyc(x)->timeout = kAcycTimeoutTicks;
    }
  }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(NcNetOpen, NodesGetIdentifiersAndChannelsTheBusItsChannelsOnce) {
  EXPECT_EQ(nc_net_GetPlActionIdentAllNcMod(l), 0u);
  EXPECT_EQ(m->plk_ident, zr_plk_ident(kBus, 1));
  EXPECT_EQ(m2->plk_ident, zr_plk_ident(kBus, 2));
  EXPECT_EQ(nc_net_AcycOpenAllNcMod(l), 0u);
  EXPECT_NE(nc_acyc(m)->handle, 0u);
  EXPECT_NE(nc_acyc(m2)->handle, nc_acyc(m)->handle);
  EXPECT_NE(nc_acyc(m)->bcast_handle, 0u);
  EXPECT_NE(m->err_out_handle, 0u);
  EXPECT_EQ(nc_acyc(m2)->bcast_handle, nc_acyc(m)->bcast_handle);  // taken over
  EXPECT_EQ(m2->err_out_handle, m->err_out_handle);
  EXPECT_EQ(m->err_number, 0u);
  // The module's own channel reaches its drive.
  ErrorRecord err{};
  const uint16_t v = 7;
  zr_drive_store_put(kBus, kNode, 0, 1052, &v, 2);
  // The 9 would remain if the task never reached the call, so a pass also proves that the exchange
  // ran.
  unsigned r = 9;
  in_task([&] { r = acyc_requ_wait_resp(m, &err, 1052, 0, 0, 2, 1, 0, 0); });
  EXPECT_EQ(r, 0u) << err.Number;
}

struct Refusal {
  const char* device;  // refused by the network
  unsigned protocol;
  // Error numbers expected on the first and the second module; 0 means that the module stays free
  // of errors.
  uint16_t m_err, m2_err;
  uint8_t bcast_unavailable;
  const char* text;
};
class NcNetOpenRefusal : public NcNetOpen, public ::testing::WithParamInterface<Refusal> {};

TEST_P(NcNetOpenRefusal, IsAModuleErrorOrSwitchesBroadcastOff) {
  const Refusal& k = GetParam();
  zr_syslog_clear();
  // The refusal must be armed before the channels are opened; its status PL_ERR_NAME comes back as
  // the module's err_info.
  zr_plk_refuse_open(k.device, PL_ERR_NAME);
  m->plk_protocol = m2->plk_protocol = static_cast<uint8_t>(k.protocol);
  // One failing module is enough for the result 1. A refused broadcast alone leaves it 0, because
  // it only sets bcast_unavailable on both modules.
  EXPECT_EQ(nc_net_AcycOpenAllNcMod(l), k.m_err || k.m2_err ? 1u : 0u);
  EXPECT_EQ(m->err_number, k.m_err);
  EXPECT_EQ(m2->err_number, k.m2_err);
  EXPECT_EQ(m->bcast_unavailable, k.bcast_unavailable);
  EXPECT_EQ(m2->bcast_unavailable, k.bcast_unavailable);
  if (k.m_err) {
    EXPECT_EQ(m->err_info, PL_ERR_NAME);
  }
  if (k.text) {
    EXPECT_TRUE(logged(k.text));
  }
  // With the broadcast refused, the error-output channel must still be opened and reach the second
  // module; for rows with a module error that handle is left unchecked.
  if (!k.m_err && !k.m2_err) {
    EXPECT_NE(m2->err_out_handle, 0u);
  }
}
INSTANTIATE_TEST_SUITE_P(
    Devices, NcNetOpenRefusal,
    ::testing::Values(Refusal{"PL1/1/253", 1, NC_ERR_ACYC_OPEN, 0, 0, "plAcycOpen Error (see info)"},  // module 2 opens the bus
                      Refusal{"PL1/255/253", 1, 0, 0, 1, "'AcycBroadcast' not implemented"},
                      Refusal{"PL1/255/252", 1, NC_ERR_ACYC_OPEN, NC_ERR_ACYC_OPEN, 0, "PL1/255/252"},
                      Refusal{"PL1/255/252", 2, 0, 0, 0, nullptr}));  // later versions take PL1/252/252

TEST_F(NcNetOpen, IdentFailureIsAModuleErrorAndHxrOrFailedModulesAreLeftAlone) {
  m->bus = 9;  // no such bus
  m2->node_kind = 2;  // simulated
  EXPECT_EQ(nc_net_GetPlActionIdentAllNcMod(l), 1u);
  EXPECT_EQ(m->err_number, NC_ERR_GET_IDENT);
  EXPECT_TRUE(logged("PL9/1"));
  EXPECT_TRUE(logged("plAction(GET_IDENT) (see info)"));
  EXPECT_EQ(m2->plk_ident, 0u);
  // The result is 0 although m has already failed: modules with an earlier error and simulated
  // ones are passed over, and the call reports only failures of its own.
  EXPECT_EQ(nc_net_AcycOpenAllNcMod(l), 0u);
  EXPECT_EQ(nc_acyc(m)->handle, 0u);
  EXPECT_EQ(nc_acyc(m2)->handle, 0u);
}
}  // namespace
