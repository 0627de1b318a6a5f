// The task simulator: one task at a time by priority, blocking FIFO reads, simulated
// sleeping, task classes and their events, deletion of blocked tasks, kernel sync from
// tasks, and the same schedule on every run.
#include <gtest/gtest.h>
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "zr/sim/rtk.h"
#include "zr/sim/task.h"
#include "zr/symbols.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_trace;
void note(const std::string& s) { g_trace.push_back(s + "@" + std::to_string(zr_clock_now_us())); }

class TaskSim : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); g_trace.clear(); }
  void TearDown() override { zr_platform_reset(); }
};

struct Reader { RTK_HANDLE fifo; UDINT got[4]; UDINT len; RTK_STATUS st; bool done; };
void reader_body(void* a) {
  auto* r = static_cast<Reader*>(a);
  note("reader waits");
  r->st = RtkReadFifo(r->fifo, r->got, sizeof r->got, RTK_WAIT_FOREVER, &r->len);
  note("reader woke");
  r->done = true;
}

TEST_F(TaskSim, ReaderBlockedInFifoWakesOnWrite) {
  Reader r{};
  ASSERT_EQ(RtkCreateFifo("f", 160, &r.fifo), RTK_OK);
  RTK_HANDLE t;
  ASSERT_EQ(RtkCreateTask("reader", 50, 8192, reader_body, &r, &t), RTK_OK);
  zr_task_run_for(1'000'000);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(zr_clock_now_us(), 1'000'000u);  // nothing to wake: the run ends at its deadline
  const UDINT msg[4] = {7, 1, 2, 3};
  ASSERT_EQ(RtkWriteFifo(r.fifo, msg, sizeof msg), RTK_OK);
  EXPECT_FALSE(r.done);  // writes from the driver only make the task ready
  zr_task_run_for(0);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.st, RTK_OK);
  EXPECT_EQ(r.len, 16u);
  EXPECT_EQ(r.got[0], 7u);
  EXPECT_EQ(r.got[3], 3u);
  EXPECT_TRUE(zr_task_ended(t));
}

TEST_F(TaskSim, FifoHoldsTenMessagesOfSixteenBytesInOneHundredSixty) {
  RTK_HANDLE f;
  ASSERT_EQ(RtkCreateFifo("Orv10MsgFifo", 160, &f), RTK_OK);
  const uint8_t msg[16] = {1};
  for (int i = 0; i < 10; ++i) ASSERT_EQ(RtkWriteFifo(f, msg, 16), RTK_OK) << i;
  EXPECT_EQ(RtkWriteFifo(f, msg, 16), RTK_ERR_FIFO_FULL);
  uint8_t buf[16];
  UDINT n = 0;
  EXPECT_EQ(RtkReadFifo(f, buf, 16, 0, &n), RTK_OK);  // a plain thread reads without waiting
  EXPECT_EQ(RtkWriteFifo(f, msg, 16), RTK_OK);        // room again
  RTK_HANDLE id;
  EXPECT_EQ(RtkGetIdent("Orv10MsgFifo", &id), RTK_OK);
  EXPECT_EQ(id, f);
  EXPECT_EQ(RtkDeleteFifo(f), RTK_OK);
  EXPECT_EQ(RtkGetIdent("Orv10MsgFifo", &id), RTK_ERR_NOT_FOUND);
  EXPECT_EQ(RtkWriteFifo(f, msg, 16), RTK_ERR_HANDLE);
}

