// The web server "kest.Server" through its in-process request entry: registration per
// registry, request decoding (paths, arguments and their types, bounds), the JSON of a
// data set (values, records in key order, lists, formatted texts, times) and the status
// of a set method.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IViewService.hpp"
#include "zr/sim/eventlog.h"
#include "zr/sim/reset.h"
#include "zr/sim/view.h"

namespace {

using kest::View::Value;

// Adapts a lambda to the get interface, so a test can write its method inline and capture its own
// locals. The server is handed a plain pointer to it, so no request may reach the method once the
// test body has returned.
class Get final : public kest::View::IGetMethod {
 public:
  explicit Get(std::function<int32_t(kest::View::IDataGet&, kest::View::IDataSet&)> f) : f_(std::move(f)) {}
  int32_t onRequest(kest::View::IDataGet& in, kest::View::IDataSet& out) override { return f_(in, out); }

 private:
  std::function<int32_t(kest::View::IDataGet&, kest::View::IDataSet&)> f_;
};

class Set final : public kest::View::ISetMethod {
 public:
  explicit Set(std::function<int32_t(kest::View::IDataGet&, kest::View::IResult&)> f) : f_(std::move(f)) {}
  int32_t onRequest(kest::View::IDataGet& in, kest::View::IResult& r) override { return f_(in, r); }

 private:
  std::function<int32_t(kest::View::IDataGet&, kest::View::IResult&)> f_;
};

// Answers every placeholder alike, whatever its name or index: the number 42 with a four-character
// unit, which makes "{&v}" read "42 degC".
class Args final : public kest::ITextArgumentProvider {
 public:
  void onArgument(const char*, uint32_t, kest::ITextArgument& a) override { a.setInt32(42, "degC", 4); }
};

struct Answer {
  uint32_t code;
  std::string body;
};

// Sends one request into the server without a socket. The length check holds only for an answer
// that fits the buffer whole and has no NUL inside, because a cut answer still reports its full
// length.
Answer call(const char* verb, const char* target, const char* body = nullptr) {
  char buf[4096];
  uint32_t length = 0;
  uint32_t code = zr_view_request(verb, target, body, buf, sizeof buf, &length);
  EXPECT_EQ(length, std::strlen(buf));
  return {code, buf};
}

class ViewServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    server = zrtest::findAs<kest::IViewService>("kest.Server");
    ASSERT_TRUE(server);
    main = zrtest::findAs<kest::IRegistry>("kest.Com.Main", 0x300002u);
    ASSERT_TRUE(main);
  }
  // Both references are let go before the reset, so the fixture holds no platform object across
  // it.
  void TearDown() override {
    server.reset();
    main.reset();
    zr_platform_reset();
  }
  Tavik::Pointer<kest::IViewService> server;
  Tavik::Pointer<kest::IRegistry> main;
};

TEST_F(ViewServerTest, RegistersPerRegistryInOrderAndRefusesDuplicatesAndNulls) {
  Get g([](kest::View::IDataGet&, kest::View::IDataSet&) { return 0; });
  Set s([](kest::View::IDataGet&, kest::View::IResult&) { return 0; });
  EXPECT_EQ(server->addGetMethod(main.get(), "B", &g, 0), 0);
  // "A" comes after "B" on purpose: the expected "B,A,C" shows registration order, where a sorted
  // list would give "A,B,C".
  EXPECT_EQ(server->addGetMethod(main.get(), "A", &g, 0), 0);
  EXPECT_EQ(server->addSetMethod(main.get(), "C", &s), 0);
  // "A" is already a get method, so this refusal shows that get and set methods share one set of
  // names per registry.
  EXPECT_EQ(server->addSetMethod(main.get(), "A", &s), ZR_VIEW_DUPLICATE);
  EXPECT_EQ(server->addGetMethod(nullptr, "D", &g, 0), ZR_VIEW_NULL_ARGUMENT);
  EXPECT_EQ(server->addGetMethod(main.get(), nullptr, &g, 0), ZR_VIEW_NULL_ARGUMENT);
  EXPECT_EQ(server->addSetMethod(main.get(), "D", nullptr), ZR_VIEW_NULL_ARGUMENT);
  char names[64];
  // The count of 3 also proves that the four refused calls above left nothing behind.
  EXPECT_EQ(zr_view_methods("kest.Com.Main", names, sizeof names), 3u);
  EXPECT_STREQ(names, "B,A,C");
  EXPECT_EQ(server->removeMethods(main.get()), 0);
  EXPECT_EQ(zr_view_methods("kest.Com.Main", names, sizeof names), 0u);
  EXPECT_EQ(server->removeMethods(main.get()), ZR_VIEW_NOT_FOUND);
  EXPECT_EQ(call("GET", "/view/kest.Com.Main/B").code, 404u);
  // A reset forgets what was registered.
  ASSERT_EQ(server->addGetMethod(main.get(), "B", &g, 0), 0);
  zr_platform_reset();
  EXPECT_EQ(zr_view_methods("kest.Com.Main", names, sizeof names), 0u);
}

