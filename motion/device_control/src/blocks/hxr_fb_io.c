/* The DIO, AIO and EPROM stand-in blocks (see hxr_fb_io.h). */
#include "hxr_fb_io.h"
#include "hxr_resp.h"

#define PARID_CONSTANT_ZERO 292u
#define PARID_CONSTANT_ONE 310u
#define DIO_FIRST_OUTPUT 18u

const HxrEpromIdent hxr_eprom_ident = {0, 0, 128, 0, 0, 0};

void hxr_eprom_ident_init(HxrInst* h, AxisData* ax) {
  (void)ax;
  h->gv.p1162 = 1;
  h->gv.p1170 = 0;
}

/* ---------------- DIO ---------------- */
static int dio_bind(HxrInst* h, FbDioBlock* b, unsigned k, uint16_t id) {
  if (get_i4_ptr_rd(h, &b->out[k], id)) return 1;
  b->slot[DIO_FIRST_OUTPUT + k] = id;
  return 0;
}
/* "output values" (1), "Command set outputs" (34) and "Command clear outputs" (35) */
static void dio_wr_outputs(HxrInst* h, const FbWrRec* r) {
  FbDioBlock* b = (FbDioBlock*)r->inst;
  for (unsigned k = 0; k < HXR_DIO_OUTPUTS; ++k) {
    const unsigned bit = r->value >> k & 1u;
    if (r->index == 1) dio_bind(h, b, k, bit ? PARID_CONSTANT_ONE : PARID_CONSTANT_ZERO);
    else if (bit) dio_bind(h, b, k, r->index == 34 ? PARID_CONSTANT_ONE : PARID_CONSTANT_ZERO);
  }
}
static void dio_wr_output_source(HxrInst* h, const FbWrRec* r) {
  dio_bind(h, (FbDioBlock*)r->inst, r->index - DIO_FIRST_OUTPUT, (uint16_t)r->value);
}
static void accept_ignore(HxrInst* h, const FbWrRec* r) { (void)h, (void)r; }
static void refuse_invalid(HxrInst* h, const FbWrRec* r) {
  (void)r;
  pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
}
#define RO(t) FB_PAR(NULL, t, FB_R)
#define DIO_SRC FB_PAR(dio_wr_output_source, UI2, FB_RW)
#define DIO_IGN FB_PAR(accept_ignore, UI4, FB_RW)
#define DIO_NOT FB_PAR(refuse_invalid, UI4, FB_RW)
/* The writable parameters beside the outputs: the configuration, checks, output mask and
 * input filter time (36, 39 to 41) are accepted and ignored; the output and input
 * configuration commands (47, 48, 50, 51), the index of the current I/O and the event
 * counter mode (54, 55) are refused. */
const FbParInfo dio_parinfo[56] = {
    RO(UI4), FB_PAR(dio_wr_outputs, UI4, FB_RW),                                  /* 0, 1 */
    RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4),       /* 2-9 */
    RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4),       /* 10-17 */
    DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC,       /* 18-25 */
    DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC, DIO_SRC,       /* 26-33 */
    FB_PAR(dio_wr_outputs, UI4, FB_W), FB_PAR(dio_wr_outputs, UI4, FB_W), DIO_IGN, /* 34-36 */
    RO(UI4), RO(UI4), DIO_IGN, DIO_IGN, DIO_IGN,                                  /* 37-41 */
    RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), DIO_NOT, DIO_NOT, RO(UI4),       /* 42-49 */
    DIO_NOT, DIO_NOT, RO(UI4), RO(UI4), DIO_NOT, DIO_NOT,                         /* 50-55 */
};
void fb_dio_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)ax;
  FbDioBlock* b = (FbDioBlock*)inst;
  for (unsigned k = 0; k < HXR_DIO_OUTPUTS; ++k) {
    b->out[k] = hxr_src_zero();
    dio_bind(h, b, k, PARID_CONSTANT_ZERO);
  }
}

/* ---------------- AIO ---------------- */
#define AIO FB_PAR(refuse_invalid, UI4, FB_RW)
#define AIO_IGN FB_PAR(accept_ignore, UI4, FB_RW)
/* The layout: "channel 1: Filter" (index 0) and "channel 2: Filter" (1) are accepted and
 * ignored; "parameter ID of output (Index)" (2) reads 292; every other parameter is
 * refused like a write of index 2. */
const FbParInfo aio_parinfo[34] = {
    AIO_IGN, AIO_IGN, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO,
    AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO,
};
void fb_aio_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h, (void)ax;
  ((FbAioBlock*)inst)->slot[HXR_AIO_OUTPUT_SOURCE] = PARID_CONSTANT_ZERO;
}

/* ---------------- EPROM ---------------- */
static void eprom_wr_id(HxrInst* h, const FbWrRec* r) {
  FbEpromBlock* b = (FbEpromBlock*)r->inst;
  if (!b->ops) return;
  if (check_range_ui4(h, r->value, 0, 0)) return;
  const HxrEpromIdent* id = &hxr_eprom_ident;
  b->slot[0] = r->value;
  b->slot[3] = id->product_code;
  b->slot[4] = id->serial_number;
  b->slot[5] = id->product_type;
  b->slot[6] = id->hw_revision;
  b->slot[7] = id->hw_variant;
  b->slot[9] = id->end_date;
}
static void eprom_wr_index(HxrInst* h, const FbWrRec* r) {
  FbEpromBlock* b = (FbEpromBlock*)r->inst;
  if (!b->ops) return;
  if (!check_range_ui4(h, r->value, 0, 1)) b->slot[1] = r->value;
}
/* "FB EPROM: Data block": the axis's current data-block ParID; its write operations (in
 * a data-block transfer of the axis or not) have no effect */
static void eprom_wr_block(HxrInst* h, const FbWrRec* r) { h->glax->xfer.fb_parid = r->par_id; }
/* the data block (index 2) has its length in the request and a read handler */
const FbParInfo eprom_parinfo[10] = {
    FB_PAR(eprom_wr_id, UI2, FB_RW), FB_PAR(eprom_wr_index, UI2, FB_RW),
    {eprom_wr_block, (uint8_t)(HXR_T_BLOCK << 2 | FB_RW), HXR_B9_LOOP | HXR_B9_RDHND, HXR_B10_CYCLIC},
    RO(UI4), RO(UI4), RO(UI4), RO(UI2), RO(UI4), RO(UI4), RO(UI4),
};
void fb_eprom_init(HxrInst* h, AxisData* ax, void* inst) { (void)h, (void)ax, (void)inst; }
void fb_eprom_give_ops(void* inst) { ((FbEpromBlock*)inst)->ops = 1; }
