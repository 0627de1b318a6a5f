/* The built-in English error texts of the NC manager (src/nc_etx_errors.c): one record
 * per error number that has a text, sorted by number; nc_etx_builtin.c lays them out as
 * the index and text tables of the element "$$TqbEtxEn". */
#ifndef NC_ETX_ERRORS_H
#define NC_ETX_ERRORS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NC_ETX_ERROR {
  uint16_t key;      /* the error number */
  uint8_t dtype;     /* data type of the information value (nc_msg_text.h, NC_DT_...) */
  const char* text;  /* the error text */
  const char* info;  /* the information text, NULL: none */
} NC_ETX_ERROR;

extern const NC_ETX_ERROR nc_etx_errors[];
extern const unsigned nc_etx_error_count;

#ifdef __cplusplus
}
#endif
#endif
