/* The drive setups of the simulated network drive (hxr_net_setup.h): the identification's
 * state over the node's frames. */
#include "hxr_net_setup.h"
#include <string.h>

#define CMD_START 260u
#define CMD_ABORT 5u
#define CMD_STOP  261u
#define MODE_MOTOR 10u

void hxr_net_setup_init(HxrNetSetup* s) {
  memset(s, 0, sizeof *s);
  s->quality = 1.0f;
  s->frames = HXR_NET_SETUP_FRAMES;
}

static void show(HxrNetSetup* s, uint32_t state) { s->state = s->state_view = state; }

void hxr_net_setup_command(HxrNetSetup* s) {
  if (s->command == CMD_START) {
    /* At least one frame, since left at 0 means idle and the cycle would never clear the running
       bit; a repeated 260 restarts the count. */
    s->left = s->frames ? s->frames : 1u;
    show(s, HXR_NET_SETUP_RUNNING);
  } else if ((s->command == CMD_ABORT || s->command == CMD_STOP) && s->left) {
    /* Reached only during a running identification, so an abort when idle keeps the last end state
       shown. */
    s->left = 0;
    show(s, HXR_NET_SETUP_ABORTED);
  }
}

void hxr_net_setup_cycle(HxrNetSetup* s) {
  /* With left at 40, the 40th call ends it. */
  if (!s->left || --s->left) return;
  show(s, s->end);
  const int phasing = s->mode == MODE_MOTOR && s->motor_type != 1u && s->motor_type != 2u;
  if (s->end == 0 && phasing && s->poles_in) s->pole_pairs = s->poles_in;
}
