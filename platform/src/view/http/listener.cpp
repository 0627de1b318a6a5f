// The loopback HTTP/1.1 listener of the web server: bound to 127.0.0.1 only, started on
// demand (zr_view_listen), handing every "/view/..." request to the server's answer and
// serving the alarm page at "/" (page.hpp). Requests run on two worker threads of the
// listener; bodies over ZR_VIEW_MAX_REQUEST bytes are refused before they are read.
// Built where the HTTP library is found (the i386 build); elsewhere zr_view_listen
// answers ZR_VIEW_NO_LISTENER (view/http/no_listener.cpp).
#include <httplib.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include "view/http/page.hpp"
#include "view/view_request.hpp"
#include "zr/sim/reset.h"
#include "zr/sim/view.h"

namespace zr::view {
namespace {

struct Listener {
  httplib::Server server;
  std::thread thread;
  uint16_t port = 0;
  std::atomic<bool> ended{false};
};

std::mutex& listenerLock() { static auto* m = new std::mutex; return *m; }
std::unique_ptr<Listener>& current() { static auto* p = new std::unique_ptr<Listener>; return *p; }

void handle(const httplib::Request& req, httplib::Response& res) {
  const char* verb = req.method == "POST" ? "POST" : "GET";
  const std::string& target = req.target.empty() ? req.path : req.target;
  // The answer as the method writes it, whatever its length: asking for the length
  // first and running the method again would cut an answer that grew in between.
  std::string answer;
  const uint32_t code = answerOnce(verb, target.c_str(), req.method == "POST" ? req.body.c_str() : nullptr, answer);
  res.status = static_cast<int>(code);
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(answer, "application/json; charset=utf-8");
}

void stopLocked() {
  std::unique_ptr<Listener>& l = current();
  if (!l) return;
  l->server.stop();
  if (l->thread.joinable()) l->thread.join();
  l.reset();
}

void stopAtReset() {
  std::lock_guard<std::mutex> g(listenerLock());
  stopLocked();
}
const bool g_onReset = (zr_platform_on_reset(stopAtReset, 77), true);

}  // namespace
}  // namespace zr::view

using namespace zr::view;

extern "C" {
int32_t zr_view_listen(uint16_t port, uint16_t* bound) {
  std::lock_guard<std::mutex> g(listenerLock());
  if (current()) return ZR_VIEW_LISTENING;
  try {
    auto l = std::make_unique<Listener>();
    httplib::Server& s = l->server;
    s.new_task_queue = [] { return new httplib::ThreadPool(2); };
    s.set_payload_max_length(ZR_VIEW_MAX_REQUEST);
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    s.Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_header("Content-Security-Policy", "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'");
      res.set_content(kAlarmPage, "text/html; charset=utf-8");
    });
    s.Get(R"(/view/.*)", handle);
    s.Post(R"(/view/.*)", handle);
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) res.set_content("{\"error\":\"no such path\"}", "application/json");
    });
    int p = port != 0 ? (s.bind_to_port("127.0.0.1", port) ? port : -1) : s.bind_to_any_port("127.0.0.1");
    if (p <= 0) return ZR_VIEW_NO_PORT;
    l->port = static_cast<uint16_t>(p);
    Listener* raw = l.get();
    l->thread = std::thread([raw] {
      raw->server.listen_after_bind();
      raw->ended = true;
    });
    // A stop before the accept loop runs would be lost: return once it runs (or ended).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!raw->server.is_running() && !raw->ended && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
    if (bound != nullptr) *bound = l->port;
    current() = std::move(l);
    return 0;
  } catch (...) {
    return ZR_VIEW_NO_PORT;
  }
}

void zr_view_stop(void) {
  std::lock_guard<std::mutex> g(listenerLock());
  stopLocked();
}
}
