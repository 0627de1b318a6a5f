/* Orv10hxr, drive control on the controller: the library's public numbers. Its axes look
 * like network drives to the NC manager above them; every answer it gives is one of the
 * numbers below (start results, parameter errors, error-FIFO entries). The records it
 * shares with the NC manager are those of orv10/nc_list.h. */
#ifndef ORV10HXR_H
#define ORV10HXR_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version word the library enters into its HXR_NcCfg at load. */
#define HXR_VERSION_WORD 0x5092u

typedef enum HxrStatus {
  HXR_OK = 0,
  /* results of the start function and of an interface's start */
  HXR_START_IO_DESCRIPTION = 2,  /* bad or missing I/O description of an axis */
  HXR_START_INTERFACE = 9,       /* an interface failed to start */
  HXR_START_NO_RECORD = 11,
  HXR_START_NO_SYSTIME = 12,
  HXR_START_MEMORY = 13,
  HXR_START_TOLERANCE = 14,
  /* parameter errors (the error answer of a ParID request) */
  HXR_ERR_INVALID_PARID = 1,
  HXR_ERR_READ_ONLY = 3,
  HXR_ERR_WRITE_ONLY = 4,
  HXR_ERR_UPLOAD_ACTIVE = 8,
  HXR_ERR_DOWNLOAD_ACTIVE = 9,
  HXR_ERR_NO_UPLOAD = 10,
  HXR_ERR_NO_DOWNLOAD = 11,
  HXR_ERR_UPLOAD_LAST_ALREADY = 16,
  HXR_ERR_DOWNLOAD_LAST_ALREADY = 17,
  HXR_ERR_UPLOAD_NOT_LAST = 18,
  HXR_ERR_DOWNLOAD_NOT_LAST = 19,
  HXR_ERR_R4_TOO_HIGH = 40,
  HXR_ERR_UI4_TOO_HIGH = 41,
  HXR_ERR_I4_TOO_HIGH = 42,
  HXR_ERR_R4_TOO_LOW = 52,
  HXR_ERR_UI4_TOO_LOW = 53,
  HXR_ERR_I4_TOO_LOW = 54,
  HXR_ERR_PAR_MISSING = 67,
  HXR_ERR_NEEDED_TOO_HIGH = 70,
  HXR_ERR_NEEDED_TOO_LOW = 71,
  HXR_ERR_R4_FORMAT = 73,
  HXR_ERR_FIFO_OVERFLOW = 1001,
  HXR_ERR_RANGE = 1002,
  HXR_ERR_LOOP_ACTIVE = 1003,
  HXR_ERR_TRIGGER_EVENT = 1006,  /* invalid edge-time selector */
  HXR_ERR_MASTER_ENCODER = 1008,
  HXR_ERR_MEMORY = 1009,
  HXR_ERR_STATION = 1013,
  HXR_ERR_CYCLIC_READ = 1017,
  HXR_ERR_CYCLIC_WRITE = 1018,
  HXR_ERR_LIFESIGN_TIMEOUT = 1022, /* no new frame to the drive within the limit of 198 */
  HXR_ERR_SWITCH_ON_INIT = 4012,
  HXR_ERR_NO_UPLOAD_DATA = 5300,
  HXR_ERR_CYC_LENGTH = 7401,     /* the cyclic values would not fit their frame */
  HXR_ERR_SEQU_WRITE = 7402,
  HXR_ERR_SEQU_ACTIVE = 7403,
  HXR_ERR_SEQU_MISSING = 7404
} HxrStatus;

/* ---- the library as the behaviour of a simulated network drive ----
 * The platform's drive nodes hand each request and each frame to a behaviour of C
 * functions; hxr_net_drive_add fills one with the library's. The records below have the
 * layout of the platform's node view and behaviour record (they are checked against them
 * where both are seen). */
typedef struct HxrNetPositions {
  int32_t pos_real;
  float speed_real;
  int32_t pos_virtual;
  float speed_virtual;
} HxrNetPositions;

/* What the behaviour sees of its node during a callback: both frames (to-drive read
 * only; the cyclic request of channel c at 32 c, the frame to the drive at 32 c + 12; the
 * answers at 76 c in the from-drive frame), the channels' status words and position
 * blocks, the managing node's frame, the request's transport (0 acyclic, 1 cyclic, 2
 * broadcast, 3 none: a frame), the simulated time and the node's frame count. */
