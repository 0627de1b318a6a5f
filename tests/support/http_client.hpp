// The test client of the web server's loopback listener: the HTTP library's client on
// 127.0.0.1 and the listener's port, every wait bounded (5 s to connect and to read).
// For test programs built where the listener is (ZR_TEST_HTTP).
#pragma once
#include <httplib.h>
#include <cstdint>

namespace zrtest {

inline httplib::Client loopbackClient(uint16_t port) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(5, 0);
  c.set_read_timeout(5, 0);
  return c;
}

}  // namespace zrtest
