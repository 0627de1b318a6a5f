/* The motion library's records: the one block MC_LIST with its header, one MC_NODE per
 * NC module, one MC_MOD per drive channel, one MC_OBJ per axis (real axis, then virtual
 * axis of each channel), the two ParID tables, the cam-automat template, the CAN and HXR
 * interface records and the service area. The binding (mc_binding.c) lays them out in one
 * zero-filled block; everything else reaches them through the pointers kept here.
 *
 * The sizes that other records or the NC manager rely on are checked at compile time.
 * 64-bit members are placed as on the controllers (8-aligned where the record is
 * aligned, 4-aligned inside the 88-byte encoder holders). */
#ifndef MC_RECORDS_H
#define MC_RECORDS_H

#include <stdint.h>
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_PAR_LIST_ENTRIES 134u
#define MC_PARID_SLOTS      112u
#define MC_VLX_TYPES        20u
#define MC_VLX_SLOTS        8u
#define MC_VLX_LAST_KEY     254u
#define MC_CAN_DESC_ENTRIES NC_CAN_CYC_DESC_ENTRIES
#define MC_AUT_STATES       15u
#define MC_CAN_NODE_BYTES   16u
#define MC_SERVICE_AREA     1164u  /* 16 + message text request, data-object request, work area */
#define MC_SERVICE_MSG_TEXT 16u
#define MC_SERVICE_DATOBJ   72u
#define MC_SERVICE_WORK     140u
#define MC_AXIS_TEXT        48u

typedef int64_t mc_i64_a4 __attribute__((aligned(4)));

/* A try-lock with its ticket; both bytes change together in one atomic step. */
typedef struct __attribute__((aligned(2))) MC_LOCK_PAIR {
  uint8_t lock;
  uint8_t ticket;
} MC_LOCK_PAIR;
ORV10_SIZE(MC_LOCK_PAIR, 2);

/* Cyclic-data limits of an interface kind (their use belongs to the cyclic data). */
typedef struct MC_CYC_LIMITS {
  uint8_t v[12];
} MC_CYC_LIMITS;
ORV10_SIZE(MC_CYC_LIMITS, 12);

/* ---- parameter list ---- */
#define MC_LIST_MODE_MOVE  0x4000u
#define MC_LIST_MODE_PAR   0x8000u
#define MC_ENTRY_SHADOWED  255u
#define MC_ENTRY_PLAIN     254u

typedef struct MC_PAR_ENTRY {
  uint16_t ParID;         /* +0 */
  uint8_t res2[2];
  uint8_t Value[8];       /* +4 left-aligned */
  void* pShadow;          /* +12 the block's shadow copy of the value */
  uint8_t ValueLength;    /* +16 */
  uint8_t res17[3];
} MC_PAR_ENTRY;
ORV10_SIZE(MC_PAR_ENTRY, 20);
ORV10_OFS(MC_PAR_ENTRY, Value, 4);
ORV10_OFS(MC_PAR_ENTRY, pShadow, 12);
ORV10_OFS(MC_PAR_ENTRY, ValueLength, 16);

/* The read list's entries share the space of the list's last entries. */
typedef struct MC_READ_ENTRY {
  uint16_t ParID;
  uint8_t res2[2];
  void* pDest;
} MC_READ_ENTRY;
ORV10_SIZE(MC_READ_ENTRY, 8);

typedef struct MC_PAR_LIST_HDR {
  uint32_t transferred;   /* +0 NC manager: entries transferred so far */
  uint8_t accepted;       /* +4 */
  uint8_t res5;
  uint8_t rejected;       /* +6 */
  uint8_t aborted;        /* +7 */
  uint32_t res8;
  uint32_t length;        /* +12 20 x entries */
  MC_PAR_ENTRY* pEntries; /* +16 */
  uint8_t res20[12];
  uint16_t tailCount;     /* +32 */
  uint16_t listMode;      /* +34 MC_LIST_MODE_* */
  uint16_t entryFormat;   /* +36 MC_ENTRY_* */
  uint8_t res38[2];       /* +38 (a descriptor's words reach here, MC_KV_InitParList) */
} MC_PAR_LIST_HDR;
ORV10_SIZE(MC_PAR_LIST_HDR, 40);
ORV10_OFS(MC_PAR_LIST_HDR, accepted, 4);
ORV10_OFS(MC_PAR_LIST_HDR, rejected, 6);
ORV10_OFS(MC_PAR_LIST_HDR, aborted, 7);
ORV10_OFS(MC_PAR_LIST_HDR, length, 12);
ORV10_OFS(MC_PAR_LIST_HDR, pEntries, 16);
ORV10_OFS(MC_PAR_LIST_HDR, tailCount, 32);
ORV10_OFS(MC_PAR_LIST_HDR, listMode, 34);
ORV10_OFS(MC_PAR_LIST_HDR, entryFormat, 36);