struct Sleeper { uint64_t woke_at; int ticks; };
void sleeper_body(void* a) {
  auto* s = static_cast<Sleeper*>(a);
  for (int i = 0; i < s->ticks; ++i) RtkSleepTaskUsec(10'000);
  s->woke_at = zr_clock_now_us();
}

TEST_F(TaskSim, LongWaitTakesSimulatedTimeOnly) {
  Sleeper s{0, 4500};
  RTK_HANDLE t;
  ASSERT_EQ(RtkCreateTask("idle", 10, 0x4000, sleeper_body, &s, &t), RTK_OK);
  // The simulator never waits on the host clock: the run returns as soon as every task
  // is blocked, with the simulated clock moved to each wake-up in turn.
  zr_task_run_for(60'000'000);
  EXPECT_EQ(s.woke_at, 45'000'000u);
  EXPECT_EQ(zr_clock_now_us(), 60'000'000u);
}

struct Worker { const char* name; int rounds; };
void worker_body(void* a) {
  auto* w = static_cast<Worker*>(a);
  for (int i = 0; i < w->rounds; ++i) {
    note(std::string(w->name) + std::to_string(i));
    RtkSleepTaskUsec(w->name[0] == 'h' ? 3000 : 5000);
  }
}

std::vector<std::string> scenario() {
  zr_platform_reset();
  g_trace.clear();
  static Worker lo{"low", 4}, hi{"high", 4}, eq{"low2", 2};
  RTK_HANDLE a, b, c;
  RtkCreateTask("lo", 20, 0, worker_body, &lo, &a);
  RtkCreateTask("hi", 200, 0, worker_body, &hi, &b);
  RtkCreateTask("lo2", 20, 0, worker_body, &eq, &c);
  zr_task_run_for(30'000);
  return g_trace;
}

TEST_F(TaskSim, PriorityDecidesAndRunsRepeatIdentically) {
  auto first = scenario();
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0], "high0@0");  // created last of the first two, runs first
  EXPECT_EQ(first[1], "low0@0");   // equal priorities keep the order of becoming ready
  EXPECT_EQ(first[2], "low20@0");
  EXPECT_EQ(first[3], "high1@3000");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scenario(), first);
}

struct Cyclic { int cycles; UDINT events; RTK_HANDLE self; };
void cyclic_body(void* a) {
  auto* c = static_cast<Cyclic*>(a);
  for (;;) {
    UDINT ev = 0;
    if (RtkWaitTaskEvents(1, RTK_WAIT_FOREVER, &ev) == RTK_OK) { ++c->cycles; c->events |= ev; }
  }
}

TEST_F(TaskSim, TaskClassStepDeliversOneCycleEvent) {
  UDINT cyc = 0, tol = 0;
  ASSERT_EQ(GetTaskclassCycleTime(1, &cyc), 0u);
  ASSERT_EQ(GetTaskclassMaxCycleTime(1, &tol), 0u);
  EXPECT_EQ(cyc, 10'000u);
  EXPECT_EQ(GetTaskclassCycleTime(9, &cyc), ZR_TC_ERR_CLASS);
  zr_fault_arm("taskclass.cycle", 1);
  EXPECT_EQ(GetTaskclassCycleTime(1, &cyc), ZR_TC_ERR_CLASS);

  Cyclic c{};
  RTK_HANDLE t;
  ASSERT_EQ(RtkCreateTask("Orv10CyclicTC1", 2, 8192, cyclic_body, &c, &t), RTK_OK);
  UINT prio = 0;
  UDINT sub = SubscribeTaskclassZrEvent(1, 1, t, 1, &prio);
  ASSERT_NE(sub, 0u);
  EXPECT_EQ(prio, 254u);
  EXPECT_EQ(RtkSetTaskPriority(t, prio), RTK_OK);
  zr_task_run_for(0);
  EXPECT_EQ(c.cycles, 0);
  ASSERT_EQ(zr_taskclass_step(1), RTK_OK);
  EXPECT_EQ(c.cycles, 1);
  EXPECT_EQ(zr_clock_now_us(), 10'000u);
  ASSERT_EQ(zr_taskclass_step(2), RTK_OK);  // another class: no event for this task
  EXPECT_EQ(c.cycles, 1);
  ASSERT_EQ(zr_taskclass_step(1), RTK_OK);
  EXPECT_EQ(c.cycles, 2);
  EXPECT_EQ(UnsubscribeZrEvent(sub), 0u);
  EXPECT_NE(UnsubscribeZrEvent(sub), 0u);
  ASSERT_EQ(zr_taskclass_step(1), RTK_OK);
  EXPECT_EQ(c.cycles, 2);
  // A blocked task is deleted: it never returns from its wait.
  EXPECT_EQ(RtkDeleteTask(t), RTK_OK);
  EXPECT_EQ(RtkDeleteTask(t), RTK_ERR_HANDLE);
  zr_task_run_for(0);
  EXPECT_EQ(zr_task_count(), 0u);
}

struct Locker { RTK_HANDLE cs, sem; std::vector<int>* order; int id; RTK_STATUS sem_st; };
void locker_body(void* a) {
  auto* k = static_cast<Locker*>(a);
  RtkEnterCriticalSection(k->cs);
  k->order->push_back(k->id);
  RtkSleepTaskUsec(1000);  // holds the section while sleeping
  k->order->push_back(k->id + 10);
  RtkLeaveCriticalSection(k->cs);
  k->sem_st = RtkAcquireSemaphore(k->sem, 5000);
}

TEST_F(TaskSim, CriticalSectionsAndSemaphoresBlockTasksInTheSimulator) {
  RTK_HANDLE cs, sem;
  ASSERT_EQ(RtkCreateCriticalSection("Orv10GlVarCritS", &cs), RTK_OK);
  ASSERT_EQ(RtkCreateSemaphoreEx("s", 1, 1, &sem), RTK_OK);
  std::vector<int> order;
  Locker a{cs, sem, &order, 1, 99}, b{cs, sem, &order, 2, 99};
  RTK_HANDLE ta, tb;
  ASSERT_EQ(RtkCreateTask("a", 30, 0, locker_body, &a, &ta), RTK_OK);
  ASSERT_EQ(RtkCreateTask("b", 30, 0, locker_body, &b, &tb), RTK_OK);
  zr_task_run_for(100'000);
  EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 12}));
  EXPECT_EQ(a.sem_st, RTK_OK);
  EXPECT_EQ(b.sem_st, RTK_ERR_TIMEOUT);  // timed out in simulated time
  // The section is free again for plain threads.
  EXPECT_EQ(RtkEnterCriticalSection(cs), RTK_OK);
  EXPECT_EQ(RtkLeaveCriticalSection(cs), RTK_OK);
  EXPECT_EQ(RtkDeleteCriticalSection(cs), RTK_OK);
  EXPECT_EQ(RtkDeleteSemaphore(sem), RTK_OK);
}

