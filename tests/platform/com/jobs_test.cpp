// The job contract of "kest.Com": repeat while 0x4000FFFF, started before the end,
// completed/failed by sign, aborted when dropped, owned jobs destroyed after they end,
// refusals, pumping one pass at a time, and the dump written from the background.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "support.hpp"
#include "zr/sim/file.h"
#include "zr/sim/com.h"
#include "zr/sim/xml.h"

using namespace comtest;

namespace {

constexpr int32_t kPending = static_cast<int32_t>(0x4000FFFFu);

struct Log {
  std::vector<std::string> calls;
};

class ScriptJob : public kest::IFunction {
 public:
  ScriptJob(Log& log, std::vector<int32_t> answers, bool* destroyed = nullptr)
      : log_(log), answers_(std::move(answers)), destroyed_(destroyed) {}
  ~ScriptJob() override {
    log_.calls.push_back("destroyed");
    if (destroyed_) *destroyed_ = true;
  }
  int32_t execute() override {
    log_.calls.push_back("execute");
    int32_t a = answers_[std::min(step_, answers_.size() - 1)];
    ++step_;
    return a;
  }

 private:
  Log& log_;
  std::vector<int32_t> answers_;
  size_t step_ = 0;
  bool* destroyed_;
};

class Result : public kest::IAsyncResult {
 public:
  explicit Result(Log& log) : log_(log) {}
  bool started() override { log_.calls.push_back("started"); return true; }
  bool failed(int32_t s) override { log_.calls.push_back("failed " + std::to_string(s)); return true; }
  bool completed() override { log_.calls.push_back("completed"); return true; }
  bool aborted() override { log_.calls.push_back("aborted"); return true; }

 private:
  Log& log_;
};

using Calls = std::vector<std::string>;

}  // namespace

class ComJobs : public ComFixture {};

