// The multi-axis trace's drive side, cycle by cycle against a simulated drive that traces
// on two channels: the trace list's grouping and its errors, the allocation of the drive
// trace objects, the start that configures, starts, arms and triggers them and polls
// them until they are done, the stop, the upload into a data module or a binary file
// with its header and blocks, and what a failed start or upload leaves behind.
#include "nc_mutrc_fixture.hpp"
#include "nc_mutrc_saved.hpp"
#include "zr/sim/fault.h"
#include "zr/kvm.h"
#include "link/nc_modcmd.h"
#include "data/nc_idle_services.h"
#include "cmd/nc_par_list.h"
#include <fstream>
#include <iterator>

namespace {

using NcMutrc = NcMutrcFixture;
constexpr uint16_t kNoName = 32401;  // the data modules' "no name"

// The trace list without allocation: how the channels group and what ends the build.
TEST_F(NcMutrc, TraceListGroupsChannelsByTheirDriveChannel) {
  uint8_t stranger[64] = {};
  struct Case {
    const char* what;
    std::function<void(NcMutrc&)> arrange;
    uint16_t number;
    uint32_t info;
    unsigned entries, trigger_count;
  };
  const Case cases[] = {
      {"ten channels on one drive channel", [](NcMutrc& t) { for (int i = 0; i < 10; ++i) t.channel(i, t.x2->data, 100 + i); },
       0, 0, 1, 0},
      {"eleven channels on one drive channel", [](NcMutrc& t) { for (int i = 0; i < 11; ++i) t.channel(i, t.x2->data, 100 + i); },
       NC_ERR_MUTRC_TOO_MANY, 10, 1, 0},
      {"a trigger with event 0 is no part of the list",
       [](NcMutrc& t) { t.trigger(t.ax, 111, 0); t.channel(0, t.ax, 111); }, 0, 0, 1, 0},
      {"channels on the trigger's drive channel go to the trigger",
       [](NcMutrc& t) { t.trigger(t.ax, 111, 44); t.channel(3, t.vax_ele->data, 5); t.channel(4, t.x2->data, 112); t.channel(7, t.ax, 111); },
       0, 0, 1, 2},
      {"an NcObject that is no element", [&](NcMutrc& t) { t.channel(0, t.ax, 1); t.channel(5, stranger, 7); },
       NC_ERR_MUTRC_CHANNEL, 5, 1, 0},
      {"an NcObject that is no element, ParID 0", [&](NcMutrc& t) { t.channel(0, t.ax, 1); t.channel(6, stranger, 0); },
       NC_ERR_MUTRC_CHANNEL, 6, 1, 0},
      {"NcObject 0 is no channel", [](NcMutrc& t) { t.channel(0, nullptr, 5); t.channel(1, t.ax, 1); }, 0, 0, 1, 0},
      {"a trigger that is no element", [&](NcMutrc& t) { t.trigger(stranger, 1, 44); t.channel(0, t.ax, 1); },
       NC_ERR_MUTRC_TRIGGER, 0, 0, 0},
      {"no channel", [](NcMutrc& t) { t.channel(0, t.ax, 0); }, NC_ERR_MUTRC_NO_CHANNEL, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(&d->cfg, 0, sizeof d->cfg);
    c.arrange(*this);
    const unsigned r = rzt_cmd_mutrc_init_ncman_config(l, d, 0);
    EXPECT_EQ(r, c.number ? 1u : 0u);
    EXPECT_EQ(d->job_err.Number, c.number);
    EXPECT_EQ(d->job_err.Info, c.info);
    EXPECT_EQ(d->entries, c.entries);
    EXPECT_EQ(d->trigger.count, c.trigger_count);
    EXPECT_EQ(d->poll_reload, 5u * (100000u / 10000u + 1u));
  }
  // the trigger entry's first channel is the first one it records
  std::memset(&d->cfg, 0, sizeof d->cfg);
  trigger(ax, 111, 44);
  channel(2, x2->data, 1);
  channel(4, vax_ele->data, 9);
  channel(6, ax, 111);
  ASSERT_EQ(rzt_cmd_mutrc_init_ncman_config(l, d, 0), 0u);
  EXPECT_EQ(d->trigger.ele, trace_obj(0));
  EXPECT_EQ(d->trigger.first, 4u);
  EXPECT_EQ(d->entry[0].ele, trace_obj(1));
  EXPECT_EQ(d->entry[0].first, 2u);
  EXPECT_EQ(ptr_trace_obj_list_for_nc_object(l, stranger, 1), nullptr);
  EXPECT_EQ(ptr_trace_obj_list_for_nc_object(l, x2->data, 0), trace_obj(1)) << "unchecked: the record's element";
}

// Allocation refuses a channel the drive lacks, a running trace and a busy object, each
// for the trigger and (one number higher, with the channel's index) for a channel.
TEST_F(NcMutrc, AllocationRefusalsAndRelease) {
  struct Case { const char* what; std::function<void()> arrange; uint16_t number; } cases[] = {
      {"channel not on the drive", [&] { m->channel[0].present = 0; }, NC_ERR_MUTRC_TRG_NOT_ENABLED},
      {"already tracing", [&] { *mutrc_trace_state(trace_obj(0)) = 2; }, NC_ERR_MUTRC_TRG_ACTIVE},
      {"busy", [&] { trace_obj(0)->cmd_busy = 1; }, NC_ERR_MUTRC_TRG_NO_CMD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (unsigned as_channel = 0; as_channel < 2; ++as_channel) {
      std::memset(&d->cfg, 0, sizeof d->cfg);
      m->channel[0].present = 1;
      *mutrc_trace_state(trace_obj(0)) = 0;
      trace_obj(0)->cmd_busy = 0;
      if (as_channel) {
        channel(3, x2->data, 1);
        channel(8, ax, 1);
      } else {
        trigger(ax, 1, 44);
        channel(0, ax, 1);
      }
      c.arrange();
      EXPECT_EQ(rzt_cmd_mutrc_init_ncman_config(l, d, 1), 1u);
      EXPECT_EQ(d->job_err.Number, c.number + as_channel);
      EXPECT_EQ(d->job_err.Info, as_channel ? 8u : 0u);
      if (as_channel) mutrc_free_trace_obj(trace_obj(1), 1);
    }
  }
  m->channel[0].present = 1;
  trace_obj(0)->cmd_busy = 0;
  *mutrc_trace_state(trace_obj(0)) = 0;
  ASSERT_EQ(mutrc_allocate_trace_obj(trace_obj(0), l), 0u);
  EXPECT_EQ(trace_obj(0)->cmd_busy, 1u);
  EXPECT_EQ(trace_obj(0)->cmd_pending, 1u);
  EXPECT_EQ(*mutrc_trace_state(trace_obj(0)), 20u);
  mutrc_free_trace_obj(trace_obj(0), 0);
  EXPECT_EQ(trace_obj(0)->cmd_busy, 0u);
  EXPECT_EQ(*mutrc_trace_state(trace_obj(0)), 20u) << "state kept";
  trace_obj(0)->cmd_busy = 1;
  trace_obj(0)->cmd_pending = 5;
  mutrc_free_trace_obj(trace_obj(0), 1);
  EXPECT_EQ(trace_obj(0)->cmd_busy, 1u) << "bit 2 keeps the busy flag";
  EXPECT_EQ(trace_obj(0)->cmd_pending, 0u);
  EXPECT_EQ(*mutrc_trace_state(trace_obj(0)), 0u);
}

// The start that saves: each drive trace object configured (channel entries first, the
// trigger's last with the trigger), 289 to the channel entries and 280 to the trigger,
// armed and triggered through the frames, polled until done, then uploaded into a data
// module of type 31 whose blocks are the drives' in entry order, the trigger's last.
TEST_F(NcMutrc, StartArmsTriggersPollsAndSavesIntoADataModule) {
  timing(0.01f, 0.001f);
  trigger(ax, 111, 44);
  channel(0, ax, 111);
  channel(1, x2->data, 112);
  storage(0, "MTRC1");
  with_cycle_part();
  zr_drive_log_clear(kBus, kNode);
  nc_chan_par_list(m, 1)->count = 7;  // a parameter list of the channel's commands
  ASSERT_EQ(action(304, 601), NC_ACT_OK);
  EXPECT_EQ(d->cfg.status, 20u);
  EXPECT_EQ(l->active_trace, 1u);
  ASSERT_TRUE(cycles_until([&] { return d->net_cmd == 2 || d->job_err.Number; }));
  ASSERT_EQ(d->job_err.Number, 0u);
  const auto reqs = requests();
  std::vector<Req> writes;
  for (const Req& r : reqs) if (r.write) writes.push_back(r);
  const std::vector<unsigned> config_pars = {137, 140, 135, 140, 135, 131, 132, 133, 134, 141, 142, 143, 1062};
  ASSERT_EQ(writes.size(), 2 * config_pars.size() + 2);
  for (size_t i = 0; i < config_pars.size(); ++i) {
    EXPECT_EQ(writes[i].ch, 1u);
    EXPECT_EQ(writes[i].par, config_pars[i]) << i;
    EXPECT_EQ(writes[config_pars.size() + i].ch, 0u) << "the trigger's object last";
    EXPECT_EQ(writes[config_pars.size() + i].par, config_pars[i]) << i;
  }
  EXPECT_EQ(writes[2].value, 112u);
  EXPECT_EQ(writes[4].value, 0u) << "the list of test data closed";
  EXPECT_EQ(writes[5].value, 0u) << "a channel object has no trigger of its own";
  EXPECT_EQ(writes[config_pars.size() + 5].value, 111u);
  EXPECT_EQ(writes[config_pars.size() + 6].value, 44u);
  EXPECT_EQ(writes[2 * config_pars.size()].ch, 1u);
  EXPECT_EQ(writes[2 * config_pars.size()].value, 289u);
  EXPECT_EQ(writes[2 * config_pars.size() + 1].ch, 0u);
  EXPECT_EQ(writes[2 * config_pars.size() + 1].value, 280u);
  EXPECT_EQ(*nc_trace_status_seen(m, 1), 20u);
  EXPECT_EQ(nc_chan_par_list(m, 1)->count, 7u) << "the trace's mark leaves the channel's parameter list alone";
  EXPECT_EQ(d->flags & MUTRC_REQ_POLL, MUTRC_REQ_POLL);
  // arm, the trigger drive's condition, the network trigger, the recording's end
  ASSERT_TRUE(cycles_until([&] { return zr_drive_trace_state(kBus, kNode, 1) == ZR_TRACE_RECORDING; }, 20));
  ASSERT_TRUE(cycles_until([&] { return d->cfg.done || d->cfg.error; }));
  ASSERT_EQ(d->cfg.error, 0u) << d->job_err.Number;
  EXPECT_LE(d->cfg.status, 1u);
  EXPECT_NE(d->cfg.DataObjectIdent, 0u);
  ASSERT_TRUE(cycles_until([&] { return l->active_trace == 0; }));
  EXPECT_EQ(trace_obj(0)->cmd_busy | trace_obj(1)->cmd_busy, 0u) << "both released";
  EXPECT_EQ(l->trace_start_variant, 0u);
  // the module
  const std::vector<uint8_t> b1 = drive_block(kBus, kNode, 1), b0 = drive_block(kBus, kNode, 0);
  ASSERT_EQ(b1.size(), 60u + 10u * 4u);
  const std::vector<uint8_t> saved = saved_trace(l, "MTRC1");
  ASSERT_GE(saved.size(), 144u + b1.size() + b0.size());
  const uint8_t* sec = saved.data();
  EXPECT_EQ(std::memcmp(sec, "MTrcBinDat01\0\0\0\0", 16), 0);
  EXPECT_EQ(nc_get16(sec, 16), 0x8000u);
  EXPECT_EQ(nc_get16(sec, 18), 144u);
  EXPECT_EQ(nc_get16(sec, 20), l->version);
  EXPECT_EQ(nc_get16(sec, 22), 2u);
  EXPECT_EQ(nc_get16(sec, 24), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(sec + 48), "X2");
  EXPECT_STREQ(reinterpret_cast<const char*>(sec + 96), "X1") << "the trigger's block last";
  EXPECT_EQ(std::memcmp(sec + 144, b1.data(), b1.size()), 0);
  EXPECT_EQ(std::memcmp(sec + 144 + b1.size(), b0.data(), b0.size()), 0);
  EXPECT_EQ(d->entry[0].length, b1.size());
  EXPECT_EQ(d->trigger.length, b0.size());
}

// NetTriggerDelay above 0 starts the trigger object with 289 as well (it waits for the
// network trigger) and leaves the others' delay alone; at or below 0 it shifts theirs.
TEST_F(NcMutrc, NetTriggerDelayChoosesTheTriggerObjectsStart) {
  struct Case { float net; unsigned trigger_cmd; float channel_delay; } cases[] = {{0.002f, 289, -0.001f}, {-0.003f, 280, -0.004f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.net);
    std::memset(&d->cfg, 0, sizeof d->cfg);
    timing(0.01f, 0.001f, -0.001f, c.net);
    trigger(ax, 111, 44);
    channel(0, x2->data, 112);
    channel(1, ax, 111);
    zr_drive_log_clear(kBus, kNode);
    in_task([&] { rzt_cmd_mutrc_start(l, d); });
    ASSERT_EQ(d->job_err.Number, 0u);
    unsigned last = 0;
    float delay1 = 0;
    for (const Req& r : requests()) {
      if (r.write && r.par == 137 && r.ch == 0) last = r.value;
    }
    EXPECT_EQ(last, c.trigger_cmd);
    uint8_t frame[8] = {0, 16 * 1 + 0, 143, 0}, ans[16] = {};
    UDINT n = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(kBus, kNode, frame, 4, ans, sizeof ans, &n));
    std::memcpy(&delay1, ans + 4, 4);
    EXPECT_FLOAT_EQ(delay1, c.channel_delay);
    in_task([&] { rzt_cmd_mutrc_stop(l, d); });
    mutrc_free_trace_obj(trace_obj(0), 1);
    mutrc_free_trace_obj(trace_obj(1), 1);
  }
}

// A failed start releases what it allocated but did not start; what it started is left
// to the status poll, which stops it.
TEST_F(NcMutrc, AFailedStartReleasesWhatItDidNotStart) {
  timing(0.01f, 0.001f);
  trigger(ax, 111, 44);
  channel(0, ax, 111);
  channel(1, x2->data, 112);
  // the configuration's first write fails: nothing started
  zr_drive_error(kBus, kNode, 137, 7, 0, FALSE);
  in_task([&] { rzt_cmd_mutrc_start(l, d); });
  EXPECT_EQ(d->job_err.Number, 7u);
  EXPECT_EQ(d->started, 0u);
  EXPECT_EQ(d->cfg.status, 0u);
  EXPECT_EQ(trace_obj(0)->cmd_busy | trace_obj(1)->cmd_busy, 0u);
  EXPECT_EQ(*mutrc_trace_state(trace_obj(0)) | *mutrc_trace_state(trace_obj(1)), 0u);
  EXPECT_EQ(d->flags, 0u);
  // the trigger's start fails (the fourth 137: two configurations, the channel's 289): the channel
  // object runs on, the trigger's is released and the poll will stop the rest
  std::memset(&d->job_err, 0, sizeof d->job_err);
  d->cfg.status = 20;
  zr_drive_error_after(kBus, kNode, 137, 3, 7, 0);
  in_task([&] { rzt_cmd_mutrc_start(l, d); });
  EXPECT_EQ(d->job_err.Number, 7u);
  EXPECT_EQ(d->started, 1u);
  EXPECT_EQ(d->flags, MUTRC_REQ_POLL | MUTRC_REQ_STOP);
  EXPECT_EQ(trace_obj(1)->cmd_busy, 1u) << "started: kept";
  EXPECT_EQ(trace_obj(0)->cmd_busy, 0u);
  EXPECT_EQ(d->trigger.ele, nullptr) << "forgotten";
  EXPECT_EQ(d->cfg.status, 20u);
  // a start that saves uploads the started objects once the poll finds them done: the
  // forgotten trigger has no block
  EXPECT_EQ(mutrc_block_count(d), 1u);
  std::memset(&d->job_err, 0, sizeof d->job_err);
  in_task([&] { rzt_cmd_mutrc_upload(l, d, 0); });
  EXPECT_TRUE(d->cfg.done || d->cfg.error);
}

// The refused action copies its error number; the stop sends 261 to every object of the
// running trace; the status poll keeps the highest state and releases finished objects.
TEST_F(NcMutrc, RefusedStopAndStatus) {
  te->cmd_state = MUTRC_STATE_REFUSED;
  te->cmd_param = NC_ERR_TRACE_ACTIVE;
  rzt_mutrc_command_execute(l, te, d);
  EXPECT_EQ(d->job_err.Number, NC_ERR_TRACE_ACTIVE);
  EXPECT_EQ(te->cmd_end, NC_HP_END_ENDED);
  std::memset(&d->job_err, 0, sizeof d->job_err);
  timing(1.0f, 0.001f);
  trigger(ax, 111, 44);
  channel(0, x2->data, 112);
  in_task([&] { rzt_cmd_mutrc_start(l, d); });
  ASSERT_EQ(d->job_err.Number, 0u);
  in_task([&] { rzt_cmd_mutrc_read_status(l, d); });
  EXPECT_EQ(d->cfg.status, ZR_TRACE_WAITING);
  EXPECT_EQ(d->flags & MUTRC_REQ_POLL, MUTRC_REQ_POLL) << "still recording";
  l->active_trace = 1;
  zr_drive_log_clear(kBus, kNode);
  in_task([&] { rzt_cmd_mutrc_stop(l, d); });
  std::vector<unsigned> stops;
  for (const Req& r : requests()) if (r.write && r.par == 137) stops.push_back(r.ch * 1000 + r.value);
  EXPECT_EQ(stops, (std::vector<unsigned>{1261, 261})) << "channel entries, then the trigger";
  in_task([&] { rzt_cmd_mutrc_read_status(l, d); });
  EXPECT_LE(d->cfg.status, 1u);
  EXPECT_EQ(d->flags & MUTRC_REQ_POLL, 0u) << "polling ends";
  EXPECT_EQ(trace_obj(0)->cmd_busy | trace_obj(1)->cmd_busy, 0u);
  // a failed read asks for the stop and releases the object
  d->flags = 0;
  ASSERT_EQ(mutrc_allocate_trace_obj(trace_obj(1), l), 0u);
  zr_drive_error(kBus, kNode, 129, 9, 0, FALSE);
  in_task([&] { rzt_cmd_mutrc_read_status(l, d); });
  EXPECT_EQ(d->flags & MUTRC_REQ_STOP, MUTRC_REQ_STOP);
  EXPECT_EQ(trace_obj(1)->cmd_busy, 0u);
  EXPECT_EQ(*mutrc_trace_state(trace_obj(1)), 0u);
}

// Upload targets: the storage's errors, no data at all, and a binary file with the same
// content as the module.
TEST_F(NcMutrc, UploadTargetsAndTheirErrors) {
  const uint8_t block[] = {1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 7, 0, 5, 0};
  std::vector<uint8_t> b(60 + 4, 0);
  std::memcpy(b.data(), block, sizeof block);
  channel(0, x2->data, 7);
  struct Case { uint16_t kind, format; const char* name; uint16_t number; } cases[] = {
      {0, 1, "A", NC_ERR_DATOBJ_FORMAT}, {3, 0, "A", NC_ERR_TRACE_TARGET}, {1, 3, "A", NC_ERR_DATOBJ_FORMAT},
      {1, 0, "", kNoName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.format);
    ASSERT_EQ(zr_drive_trace_set_block(kBus, kNode, 1, b.data(), static_cast<UDINT>(b.size())), 0u);
    storage(c.kind, c.name, c.format);
    d->cfg.done = d->cfg.error = 0;
    std::memset(&d->job_err, 0, sizeof d->job_err);
    in_task([&] { rzt_cmd_mutrc_upload(l, d, 1); });
    EXPECT_EQ(d->job_err.Number, c.number);
    EXPECT_EQ(d->cfg.error, 1u);
    EXPECT_EQ(d->cfg.done, 0u);
  }
  // all lengths 0: nothing created
  ASSERT_EQ(zr_drive_trace_set_block(kBus, kNode, 1, nullptr, 0), 0u);
  storage(1, "EMPTY");
  std::memset(&d->job_err, 0, sizeof d->job_err);
  in_task([&] { rzt_cmd_mutrc_upload(l, d, 1); });
  EXPECT_EQ(d->job_err.Number, NC_ERR_MUTRC_NO_DATA);
  EXPECT_EQ(d->cfg.error, 1u);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // a binary file of 300 bytes of data (two segments)
  std::vector<uint8_t> big(300);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 3);
  ASSERT_EQ(zr_drive_trace_set_block(kBus, kNode, 1, big.data(), static_cast<UDINT>(big.size())), 0u);
  storage(1, "BIN1");
  d->cfg.error = 0;
  std::memset(&d->job_err, 0, sizeof d->job_err);
  in_task([&] { rzt_cmd_mutrc_upload(l, d, 1); });
  ASSERT_EQ(d->job_err.Number, 0u);
  EXPECT_EQ(d->cfg.done, 1u);
  std::ifstream in(dir + "/BIN1.bin", std::ios::binary);
  const std::string f((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(f.size(), 96u + big.size());
  EXPECT_EQ(f.compare(0, 12, "MTrcBinDat01"), 0);
  EXPECT_EQ(f.compare(48, 3, std::string("X2\0", 3)), 0);
  EXPECT_EQ(std::memcmp(f.data() + 96, big.data(), big.size()), 0);
  // a block whose first channel's object has no name is named by interface, node and axis
  NC_OBJ_ELE* third = nullptr;
  for (unsigned i = 0; i < NC_ELE_PER_MODULE; ++i)
    if (m->first_ele[i].obj_type == NC_OBJ_AXIS && m->first_ele[i].index == 2) third = &m->first_ele[i];
  ASSERT_NE(third, nullptr);
  static_cast<char*>(third->data)[28] = 0;
  m->channel[2].present = 1;
  channel(0, third->data, 7);
  ASSERT_EQ(zr_drive_trace_set_block(kBus, kNode, 2, big.data(), static_cast<UDINT>(big.size())), 0u);
  storage(1, "BIN2");
  std::memset(&d->job_err, 0, sizeof d->job_err);
  in_task([&] { rzt_cmd_mutrc_upload(l, d, 1); });
  ASSERT_EQ(d->job_err.Number, 0u);
  std::ifstream in2(dir + "/BIN2.bin", std::ios::binary);
  const std::string f2((std::istreambuf_iterator<char>(in2)), {});
  ASSERT_GE(f2.size(), 96u);
  EXPECT_STREQ(f2.c_str() + 48, "IF1.ST1_Axis3");
}

// A generated module name takes a key that packed module names allow.
TEST_F(NcMutrc, AGeneratedNameIsAValidModuleName) {
  std::vector<uint8_t> b(64, 1);
  ASSERT_EQ(zr_drive_trace_set_block(kBus, kNode, 1, b.data(), static_cast<UDINT>(b.size())), 0u);
  channel(0, x2->data, 7);
  storage(0xFFFF, "");
  in_task([&] { rzt_cmd_mutrc_upload(l, d, 1); });
  ASSERT_EQ(d->job_err.Number, 0u);
  EXPECT_EQ(d->cfg.done, 1u);
  const std::string n(d->cfg.name);
  ASSERT_EQ(n.size(), 10u);
  EXPECT_EQ(n.substr(8), "_j");
  EXPECT_FALSE(saved_trace(l, n.c_str()).empty());
}

// What the platform refuses during an upload ends it with the error byte: a write into
// the data module (32417 with the write's status), the header's block or the text image
// (32173 with their sizes); the drives' data stay to be uploaded again.
TEST_F(NcMutrc, RefusedWritesAndMemoryEndTheUpload) {
  std::vector<uint8_t> b(100, 3);
  channel(0, x2->data, 7);
  struct Case { const char* point; uint16_t kind, format; uint16_t number; uint32_t info; } cases[] = {
      {"kvm.write", 0, 0, 32417, ZR_KVM_ERR_REFUSED},
      {"sm.malloc", 0, 0, 32173, 96},
      {"sm.malloc", 1, 1, 32173, 96 + 100 + MUTRC_LINE_BUF_SIZE},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point + std::to_string(c.kind));
    ASSERT_EQ(zr_drive_trace_set_block(kBus, kNode, 1, b.data(), static_cast<UDINT>(b.size())), 0u);
    storage(c.kind, ("FAIL" + std::to_string(k++)).c_str(), c.format);
    d->cfg.done = d->cfg.error = 0;
    std::memset(&d->job_err, 0, sizeof d->job_err);
    in_task([&] {
      zr_fault_arm(c.point, 1);
      rzt_cmd_mutrc_upload(l, d, 1);
      zr_fault_clear(c.point);
    });
    EXPECT_EQ(d->job_err.Number, c.number);
    EXPECT_EQ(d->job_err.Info, c.info);
    EXPECT_EQ(d->cfg.error, 1u);
    EXPECT_EQ(d->cfg.done, 0u);
    EXPECT_EQ(zr_drive_trace_length(kBus, kNode, 1), b.size()) << "the data stay";
  }
}

}  // namespace