void holder_body(void* a) {
  RtkEnterCriticalSection(*static_cast<RTK_HANDLE*>(a));
  RTK_HANDLE f;
  RtkCreateFifo("never", 16, &f);
  uint8_t b[16];
  RtkReadFifo(f, b, 16, RTK_WAIT_FOREVER, nullptr);
}

TEST_F(TaskSim, ResetEndsBlockedTasksAndFreesTheirSections) {
  RTK_HANDLE cs, t;
  ASSERT_EQ(RtkCreateCriticalSection("held", &cs), RTK_OK);
  ASSERT_EQ(RtkCreateTask("holder", 10, 0, holder_body, &cs, &t), RTK_OK);
  zr_task_run_for(0);
  EXPECT_EQ(zr_task_count(), 1u);
  EXPECT_EQ(RtkTryEnterCriticalSection(cs), RTK_ERR_TIMEOUT) << "held by a task: the try does not wait";
  zr_platform_reset();
  EXPECT_EQ(zr_task_count(), 0u);
  EXPECT_EQ(RtkEnterCriticalSection(cs), RTK_OK);  // released when its owner ended
  EXPECT_EQ(RtkLeaveCriticalSection(cs), RTK_OK);
  RtkDeleteCriticalSection(cs);
}

// A task that ends while it holds a section deleted under it (by itself, or by another
// thread while it sleeps or waits for good) gives the section up as it ends: the section
// is freed then, not kept for a leave that never comes.
enum class DeletedBy { Holder, DriverWhileItSleeps, DriverThenTaskDeleted };
struct DeletedHolder { RTK_HANDLE cs; DeletedBy by; RTK_STATUS deleted; UDINT kept; bool ended; };
void deleted_holder_body(void* a) {
  auto* d = static_cast<DeletedHolder*>(a);
  RtkEnterCriticalSection(d->cs);
  RtkEnterCriticalSection(d->cs);  // held twice: no leave count is left to come either
  if (d->by == DeletedBy::Holder) {
    d->deleted = RtkDeleteCriticalSection(d->cs);
    d->kept = zr_rtk_section_count();
  }
  if (d->by == DeletedBy::DriverWhileItSleeps) RtkSleepTaskUsec(1000);
  if (d->by == DeletedBy::DriverThenTaskDeleted) {
    RTK_HANDLE f;
    RtkCreateFifo("never", 16, &f);
    uint8_t b[16];
    RtkReadFifo(f, b, 16, RTK_WAIT_FOREVER, nullptr);
  }
  d->ended = true;
}