TEST_F(ComJobs, RepeatsWhilePendingOnePassEachThenCompletesAndDeletesOwnedJob) {
  Log log;
  Result result(log);
  bool destroyed = false;
  ASSERT_EQ(com()->post(new ScriptJob(log, {kPending, kPending, 0}, &destroyed), &result, 1, 0), 0);
  EXPECT_TRUE(log.calls.empty()) << "nothing runs before the background is pumped";
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  EXPECT_EQ(zr_com_pump_background(), 1u);
  EXPECT_EQ(zr_com_pump_background(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(zr_com_pump_background(), 1u);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(zr_com_pump_background(), 0u);
  EXPECT_EQ(log.calls, (Calls{"started", "execute", "execute", "execute", "completed", "destroyed"}));
}

TEST_F(ComJobs, FinalStatusSignChoosesCompletedOrFailed) {
  struct Case { int32_t status; const char* told; } cases[] = {
      {0, "completed"}, {7, "completed"}, {static_cast<int32_t>(0xC0910001u), "failed -1064239103"},
      {-1, "failed -1"}};
  for (auto& c : cases) {
    Log log;
    Result result(log);
    ScriptJob job(log, {c.status});
    ASSERT_EQ(com()->enqueue(&job, &result, 0, 0), 0);
    zr_com_pump_background();
    EXPECT_EQ(log.calls, (Calls{"started", "execute", c.told})) << c.status;
  }
}

TEST_F(ComJobs, JobWithoutResultObjectRunsAndIsDeletedWhenOwned) {
  Log log;
  bool destroyed = false;
  ASSERT_EQ(com()->post(new ScriptJob(log, {0}, &destroyed), nullptr, 1, 0), 0);
  zr_com_pump_background();
  EXPECT_TRUE(destroyed);
}

TEST_F(ComJobs, DroppedJobsAreAbortedAndOnlyOwnedOnesDeleted) {
  Log log;
  Result ownedResult(log), keptResult(log);
  bool ownedGone = false, keptGone = false;
  ScriptJob kept(log, {kPending}, &keptGone);
  ASSERT_EQ(com()->post(new ScriptJob(log, {kPending}, &ownedGone), &ownedResult, 1, 0), 0);
  ASSERT_EQ(com()->enqueue(&kept, &keptResult, 0, 0), 0);
  zr_com_pump_background();  // both started and pending
  log.calls.clear();
  zr_platform_reset();
  EXPECT_TRUE(ownedGone);
  EXPECT_FALSE(keptGone);
  EXPECT_EQ(log.calls, (Calls{"aborted", "destroyed", "aborted"}));
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
}

TEST_F(ComJobs, RefusedPostsLeaveTheJobWithTheCaller) {
  Log log;
  bool destroyed = false;
  ScriptJob job(log, {0}, &destroyed);
  EXPECT_LT(com()->post(nullptr, nullptr, 1, 0), 0);
  zr_fault_arm("com.post", 1);
  EXPECT_LT(com()->post(&job, nullptr, 1, 0), 0);
  zr_fault_arm("com.enqueue", 1);
  EXPECT_LT(com()->enqueue(&job, nullptr, 1, 0), 0);
  EXPECT_EQ(zr_com_pump_background(), 0u);
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(ComJobs, JobPostedWhilePumpingWaitsForTheNextPass) {
  Log log;
  struct Poster : kest::IFunction {
    Log& log;
    explicit Poster(Log& l) : log(l) {}
    int32_t execute() override {
      com()->post(new ScriptJob(log, {0}), nullptr, 1, 0);
      return 0;
    }
  } poster(log);
  com()->post(&poster, nullptr, 0, 0);
  EXPECT_EQ(zr_com_pump_background(), 1u);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(zr_com_pump_background(), 1u);
  EXPECT_EQ(log.calls, (Calls{"execute", "destroyed"}));
}

// A dump device on a temporary folder of its own.
class ComDump : public ComJobs {
 protected:
  void SetUp() override {
    ComJobs::SetUp();
    char templ[] = "/tmp/com_dump_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(zr_file_device_set("DUMP", dir_.c_str()), 0u);
  }
  void TearDown() override {
    ComJobs::TearDown();
    std::filesystem::remove_all(dir_);
  }
  bool written(const char* file) const { return std::filesystem::exists(dir_ + "/" + file); }
  std::string content(const char* file) const {
    std::ifstream in(dir_ + "/" + file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

TEST_F(ComDump, WritesTheRegistryTreeAndReportsThroughItsResultFromTheBackground) {
  Log log;
  Result result(log);
  EXPECT_LT(com()->dump(nullptr, "DUMP", &result), 0);
  EXPECT_LT(com()->dump("state.xml", nullptr, &result), 0);
  // The request keeps its own copies of the names.
  char file[] = "state.xml";
  char device[] = "DUMP";
  ASSERT_EQ(com()->dump(file, device, &result), 0);
  std::strcpy(file, "other.xm");
  std::strcpy(device, "USR");
  EXPECT_EQ(zr_com_dump_count(), 1u);
  EXPECT_FALSE(written("state.xml")) << "written by the background";
  zr_com_pump_background();
  EXPECT_EQ(log.calls, (Calls{"started", "completed"}));
  const std::string text = content("state.xml");
  EXPECT_NE(text.find("<ComDump"), std::string::npos) << text;
  for (const char* name : {"Name=\"kest.Com.Main\"", "Name=\"kest.Com.Default\"", "Name=\"kest.Com.Config\"",
                           "Name=\"kest.Com.XML\""})
    EXPECT_NE(text.find(name), std::string::npos) << name << " in\n" << text;
  EXPECT_LT(text.find("kest.Com.Main"), text.find("kest.Com.Default")) << "the main registry first";
  zr_fault_arm("com.dump", 1);
  EXPECT_LT(com()->dump("state.xml", "DUMP", &result), 0);
}

TEST_F(ComDump, AFailedWriteReportsFailedWithItsStatus) {
  struct Case {
    const char* what;
    const char* device;
    const char* fault;
    int32_t status;
  } cases[] = {
      {"undeclared device", "NODEV", nullptr, ZR_XML_FILE_ERROR(FILE_ERR_DEVICE_NOT_FOUND)},
      {"write refused", "DUMP", "com.dumpWrite", ZR_COM_ERR_REFUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    Result result(log);
    if (c.fault != nullptr) zr_fault_arm(c.fault, 1);
    ASSERT_EQ(com()->dump("state.xml", c.device, &result), 0) << "the request itself is accepted";
    zr_com_pump_background();
    EXPECT_EQ(log.calls, (Calls{"started", "failed " + std::to_string(c.status)}));
    EXPECT_FALSE(written("state.xml"));
    zr_fault_clear_all();
  }
}
