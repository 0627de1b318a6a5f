/* An application for the runner tests that reads the device secret at its start and
 * shows its first four bytes, so a test sees which secret the runner gave the platform. */
#include "zr/secret.h"
#include "zrsim/app.h"

static UDINT head;
static const zr_app_variable variables[] = {{"secret_head", &head, ZR_IEC_UDINT, 0, 0, NULL}};

static long secret_init(void) {
  USINT s[ZR_SECRET_SIZE];
  if (zrSecretRead(s) != 0) return 1;
  head = (UDINT)s[0] << 24 | (UDINT)s[1] << 16 | (UDINT)s[2] << 8 | (UDINT)s[3];
  return 0;
}
static void secret_cycle(void) {}

ZR_APP_DEFINE("secret", variables, 1, secret_init, ZR_APP_CYCLIC(secret_cycle), NULL);
