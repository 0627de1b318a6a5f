/* The lists of the drive setups (see nc_axis_init.h): each setup list sets the
 * identification mode (995), sends the setup's values from its record in the axis
 * structure and starts the identification (997 = 260); the read-back lists copy the
 * identified values into the axis structure after a setup ended well. */
#include "cmd/nc_axis_init.h"
#include "cmd/nc_action.h"
#include <string.h>

#define PAR_MODE    995u
#define PAR_COMMAND 997u
#define PAR_SUBMODE 1125u
#define CMD_START   260u

/* Copied byte by byte, so the offset needs no float alignment and no pointer cast breaks the
   aliasing rules. */
static float real_at(const uint8_t* ax, unsigned ofs) {
  float f;
  memcpy(&f, ax + ofs, 4);
  return f;
}

/* A REAL at ofs only when it is not 0.0. */
static void optional_real(NC_CHAN_PAR_LIST* l, const uint8_t* ax, unsigned ofs, uint16_t par_id) {
  /* A value of 0.0 produces no entry at all, so nothing is sent for that ParID; -0.0 compares
     equal and is left out too. */
  if (real_at(ax, ofs) != 0.0f) nc_init_add_ax(l, ax, ofs, 4, par_id);
}
static void optional_byte(NC_CHAN_PAR_LIST* l, const uint8_t* ax, unsigned ofs, uint16_t par_id) {
  if (ax[ofs] != 0) nc_init_add_ax(l, ax, ofs, 1, par_id);
}
/* Must be the last call of a builder: entries go out one at a time in list order, so a value
   appended behind it would reach the drive after the start command. */
static void start(NC_CHAN_PAR_LIST* l) { nc_init_add(l, PAR_COMMAND, 2, CMD_START); }

void init_setup_bewegung_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  nc_init_add(l, PAR_MODE, 1, 60);
  nc_init_add_ax(l, ax, 1100, 4, 1306);
  /* The two flag bytes can only add bits to the stored sub-mode: 0x0100 with byte 1099 set is sent
     as 0x0102. Any non-zero flag counts here. */
  uint32_t sub = nc_get16(ax, 1096);
  if (ax[1098]) sub |= 0x1u;
  if (ax[1099]) sub |= 0x2u;
  nc_init_add(l, PAR_SUBMODE, 4, sub);
  start(l);
}

void init_setup_regler_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  nc_init_add(l, PAR_MODE, 1, 30);
  uint32_t opt = 0;
  /* Unlike the flags of the movement setup, these count only when they are exactly 1. */
  if (ax[1022] == 1) opt |= 0x1u;
  if (ax[1023] == 1) opt |= 0x2u;
  nc_init_add(l, 1111, 4, opt);
  const uint16_t sub = nc_get16(ax, 1020);
  nc_init_add(l, PAR_SUBMODE, 4, sub);
  nc_init_add_ax(l, ax, 1024, 4, 1101);
  nc_init_add_ax(l, ax, 1028, 4, 1102);
  /* The distance is stored as a signed integer but sent as a REAL, so it is converted first and
     its bit pattern is then put into the entry: 1000 goes out as 0x447A0000. */
  const float distance = (float)(int32_t)nc_get32(ax, 1032);
  uint32_t bits;
  memcpy(&bits, &distance, 4);
  nc_init_add(l, 1103, 4, bits);
  static const struct { uint16_t ofs, id; } rest[] = {{1036, 1104}, {1040, 1112}, {1044, 1110},
                                                      {1048, 1119}, {1052, 1120}};
  for (unsigned i = 0; i < sizeof rest / sizeof rest[0]; ++i) nc_init_add_ax(l, ax, rest[i].ofs, 4, rest[i].id);
  nc_init_add_ax(l, ax, 1056, 2, 1124);
  nc_init_add_ax(l, ax, 1060, 4, 1121);
  nc_init_add_ax(l, ax, 1064, 4, 1122);
  nc_init_add_ax(l, ax, 1068, 4, 1123);
  /* True when bit 5 is set and bit 2 is clear (0x20 yes, 0x24 no), or when the second option flag
     is 1. */
  if ((sub & 0x24u) == 0x20u || ax[1023] == 1) {
    /* override 10000 / 10000, sent byte for byte */
    nc_init_add(l, 116, 4, 0x27102710u);
    /* Sets the copy flag of the entry just appended, so nothing may be added in between. On a list
       that started empty this is entry 16, whose flag lies at byte 15 * 12 + 7 = 187. */
    l->room[(unsigned)(l->count - 1u) * NC_INIT_ENTRY_SIZE + NC_INIT_ENTRY_COPY] = 1;
  }
  start(l);
}

