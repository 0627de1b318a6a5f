// The runner's web option: starts the web server's loopback listener for the run and
// prints the URL of its alarm page.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

namespace zrsim {

// Starts the listener on 127.0.0.1:`port` (0: a free port) and prints its URL on `out`;
// an empty text, else the reason it could not start.
std::string startWeb(uint16_t port, std::ostream& out);

}  // namespace zrsim