typedef struct MC_PAR_LIST {
  MC_PAR_LIST_HDR hdr;
  MC_PAR_ENTRY entry[MC_PAR_LIST_ENTRIES];
} MC_PAR_LIST;
ORV10_SIZE(MC_PAR_LIST, 40 + 20 * 134);

/* ---- cam-automat image (AutParImage): the drive's automat parameters in drive units,
 * laid out as the drive keeps them: a 56-byte common group and 15 state groups of 104
 * bytes. One default image is shared by all axes; every MC_OBJ keeps its shadow. The
 * words (head, w) are the same bytes seen whole. ---- */
typedef struct AutParCommon {
  int32_t startPosition;        /* +0  504 */
  uint32_t startInterval;       /* +4  505 */
  int32_t relStartPosition[5];  /* +8  1205 by index 1204 (index 0 never sent) */
  int32_t relStartDistance;     /* +28 549 */
  float maxMasterSpeed;         /* +32 506 */
  uint8_t startState;           /* +36 495 */
  uint8_t startMode;            /* +37 926 */
  uint16_t masterParId;         /* +38 503 */
  uint16_t addMasterParId;      /* +40 579 */
  uint16_t addSlaveParId;       /* +42 581 */
  uint16_t slaveFactorParId;    /* +44 795 */
  uint16_t eventParId[4];       /* +46 611, 937, 938, 939 */
  uint16_t slaveLatchParId;     /* +54 605 */
} AutParCommon;
ORV10_SIZE(AutParCommon, 56);
ORV10_OFS(AutParCommon, maxMasterSpeed, 32);
ORV10_OFS(AutParCommon, masterParId, 38);
ORV10_OFS(AutParCommon, slaveLatchParId, 54);

typedef struct AutParEvent {
  uint8_t type;                 /* +0 513 */
  uint8_t attribute;            /* +1 514 */
  uint8_t nextState;            /* +2 515 */
  uint8_t res3;
  uint32_t action;              /* +4 528 */
} AutParEvent;
ORV10_SIZE(AutParEvent, 8);

typedef struct AutParState {
  uint16_t camIndex;            /* +0  509 */
  uint8_t compMode;             /* +2  510 */
  uint8_t res3;
  int32_t masterFactor;         /* +4  519 */
  int32_t slaveFactor;          /* +8  520 */
  int32_t masterCompDistance;   /* +12 511 */
  int32_t slaveCompDistance;    /* +16 512 */
  uint16_t repeatCountInit;     /* +20 521 */
  uint16_t repeatCount;         /* +22 522 */
  int32_t relEntryDistance;     /* +24 1077 */
  uint16_t masterParId;         /* +28 637 */
  uint16_t limitsSent;          /* +30 the library's own: the state's limits were sent */
  int32_t minMasterCompDistance;/* +32 523 */
  int32_t minSlaveCompDistance; /* +36 607 */
  int32_t maxSlaveCompDistance; /* +40 609 */
  float minSlaveCompSpeed;      /* +44 613 */
  float maxSlaveCompSpeed;      /* +48 764 */
  float maxSlaveCompAccel1;     /* +52 766 */
  float maxSlaveCompAccel2;     /* +56 768 */
  uint8_t joltTime[4];          /* +60 639, the four bytes as given */
  AutParEvent event[5];         /* +64 */
} AutParState;
ORV10_SIZE(AutParState, 104);
ORV10_OFS(AutParState, masterFactor, 4);
ORV10_OFS(AutParState, relEntryDistance, 24);
ORV10_OFS(AutParState, minMasterCompDistance, 32);
ORV10_OFS(AutParState, maxSlaveCompSpeed, 48);
ORV10_OFS(AutParState, event, 64);

typedef union MC_AUT_STATE {
  uint32_t w[26];
  AutParState s;
} MC_AUT_STATE;
ORV10_SIZE(MC_AUT_STATE, 104);
typedef struct MC_AUT_DATA {
  union {
    uint8_t head[56];
    AutParCommon c;
  };
  MC_AUT_STATE state[MC_AUT_STATES];
} MC_AUT_DATA;
ORV10_SIZE(MC_AUT_DATA, 1616);
typedef MC_AUT_DATA AutParImage;

