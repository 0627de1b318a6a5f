// The loaded manager brings its drives up itself: the first basis initialisation
// initialises the POWERLINK interface (bus number, identifier, parameters), opens each
// node's acyclic channel and the bus's channels, boots the drives and creates their
// cyclic entries, so that both axes reach network phase 90 without a test doing any of
// the manager's work.
#include "nc_boot_fixture.hpp"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/task.h"

namespace {
class NcNetBoot : public NcBootFixture {
 protected:
  // orv10cfg with the basis and the automatic network initialisation on, the two axes.
  void modules() {
    mb::CfgModule c = basisConfig(10);
    c.plk.push_back({"IF1", {}});
    installConfig(c, axis("X1", 1) + axis("X2", 2));
  }
  void drives() {
    ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
    ASSERT_EQ(zr_plk_add_interface(&ifc), 0u);
    ZR_DRIVE_BOOT_CFG boot{};
    zr_drive_boot_defaults(&boot);
    for (USINT n : {1, 2}) {
      ASSERT_EQ(zr_plk_add_node(1, n, FALSE), 0u);
      ASSERT_EQ(zr_drive_boot_on(1, n, &boot), 0u);
    }
  }
};

TEST_F(NcNetBoot, FirstBasisInitialisationTakesBothDrivesToPhase90) {
  modules();
  if (HasFatalFailure()) return;
  drives();
  load();
  zr_loader_boot();
  MC_NC_LIST* l = list();
  ASSERT_NE(l, nullptr) << logText();
  const UDINT entries = zr_plk_entry_count();
  for (int i = 0; i < 20000 && l->cycle_state != 100; ++i) zr_taskclass_step(l->cyc_task_class);
  ASSERT_EQ(l->cycle_state, 100u) << logText();
  for (int i = 0; i < 30000 && (l->first_module->net_phase != 90 || l->first_module->next->net_phase != 90); ++i)
    zr_taskclass_step(l->cyc_task_class);
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    SCOPED_TRACE(m->node);
    EXPECT_EQ(m->err_number, 0u) << logText();
    EXPECT_EQ(m->netinit_err.Number, 0u) << m->netinit_err.Info << " " << logText();
    EXPECT_EQ(m->bus, 1u);
    EXPECT_EQ(m->plk_ident, zr_plk_ident(1, m->node));
    EXPECT_NE(nc_acyc(m)->handle, 0u);
    EXPECT_NE(m->err_out_handle, 0u);
    EXPECT_EQ(nc_net_mod(m)->info.valid, 1u);
    EXPECT_EQ(m->net_phase, 90u);
  }
  EXPECT_GT(zr_plk_entry_count(), entries) << "the drives' cyclic entries";
  EXPECT_EQ(nc_nwc_rec(l, 0, 0)->sequence, 1u);
}
}  // namespace
