/* The order numbers of the drives of ID 1 and of their plug-in cards by product code
 * (constant data, ascending by code, unused records at the end), and the search in it. */
#include "boot/nc_hwinfo.h"

#define FREE {0xFFFFFFFFu, ""}
#define FREE8 FREE, FREE, FREE, FREE, FREE, FREE, FREE, FREE

const NC_SAP_TABLE ORV_SAP_INFO_BIN_DAT = {
  128u,
  {
    {0x0A00u, "ORV1.D0100.00"},
    {0x0A03u, "ORV1.D0105.00"},
    {0x0A06u, "ORV1.D0110.00"},
    {0x0A09u, "ORV1.D0115.00"},
    {0x0A0Cu, "ORV1.D0120.00"},
    {0x0A0Fu, "ORV1.D0125.00"},
    {0x0A12u, "ORV1.D0130.00"},
    {0x0A15u, "ORV1.D0135.00"},
    {0x0A18u, "ORV1.D0200.00"},
    {0x0A1Bu, "ORV1.D0205.00"},
    {0x0A1Eu, "ORV1.D0210.00"},
    {0x0A21u, "ORV1.D0215.00"},
    {0x0A24u, "ORV1.D0220.00"},
    {0x0A27u, "ORV1.D0225.00"},
    {0x0A2Au, "ORV1.D0230.00"},
    {0x0A2Du, "ORV1.D0235.00"},
    {0x0A30u, "ORV1.D0300.00"},
    {0x0A33u, "ORV1.D0305.00"},
    {0x0A36u, "ORV1.D0310.00"},
    {0x0A39u, "ORV1.D0315.00"},
    {0x0A3Cu, "ORV1.D0320.00"},
    {0x0A3Fu, "ORV1.D0325.00"},
    {0x0A42u, "ORV1.D0330.00"},
    {0x0A45u, "ORV1.D0335.00"},
    {0x0A48u, "ORV1.D0400.00"},
    {0x0A4Bu, "ORV1.D0405.00"},
    {0x0A4Eu, "ORV1.D0410.00"},
    {0x0A51u, "ORV1.D0415.00"},
    {0x0A54u, "ORV1.D0420.00"},
    {0x0A57u, "ORV1.D0425.00"},
    {0x0A5Au, "ORV1.D0430.00"},
    {0x0A5Du, "ORV1.D0435.00"},
    {0x0A60u, "ORV1.D0500.00"},
    {0x0A63u, "ORV1.D0505.00"},
    {0x0A66u, "ORV1.D0510.00"},
    {0x0A69u, "ORV1.D0515.00"},
    {0x0A6Cu, "ORV1.D0520.00"},
    {0x0A6Fu, "ORV1.D0525.00"},
    {0x0A72u, "ORV1.D0530.00"},
    {0x0A75u, "ORV1.D0535.00"},
    {0x1100u, "ORV1.AC100.00"},
    {0x1102u, "ORV1.AC104.01"},
    {0x1104u, "ORV1.AC108.02"},
    {0x1106u, "ORV1.AC112.00"},
    {0x1108u, "ORV1.AC116.01"},
    {0x110Au, "ORV1.AC120.02"},
    {0x110Cu, "ORV1.AC124.00"},
    {0x110Eu, "ORV1.AC128.01"},
    {0x1110u, "ORV1.AC132.02"},
    {0x1112u, "ORV1.AC136.00"},
    {0x1114u, "ORV1.AC140.01"},
    {0x1116u, "ORV1.AC144.02"},
    {0x1118u, "ORV1.AC148.00"},
    {0x111Au, "ORV1.AC152.01"},
    {0x111Cu, "ORV1.AC156.02"},
    {0x111Eu, "ORV1.AC160.00"},
    {0x1120u, "ORV1.AC164.01"},
    {0x1122u, "ORV1.AC168.02"},
    {0x1124u, "ORV1.AC172.00"},
    {0x1126u, "ORV1.AC176.01"},
    {0x1128u, "ORV1.AC180.02"},
    {0x112Au, "ORV1.AC184.00"},
    {0x112Cu, "ORV1.AC188.01"},
    {0x112Eu, "ORV1.AC192.02"},
    {0x1130u, "ORV1.AC196.00"},
    {0x1132u, "ORV1.AC200.01"},
    {0x1134u, "ORV1.AC204.02"},
    {0x1136u, "ORV1.AC208.00"},
    {0x1138u, "ORV1.AC212.01"},
    {0x113Au, "ORV1.AC216.02"},
    {0x113Cu, "ORV1.AC220.00"},
    {0x113Eu, "ORV1.AC224.01"},
    FREE8, FREE8, FREE8, FREE8, FREE8, FREE8, FREE8,
  }};

/* Halving from the middle: h starts at n / 2 and the search at record h - 1; while the
 * record differs from the key, h is halved and the search moves h records down (key
 * smaller) or up; h = 0 answers none. */
const NC_SAP_INFO* OrvHwInfo_OrvSapInfo(const NC_SAP_TABLE* table, uint32_t product_code) {
  if (!table) return NULL;
  uint32_t h = table->count / 2u;
  if (h == 0 || table->count > 128u) return NULL;
  uint32_t i = h - 1u;
  while (table->rec[i].product_code != product_code) {
    h /= 2u;
    if (h == 0) return NULL;
    if (product_code < table->rec[i].product_code) i -= h;
    else i += h;
  }
  return &table->rec[i];
}