/* ---- drive function-block resources ---- */
typedef struct MC_VLX_STACK {
  uint16_t used;                    /* +0 slots in use, 0 to 8 */
  uint16_t res2;
  uint8_t ownerKey[MC_VLX_SLOTS];   /* +4 */
  uint8_t resId[MC_VLX_SLOTS];      /* +12 */
  void* axis[MC_VLX_SLOTS];         /* +20 */
  uint8_t created[MC_VLX_SLOTS];    /* +52 */
} MC_VLX_STACK;
ORV10_SIZE(MC_VLX_STACK, 60);
ORV10_OFS(MC_VLX_STACK, axis, 20);
ORV10_OFS(MC_VLX_STACK, created, 52);

/* ---- endless positions ---- */
/* One copy of an axis's endless-position record (two copies make the 40-byte record). */
typedef struct MC_ENDLESS_COPY {
  int32_t posInStep;
  int32_t periodPhase;
  int32_t stepRem;
  int32_t stepBase;
  uint32_t crc;           /* over the 16 bytes before it */
} MC_ENDLESS_COPY;
ORV10_SIZE(MC_ENDLESS_COPY, 20);
/* One copy of an external encoder's record (two copies make the 64-byte record). */
typedef struct MC_EXT_ENDLESS_COPY {
  mc_i64_a4 pos;          /* words 0 and 1 */
  int32_t rem;            /* word 2 */
  int32_t base;           /* word 3 */
  uint32_t zero[3];       /* words 4 to 6 */
  uint32_t crc;           /* over the 28 bytes before it */
} MC_EXT_ENDLESS_COPY;
ORV10_SIZE(MC_EXT_ENDLESS_COPY, 32);

/* An external encoder's holder in its channel's MC_MOD (88 bytes). */
typedef struct MC_EXT_ENC {
  MC_EXT_ENDLESS_COPY* pRecord; /* +0 copy A; copy B follows it */
  uint8_t valid;          /* +4 */
  uint8_t active;         /* +5 the cycle hook keeps the position */
  uint8_t area;           /* +6 */
  uint8_t res7;
  mc_i64_a4 stepLen;      /* +8 S */
  uint32_t stepNum;       /* +16 N */
  uint16_t imgPos;        /* +20 */
  uint8_t res22[2];
  int32_t lastRaw;        /* +24 */
  mc_i64_a4 pos;          /* +28 P */
  int32_t rem;            /* +36 R */
  int32_t base;           /* +40 B */
  uint32_t zero[3];       /* +44 words 4 to 6 of the record */
  uint32_t encData[8];    /* +56 word 4: denominator D, word 7: counting mode M */
} MC_EXT_ENC;
ORV10_SIZE(MC_EXT_ENC, 88);
ORV10_OFS(MC_EXT_ENC, stepLen, 8);
ORV10_OFS(MC_EXT_ENC, pos, 28);
ORV10_OFS(MC_EXT_ENC, encData, 56);
#define MC_ENC_DEN  4u
#define MC_ENC_MODE 7u

/* ---- cyclic drive data of a drive channel (its slots, areas, images and frames) ---- */
#define MC_CYC_AREAS        8u
#define MC_CYC_READ_SLOTS   96u
#define MC_CYC_WRITE_SLOTS  10u
#define MC_CYC_IMAGE        320u   /* 8 strides of 40 bytes */
#define MC_CYC_RING         16u
#define MC_CYC_WRITE_MAP    31u
#define MC_CYC_SELECTOR_KEY 234

typedef struct MC_CYC_READ_SLOT {
  int16_t key;            /* 0 free */
  uint16_t frameOfs;      /* place in the area's data of the from-drive frame */
  int16_t imgPos;         /* area x stride + aligned offset */
  uint8_t size;           /* 1, 2 or 4 */
  uint8_t valid;          /* confirmed: copied to the destination every frame */
  uint8_t opened;         /* this slot raised the areas in rotation */
  uint8_t res9[3];
  void* dest;             /* 0 none */
} MC_CYC_READ_SLOT;

typedef struct MC_CYC_AREA {
  uint8_t n1, n2, n4;     /* slots of 1, 2 and 4 bytes */
  uint8_t used;           /* bytes used */
} MC_CYC_AREA;
ORV10_SIZE(MC_CYC_AREA, 4);

typedef struct MC_CYC_WRITE_SLOT {
  int16_t key;            /* 0 free */
  uint8_t valid;
  uint8_t res3;
  uint32_t frameOfs;      /* offset in the to-drive data */
  const void* source;     /* 0: the slot's own value is sent */
  uint8_t own[4];         /* the own value (written by the cyclic-write block) */
} MC_CYC_WRITE_SLOT;

typedef struct MC_CYC_RING_ENTRY {
  uint16_t counter;
  uint8_t area;
  uint8_t res3;
} MC_CYC_RING_ENTRY;
ORV10_SIZE(MC_CYC_RING_ENTRY, 4);

