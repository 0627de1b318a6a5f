/* Station look-up over the current interface's node table (see hxr_station.h). */
#include "hxr_station.h"
#include "hxr_msg.h"

#define STATION_MAX 255u

unsigned station_to_axis_number(HxrInst* h, uint32_t station) {
  if (station > STATION_MAX) {
    pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
    return 0;
  }
  const unsigned axis = h->glob_hxr_ptr->itf->node_axis[station];
  if (!axis) pmod_write_error_resp(h, HXR_ERR_STATION, &station);
  return axis;
}

HxrAxis* hxr_station_axis(HxrInst* h, unsigned axis_number) {
  HxrInterface* itf = h->glob_hxr_ptr->itf;
  if (!axis_number || axis_number > (unsigned)itf->axis_count) return NULL;
  return &itf->axes[axis_number - 1u];
}
