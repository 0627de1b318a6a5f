/* The drive setups of a simulated network drive (the library's drive has no parameter
 * identification): the identification mode (995), its sub-mode (1125), the motor type
 * (975), the setups' parameters (the motor's rated and optional values 974 to 993 and
 * 1283, the autotuning's 1101 to 1124, the phasing's 275 and 874, the ripple
 * compensation's 878, 1131 and 1134, the movement's 1306) kept as written, and the
 * results: the quality (998), the commutation offset (63) and pole pairs (47). They are
 * rows of the library's table entered by hxr_net_drive.c, which stands above and calls
 * these; all per node, the values of its first channel.
 *
 * The command (997): 260 starts the identification, whose state (1126, shown in 996 too)
 * has bit 0 (running) for the node's set number of frames and then shows the set end: 0
 * done, bit 1 error or bit 2 aborted; 5 and 261 abort a running one (bit 2). A motor
 * phasing (motor type not 1 or 2, mode 10) that ends done reports the pole pairs written
 * to 976, where one was written. The quality is whatever whoever plays the drive's
 * hardware (a test) set, 1.0 at power-on; 0.0 tells the NC manager the setup failed. */
#ifndef HXR_NET_SETUP_H
#define HXR_NET_SETUP_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_NET_SETUP_RUNNING 0x1u
#define HXR_NET_SETUP_ERROR   0x2u
#define HXR_NET_SETUP_ABORTED 0x4u
#define HXR_NET_SETUP_FRAMES  40u /* frames an identification runs at power-on */

typedef struct HxrNetSetup {
  uint8_t mode;         /* 995 "Parameter identification: Mode" */
  uint8_t pole_pairs;   /* 47 the identified pole pairs */
  uint8_t poles_in;     /* 976 "Parameter identification: Motor: Number of polepairs" */
  uint8_t phase;        /* 991 "Parameter identification: Motor: Phase" */
  uint16_t command;     /* 997 "Parameter identification: Command" */
  uint16_t motor_type;  /* 975 "Parameter identification: Motor: Type" */
  uint32_t state;       /* 1126, the identification's state */
  uint32_t state_view;  /* 996, the same state */
  uint32_t submode;     /* 1125 "Parameter identification: Sub-mode" */
  float quality;        /* 998 "Parameter identification: Quality" */
  float comm_offset;    /* 63 the identified commutation offset */
  uint32_t kept[37];     /* the setups' parameters, in the order of the rows */
  /* the identification behind them */
  uint32_t frames;      /* frames it runs */
  uint32_t left;        /* frames left of the running one */
  uint32_t end;         /* its state at the end: 0, HXR_NET_SETUP_ERROR or HXR_NET_SETUP_ABORTED */
} HxrNetSetup;

/* The rows: ParID, type, access, member. */
#define HXR_NET_SETUP_ROWS(ROW)                                                                              \
  ROW(995, UI1, 3u, mode), ROW(997, UI2, 3u, command), ROW(1126, UI4, 1u, state), \
      ROW(996, UI4, 1u, state_view), ROW(1125, UI4, 3u, submode), ROW(975, UI2, 3u, motor_type), \
      ROW(998, R4, 3u, quality), ROW(63, R4, 3u, comm_offset), ROW(47, UI1, 3u, pole_pairs), \
      ROW(976, UI1, 3u, poles_in), ROW(991, UI1, 3u, phase), ROW(974, UI4, 3u, kept[0]), \
      ROW(977, UI4, 3u, kept[1]), ROW(978, UI4, 3u, kept[2]), ROW(979, UI4, 3u, kept[3]), \
      ROW(980, UI4, 3u, kept[4]), ROW(981, UI4, 3u, kept[5]), ROW(982, UI4, 3u, kept[6]), \
      ROW(983, UI4, 3u, kept[7]), ROW(984, UI4, 3u, kept[8]), ROW(985, UI4, 3u, kept[9]), \
      ROW(986, UI4, 3u, kept[10]), ROW(987, UI4, 3u, kept[11]), ROW(988, UI4, 3u, kept[12]), \
      ROW(989, UI4, 3u, kept[13]), ROW(990, UI4, 3u, kept[14]), ROW(992, UI4, 3u, kept[15]), \
      ROW(993, UI4, 3u, kept[16]), ROW(1283, UI4, 3u, kept[17]), ROW(1101, UI4, 3u, kept[18]), \
      ROW(1102, UI4, 3u, kept[19]), ROW(1103, UI4, 3u, kept[20]), ROW(1104, UI4, 3u, kept[21]), \
      ROW(1110, UI4, 3u, kept[22]), ROW(1111, UI4, 3u, kept[23]), ROW(1112, UI4, 3u, kept[24]), \
      ROW(1119, UI4, 3u, kept[25]), ROW(1120, UI4, 3u, kept[26]), ROW(1121, UI4, 3u, kept[27]), \
      ROW(1122, UI4, 3u, kept[28]), ROW(1123, UI4, 3u, kept[29]), ROW(1124, UI2, 3u, kept[30]), \
      ROW(275, UI4, 3u, kept[31]), ROW(874, UI4, 3u, kept[32]), ROW(878, UI4, 3u, kept[33]), \
      ROW(1131, UI4, 3u, kept[34]), ROW(1134, UI4, 3u, kept[35]), ROW(1306, UI4, 3u, kept[36])

/* Power-on values. */
void hxr_net_setup_init(HxrNetSetup* s);
/* After 997 was written: the start or the abort of the identification. */
void hxr_net_setup_command(HxrNetSetup* s);
/* After the node's frame: a running identification counts down and ends. */
void hxr_net_setup_cycle(HxrNetSetup* s);

#ifdef __cplusplus
}
#endif
#endif
