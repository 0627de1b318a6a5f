// The web server over its loopback HTTP listener: a port picked on demand on 127.0.0.1,
// get and set methods answered as JSON, the page at "/", unknown paths and oversized
// bodies refused. Every call waits on its own client's answer (bounded timeouts).
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>
#include "com_access.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IViewService.hpp"
#include "zr/sim/reset.h"
#include "zr/sim/view.h"

namespace {

using kest::View::Value;

class Count final : public kest::View::IGetMethod {
 public:
  int32_t onRequest(kest::View::IDataGet& in, kest::View::IDataSet& out) override {
    out.beginList();
    out.beginRecord();
    out.member("n").setValue(Value::fromUnsigned(kest::View::integerArgument(in, "n") + 1));
    out.member("b").setValue(Value::fromText("<b>", 3));
    out.member("tim").setTime(1800000000, 5000000, 1);
    out.endRecord();
    out.endList();
    return 0;
  }
};

class Ack final : public kest::View::ISetMethod {
 public:
  int32_t onRequest(kest::View::IDataGet& in, kest::View::IResult& r) override {
    r.begin();
    Value v;
    if (!in.argument("ins", v) || v.type != Value::UNSIGNED) r.fail(static_cast<int32_t>(0xC092E004u));
    else seen = v.u;
    r.end();
    return 0;
  }
  uint32_t seen = 0;
};

// A list that grows by 100 items each time it is asked for, as a list that changes while
// it is being answered; the calls are counted.
class Growing final : public kest::View::IGetMethod {
 public:
  int32_t onRequest(kest::View::IDataGet&, kest::View::IDataSet& out) override {
    ++calls;
    out.beginList();
    for (uint32_t i = 0; i < 100 * calls; ++i) out.setValue(Value::fromUnsigned(i));
    out.endList();
    return 0;
  }
  uint32_t calls = 0;
};

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    server = zrtest::findAs<kest::IViewService>("kest.Server");
    main = zrtest::findAs<kest::IRegistry>("kest.Com.Main", 0x300002u);
    ASSERT_TRUE(server && main);
    ASSERT_EQ(server->addGetMethod(main.get(), "Count", &count, 0), 0);
    ASSERT_EQ(server->addSetMethod(main.get(), "Ack", &ack), 0);
    ASSERT_EQ(zr_view_listen(0, &port), 0);
    ASSERT_NE(port, 0);
  }
  void TearDown() override {
    zr_view_stop();
    server.reset();
    main.reset();
    zr_platform_reset();
  }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(5, 0);
    return c;
  }
  Count count;
  Ack ack;
  uint16_t port = 0;
  Tavik::Pointer<kest::IViewService> server;
  Tavik::Pointer<kest::IRegistry> main;
};

TEST_F(HttpTest, AnswersMethodsAsJsonOverLoopback) {
  uint16_t again = 0;
  EXPECT_EQ(zr_view_listen(0, &again), ZR_VIEW_LISTENING);
  httplib::Client c = client();
  auto got = c.Get("/view/kest.Com.Main/Count?n=41");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(got->body);
  EXPECT_EQ(j["status"], 0);
  const auto& row = j["data"][0][0];
  EXPECT_EQ(row["n"], 42);
  EXPECT_EQ(row["b"], "<b>");
  EXPECT_EQ(row["tim"], "2027-01-15T08:00:00.005Z");
  std::vector<std::string> keys;
  for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"n", "b", "tim"}));

  auto posted = c.Post("/view/kest.Com.Main/Ack", "ins=17", "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  EXPECT_EQ(nlohmann::json::parse(posted->body)["status"], 0);
  EXPECT_EQ(ack.seen, 17u);
  auto refused = c.Post("/view/kest.Com.Main/Ack", "ins=x", "application/x-www-form-urlencoded");
  ASSERT_TRUE(refused);
  EXPECT_EQ(nlohmann::json::parse(refused->body)["status"], static_cast<int32_t>(0xC092E004u));
}

TEST_F(HttpTest, ServesThePageAndRefusesWhatItDoesNotKnow) {
  httplib::Client c = client();
  auto page = c.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("GetUpdateCount"), std::string::npos);
  EXPECT_NE(page->body.find("SetAcknowledge"), std::string::npos);
  EXPECT_NE(page->body.find("GetAlarmHistory"), std::string::npos);
  for (const char* path : {"/other", "/view/kest.Com.Main/Missing", "/view/Nowhere/Count", "/view/x"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
  }
  auto big = c.Post("/view/kest.Com.Main/Ack", std::string(ZR_VIEW_MAX_REQUEST + 1, 'a'),
                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(ack.seen, 0u);
}

TEST_F(HttpTest, StopsAtStopAndAtReset) {
  zr_view_stop();
  httplib::Client c = client();
  c.set_connection_timeout(1, 0);
  EXPECT_FALSE(c.Get("/"));
  uint16_t p = 0;
  ASSERT_EQ(zr_view_listen(0, &p), 0);
  zr_platform_reset();
  EXPECT_EQ(zr_view_listen(0, &p), 0);  // the reset ended the one before
}

// An answer longer than a first guess comes whole from one run of the method, even
// when the method would answer more the next time.
TEST_F(HttpTest, ALongAnswerIsWholeAndItsMethodRunsOnce) {
  Growing growing;
  ASSERT_EQ(server->addGetMethod(main.get(), "Growing", &growing, 0), 0);
  httplib::Client c = client();
  auto got = c.Get("/view/kest.Com.Main/Growing");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  nlohmann::json j = nlohmann::json::parse(got->body, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << got->body;
  EXPECT_EQ(j["data"][0].size(), 100u);
  EXPECT_EQ(growing.calls, 1u);
  server->removeMethods(main.get());
}

}  // namespace
