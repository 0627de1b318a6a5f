/* The text form of an uploaded multi-axis trace: the drive blocks of the upload's memory
 * image written as a CSV (format 1, ".csv") or tab-separated (format 2, ".txt") file, one
 * header line per channel and one line per row with each channel's time and value, the
 * time counted from the trigger row of the reference block (the trigger's block when the
 * trigger object records, else the first).
 *
 * The blocks come from the drives and are checked before they are read: a block shorter
 * than its 60-byte head or reaching past the image is left out with 32257 (info: its
 * index) in the command's ErrorRecord, and its rows are clamped to those its length holds.
 * Every line is composed with bounded writes into the record's line buffer; a line that
 * does not fit ends the conversion with 32258 (info: the file's line number).
 *
 * mutrc_convert_bin_to_text_file (trace/nc_mutrc.h) creates, writes and closes the file
 * itself, through the record's 20,000-byte write buffer (made if the record has none, as
 * for a binary file): the buffered writer holds nothing when it returns. */
#ifndef NC_MUTRC_TEXT_H
#define NC_MUTRC_TEXT_H
#include "trace/nc_mutrc.h"
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_MUTRC_BLOCK 32257u  /* info: index of the block left out */
#define NC_ERR_MUTRC_LINE  32258u  /* info: line of the file that did not fit */

#define MUTRC_BLOCK_ROWS      0u   /* u32 */
#define MUTRC_BLOCK_SAMPLING  4u   /* REAL s */
#define MUTRC_BLOCK_FIRST_US  12u  /* u32 time stamp of the first row */
#define MUTRC_BLOCK_TRIGGER   16u  /* u32 byte position of the trigger row */
#define MUTRC_BLOCK_DESC      20u  /* 10 x {u16 ParID, u8 type, u8} */
#define MUTRC_TYPE_LREAL      17u

/* "%.16f" of a REAL below 2^24 in magnitude into out (at least 42 bytes), as the C library
 * prints it: its length, or 0 for a REAL that it leaves to the library. */
size_t mutrc_real_text(char* out, float value);

#ifdef __cplusplus
}
#endif
#endif