void init_setup_motor_asynchron_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  nc_init_add(l, PAR_MODE, 1, 10);
  /* The sub-mode is written twice, first as 0 and then with the wanted value, so the drive
     receives a 0 in between even if the value is the same as before. */
  nc_init_add(l, PAR_SUBMODE, 4, 0);
  nc_init_add(l, PAR_SUBMODE, 4, nc_get16(ax, 836));
  nc_init_add(l, 975, 2, 1);
  static const uint16_t rated[] = {977, 986, 979, 990, 989, 1283};
  /* The array position gives the offset, so the order of the ParIDs must follow the record: 977 is
     taken from 840, 1283 from 860. These six are sent even when they are 0, unlike the optional
     ones below. */
  for (unsigned i = 0; i < 6; ++i) nc_init_add_ax(l, ax, 840u + 4u * i, 4, rated[i]);
  optional_byte(l, ax, 864, 976);
  static const uint16_t opt[] = {978, 980, 981, 982, 983, 984, 985, 987, 988, 974};
  for (unsigned i = 0; i < 10; ++i) optional_real(l, ax, 868u + 4u * i, opt[i]);
  optional_byte(l, ax, 865, 991);
  optional_real(l, ax, 908, 992);
  optional_real(l, ax, 912, 993);
  start(l);
}

void init_setup_motor_synchron_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  nc_init_add(l, PAR_MODE, 1, 10);
  nc_init_add(l, PAR_SUBMODE, 4, 0);
  nc_init_add(l, PAR_SUBMODE, 4, nc_get16(ax, 924));
  nc_init_add(l, 975, 2, 2);
  /* Sent even when it is 0, whereas the asynchronous list leaves ParID 976 out in that case. */
  nc_init_add_ax(l, ax, 926, 1, 976);
  static const uint16_t rated[] = {977, 986, 979, 982, 983, 987, 1283};
  for (unsigned i = 0; i < 7; ++i) nc_init_add_ax(l, ax, 928u + 4u * i, 4, rated[i]);
  static const uint16_t opt[] = {978, 980, 981, 984, 985, 974};
  /* Six values from 960 to 980; the byte at 956 and the REALs at 984 and 988 follow separately
     because they lie outside this run. */
  for (unsigned i = 0; i < 6; ++i) optional_real(l, ax, 960u + 4u * i, opt[i]);
  optional_byte(l, ax, 956, 991);
  optional_real(l, ax, 984, 992);
  optional_real(l, ax, 988, 993);
  start(l);
}

void init_setup_motor_phasing_parameters(const uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  nc_init_add(l, PAR_MODE, 1, 10);
  /* Here the sub-mode is sent once, without a preceding 0, and both values go out even when they
     are 0. */
  nc_init_add(l, PAR_SUBMODE, 4, nc_get16(ax, 1004));
  nc_init_add_ax(l, ax, 1008, 4, 275);
  nc_init_add_ax(l, ax, 1012, 4, 874);
  start(l);
}

void init_setup_isq_ripple_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  nc_init_add(l, PAR_MODE, 1, 10);
  nc_init_add(l, PAR_SUBMODE, 4, nc_get16(ax, 1080));
  nc_init_add_ax(l, ax, 1088, 4, 878);
  nc_init_add_ax(l, ax, 1083, 1, 1131);
  optional_real(l, ax, 1084, 1134);
  start(l);
}

/* ---- read-back lists ---- */

static void reads(NC_CHAN_PAR_LIST* l, uint8_t* ax, const uint16_t* ids, const uint16_t* ofs, unsigned n) {
  /* ids and ofs are read in parallel, so both need n elements in matching order. Each entry holds
     an address inside the axis structure, which must therefore stay in place until the list has
     been executed. */
  for (unsigned i = 0; i < n; ++i) nc_init_add_read(l, ids[i], 4, ax + ofs[i]);
}

void init_setup_bewegung_read_parameter(uint8_t* ax, NC_CHAN_PAR_LIST* l) { nc_init_add_read(l, 125, 4, ax + 400); }

