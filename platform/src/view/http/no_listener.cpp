// The listener entries where the HTTP library is not part of the build (the ARM build):
// the web server answers in process only (zr_view_request), and zr_view_listen says so.
#include "zr/sim/view.h"

extern "C" {
int32_t zr_view_listen(uint16_t, uint16_t* bound) {
  if (bound != nullptr) *bound = 0;
  return ZR_VIEW_NO_LISTENER;
}
void zr_view_stop(void) {}
uint32_t zr_view_connections(void) { return 0; }
}