TEST_F(TaskSim, ASectionDeletedWhileItsTaskHoldsItIsFreedWhenTheTaskEnds) {
  for (DeletedBy by : {DeletedBy::Holder, DeletedBy::DriverWhileItSleeps, DeletedBy::DriverThenTaskDeleted}) {
    SCOPED_TRACE(static_cast<int>(by));
    const UDINT before = zr_rtk_section_count();
    DeletedHolder d{0, by, RTK_ERR_HANDLE, 0, false};
    ASSERT_EQ(RtkCreateCriticalSection("deleted held", &d.cs), RTK_OK);
    RTK_HANDLE t;
    ASSERT_EQ(RtkCreateTask("holder", 10, 0, deleted_holder_body, &d, &t), RTK_OK);
    zr_task_run_for(0);
    if (by != DeletedBy::Holder) {
      ASSERT_EQ(zr_task_count(), 1u) << "the task waits holding the section";
      EXPECT_EQ(RtkTryEnterCriticalSection(d.cs), RTK_ERR_TIMEOUT) << "held by the task";
      d.deleted = RtkDeleteCriticalSection(d.cs);
      d.kept = zr_rtk_section_count();
    }
    EXPECT_EQ(d.deleted, RTK_OK);
    EXPECT_EQ(d.kept, before + 1) << "kept while its holder runs";
    if (by == DeletedBy::DriverThenTaskDeleted) {
      EXPECT_EQ(RtkDeleteTask(t), RTK_OK);
    }
    zr_task_run_for(10'000);
    EXPECT_EQ(zr_task_count(), 0u);
    EXPECT_EQ(d.ended, by != DeletedBy::DriverThenTaskDeleted);
    EXPECT_EQ(zr_rtk_section_count(), before) << "the task ended: nobody can leave the section any more";
    // A later deletion has nothing of it left to look at.
    RTK_HANDLE later;
    ASSERT_EQ(RtkCreateCriticalSection("later", &later), RTK_OK);
    EXPECT_NE(later, d.cs) << "the deleted section's handle is not given out again";
    EXPECT_EQ(RtkEnterCriticalSection(d.cs), RTK_ERR_HANDLE);
    EXPECT_EQ(RtkDeleteCriticalSection(later), RTK_OK);
    EXPECT_EQ(zr_rtk_section_count(), before);
  }
}

TEST_F(TaskSim, CreationFailuresAndBadArguments) {
  RTK_HANDLE h = 1;
  zr_fault_arm("rtk.task", 1);
  EXPECT_EQ(RtkCreateTask("t", 10, 0, reader_body, nullptr, &h), RTK_ERR_NO_MEMORY);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(RtkCreateTask("t", 10, 0, nullptr, nullptr, &h), RTK_ERR_PARAM);
  // a stack larger than the address space (the rounding to pages must not wrap round to
  // a stack of nothing)
  EXPECT_EQ(RtkCreateTask("huge", 10, 0xFFFFF001u, reader_body, nullptr, &h), RTK_ERR_NO_MEMORY);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(zr_task_count(), 0u) << "nothing of it entered";
  zr_fault_arm("rtk.fifo", 1);
  EXPECT_EQ(RtkCreateFifo("f", 16, &h), RTK_ERR_NO_MEMORY);
  EXPECT_EQ(RtkCreateFifo("f", 0, &h), RTK_ERR_PARAM);
  UDINT ev;
  EXPECT_EQ(RtkWaitTaskEvents(1, 0, &ev), RTK_ERR_CONTEXT);  // not a task
  RTK_HANDLE me;
  EXPECT_EQ(RtkGetIdent(nullptr, &me), RTK_ERR_CONTEXT);
  zr_fault_arm("taskclass.subscribe", 1);
  EXPECT_EQ(SubscribeTaskclassZrEvent(1, 1, 1, 1, nullptr), 0u);
}
}  // namespace

