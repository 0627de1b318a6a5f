// A module object's high-priority job handed to the idle task of a booted manager: into
// the high-priority FIFO with one message 6 on its way, an upload as message 15, and a
// full FIFO ending the job with 32076.
#include "nc_boot_fixture.hpp"
#include "cmd/nc_action.h"
#include "link/nc_modcmd.h"
#include "nc_util.h"

class NcModCmd : public NcBootFixture {
 protected:
  void SetUp() override {
    NcBootFixture::SetUp();
    installModules();
    if (HasFatalFailure()) return;
    load();
    zr_loader_boot();
    l = list();
    ASSERT_NE(l, nullptr) << logText();
    m = l->first_module;
    e = &m->first_ele[6];
    data = static_cast<uint8_t*>(e->data);
  }
  uint16_t jobError() const { return reinterpret_cast<const ErrorRecord*>(data + NC_MO_HP_ERR)->Number; }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
  NC_OBJ_ELE* e = nullptr;
  uint8_t* data = nullptr;
};

TEST_F(NcModCmd, JobsGoIntoTheHighPriorityFifoUntilItIsFull) {
  e->hp_state = 413;  // an axis setup to save
  const unsigned capacity = 3u * l->module_count;
  for (unsigned i = 0; i < capacity; ++i) {
    e->hp_end = 0;
    transfer_hprio_mod_cmd_to_nc_idle_task(l, m, e, data);
    ASSERT_EQ(e->hp_end, NC_HP_END_HANDED) << i;
  }
  EXPECT_EQ(l->hprio_posted, 1u) << "one message 6 on its way";
  void* entry = nullptr;
  uint16_t next = 0;
  ASSERT_EQ(nc_fifo_get_p_rd_data(l->idle_fifo, &entry, &next), 0u);
  const auto* msg = static_cast<const NC_IDLE_MSG*>(entry);
  EXPECT_EQ(msg->code, 6u);
  EXPECT_EQ(msg->arg2, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e)));
  e->hp_end = 0;
  transfer_hprio_mod_cmd_to_nc_idle_task(l, m, e, data);
  EXPECT_EQ(e->hp_end, NC_HP_END_ENDED);
  EXPECT_EQ(jobError(), 32076u);
}

TEST_F(NcModCmd, UploadGoesAsItsOwnMessage) {
  uint8_t xfer[24] = {6};
  nc_put32(data, MO_XFER, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(xfer)));
  e->hp_state = 606;
  transfer_hprio_mod_cmd_to_nc_idle_task(l, m, e, data);
  EXPECT_EQ(e->hp_end, NC_HP_END_HANDED);
  EXPECT_EQ(l->hprio_posted, 0u) << "not through the high-priority FIFO";
  void* entry = nullptr;
  uint16_t next = 0;
  EXPECT_EQ(nc_fifo_get_p_rd_data(l->idle_fifo, &entry, &next), 1u);
}
