/* The records of the cam data store: a cam data block in the polynomial format as it is
 * downloaded and stored, the built-in cams, and the per-axis store with its versions of
 * each cam data index. Types only; the evaluation is in hxr_cam_poly.c, the store's
 * handlers in hxr_cam_store.c. */
#ifndef HXR_CAM_TYPES_H
#define HXR_CAM_TYPES_H
#include <stdint.h>

#define CAM_POLY_MAX 128u
#define CAM_BLOCK_MIN 48u            /* 12 + 36 bytes: one polynomial */
#define CAM_BLOCK_MAX 4624u          /* 12 + 36 x 128 */
#define CAM_INDEX_MAX 20u
#define CAM_INDEX_AUT 14u            /* indices 0 to 14 serve the automats, 15 to 20 the CURVE blocks */
#define CAM_SLOTS 3u
#define CAM_IDX_ONE 0xFFFFu          /* the built-in cam y = x */
#define CAM_IDX_ZERO 0xFFFEu         /* the built-in cam of period 0 */
#define CAM_IDX_ONE_FB 0xFFFCu       /* the CURVE block's own profile, or one_mod for the store */

/* One polynomial section: y = a0 + a1 u + ... + a6 u^6 with u = x - (end of the previous
 * section), its end position xe (absolute within the cam) and a reserved word (0). */
typedef struct CamPoly {
  float a[7];
  float xe;
  uint32_t reserved;
} CamPoly;

/* A cam data block (little endian), 12 + 36 n bytes. */
typedef struct CamProfileData {
  int32_t master_period;
  int32_t slave_period;
  uint32_t n;
  CamPoly p[1];              /* n sections follow */
} CamProfileData;

/* One version of an index: its block and the count of CURVE blocks that run on it. */
typedef struct CamSlot {
  CamProfileData* blk;
  int32_t use;
} CamSlot;

/* What an automat holds of the store: its snapshot of the current blocks of indices 0
 * to 14, taken at its start and at its state transitions while `refresh` is set. The one
 * record of it: the automat reads and takes it (through CamAutomat.snap), the store
 * keeps its blocks and sets `refresh` at each accepted download. */
typedef struct CamAutSnap {
  const CamProfileData* blk[CAM_INDEX_AUT + 1];
  uint8_t refresh;
} CamAutSnap;

/* The axis's cam data store (ParIDs 432, 500, 501, 770); the up/download index is the
 * plain value of 501. */
typedef struct CamDataStore {
  uint32_t pending;                          /* length announced for the running download */
  CamSlot slot[CAM_INDEX_MAX + 1][CAM_SLOTS];
  CamProfileData* cur[CAM_INDEX_MAX + 1];    /* the current block of each index */
  uint32_t cur_len[CAM_INDEX_MAX + 1];
  CamAutSnap aut[2];                         /* the real axis's and the virtual axis's automat */
} CamDataStore;

/* The compensation gears' parameter block (their arithmetic in hxr_comp_gear.h). */
#define COMP_SECTIONS 7u

/* A compensation's parameters; speeds in units/s, accelerations in units/s^2. */
typedef struct CompGearPar {
  float X, Y;       /* master and slave distance */
  float vs, ve, vm; /* slave speed at the start and at the end, master speed */
  float vmax, vmin; /* slave speed maximum and minimum */
  float a1, inv_a1, a2, r; /* acceleration and deceleration maximum, r = a1 / a2 */
  float tj;         /* jolt time (s) of the speed-change and online modes */
  int32_t x_min, y_min, y_max;
} CompGearPar;

#endif