typedef struct MC_CYC_SECTION {
  MC_LOCK_PAIR lock;      /* lockCyclData: count and ticket */
  uint8_t selSlot;        /* write-slot index of the area selector */
  uint8_t selValid;
  uint8_t readCap;        /* bytes a read area may hold */
  uint8_t res5[3];
  uint8_t image[MC_CYC_IMAGE];
  MC_CYC_READ_SLOT read[MC_CYC_READ_SLOTS];
  MC_CYC_AREA area[MC_CYC_AREAS];
  uint16_t ringWrite;     /* entry last written */
  uint16_t ringRead;      /* entry last matched */
  MC_CYC_RING_ENTRY ring[MC_CYC_RING];
  uint8_t cycConfigured;  /* 2 while configuring, 1 configured */
  uint8_t allocations;
  uint8_t areasInRotation;
  uint8_t areaSelector;   /* area requested in the next to-drive frame */
  uint8_t counterSent;
  uint8_t counterReceived;
  uint8_t rotationTarget;
  uint8_t lastArea;
  uint8_t rotationFrom;   /* counterReceived when the rotation began */
  uint8_t res[4];
  uint8_t ifMapRow;
  uint8_t divReload;
  uint8_t divCount;
  uint8_t writeCap;       /* bytes of the to-drive data */
  uint8_t writeMap[MC_CYC_WRITE_MAP]; /* size of the item at each offset, 0 free */
  MC_CYC_WRITE_SLOT write[MC_CYC_WRITE_SLOTS];
  uint8_t writeInUse;     /* highest used write slot + 1 */
} MC_CYC_SECTION;

/* The network-coupling command record of an axis, as the NC manager reads it for the
 * send (568/352) and the receive (568/353) configuration; the address goes into the axis
 * structure's parameter pointer. The NC manager clears the first three bytes when it
 * takes the command and sets done or failed when the drive is configured. */
typedef struct MC_NWC_CMD {
  uint8_t done;             /* +0 */
  uint8_t failed;           /* +1 */
  uint8_t result;           /* +2 */
  uint8_t channel;          /* +3 352: the send channel 1..3; 353: the receive channel 1..5 */
  uint16_t sendParID;       /* +4 352: the value to send */
  uint16_t dataType;        /* +6 353: the data type of a receive data point */
  const void* master;       /* +8 353: the master's axis structure */
  uint8_t masterChannel;    /* +12 353: the master's send channel 1..3 */
  uint8_t interpolation;    /* +13 353: 255 leaves the drive's setting */
  uint8_t res14[2];
} MC_NWC_CMD;
ORV10_SIZE(MC_NWC_CMD, 16);
ORV10_OFS(MC_NWC_CMD, master, 8);
ORV10_OFS(MC_NWC_CMD, interpolation, 13);

/* The broadcast data-point command record of an axis (568/354): the NC manager gives the
 * axis's drive a data point in its interface's broadcast area, copied from `data` in
 * every cycle, and returns where it lies. */
typedef struct MC_BRC_CMD {
  uint8_t done;             /* +0 */
  uint8_t failed;           /* +1 */
  uint8_t result;           /* +2 */
  uint8_t hasPoint;         /* +3 1 once the point has its entry */
  void* data;               /* +4 the bytes broadcast */
  uint16_t byteOffset;      /* +8 the entry's byte offset in the frame */
  uint8_t res10[2];
  uint8_t taskClass;        /* +12 the caller's task class (0: the NC manager takes the caller's) */
  uint8_t res13;
  uint16_t dataType;        /* +14 */
  uint32_t cycleUs;         /* +16 the area's cycle */
  const void* companion;    /* +20 the area's time stamp, sent behind a time-stamped value */
} MC_BRC_CMD;
ORV10_SIZE(MC_BRC_CMD, 24);
ORV10_OFS(MC_BRC_CMD, companion, 20);

/* ---- cam table and cam download ---- */
#define MC_CAM_TABLE_PLACES 20u
#define MC_CAM_TABLE_NAME   11u   /* at most 10 characters and the NUL */
#define MC_CAM_FROM_MEMORY  1     /* first name byte of a place holding a cam from memory */

/* One place of a drive channel's cam table (numbered 1 to 20: entry index - 1). */
typedef struct MC_CAM_TABLE_ENTRY {
  char name[MC_CAM_TABLE_NAME]; /* 0: never used; MC_CAM_FROM_MEMORY: a cam from memory */
  uint8_t periodic;
  int32_t masterPeriod;         /* of a cam from memory */
  int32_t slavePeriod;
} MC_CAM_TABLE_ENTRY;
ORV10_SIZE(MC_CAM_TABLE_ENTRY, 20);

