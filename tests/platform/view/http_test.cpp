// The web server over its loopback HTTP listener: a port picked on demand on 127.0.0.1,
// get and set methods answered as JSON, the page at "/", unknown paths and oversized
// bodies refused, requests of other sites refused, and idle or slow connections that
// hold no other client. Every call waits on its own client's answer (bounded timeouts).
#include <gtest/gtest.h>
#include <poll.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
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

  auto posted = c.Post("/view/kest.Com.Main/Ack", "{\"ins\": 17}", "application/json");
  ASSERT_TRUE(posted);
  EXPECT_EQ(nlohmann::json::parse(posted->body)["status"], 0);
  EXPECT_EQ(ack.seen, 17u);
  auto refused = c.Post("/view/kest.Com.Main/Ack", "{\"ins\": \"x\"}", "application/json; charset=utf-8");
  ASSERT_TRUE(refused);
  EXPECT_EQ(nlohmann::json::parse(refused->body)["status"], static_cast<int32_t>(0xC092E004u));
}

// Another site's page reaches the loopback listener through the browser: a set request
// whose Origin or Referer is foreign, or whose body is not JSON (what a form or a
// simple request of another site sends), runs nothing; neither does any request whose
// Host is not the listener's own (a name rebound to 127.0.0.1).
TEST_F(HttpTest, RequestsOfOtherSitesAreRefused) {
  httplib::Client c = client();
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* what;
    httplib::Headers headers;
    const char* type;
    int status;
  } cases[] = {
      {"foreign origin", {{"Origin", "http://evil.example"}}, "application/json", 403},
      {"null origin", {{"Origin", "null"}}, "application/json", 403},
      {"own host, other port", {{"Origin", "http://127.0.0.1:1"}}, "application/json", 403},
      {"foreign referer", {{"Referer", "http://evil.example/page"}}, "application/json", 403},
      {"text body", {{"Origin", own}}, "text/plain", 415},
      {"form body", {}, "application/x-www-form-urlencoded", 415},
      {"rebound host", {{"Host", "evil.example:" + std::to_string(port)}}, "application/json", 421},
      {"own origin", {{"Origin", own}}, "application/json", 200},
      {"localhost", {{"Origin", "http://localhost:" + std::to_string(port)}, {"Host", "localhost:" + std::to_string(port)}},
       "application/json", 200},
      {"own referer", {{"Referer", own + "/?history=H"}}, "application/json", 200},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    ack.seen = 0;
    ++n;
    auto r = c.Post("/view/kest.Com.Main/Ack", k.headers, "{\"ins\":" + std::to_string(n) + "}", k.type);
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->status, k.status) << k.what << " " << r->body;
    EXPECT_EQ(ack.seen, k.status == 200 ? n : 0u) << k.what;
  }
  auto rebound = c.Get("/view/kest.Com.Main/Count?n=1", {{"Host", "evil.example"}});
  ASSERT_TRUE(rebound);
  EXPECT_EQ(rebound->status, 421);
  EXPECT_EQ(rebound->body.find("\"n\""), std::string::npos);
  ack.seen = 0;
  for (const char* body : {"ins=3", "{\"ins\":", "[1]", "{\"ins\":true}", "{\"ins\":3} x"}) {
    auto r = c.Post("/view/kest.Com.Main/Ack", body, "application/json");
    ASSERT_TRUE(r) << body;
    EXPECT_EQ(r->status, 400) << body;
  }
  EXPECT_EQ(ack.seen, 0u);
  auto escaped = c.Post("/view/kest.Com.Main/Ack", "{\"lang\":\"d\\u00e9\", \"ins\": 9}", "application/json");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(ack.seen, 9u);
}