TEST_F(ViewServerTest, WritesTheDataSetAsJson) {
  zr_text_set("ns", "hot", "de", "Heiss");
  zr_text_set("ns", "hot", "en", "Hot");
  Args args;
  Get g([&](kest::View::IDataGet&, kest::View::IDataSet& out) {
    out.setValue(Value::fromUnsigned(7));
    out.beginList();
    out.beginRecord();
    // "z" is written before "a" to show that members keep the order of the calls and are not
    // sorted.
    out.member("z").setValue(Value::fromSigned(-3));
    out.member("a").setValue(Value::fromText("q\"<b>&\\", 7));
    // 86400 + 3661 seconds is one day, one hour, one minute and one second after the epoch, hence
    // 1970-01-02T01:01:01. The 123456789 nanoseconds are cut to .123.
    out.member("t").setTime(86400 + 3661, 123456789, 1);
    out.member("m").setText("{$ns/hot} {&v}", args);
    // With no provider the text reference is still resolved, but "{&v}" stays in the answer as
    // written.
    out.member("r").setText("{$ns/hot} {&v}");
    out.endRecord();
    out.beginRecord();
    out.member("l").beginList();
    out.setValue(Value::fromText("\x01\xff", 2));
    out.endList();
    out.endRecord();
    out.endList();
    out.beginRecord();  // left open: the server closes it
    // A get method's positive return value reaches the client as "status":5 while the HTTP code
    // stays 200.
    return 5;
  });
  ASSERT_EQ(server->addGetMethod(main.get(), "Get", &g, 0), 0);
  Answer en = call("GET", "/view/kest.Com.Main/Get");
  EXPECT_EQ(en.code, 200u);
  EXPECT_EQ(en.body,
            "{\"status\":5,\"data\":[7,[{\"z\":-3,\"a\":\"q\\\"\\u003cb\\u003e\\u0026\\\\\","
            "\"t\":\"1970-01-02T01:01:01.123Z\",\"m\":\"Hot 42 degC\",\"r\":\"Hot {\\u0026v}\"},"
            "{\"l\":[\"\\u0001\\ufffd\"]}],{}]}");
  Answer de = call("GET", "/view/kest.Com.Main/Get?lang=de");
  EXPECT_NE(de.body.find("\"m\":\"Heiss 42 degC\""), std::string::npos) << de.body;
}

TEST_F(ViewServerTest, TypesArgumentsFromTheirText) {
  struct Case {
    const char* target;
    const char* body;
    // Expected type number and value: 2 is signed, 3 unsigned, 6 text. Digits without a sign are
    // unsigned up to 4294967295, and a leading sign makes them signed; what does not fit 32 bits
    // or is no number stays text. The plus is sent as %2B because a bare + decodes to a space. The
    // query wins over the body, and the first of two equal names wins.
    std::string seen;
  } cases[] = {
      {"/view/kest.Com.Main/Echo?x=4294967295", nullptr, "3:4294967295"},
      {"/view/kest.Com.Main/Echo?x=4294967296", nullptr, "6:4294967296"},
      {"/view/kest.Com.Main/Echo?x=-2147483648", nullptr, "2:-2147483648"},
      {"/view/kest.Com.Main/Echo?x=%2B12", nullptr, "2:12"},
      {"/view/kest.Com.Main/Echo?x=-2147483649", nullptr, "6:-2147483649"},
      {"/view/kest.Com.Main/Echo?x=12a", nullptr, "6:12a"},
      {"/view/kest.Com.Main/Echo?x=", nullptr, "6:"},
      {"/view/kest.Com.Main/Echo?x=-", nullptr, "6:-"},
      {"/view/kest.Com.Main/Echo?x=a+b%26c", nullptr, "6:a b&c"},
      {"/view/kest.Com.Main/Echo?y=1", "x=9&x=8", "3:9"},
      {"/view/kest.Com.Main/Echo?x=1", "x=9", "3:1"},
      {"/view/kest.Com.Main/Echo", nullptr, "none"},
  };
  std::string seen;
  Set echo([&](kest::View::IDataGet& in, kest::View::IResult& r) {
    r.begin();
    Value v;
    // "none" marks a missing argument and so differs from an empty one, which is seen as "6:".
    // Text is read by its length, not up to a NUL.
    seen = in.argument("x", v) ? std::to_string(v.type) + ":" +
                                     (v.type == Value::TEXT ? std::string(v.text, v.length)
                                      : v.type == Value::SIGNED ? std::to_string(v.i) : std::to_string(v.u))
                               : "none";
    r.end();
    return 0;
  });
  ASSERT_EQ(server->addSetMethod(main.get(), "Echo", &echo), 0);
  for (const Case& c : cases) {
    // Cleared so that a method that did not run cannot pass with the value of the case before.
    seen.clear();
    Answer a = call("POST", c.target, c.body);
    EXPECT_EQ(a.code, 200u) << c.target;
    EXPECT_EQ(a.body, "{\"status\":0}") << c.target;
    EXPECT_EQ(seen, c.seen) << c.target;
  }
}

