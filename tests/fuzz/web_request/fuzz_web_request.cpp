// Fuzzes the web server's request decoding. The input is a verb byte (odd: POST), the
// target up to the first newline and the form body after it. Every request gets one of
// the answers the wire format names; an answered method's JSON is well formed and holds
// no raw '<', whatever the arguments it echoes.
#include <nlohmann/json.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "com_access.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IViewService.hpp"
#include "zr/sim/reset.h"
#include "zr/sim/view.h"

namespace {

using kest::View::Value;

void echo(kest::View::IDataGet& in, kest::View::IDataSet& out) {
  out.beginRecord();
  for (const char* name : {"a", "b", "lang"}) {
    Value v;
    if (!in.argument(name, v)) continue;
    if (v.type == Value::TEXT && v.text == nullptr && v.length != 0) std::abort();
    out.member(name).setValue(v);
    if (v.type == Value::TEXT) out.member("t").setText(std::string(v.text, v.length).c_str());
  }
  out.endRecord();
}

class Get final : public kest::View::IGetMethod {
 public:
  int32_t onRequest(kest::View::IDataGet& in, kest::View::IDataSet& out) override {
    echo(in, out);
    return 0;
  }
};
class Set final : public kest::View::ISetMethod {
 public:
  int32_t onRequest(kest::View::IDataGet& in, kest::View::IResult& r) override {
    r.begin();
    Value v;
    if (in.argument("a", v) && v.type == Value::SIGNED) r.fail(v.i);
    r.end();
    return 0;
  }
};

Get g_get;
Set g_set;

bool setUp() {
  zr_platform_reset();
  auto server = zrtest::findAs<kest::IViewService>("kest.Server");
  auto main = zrtest::findAs<kest::IRegistry>("kest.Com.Main", 0x300002u);
  if (!server || !main) std::abort();
  if (server->addGetMethod(main.get(), "G", &g_get, 0) != 0) std::abort();
  if (server->addSetMethod(main.get(), "S", &g_set) != 0) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size == 0) return 0;
  const char* verb = (data[0] & 1) ? "POST" : "GET";
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t nl = rest.find('\n');
  std::string target = rest.substr(0, nl);
  std::string body = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
  target.resize(std::strlen(target.c_str()));  // the listener hands over NUL-free texts
  body.resize(std::strlen(body.c_str()));
  uint32_t length = 0;
  uint32_t code = zr_view_request(verb, target.c_str(), body.c_str(), nullptr, 0, &length);
  std::string out(length + 1, '\0');
  uint32_t again = zr_view_request(verb, target.c_str(), body.c_str(), &out[0], length + 1, &length);
  out.resize(length);
  if (again != code) std::abort();
  if (code != 200 && code != 400 && code != 404 && code != 405) std::abort();
  if (!nlohmann::json::accept(out)) std::abort();
  if (out.find('<') != std::string::npos) std::abort();
  return 0;
}
