/* message_text_export on the NC list: the motion library's entry into the formatter. */
#include "nc_msg_text.h"

unsigned short message_text_export(MC_NC_LIST* list, void* request, unsigned short mode) {
  NC_MSG_CTX ctx;
  nc_msg_ctx_from_list(&ctx, list);
  message_text_export_ctx(&ctx, (MC_MSG_TEXT_REQ*)request, mode);
  return 0;
}