// A positive return value is reported as 0 and a negative one as it is. A code given to fail() is
// reported even though the method returns 0: 0xC092E006 read as a signed 32-bit number is
// -1064116218.
TEST_F(ViewServerTest, AnswersTheStatusOfASetMethod) {
  int32_t failWith = 0, returns = 0;
  Set s([&](kest::View::IDataGet&, kest::View::IResult& r) {
    r.begin();
    if (failWith != 0) r.fail(failWith);
    r.end();
    return returns;
  });
  ASSERT_EQ(server->addSetMethod(main.get(), "S", &s), 0);
  struct Case {
    int32_t failWith, returns;
    const char* body;
  } cases[] = {
      {0, 0, "{\"status\":0}"},
      {0, 3, "{\"status\":0}"},
      {0, -7, "{\"status\":-7}"},
      {static_cast<int32_t>(0xC092E006u), 0, "{\"status\":-1064116218}"},
  };
  for (const Case& c : cases) {
    failWith = c.failWith;
    returns = c.returns;
    EXPECT_EQ(call("POST", "/view/kest.Com.Main/S").body, c.body);
  }
}

TEST_F(ViewServerTest, RefusesUnknownAndMalformedRequests) {
  Get g([](kest::View::IDataGet&, kest::View::IDataSet&) { return 0; });
  Set s([](kest::View::IDataGet&, kest::View::IResult&) { return 0; });
  ASSERT_EQ(server->addGetMethod(main.get(), "G", &g, 0), 0);
  ASSERT_EQ(server->addSetMethod(main.get(), "S", &s), 0);
  // The argument alone has the maximum length, so the path in front pushes the target over the
  // limit; the body below exceeds it by a single byte.
  std::string longTarget = "/view/kest.Com.Main/G?x=" + std::string(ZR_VIEW_MAX_REQUEST, 'a');
  std::string longBody(ZR_VIEW_MAX_REQUEST + 1, 'a');
  struct Case {
    const char* verb;
    const char* target;
    const char* body;
    // A method asked for with the wrong verb is 404, like an unknown one, while an unsupported
    // verb is 405. %2E decodes to a dot and matches, but a decoded %00 must not end the registry
    // name early, so that path is 404. Broken percent escapes are 400 in query and body alike.
    uint32_t code;
  } cases[] = {
      {"GET", "/view/kest.Com.Main/G", nullptr, 200},
      {"GET", "/view/kest%2ECom.Main/G", nullptr, 200},
      {"GET", "/", nullptr, 404},
      {"GET", "/view/", nullptr, 404},
      {"GET", "/view/kest.Com.Main", nullptr, 404},
      {"GET", "/view/kest.Com.Main/", nullptr, 404},
      {"GET", "/view/kest.Com.Main/G/x", nullptr, 404},
      {"GET", "/view/Other/G", nullptr, 404},
      {"GET", "/view/kest.Com.Main/Missing", nullptr, 404},
      {"GET", "/view/kest.Com.Main/S", nullptr, 404},
      {"POST", "/view/kest.Com.Main/G", nullptr, 404},
      {"GET", "/view/kest.Com.Main%00/G", nullptr, 404},
      {"GET", "/view/kest.Com.Main/G?x=%4", nullptr, 400},
      {"GET", "/view/kest.Com.Main/G?x=%zz", nullptr, 400},
      {"POST", "/view/kest.Com.Main/S", "a=%", 400},
      {"GET", longTarget.c_str(), nullptr, 400},
      {"POST", "/view/kest.Com.Main/S", longBody.c_str(), 400},
      {"DELETE", "/view/kest.Com.Main/G", nullptr, 405},
      {nullptr, "/view/kest.Com.Main/G", nullptr, 400},
  };
  for (const Case& c : cases) {
    Answer a = call(c.verb, c.target, c.body);
    EXPECT_EQ(a.code, c.code) << (c.verb ? c.verb : "null") << " " << std::string(c.target).substr(0, 40);
    if (a.code != 200) {
      EXPECT_EQ(a.body.compare(0, 10, "{\"error\":\""), 0) << a.body;
    }
  }
  // A small buffer gets the answer cut but the full length.
  char small[4];
  uint32_t length = 0;
  EXPECT_EQ(zr_view_request("GET", "/view/kest.Com.Main/G", nullptr, small, sizeof small, &length), 200u);
  // Four bytes hold three characters and the closing NUL, while the length below still reports all
  // 22 characters.
  EXPECT_STREQ(small, "{\"s");
  EXPECT_EQ(length, std::string("{\"status\":0,\"data\":[]}").size());
}

}  // namespace