typedef struct HxrNetView {
  uint8_t bus;
  uint8_t node;
  uint8_t transport;
  const uint8_t* to_drive;
  uint8_t* from_drive;
  uint32_t* status;
  HxrNetPositions* positions;
  const uint8_t* mn_frame;
  uint64_t now_us;
  uint32_t frames;
} HxrNetView;

typedef struct HxrNetBehaviour {
  /* 0 and the data (at most 252 bytes, 6 on the cyclic transport), or an error number
   * with its information */
  uint16_t (*read)(void* ctx, HxrNetView* view, uint8_t channel, uint16_t par_id, uint8_t* data, uint16_t* length,
                   uint32_t* info);
  uint16_t (*write)(void* ctx, HxrNetView* view, uint8_t channel, uint16_t par_id, const uint8_t* data,
                    uint16_t length, uint32_t* info);
  void (*cycle)(void* ctx, HxrNetView* view); /* once per frame of the node */
  void* ctx;
} HxrNetBehaviour;

/* A ParID a network drive has and the library lacks: a plain variable of the drive's
 * personality, read (and, with access bit 1, written) as it stands. */
typedef struct HxrNetRow {
  uint16_t par_id;
  uint8_t type;    /* 1 to 8: BOOL, I1, I2, I4, UI1, UI2, UI4, R4 */
  uint8_t access;  /* bit 0 readable, bit 1 writable */
  void* address;
} HxrNetRow;

#define HXR_NET_ERR_PARAM   1u /* bad argument, or more channels or rows than the instance holds */
#define HXR_NET_ERR_STARTED 2u /* the interface's instance runs already: nodes come before the first frame */
#define HXR_NET_ERR_MEMORY  3u

/* Adds `channels` axes (1 to 3) of node `node` on bus `bus`, whose cycle is `cycle_us`,
 * to that bus's instance of the library (made at the first node), and fills `out` with
 * the behaviour of the node. The instance starts at its first frame or request. `rows`
 * enters ParIDs of the drive that the library has no record of (it may be 0). 0 or one of
 * HXR_NET_ERR_. Found in the loaded module by its name (exported). */
typedef uint32_t (*HxrNetDriveAddFn)(uint8_t bus, uint32_t cycle_us, uint8_t node, uint8_t channels,
                                     const HxrNetRow* rows, uint32_t row_count, HxrNetBehaviour* out);
#define HXR_NET_DRIVE_ADD "hxr_net_drive_add"
__attribute__((visibility("default"))) uint32_t hxr_net_drive_add(uint8_t bus, uint32_t cycle_us, uint8_t node,
                                                                  uint8_t channels, const HxrNetRow* rows,
                                                                  uint32_t row_count, HxrNetBehaviour* out);

/* What the hardware behind a simulated network drive does that no ParID of the drive sets,
 * for a test to play (between frames): `what` one of HXR_NET_SIM_, `value` its value (a
 * REAL's bits where it is one). 0, or HXR_NET_ERR_PARAM for an unknown node or `what`.
 * Found in the loaded module by its name (exported). */
#define HXR_NET_SIM_SETUP_FRAMES    1u /* frames an identification runs (40 at power-on) */
#define HXR_NET_SIM_SETUP_END       2u /* its state at the end: 0 done, 2 error, 4 aborted */
#define HXR_NET_SIM_QUALITY         3u /* the identification's quality 998 (REAL) */
#define HXR_NET_SIM_STATUS26        4u /* bit 26 of the node's channel status words: 0 or 1 */
#define HXR_NET_SIM_BRAKE_FAIL      5u /* the brake tests fail (1) or pass (0) */
#define HXR_NET_SIM_BRAKE_POS_ERROR 6u /* the position error a brake test measures (DINT, drive units) */
#define HXR_NET_SIM_PM_JUMP         7u /* the power meter's next measurement counts this many more */
#define HXR_NET_SIM_PM_RESTART      8u /* the power meter's next measurement counts 1 */
typedef uint32_t (*HxrNetDriveSimFn)(uint8_t bus, uint8_t node, uint32_t what, uint32_t value);
#define HXR_NET_DRIVE_SIM "hxr_net_drive_sim"
__attribute__((visibility("default"))) uint32_t hxr_net_drive_sim(uint8_t bus, uint8_t node, uint32_t what,
                                                                  uint32_t value);

#ifdef __cplusplus
}
#endif
#endif
