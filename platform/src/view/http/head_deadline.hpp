// The request-head deadline of the loopback listener: a connection must deliver each
// request head within kHeadLimit of its start or of its last answer, however it trickles
// its bytes (the HTTP library's read time-out applies to each read alone, so a client
// sending a byte every few seconds would hold a worker for ever). A watch thread finds
// the listener's accepted connections among the process's sockets and shuts down one that
// is past its deadline while no request of it is being answered; the worker then sees the
// connection end and closes it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace zr::view {

class HeadDeadline {
 public:
  static constexpr std::chrono::milliseconds kHeadLimit{2000};

  explicit HeadDeadline(uint16_t port);
  ~HeadDeadline();
  HeadDeadline(const HeadDeadline&) = delete;
  HeadDeadline& operator=(const HeadDeadline&) = delete;

  // A request of the connection from `peer_port` is being answered (its head is read).
  void answering(uint16_t peer_port);
  // Its answer has been written: the next head's time starts now.
  void answered(uint16_t peer_port);

 private:
  using Clock = std::chrono::steady_clock;
  struct Conn {
    int fd = -1;
    bool answering = false;
    Clock::time_point since;
    bool seen = false;  // found in the last sweep
  };
  void watch_();
  void sweep_();

  const uint16_t port_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<uint16_t, Conn> conns_;  // by the peer's port (loopback: one peer address)
  std::thread thread_;
};

}  // namespace zr::view
