/* The library's constant tables (mc_tables.h). The slot numbers of the ParID tables are
 * what the blocks address drive parameters by; a slot holding 0 has no parameter for that
 * axis type. */
#include "mc_tables.h"
#include <limits.h>
#include <string.h>

/* Holds the constant data the blocks look up by slot or by interface kind, and builds the
   cam-automat images. The two ParID tables run in parallel, so one slot number serves a real and a
   virtual axis and only the table differs. The template from mc_aut_default_fill is the source
   mc_aut_shadow_reset copies from, so it has to be filled before a shadow is reset. */
const uint16_t mc_parid_real[MC_PARID_SLOTS] = {
  428, 128, 126, 127, 98, 119, 120, 121, 123, 122,
  124, 125, 248, 117, 161, 162, 163, 165, 164, 166,
  169, 170, 115, 168, 1028, 1009, 1065, 623, 928, 929,
  930, 931, 1417, 780, 778, 643, 641, 1015, 1016, 1017,
  1018, 1019, 1020, 503, 579, 581, 637, 504, 926, 505,
  1204, 1205, 495, 549, 506, 795, 605, 611, 937, 938,
  939, 516, 518, 507, 508, 513, 514, 528, 515, 509,
  519, 520, 511, 512, 510, 1077, 527, 502, 900, 517,
  529, 633, 619, 639, 766, 768, 613, 764, 523, 607,
  609, 521, 522, 1067, 771, 194, 920, 798, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0, 0, 111,
  113, 277,
};

/* Slot 2 holds 126 for a real axis and 0 here, so a slot used for both axis types needs a test for
   0. The values are not unique: 412 stands in slots 0, 109 and 110. */
const uint16_t mc_parid_virtual[MC_PARID_SLOTS] = {
  412, 799, 0, 0, 0, 0, 0, 0, 0, 0,
  0, 415, 0, 783, 404, 405, 406, 408, 407, 409,
  402, 403, 400, 401, 1029, 1027, 1066, 0, 932, 933,
  934, 935, 1418, 781, 779, 644, 642, 1021, 1022, 1023,
  1024, 1025, 1026, 552, 580, 582, 638, 553, 927, 554,
  1206, 1207, 496, 550, 555, 796, 606, 940, 941, 942,
  943, 565, 567, 556, 557, 562, 563, 574, 564, 558,
  568, 569, 560, 561, 559, 1078, 573, 551, 901, 566,
  575, 634, 621, 640, 767, 769, 614, 765, 572, 608,
  610, 570, 571, 1068, 0, 195, 921, 1079, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0, 0, 412,
  412, 0,
};

const MC_CYC_LIMITS mc_cyc_limits[3] = {
  {{8, 18, 20, 6, 4, 2, 48, 0, 18, 6, 0, 0}},   /* interface kind 1 (POWERLINK) */
  {{8, 38, 40, 12, 8, 4, 96, 0, 30, 10, 0, 0}}, /* interface kind 129 (HXR) */
  {{4, 8, 8, 6, 4, 2, 24, 0, 8, 6, 0, 0}},      /* all other kinds (CAN) */
};

void mc_aut_default_fill(MC_AUT_DATA* d) {
  memset(d, 0, sizeof *d);
  d->c.startInterval = 16777216u;  /* 2^24 */
  d->c.maxMasterSpeed = 1.0f;
  for (unsigned s = 0; s < MC_AUT_STATES; ++s) {
    AutParState* st = &d->state[s].s;
    st->masterFactor = st->slaveFactor = 1;
    st->masterCompDistance = 1;
    st->minMasterCompDistance = 1;
    /* With the whole int32 range allowed, the template does not restrict the slave's compensation
       distance. */
    st->minSlaveCompDistance = INT32_MIN;
    st->maxSlaveCompDistance = INT32_MAX;
  }
}

void mc_aut_shadow_reset(MC_AUT_DATA* shadow, const MC_AUT_DATA* def, unsigned states, float speed, float acc) {
  /* A larger count is cut down so that the loop stays inside the state array. */
  if (states > MC_AUT_STATES) states = MC_AUT_STATES;
  shadow->c = def->c;
  for (unsigned s = 0; s < states; ++s) {
    shadow->state[s] = def->state[s];
    /* The limits go in after the structure copy, which would otherwise overwrite them with the
       template's zeros. */
    shadow->state[s].s.maxSlaveCompSpeed = speed;
    shadow->state[s].s.maxSlaveCompAccel1 = acc;
    shadow->state[s].s.maxSlaveCompAccel2 = acc;
  }
}