/* The axis's data-block download request, as the NC manager's transfer reads it (282/339). */
#define MC_DOWNLOAD_NAME 12u
typedef struct MC_DOWNLOAD_REQ {
  int32_t status;         /* +0 NC manager: cleared on acceptance, the length on completion */
  uint8_t res4;           /* +4 cleared by the NC manager */
  uint8_t done;           /* +5 */
  uint8_t error;          /* +6 */
  uint8_t res7;
  uint32_t res8;          /* +8 cleared by the NC manager */
  uint32_t dataLength;    /* +12 memory download only */
  uint32_t dataAddress;   /* +16 0 for a download by name */
  char name[MC_DOWNLOAD_NAME]; /* +20 data object name, empty from memory */
  uint16_t index;         /* +32 table place 1 to 20 */
  uint16_t flags;         /* +34 0: the index is sent */
  uint16_t format;        /* +36 */
  uint8_t res38[2];
} MC_DOWNLOAD_REQ;
ORV10_SIZE(MC_DOWNLOAD_REQ, 40);
ORV10_OFS(MC_DOWNLOAD_REQ, done, 5);
ORV10_OFS(MC_DOWNLOAD_REQ, dataLength, 12);
ORV10_OFS(MC_DOWNLOAD_REQ, name, 20);
ORV10_OFS(MC_DOWNLOAD_REQ, index, 32);

/* ---- records of the block ---- */
struct MC_LIST;
struct MC_MOD;
struct MC_OBJ;

typedef struct MC_NODE {
  struct MC_LIST* pMcList;
  NC_MOD* pNcModule;
  const MC_CYC_LIMITS* pCycLimits;
  struct MC_MOD* pMcMod;    /* first of the module's channels */
  uint16_t cfgChannel;
  uint16_t ifNodeIndex;
  float cycleTime;          /* [s] */
} MC_NODE;
ORV10_SIZE(MC_NODE, 24);

/* ---- master position transfer: the send and receive channels of the drives ---- */
/* A send channel of a drive channel (interface kinds other than CAN). */
typedef struct MC_SEND_CHANNEL {
  uint16_t ParID;           /* the value sent */
  uint8_t active;           /* the drive sends it */
  uint8_t reserved;         /* set up under an explicit channel number */
} MC_SEND_CHANNEL;
ORV10_SIZE(MC_SEND_CHANNEL, 4);
/* A send channel of a CAN interface: it belongs to the interface, named by ParID and master. */
typedef struct MC_CAN_SEND_CHANNEL {
  uint16_t ParID;
  uint8_t active;
  uint8_t res3;
  const void* master;       /* the master's axis structure */
} MC_CAN_SEND_CHANNEL;
ORV10_SIZE(MC_CAN_SEND_CHANNEL, 8);
/* A receive channel of a drive channel: a master's ParID, or (ParID 0, master the
 * receiving axis itself) a network data point of a station. */
typedef struct MC_RECV_CHANNEL {
  uint16_t masterParID;     /* +0 0 for a network data point */
  uint16_t ownerFbId;       /* +2 the cyclic move that holds the channel (0 none) */
  const void* master;       /* +4 the master's axis structure */
  void* dataAddress;        /* +8 a cyclic move's data point (from the NC manager) */
  uint16_t bitOffset;       /* +12 of a network data point */
  uint8_t station;          /* +14 of a network data point */
  uint8_t active;           /* +15 */
  uint8_t reserved;         /* +16 set up under an explicit channel number */
  uint8_t interpolation;    /* +17 */
  uint16_t dataType;        /* +18 of a network data point */
} MC_RECV_CHANNEL;
ORV10_SIZE(MC_RECV_CHANNEL, 20);
ORV10_OFS(MC_RECV_CHANNEL, bitOffset, 12);
#define MC_SEND_CHANNELS 3u
#define MC_RECV_CHANNELS 5u

typedef struct MC_CAN_IF {
  void* pCycDesc;           /* the interface's cyclic-data descriptor (NC_CAN_CYC_DESC) */
  uint8_t nodeCount;
  uint8_t usedEntries;
  uint8_t res6[2];
  MC_CAN_SEND_CHANNEL send[MC_SEND_CHANNELS]; /* +8 the interface's send channels */
  MC_LOCK_PAIR posSendLock; /* +32 the position locks of the interface */
  MC_LOCK_PAIR posRecvLock;
  uint8_t curEntry;         /* +36 the cycle hook's entry of the descriptor (pass 3) */
  uint8_t requests;         /* +37 requests for the descriptor's entries the NC manager took */
  uint8_t res38[26];
  uint8_t results[MC_CAN_DESC_ENTRIES][16]; /* +64 the NC manager's result record of each entry */
} MC_CAN_IF;
ORV10_SIZE(MC_CAN_IF, 192);
ORV10_OFS(MC_CAN_IF, curEntry, 36);
ORV10_OFS(MC_CAN_IF, results, 64);