void init_setup_motor_phasing_read_parameter(uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  nc_init_add_read(l, 63, 4, ax + 996);
  nc_init_add_read(l, 47, 1, ax + 1000);
}

void init_read_controller_position(uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  static const uint16_t ids[] = {105, 100, 104, 103, 102, 101}, ofs[] = {464, 444, 460, 456, 452, 448};
  reads(l, ax, ids, ofs, 6);
}

void init_read_controller_ff(uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  static const uint16_t ids[] = {301, 24, 746, 89, 87, 747, 102, 103};
  /* Offsets 452 and 456 with ParIDs 102 and 103 also belong to the position list; both lists
     refresh the same two fields. */
  static const uint16_t ofs[] = {604, 600, 588, 596, 592, 608, 452, 456};
  reads(l, ax, ids, ofs, 8);
}

void init_read_controller_speed(uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  static const uint16_t ids[] = {253, 283, 255}, ofs[] = {468, 476, 472};
  reads(l, ax, ids, ofs, 3);
  /* For this drive type the list ends after the three common values, and the fields at 612, 616
     and 620 keep their contents. */
  if (ax[AX_DRIVE_TYPE] == NC_DRIVE_TYPE_NO_MODEL) return;
  nc_init_add_read(l, 1628, 4, ax + 616);
  nc_init_add_read(l, 1585, 4, ax + 620);
  nc_init_add_read(l, 1630, 2, ax + 612);
}

void init_read_controller_model(uint8_t* ax, NC_CHAN_PAR_LIST* l) {
  static const uint16_t ids[] = {1600, 1626, 1601, 1627, 1602, 1603}, ofs[] = {624, 628, 632, 636, 640, 644};
  reads(l, ax, ids, ofs, 6);
}

void init_read_controller_isq_filter(uint8_t* ax, NC_CHAN_PAR_LIST* l, unsigned i) {
  /* Filter records are 28 bytes apart and the ParIDs come in runs of three, one per filter. For i
     = 2 the record starts at 536 and the ParIDs are 1032, 1035, 1038, 1041, 1044, 1047, 826 and
     829. An i of 3 would run into the next ParID run. */
  uint8_t* f = ax + 480u + 28u * i;
  nc_init_add_read(l, (uint16_t)(1030u + i), 2, f);
  static const uint16_t base[] = {1033, 1036, 1039, 1042, 1045};
  for (unsigned k = 0; k < 5; ++k) nc_init_add_read(l, (uint16_t)(base[k] + i), 4, f + 4u + 4u * k);
  nc_init_add_read(l, (uint16_t)(824u + i), 2, f + 24);
  nc_init_add_read(l, (uint16_t)(827u + i), 2, f + 26);
}

void init_setup_regler_read_parameter(uint8_t* ax, NC_CHAN_PAR_LIST* l, uint16_t sub) {
  /* These sub-modes add no entries and must be sorted out first: 31 and 0x4002 have bit 1 set and
     0x4001 has bit 0, so the tests below would otherwise select a list for them. */
  if (sub == 31u || sub == 0x4001u || sub == 0x4002u) return;
  if (!(sub & 0x8000u)) nc_init_add_read(l, 328, 1, ax + AX_CTRL_MODE);
  /* The first matching bit wins, so 0x0023 reads only the feed-forward list although bits 1 and 0
     are set too. */
  if (sub & 0x0020u) {
    init_read_controller_ff(ax, l);
  } else if (sub & 0x0002u) {
    init_read_controller_speed(ax, l);
    for (unsigned i = 0; i < 3; ++i) init_read_controller_isq_filter(ax, l, i);
  } else if (sub & 0x0001u) {
    init_read_controller_position(ax, l);
  } else if (sub & 0x8000u) {
    init_read_controller_model(ax, l);
  } else {
    /* Bits 7 to 9 can be combined, unlike the ones above: 0x0180 reads the speed values and
       filters 0 and 1, while 0x0200 alone reads just filter 2. */
    if (sub & 0x0080u) {
      init_read_controller_speed(ax, l);
      init_read_controller_isq_filter(ax, l, 0);
    }
    if (sub & 0x0100u) init_read_controller_isq_filter(ax, l, 1);
    if (sub & 0x0200u) init_read_controller_isq_filter(ax, l, 2);
  }
}