namespace {
struct Poller { int polls = 0; uint64_t until = 0; std::vector<uint64_t> at; };
void poller_body(void* a) {
  auto* p = static_cast<Poller*>(a);
  while (zr_clock_now_us() < p->until) {
    ++p->polls;
    p->at.push_back(zr_clock_now_us());
    RtkSleepTaskUsec(0);
  }
}
void low_body(void*) { note("low ran"); }

// A zero sleep lets a ready task of lower priority run; with nothing ready the clock goes
// to the next event (another task's wake-up, at the latest the next 10 ms tick), so a
// poll loop ends instead of holding the simulator.
TEST_F(TaskSim, ZeroSleepLetsLowerTasksRunAndMovesTheClockToTheNextEvent) {
  Poller p;
  p.until = 35'000;
  RTK_HANDLE hi = 0, lo = 0;
  ASSERT_EQ(RtkCreateTask("poll", 100, 8192, poller_body, &p, &hi), RTK_OK);
  ASSERT_EQ(RtkCreateTask("low", 10, 8192, low_body, nullptr, &lo), RTK_OK);
  zr_task_run_for(100'000);
  ASSERT_EQ(g_trace.size(), 1u);
  EXPECT_EQ(g_trace[0], "low ran@0");  // ran at the first zero sleep, no time passed
  EXPECT_EQ(p.at, (std::vector<uint64_t>{0, 10'000, 20'000, 30'000}));
  EXPECT_TRUE(zr_task_ended(hi));
  EXPECT_EQ(zr_clock_now_us(), 100'000u);
}

// A noted event (a simulated drive's answer falling due) is such a next event: the zero
// sleep resumes there instead of at the tick; passed events and events behind the tick
// change nothing, and a task that sleeps for a time keeps its time.
TEST_F(TaskSim, ZeroSleepResumesAtANotedEvent) {
  Poller p;
  p.until = 25'000;
  zr_task_note_event(800);
  zr_task_note_event(800);     // twice the same time: one wake-up
  zr_task_note_event(13'000);
  zr_task_note_event(14'000);  // before the tick of 20 ms, after the resumption at 13 ms
  RTK_HANDLE hi = 0;
  ASSERT_EQ(RtkCreateTask("poll", 100, 8192, poller_body, &p, &hi), RTK_OK);
  zr_task_run_for(100'000);
  EXPECT_EQ(p.at, (std::vector<uint64_t>{0, 800, 10'000, 13'000, 14'000, 20'000}));

  struct Sleeper { uint64_t woke = 0; } s;
  zr_task_note_event(zr_clock_now_us() - 1);  // passed: forgotten
  zr_task_note_event(zr_clock_now_us() + 500);
  RTK_HANDLE t = 0;
  ASSERT_EQ(RtkCreateTask("sleep", 100, 8192, [](void* a) {
    const uint64_t t0 = zr_clock_now_us();
    RtkSleepTaskUsec(3'000);
    static_cast<Sleeper*>(a)->woke = zr_clock_now_us() - t0;
  }, &s, &t), RTK_OK);
  zr_task_run_for(10'000);
  EXPECT_EQ(s.woke, 3'000u);
}
}  // namespace

namespace {
struct ProgramSeen { UDINT id = 1; USINT tc = 99; };
void program_body(void* a) {
  auto* s = static_cast<ProgramSeen*>(a);
  zr_task_be_program(4);
  s->id = _TcGetCurrentProgramId();
  s->tc = _cypGetTcNo(s->id);
}

TEST_F(TaskSim, ProgramPretenceIsPerThreadAndFoundByName) {
  EXPECT_EQ(_TcGetCurrentProgramId(), 0u);
  zr_task_be_program(3);
  const UDINT mine = _TcGetCurrentProgramId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(_cypGetTcNo(mine), 3u);
  ProgramSeen s;
  RTK_HANDLE t = 0;
  ASSERT_EQ(RtkCreateTask("prog", 50, 8192, program_body, &s, &t), RTK_OK);
  zr_task_run_for(0);
  EXPECT_EQ(_cypGetTcNo(s.id), 4u);
  EXPECT_EQ(s.tc, 4u);
  EXPECT_EQ(_cypGetTcNo(mine), 3u);  // the task's pretence is its own
  EXPECT_EQ(_cypGetTcNo(12345), 0u);
  zr_task_be_program(0);
  EXPECT_EQ(_TcGetCurrentProgramId(), 0u);
  UDINT a = 0;
  EXPECT_EQ(SystemGotSearch("_TcGetCurrentProgramId", &a, nullptr, 0), 0u);
  EXPECT_EQ(a, static_cast<UDINT>(reinterpret_cast<uintptr_t>(&_TcGetCurrentProgramId)));
  EXPECT_EQ(SystemGotSearch("_cypGetTcNo", &a, nullptr, 0), 0u);
}
}  // namespace

namespace {
// What the platform keeps per thread belongs to the task that set it: each of two tasks
// sets its own program class, cyclic flag and held section, gives the processor up
// (sleeping or waiting for the other's section), and finds its own again; the driving
// thread's stay as it set them.
struct Own {
  USINT cls;
  RTK_HANDLE mine, other;
  UDINT class_after = 0;
  BOOL cyclic_after = FALSE;
  RTK_STATUS try_other = RTK_OK, leave_other = RTK_OK, leave_mine = RTK_ERR_HANDLE;
};
void own_body(void* a) {
  auto* o = static_cast<Own*>(a);
  zr_task_be_program(o->cls);
  zr_set_cyclic_context(o->cls == 4 ? TRUE : FALSE);
  RtkEnterCriticalSection(o->mine);
  RtkSleepTaskUsec(1000);  // the other task runs meanwhile and takes its own section
  o->try_other = RtkTryEnterCriticalSection(o->other);
  o->leave_other = RtkLeaveCriticalSection(o->other);
  RtkSleepTaskUsec(1000);
  o->class_after = _cypGetTcNo(_TcGetCurrentProgramId());
  o->cyclic_after = TcIsCyclicContext(0);
  o->leave_mine = RtkLeaveCriticalSection(o->mine);
}
}  // namespace

TEST_F(TaskSim, EachTaskKeepsItsOwnProgramCyclicFlagAndSections) {
  RTK_HANDLE cs_a = 0, cs_b = 0, ta = 0, tb = 0;
  ASSERT_EQ(RtkCreateCriticalSection("a", &cs_a), RTK_OK);
  ASSERT_EQ(RtkCreateCriticalSection("b", &cs_b), RTK_OK);
  Own a{4, cs_a, cs_b}, b{5, cs_b, cs_a};
  zr_task_be_program(3);
  zr_set_cyclic_context(FALSE);
  ASSERT_EQ(RtkCreateTask("a", 50, 0, own_body, &a, &ta), RTK_OK);
  ASSERT_EQ(RtkCreateTask("b", 50, 0, own_body, &b, &tb), RTK_OK);
  zr_task_run_for(10'000);
  ASSERT_TRUE(zr_task_ended(ta) && zr_task_ended(tb));
  struct Row { const Own& o; USINT cls; BOOL cyclic; };
  for (const Row& r : {Row{a, 4, TRUE}, Row{b, 5, FALSE}}) {
    SCOPED_TRACE(r.cls);
    EXPECT_EQ(r.o.class_after, r.cls);
    EXPECT_EQ(r.o.cyclic_after, r.cyclic);
    EXPECT_EQ(r.o.try_other, RTK_ERR_TIMEOUT) << "the other task's section is not this one's to enter again";
    EXPECT_EQ(r.o.leave_other, RTK_ERR_HANDLE) << "nor to leave";
    EXPECT_EQ(r.o.leave_mine, RTK_OK);
  }
  EXPECT_EQ(_cypGetTcNo(_TcGetCurrentProgramId()), 3u) << "the driving thread's class is its own";
  EXPECT_FALSE(TcIsCyclicContext(0));
  EXPECT_EQ(RtkTryEnterCriticalSection(cs_a), RTK_OK) << "both sections were left by their tasks";
  EXPECT_EQ(RtkLeaveCriticalSection(cs_a), RTK_OK);
  zr_task_be_program(0);
}

namespace {
// Writes `bytes` of its stack (a frame at a time, so that the compiler keeps them) and
// sums them back.
struct Deep { std::size_t bytes; unsigned long sum = 0; bool done = false; };
unsigned long deep_use(std::size_t left) {
  volatile unsigned char frame[16 * 1024];
  for (std::size_t i = 0; i < sizeof frame; i += 512) frame[i] = static_cast<unsigned char>(i / 512 + 1);
  unsigned long s = 0;
  for (std::size_t i = 0; i < sizeof frame; i += 512) s += frame[i];
  return left <= sizeof frame ? s : s + deep_use(left - sizeof frame);
}
void deep_body(void* a) {
  auto* d = static_cast<Deep*>(a);
  RtkSleepTaskUsec(100);  // resumed once before the deep use
  d->sum = deep_use(d->bytes);
  d->done = true;
}
void short_body(void* a) { ++*static_cast<int*>(a); }
}  // namespace

TEST_F(TaskSim, ATaskHasAsMuchStackAsAHostThreadOrAsItAsks) {
  struct Row { UDINT asked; std::size_t used; };
  // 0: the host thread's default (8 MiB); 16 MiB when the task asks for it.
  for (const Row& r : {Row{0, std::size_t{6} << 20}, Row{16u << 20, std::size_t{14} << 20}}) {
    SCOPED_TRACE(r.asked);
    Deep d{r.used};
    RTK_HANDLE t = 0;
    ASSERT_EQ(RtkCreateTask("deep", 50, r.asked, deep_body, &d, &t), RTK_OK);
    zr_task_run_for(1000);
    ASSERT_TRUE(d.done);
    const std::size_t frames = (r.used + 16 * 1024 - 1) / (16 * 1024);
    EXPECT_EQ(d.sum, frames * (32u * 33u / 2u)) << "every frame's bytes read back as written";
  }
}

TEST_F(TaskSim, EndedTasksGiveTheirStacksBack) {
  // 2,000 tasks of 8 MiB of stack each are far more than a 32-bit process could keep at
  // once: each one's stack goes back as it ends (or as it is deleted before it ran).
  int ran = 0;
  for (int i = 0; i < 2000; ++i) {
    RTK_HANDLE t = 0;
    ASSERT_EQ(RtkCreateTask("short", 50, 0, short_body, &ran, &t), RTK_OK) << i;
    if (i % 2) {
      ASSERT_EQ(RtkDeleteTask(t), RTK_OK);
    }
    zr_task_run_for(0);
    ASSERT_TRUE(zr_task_ended(t)) << i;
  }
  EXPECT_EQ(ran, 1000);
  EXPECT_EQ(zr_task_count(), 0u);
}

TEST_F(TaskSim, FifoKeepsOrderContentAndBudgetAsItsMessagesGoRoundAndRound) {
  // Messages of 1 to 37 bytes, each byte naming its message and place, written while
  // they fit the 160-byte budget and read back in order: every one whole and unchanged,
  // however the earlier ones left the FIFO's room; one read into a short buffer gets the
  // message's first bytes and loses the rest.
  RTK_HANDLE f = 0;
  ASSERT_EQ(RtkCreateFifo("ring", 160, &f), RTK_OK);
  auto message = [](unsigned k) {
    std::vector<uint8_t> m(1 + k % 37);
    for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(k * 7 + i);
    return m;
  };
  unsigned written = 0, read = 0, queued_bytes = 0;
  for (int round = 0; round < 2000; ++round) {
    for (;;) {
      const std::vector<uint8_t> m = message(written);
      const RTK_STATUS st = RtkWriteFifo(f, m.data(), static_cast<UDINT>(m.size()));
      if (queued_bytes + m.size() > 160) {
        ASSERT_EQ(st, RTK_ERR_FIFO_FULL) << "beyond the budget, message " << written;
        break;
      }
      ASSERT_EQ(st, RTK_OK) << written;
      queued_bytes += static_cast<unsigned>(m.size());
      ++written;
    }
    for (int n = round % 3 + 1; n > 0 && read < written; --n) {
      const std::vector<uint8_t> want = message(read);
      uint8_t got[64] = {};
      UDINT len = 0;
      const UDINT room = read % 11 == 5 ? 3 : sizeof got;
      ASSERT_EQ(RtkReadFifo(f, got, room, 0, &len), RTK_OK) << read;
      ASSERT_EQ(len, std::min<UDINT>(room, static_cast<UDINT>(want.size()))) << read;
      ASSERT_EQ(std::vector<uint8_t>(got, got + len), std::vector<uint8_t>(want.begin(), want.begin() + len)) << read;
      queued_bytes -= static_cast<unsigned>(want.size());
      ++read;
    }
  }
  EXPECT_GT(read, 3000u) << "the ring went round many times";
  uint8_t b[64];
  while (read < written) {
    UDINT len = 0;
    ASSERT_EQ(RtkReadFifo(f, b, sizeof b, 0, &len), RTK_OK);
    ASSERT_EQ(len, message(read).size());
    ++read;
  }
  EXPECT_EQ(RtkReadFifo(f, b, sizeof b, 0, nullptr), RTK_ERR_TIMEOUT) << "empty";
  EXPECT_EQ(RtkDeleteFifo(f), RTK_OK);
}