typedef struct MC_HXR_IF {
  uint8_t nodeCount;
  uint8_t res1[3];
} MC_HXR_IF;
ORV10_SIZE(MC_HXR_IF, 4);

/* The extended cam switches of a drive channel: per cam-switch index its cam controller
 * (slot + 1, 0 none yet) and in-use mark, and the channel's bit functions that collect
 * and route their outputs, with the bit position of each cam controller slot in each. */
#define MC_KV_CAMSW_INDEXES 8u
#define MC_KV_BIT_FUNCTIONS 3u
typedef struct MC_KV_CAMSW_TABLE {
  uint16_t camSlot[MC_KV_CAMSW_INDEXES];
  uint8_t inUse[MC_KV_CAMSW_INDEXES];
  uint8_t bitCount;                              /* bit functions allocated, 0 to 3 */
  uint8_t bitHanded[MC_KV_BIT_FUNCTIONS];        /* bit positions handed out */
  uint16_t bitSlot[MC_KV_BIT_FUNCTIONS];
  uint8_t bitPos[MC_KV_BIT_FUNCTIONS][8];        /* per cam controller slot, 0 none */
} MC_KV_CAMSW_TABLE;

typedef struct MC_MOD {
  struct MC_OBJ* pMcObjReal;        /* +0 the real axis; the virtual axis's record follows */
  uint8_t vlxLock;                  /* +4 */
  uint8_t cycRunning;               /* +5 */
  MC_LOCK_PAIR pmLock;              /* +6 lockPowerMeter: count and ticket (one power meter per channel) */
  MC_SEND_CHANNEL sendChannels[MC_SEND_CHANNELS]; /* +8 */
  uint16_t seqSizes[10];            /* +20 */
  MC_CAM_TABLE_ENTRY camTable[MC_CAM_TABLE_PLACES]; /* +40 */
  uint8_t ownerKeyCounter;          /* +440 */
  uint8_t camLock;                  /* +441 the cam table's lock (lockMcModCam) */
  uint8_t res442[2];
  MC_VLX_STACK vlxStacks[MC_VLX_TYPES]; /* +444 */
  MC_CYC_SECTION cyc;               /* +1644 slots, areas, read image, capacities, divider */
  uint16_t cycCfgState;
  uint8_t cycCfgStep;               /* the further state byte */
  uint8_t channelBlocked;
  uint8_t probeTable[8][4];
  uint8_t ctrlRestore[20];          /* request and its four saved values */
  uint8_t torqueResetRequest;
  MC_LOCK_PAIR compCheckSema;       /* the compensation check's semaphore (held from its */
  uint8_t res2215;                  /* configuration to the result's read) */
  MC_RECV_CHANNEL recvChannels[MC_RECV_CHANNELS];
  MC_LOCK_PAIR posSendLock;
  MC_LOCK_PAIR posRecvLock;
  MC_EXT_ENC extEnc[4];
  uint8_t encHomeOwner[4];          /* per encoder entry: the count of encoder homing starts */
  MC_KV_CAMSW_TABLE kvCamSwitch;    /* the extended cam switches */
  MC_LOCK_PAIR velocityControlLock; /* one velocity control per channel */
  MC_LOCK_PAIR mechCompSema;        /* the position-deviation compensation's instance semaphore */
} MC_MOD;
ORV10_OFS(MC_MOD, vlxStacks, 444);

