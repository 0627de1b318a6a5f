// The loopback HTTP/1.1 listener of the web server: bound to 127.0.0.1 only, started on
// demand (zr_view_listen), handing every "/view/..." request to the server's answer and
// serving the alarm page at "/" (page.hpp). Each connection is served by one of
// kConnections worker threads for as long as it stays open; a connection beyond them is
// answered 503 and closed by a thread of its own, and a connection that sends nothing
// is closed after a second, so neither idle nor slow clients hold the others: a request
// head that trickles in is cut off two seconds after the connection's start or its last
// answer (head_deadline.hpp). Bodies over ZR_VIEW_MAX_REQUEST bytes are refused before
// they are read.
//
// Pages of other sites reach a loopback listener too, through the browser: a request
// whose Host is not the listener's own address and port (a name rebound to 127.0.0.1)
// is refused with 421, and a set request (POST) with 403 when its Origin, or without
// one its Referer, is another site's, and with 415 unless its body is JSON (a type no
// other site may send without asking first). A JSON body is one object of string and
// number members, handed on as the arguments a form body would give.
// Built where the HTTP library is found (the i386 build); elsewhere zr_view_listen
// answers ZR_VIEW_NO_LISTENER (view/http/no_listener.cpp).
#include <httplib.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "view/http/head_deadline.hpp"
#include "view/http/page.hpp"
#include "view/view_request.hpp"
#include "zr/sim/reset.h"
#include "zr/sim/view.h"

namespace zr::view {
namespace {

// Connections served at once.
constexpr size_t kConnections = 8;

// True on the thread that refuses connections beyond kConnections.
thread_local bool t_refusing = false;

// Connections taken by the workers right now (zr_view_connections).
std::atomic<uint32_t> g_served{0};

// The listener's task queue: one task is one connection. kConnections workers serve
// them; a connection that finds them all taken goes to the refusing thread.
class ConnectionQueue final : public httplib::TaskQueue {
 public:
  ConnectionQueue() {
    for (size_t i = 0; i < kConnections; ++i) threads_.emplace_back([this] { serve_(served_, false); });
    threads_.emplace_back([this] { serve_(refused_, true); });
  }
  ~ConnectionQueue() override { shutdown(); }
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> g(lock_);
      if (busy_ < kConnections) {
        ++busy_;
        g_served.store(static_cast<uint32_t>(busy_));
        served_.push_back(std::move(fn));
      } else {
        refused_.push_back(std::move(fn));
      }
      wake_.notify_all();  // under the lock: the race checker takes a bare signal for a lost one
    }
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> g(lock_);
      if (stopping_) return;
      stopping_ = true;
      wake_.notify_all();
    }
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  void serve_(std::deque<std::function<void()>>& queue, bool refusing) {
    t_refusing = refusing;
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> g(lock_);
        wake_.wait(g, [&] { return stopping_ || !queue.empty(); });
        if (queue.empty()) return;
        fn = std::move(queue.front());
        queue.pop_front();
      }
      fn();
      if (!refusing) {
        std::lock_guard<std::mutex> g(lock_);
        --busy_;
        g_served.store(static_cast<uint32_t>(busy_));
      }
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> served_, refused_;
  std::vector<std::thread> threads_;
  size_t busy_ = 0;
  bool stopping_ = false;
};

struct Listener {
  httplib::Server server;
  std::thread thread;
  uint16_t port = 0;
  std::atomic<bool> ended{false};
  std::unique_ptr<HeadDeadline> deadline;  // made once the port is bound, ended before the server
};

std::mutex& listenerLock() { static auto* m = new std::mutex; return *m; }
std::unique_ptr<Listener>& current() { static auto* p = new std::unique_ptr<Listener>; return *p; }

void refuse(httplib::Response& res, int status, const char* problem) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  std::string body = "{\"error\":";
  appendJsonString(body, problem, static_cast<uint32_t>(std::strlen(problem)));
  body += '}';
  res.set_content(body, "application/json; charset=utf-8");
}

// The listener's own origins: its address or "localhost", with its port.
bool ownHost(const std::string& host, uint16_t port) {
  const std::string p = ":" + std::to_string(port);
  return host == "127.0.0.1" + p || host == "localhost" + p;
}
bool ownOrigin(const std::string& origin, uint16_t port) {
  return origin.compare(0, 7, "http://") == 0 && ownHost(origin.substr(7), port);
}
bool ownReferer(const std::string& referer, uint16_t port) {
  if (referer.compare(0, 7, "http://") != 0) return false;
  const size_t slash = referer.find('/', 7);
  return ownHost(referer.substr(7, slash == std::string::npos ? std::string::npos : slash - 7), port);
}
bool jsonType(const std::string& type) {
  std::string media = type.substr(0, type.find(';'));
  while (!media.empty() && media.back() == ' ') media.pop_back();
  for (char& c : media) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return media == "application/json";
}

// Refuses a request beyond the connections served or of another site (see the file's
// head); true when it was answered.
bool refusedUpFront(const httplib::Request& req, httplib::Response& res, uint16_t port) {
  if (t_refusing) {
    refuse(res, 503, "too many connections");
    res.set_header("Connection", "close");
    return true;
  }
  if (!ownHost(req.get_header_value("Host"), port)) {
    refuse(res, 421, "host not served");
    return true;
  }
  if (req.method != "POST") return false;
  if (req.has_header("Origin") ? !ownOrigin(req.get_header_value("Origin"), port)
                               : req.has_header("Referer") && !ownReferer(req.get_header_value("Referer"), port)) {
    refuse(res, 403, "request of another site");
    return true;
  }
  if (!jsonType(req.get_header_value("Content-Type"))) {
    refuse(res, 415, "set requests take a JSON body");
    return true;
  }
  return false;
}

void handle(const httplib::Request& req, httplib::Response& res) {
  const bool post = req.method == "POST";
  const char* verb = post ? "POST" : "GET";
  const std::string& target = req.target.empty() ? req.path : req.target;
  std::string form;
  if (post && !formOfJsonBody(req.body, form)) {
    refuse(res, 400, "malformed request");
    return;
  }
  // The answer as the method writes it, whatever its length: asking for the length
  // first and running the method again would cut an answer that grew in between.
  std::string answer;
  const uint32_t code = answerOnce(verb, target.c_str(), post ? form.c_str() : nullptr, answer);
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
  l->deadline.reset();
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
    s.new_task_queue = [] { return new ConnectionQueue(); };
    s.set_payload_max_length(ZR_VIEW_MAX_REQUEST);
    s.set_keep_alive_timeout(1);  // a connection that sends nothing (first request or next)
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    Listener* self = l.get();
    s.set_pre_routing_handler([self](const httplib::Request& req, httplib::Response& res) {
      if (self->deadline) self->deadline->answering(static_cast<uint16_t>(req.remote_port));
      return refusedUpFront(req, res, self->port) ? httplib::Server::HandlerResponse::Handled
                                                     : httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_logger([self](const httplib::Request& req, const httplib::Response&) {  // after the answer
      if (self->deadline) self->deadline->answered(static_cast<uint16_t>(req.remote_port));
    });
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
    l->deadline = std::make_unique<HeadDeadline>(l->port);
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

uint32_t zr_view_connections(void) { return g_served.load(); }

void zr_view_stop(void) {
  std::lock_guard<std::mutex> g(listenerLock());
  stopLocked();
}
}