// Idle and slow clients do not hold the others: two connections that send nothing
// leave a request answered at once; connections beyond those served at once (eight,
// here each in the middle of its request line) are answered 503 and closed, and once
// they go, requests are served again.
TEST_F(HttpTest, IdleAndSlowConnectionsDoNotHoldTheOthers) {
  auto open = [&](const char* sent) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    if (sent[0] != '\0') {
      EXPECT_GT(::send(fd, sent, std::strlen(sent), 0), 0);
    }
    return fd;
  };
  // Waits until the listener's workers hold `n` connections (each open and close reaches
  // them on threads of their own).
  auto held = [](uint32_t n) {
    for (long i = 0; i < 20000000 && zr_view_connections() != n; ++i) std::this_thread::yield();
    return zr_view_connections();
  };
  std::vector<int> idle{open(""), open("")};
  ASSERT_EQ(held(2), 2u);
  httplib::Client c = client();
  c.set_read_timeout(3, 0);  // well below the 5 s that a held worker would take
  auto got = c.Get("/view/kest.Com.Main/Count?n=1");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  for (int fd : idle) ::close(fd);
  c.stop();
  ASSERT_EQ(held(0), 0u);

  std::vector<int> slow;
  for (int i = 0; i < 8; ++i) slow.push_back(open("GET /view/kest.Com.Main/Count HTTP/1.1\r\n"));
  ASSERT_EQ(held(8), 8u);
  httplib::Client other = client();
  auto refused = other.Get("/view/kest.Com.Main/Count?n=1");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_NE(refused->body.find("too many connections"), std::string::npos);
  for (int fd : slow) ::close(fd);
  bool served = false;
  for (int i = 0; i < 50 && !served; ++i) {  // until the workers have seen their clients go
    httplib::Client later = client();
    auto r = later.Get("/view/kest.Com.Main/Count?n=1");
    served = r && r->status == 200;
  }
  EXPECT_TRUE(served);
}

// Clients that trickle their request heads (a byte at a time, each well inside the read
// time-out) do not lock the listener out: each is cut off once its head is overdue, and
// a request is served while they still trickle.
TEST_F(HttpTest, ConnectionsThatTrickleTheirHeadsAreCutOff) {
  constexpr int kSlow = 9;  // every worker and the refusing thread
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    slow.push_back(fd);
  }
  const std::string head = "GET /view/kest.Com.Main/Count?n=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
  std::vector<bool> cut(kSlow, false);
  int open_left = kSlow;
  // One byte per connection each round; a round waits up to 300 ms for any of them to be
  // closed by the listener (a state), far below the read time-out of 5 s per read.
  for (size_t k = 0; open_left > 0 && k < 40; ++k) {
    for (int i = 0; i < kSlow; ++i) {
      if (cut[static_cast<size_t>(i)]) continue;
      const char b = k < head.size() ? head[k] : 'x';
      if (::send(slow[static_cast<size_t>(i)], &b, 1, MSG_NOSIGNAL) != 1) {
        cut[static_cast<size_t>(i)] = true;
        --open_left;
      }
    }
    std::vector<pollfd> p;
    for (int i = 0; i < kSlow; ++i)
      if (!cut[static_cast<size_t>(i)]) p.push_back({slow[static_cast<size_t>(i)], POLLIN | POLLRDHUP, 0});
    if (::poll(p.data(), p.size(), 300) > 0) {
      for (const pollfd& q : p) {
        if (q.revents == 0) continue;
        char buf[512];
        if (::recv(q.fd, buf, sizeof buf, MSG_DONTWAIT) <= 0 || (q.revents & (POLLRDHUP | POLLHUP))) {
          for (int i = 0; i < kSlow; ++i)
            if (slow[static_cast<size_t>(i)] == q.fd && !cut[static_cast<size_t>(i)]) {
              cut[static_cast<size_t>(i)] = true;
              --open_left;
            }
        }
      }
    }
  }
  EXPECT_EQ(open_left, 0) << "every trickling connection is cut off";
  httplib::Client c = client();
  auto got = c.Get("/view/kest.Com.Main/Count?n=1");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  for (int fd : slow) ::close(fd);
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
  auto big = c.Post("/view/kest.Com.Main/Ack", std::string(ZR_VIEW_MAX_REQUEST + 1, 'a'), "application/json");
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