typedef struct MC_OBJ {
  struct MC_LIST* pMcList;
  MC_NODE* pNode;
  MC_MOD* pMcMod;
  NC_OBJ_ELE* pObjEle;
  const uint16_t* pParIdTab;
  const MC_AUT_DATA* pAutDefault;
  uint16_t initState;
  uint16_t activeFbId;
  uint16_t cmdFbId;
  uint16_t plcState;
  uint16_t plcStateNext;
  uint8_t netPhaseSeen;
  uint8_t objLock;
  uint8_t initReqPending;
  uint8_t activeTicket;
  uint8_t ticketCounter;
  uint8_t axisReady;
  float lastSpeed;
  uint16_t automatFbId;
  uint8_t shift[22];            /* phase- and offset-shift flags, locks, tickets and modes */
  uint8_t restartSeen;
  uint8_t updateErrorPending;
  uint16_t simulationMode;
  float cmdTargetUnits;
  /* PLCopen parameters (by number) */
  float swEndPos;               /* 2 */
  float swEndNeg;               /* 3 */
  float par4, par5, par6;       /* 4, 5, 6 */
  float lagError;               /* 7 */
  float maxVelPos, maxVelNeg;   /* 8, 9 */
  float actVelocityUnits;       /* 10 */
  float cmdVelocityUnits;       /* 11 */
  float maxAccPos, maxAccNeg;   /* 12, 13 */
  float maxDecPos, maxDecNeg;   /* 14, 15 */
  float maxJerkUnits;           /* 16 */
  float overrideValue;          /* 1000: the velocity override as written (10000 = 1.0) */
  float basis[6];               /* 1001 .. 1006 */
  uint32_t parFactor;           /* 1007 */
  int32_t parPeriod;            /* 1008 */
  float par1;                   /* 1 */
  uint32_t par1009;
  uint8_t par1010, par1011;
  uint8_t dynamicsSource;       /* 1012 */
  uint8_t stopSelection;        /* 1013 */
  uint8_t swLimitIgnore;        /* 1014 */
  uint8_t decelLimitMode;       /* the deceleration-limit mode of CopyDecelLimit */
  uint8_t par1015, par1017;
  float periodTargetWindow;
  uint32_t encHalfRange;        /* 1016 */
  uint32_t par1018;
  uint32_t nodeCycleUs;
  uint32_t nodeCycleTotal;
  /* modulo record */
  int32_t period;
  uint32_t factor;
  float invFactor;
  uint32_t res_mod;
  double invFactorD __attribute__((aligned(8)));
  float halfInvFactor;
  int32_t periodBase;
  int32_t periodPos;
  float periodPosUnits;
  int32_t cmdPeriodBase;
  int32_t cmdPeriodPos;
  MC_ENDLESS_COPY* pEndlessPos;
  uint8_t endlessPosValid;
  uint8_t rangeOverflow;
  uint8_t homedOnce;
  uint8_t moduloPending;
  /* encoder bookkeeping */
  int32_t stepInt;
  uint32_t stepNum;
  uint32_t stepDen;
  int32_t stepIntInPeriod;
  uint32_t stepNumInPeriod;
  int32_t posInStep;
  int32_t stepRem;
  int32_t stepBase;
  int32_t periodPhase;
  int32_t mtRefPos;
  int32_t mtRefRem;
  uint16_t initCompletions;
  uint16_t res_ic;
  int32_t rawPosition;
  float rawVelocity;
  uint8_t couplingMaster[16];   /* master axis, master ParID, position ParID, master velocity */
  MC_PAR_LIST parList;
  MC_LOCK_PAIR parListLock;     /* the lock byte and its ticket */
  uint8_t initDoneFlag;
  uint8_t parListOverflow;      /* the library's own mark: an entry did not fit in the list
                                 * (outside the list header, which descriptors fill) */
  uint8_t readBack[20];
  uint8_t cfgHomingProcedure;   /* the two configuration bytes, copied at binding: */
  uint8_t cfgHomingFlag4;       /* HomingProcedure and the fourth HomingFlags byte */
  char axisText[MC_AXIS_TEXT];
  uint8_t res_at[2];
  uint8_t initParData[8];
  float speedLimitPos;
  float speedLimitNeg;
  uint32_t res_bs;
  MC_AUT_DATA automat;
  uint8_t listShadows[128];
  MC_NWC_CMD nwcCmd;
  MC_DOWNLOAD_REQ downloadReq;
  MC_LOCK_PAIR downloadSema;
  uint8_t res_dl[2];
  MC_BRC_CMD brcCmd;            /* the cyclic moves' data point */
  uint8_t cycDataPoint[16];     /* the set value broadcast: {i32, f32} and the companion */
  float overrideVelWhole;
  float overrideAccWhole;
  MC_LOCK_PAIR setupSema;
  uint8_t cyclicPeriodOff;      /* a cyclic move sends its positions without period base */
  uint8_t torqueLimitFlags;     /* the load limits: bits 0-1 positive, 2-3 negative, 4-5 variables 0 and 1 in use */
  uint8_t res_end[4];
  /* multiturn constants of the last homing, beside the encoder bookkeeping above */
  int32_t mtRange;              /* turn range used */
  uint32_t ratioNum;            /* the reduced ratio (stepDen its denominator) */
  int32_t restoreOffset;        /* the homing offset of the last restore */
  float encoderHalfRange;       /* half the encoder's range in units */
  uint32_t encData[8];          /* the encoder's position data block, as the drive sent it */
  uint32_t encScratch;          /* the data block read's first answer, and its last segment's end */
  uint32_t cmdCount;            /* the commands drawn by the move engine, the stop and the homing (mc_owner.h) */
  uint32_t activeCount;         /* the owner's command count, beside activeTicket */
  uint32_t res_count;
} MC_OBJ;
ORV10_STATIC_ASSERT(sizeof(MC_OBJ) % 8 == 0, "MC_OBJ records follow each other 8-aligned");
ORV10_STATIC_ASSERT(offsetof(MC_OBJ, invFactorD) % 8 == 0, "the 64-bit factor is 8-aligned");
ORV10_STATIC_ASSERT(offsetof(MC_OBJ, parListLock) ==
                        offsetof(MC_OBJ, parList) + sizeof(MC_PAR_LIST),
                    "the list's entries end at its lock");

