// The runner's web option (see web.hpp).
#include "web.hpp"
#include "zr/sim/view.h"

namespace zrsim {

std::string startWeb(uint16_t port, std::ostream& out) {
  // Receives the port really taken, which the printed URL needs because `port` may be 0.
  uint16_t bound = 0;
  int32_t s = zr_view_listen(port, &bound);
  if (s == ZR_VIEW_NO_LISTENER) return "--web: this build has no HTTP listener";
  if (s != 0) return "--web: port " + std::to_string(port) + " cannot be bound on 127.0.0.1";
  out << "zrsim: web page at http://127.0.0.1:" << bound << "/\n";
  return "";
}

}  // namespace zrsim
