// The request-head deadline (head_deadline.hpp): every 100 ms the watch thread walks the
// process's open descriptors, takes the sockets bound to the listener's port that have a
// peer (its accepted connections, not the listening socket), notes when each was first
// seen, and shuts down one whose head is overdue.
#include "view/http/head_deadline.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace zr::view {

namespace {

// The peer's port of an accepted connection of the listener on `port`, or 0.
uint16_t accepted_peer(int fd, uint16_t port) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return 0;
  sockaddr_in local{}, peer{};
  socklen_t n = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n) != 0 || local.sin_family != AF_INET ||
      ntohs(local.sin_port) != port)
    return 0;
  n = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n) != 0 || peer.sin_family != AF_INET) return 0;
  return ntohs(peer.sin_port);
}

std::vector<int> open_descriptors() {
  std::vector<int> fds;
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return fds;
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    if (end != e->d_name && *end == '\0' && fd != dirfd(d)) fds.push_back(static_cast<int>(fd));
  }
  closedir(d);
  return fds;
}

}  // namespace

HeadDeadline::HeadDeadline(uint16_t port) : port_(port), thread_([this] { watch_(); }) {}

HeadDeadline::~HeadDeadline() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
    wake_.notify_all();
  }
  thread_.join();
}

void HeadDeadline::answering(uint16_t peer_port) {
  std::lock_guard<std::mutex> g(lock_);
  Conn& c = conns_[peer_port];
  c.answering = true;
}

void HeadDeadline::answered(uint16_t peer_port) {
  std::lock_guard<std::mutex> g(lock_);
  const auto it = conns_.find(peer_port);
  if (it == conns_.end()) return;
  Conn& c = it->second;
  c.answering = false;
  c.since = Clock::now();
}

void HeadDeadline::watch_() {
  std::unique_lock<std::mutex> g(lock_);
  while (!stopping_) {
    wake_.wait_for(g, std::chrono::milliseconds(100), [this] { return stopping_; });
    if (stopping_) return;
    g.unlock();
    sweep_();
    g.lock();
  }
}

void HeadDeadline::sweep_() {
  struct Found {
    int fd;
    uint16_t peer;
  };
  std::vector<Found> found;
  for (int fd : open_descriptors())
    if (const uint16_t peer = accepted_peer(fd, port_)) found.push_back({fd, peer});
  const Clock::time_point now = Clock::now();
  std::vector<Found> overdue;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& [peer, c] : conns_) c.seen = false;
    for (const Found& f : found) {
      auto [it, added] = conns_.try_emplace(f.peer);
      Conn& c = it->second;
      if (added || c.fd != f.fd) {  // a new connection, or its port taken again
        c.fd = f.fd;
        if (!c.answering) c.since = now;
      }
      c.seen = true;
      if (!c.answering && now - c.since > kHeadLimit) overdue.push_back(f);
    }
    // a connection being answered stays, also when it was accepted after the scan
    for (auto it = conns_.begin(); it != conns_.end();)
      it = it->second.seen || it->second.answering ? std::next(it) : conns_.erase(it);
  }
  // Shut down, not closed: the worker that reads it still owns the descriptor and closes
  // it; checked again so that a descriptor taken by another socket meanwhile is left alone.
  for (const Found& f : overdue)
    if (accepted_peer(f.fd, port_) == f.peer) shutdown(f.fd, SHUT_RDWR);
}

}  // namespace zr::view