/* The message-text request of the service area (the NC manager's message_text_export). */
/* Its first 48 bytes are laid out as an error-text record, which the message-text
 * function reads (error record, ready and status words, Format, Columns, name,
 * DataLength, DataAddress), with the address of the error record to describe at +40;
 * the function itself at +48, the lock and its ticket at +52. */
typedef struct MC_MSG_TEXT_REQ {
  NC_ERR_DISPLAY text;
  NC_MSG_TEXT_EXPORT_FN fn;
  MC_LOCK_PAIR lock;
  uint8_t res54[2];
} MC_MSG_TEXT_REQ;
ORV10_SIZE(MC_MSG_TEXT_REQ, 56);
ORV10_OFS(MC_MSG_TEXT_REQ, fn, 48);
ORV10_OFS(MC_MSG_TEXT_REQ, lock, 52);

/* The data-object save request (read and written by the NC manager's idle task). */
typedef struct MC_DATOBJ_SAVE_REQ {
  uint32_t ident;         /* +0 */
  uint8_t done;           /* +4 */
  uint8_t error;          /* +5 */
  uint8_t res6[2];
  ErrorRecord err;        /* +8 */
  char name[32];          /* +16 */
  uint16_t type;          /* +48 */
  uint8_t res50[2];
  uint16_t typeRecord;    /* +52 0x8000 */
  uint16_t version;       /* +54 binary-coded decimal */
  uint32_t dataLength;    /* +56 */
  uint32_t dataAddress;   /* +60 */
  MC_LOCK_PAIR lock;      /* +64 the library's: one save at a time */
  uint8_t res66[2];
} MC_DATOBJ_SAVE_REQ;
ORV10_SIZE(MC_DATOBJ_SAVE_REQ, 68);
ORV10_OFS(MC_DATOBJ_SAVE_REQ, name, 16);
ORV10_OFS(MC_DATOBJ_SAVE_REQ, type, 48);
ORV10_OFS(MC_DATOBJ_SAVE_REQ, typeRecord, 52);
ORV10_OFS(MC_DATOBJ_SAVE_REQ, dataAddress, 60);
ORV10_STATIC_ASSERT(MC_SERVICE_MSG_TEXT + sizeof(MC_MSG_TEXT_REQ) == MC_SERVICE_DATOBJ, "requests follow each other");
ORV10_STATIC_ASSERT(MC_SERVICE_DATOBJ + sizeof(MC_DATOBJ_SAVE_REQ) == MC_SERVICE_WORK, "work area behind them");

#define MC_CYC_ROW_PLK   0u
#define MC_CYC_ROW_HXR   1u
#define MC_CYC_ROW_OTHER 2u

typedef struct MC_LIST {
  uint32_t blockSize;
  uint16_t nodeCount;
  uint16_t channelCount;
  MC_NODE* pNodes;
  MC_MOD* pMcMods;
  MC_OBJ* pMcObjs;
  uint8_t canIfCount;
  uint8_t hxrIfCount;
  uint8_t res22[2];
  MC_CAN_IF* pCanIfs;
  MC_HXR_IF* pHxrIfs;
  uint8_t* pCanNodeData;
  void* pNetGlobal;
  void* pMultiAxTrace;
  uint8_t* pServiceArea;
  MC_MSG_TEXT_REQ* pMessageText;
  MC_DATOBJ_SAVE_REQ* pDatObjSave;
  uint8_t* pWorkArea;
  MC_CYC_LIMITS cycLimits[3];
  void* pPlAction;
  uint16_t* pParIdReal;     /* the two ParID tables of the block */
  uint16_t* pParIdVirtual;
  MC_AUT_DATA* pAutDefault;
  uint16_t cfgNode;         /* the node where the cycle hook's channel pass resumes */
  uint16_t res_cfg;
  struct CMmaLinearEquations* pEquSys; /* the one equation system, behind the service area */
  void* pTaip;              /* the interpolation workspace behind it */
} MC_LIST;

#ifdef __cplusplus
}
#endif
#endif
