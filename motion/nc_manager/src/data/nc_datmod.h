/* Data modules, files and time stamps of the NC manager's idle-time services: the 5-byte
 * T5 time stamp and the date/time texts of names, the construction, check sum and
 * installation of an NC data module, file creation, writing and closing over the file
 * library (also buffered), and the reading of a data object from a data module or a
 * file. Every function may block: they run in the idle task or another background task,
 * never in the cyclic task. Each reports through an ErrorRecord and answers 1 on error;
 * what a failed call took (module memory, an open file) is given back. */
#ifndef NC_DATMOD_H
#define NC_DATMOD_H
#include "orv10/nc_list.h"
#include "nc_par_desc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_DATMOD_NAME      32172u
#define NC_ERR_DATMOD_MEMORY    32173u
#define NC_ERR_DATMOD_FLUSH     32174u
#define NC_ERR_DATMOD_INSTALL   32175u
#define NC_ERR_NO_NAME          32401u
#define NC_ERR_FILE_OPEN        32402u
#define NC_ERR_FILE_READ        32405u
#define NC_ERR_FILE_CREATE      32406u
#define NC_ERR_FILE_WRITE       32407u
#define NC_ERR_FILE_CLOSE       32408u
#define NC_ERR_FILE_DELETE      32409u
#define NC_ERR_NO_DEVICE        32415u
#define NC_ERR_NO_FILE_FUNCT    32416u
#define NC_ERR_DATOBJ_BASE      32131u  /* + the module look-up's code 0 to 5 */
#define NC_DATMOD_HDR_SIZE      88u
#define NC_FILE_NAME_SIZE       128u    /* name, time text and extension, with the NUL */
#define NC_FILE_MEM_TYPE        65u

/* NC_DATE_TIME: the calendar record of the parameter descriptors' T5 conversions. */

void nc_get_date_time(NC_DATE_TIME* dt);
void nc_pack_date_time_t5(const NC_DATE_TIME* dt, uint8_t t5[5]);
void nc_unpack_date_time_t5(const uint8_t t5[5], NC_DATE_TIME* dt);
void nc_get_date_time_t5(uint8_t t5[5]);
/* "_%u%02u%02u_%02u%02u%02u%02u" of the record; dst holds at least 24 bytes. */
void nc_file_date_time_string(char* dst, const NC_DATE_TIME* dt);
/* "%02u%02u%02u%02u" of day, hour, minute, second now, then the suffix; the buffer holds
 * at least 9 + the suffix's length bytes. */
void nc_KvModDefaultNameDateTimeKey(char* name, const char* suffix);

/* End offset and total size of an NC data module of those lengths. */
uint32_t nc_datmod_end(uint32_t hdr_len, uint32_t data_len);
uint32_t nc_datmod_size(uint32_t end);
unsigned ncdatmod_create(MC_NC_LIST* list, const uint8_t type_rec[12], const char* name, uint32_t hdr_len,
                         const void* hdr, uint32_t data_len, const void* data, uint32_t* data_adr,
                         uint32_t* ident, ErrorRecord* err, uint16_t version, uint8_t mem_type);
unsigned kvmod_checksum_and_install(MC_NC_LIST* list, uint32_t module, uint32_t* ident, ErrorRecord* err);

/* A file written in place of an old one of its name: opened as name (+ time stamp) + ext
 * + "~", written, and put in place by nc_file_close_new only when complete, so a failed
 * or cut write leaves the old file as it was. A new file left by an earlier run is
 * deleted first. */
unsigned nc_file_open_new(MC_NC_LIST* list, const char* name, const char* device, const char* ext,
                          uint8_t with_time, uint32_t* ident, ErrorRecord* err);
/* Closes it; with keep set it then replaces the old file, else it is deleted. A file not
 * opened by nc_file_open_new is closed only. */
unsigned nc_file_close_new(MC_NC_LIST* list, uint32_t ident, unsigned keep, ErrorRecord* err);
unsigned nc_file_write(MC_NC_LIST* list, uint32_t ident, uint32_t len1, const void* data1, uint32_t len2,
                       const void* data2, uint32_t offset, ErrorRecord* err);
unsigned nc_file_close(MC_NC_LIST* list, uint32_t ident, ErrorRecord* err);
unsigned nc_file_create(MC_NC_LIST* list, const char* name, const char* device, const char* ext, uint8_t with_time,
                        uint32_t len1, const void* data1, uint32_t len2, const void* data2, ErrorRecord* err);
/* Pieces are at most buf_size bytes; the caller writes the last fill itself. */
unsigned nc_file_write_buffered(MC_NC_LIST* list, ErrorRecord* err, uint32_t ident, uint32_t len, const void* data,
                                uint32_t* file_offset, uint32_t* buf_fill, uint32_t buf_size, uint8_t* buf);
/* Source 0 a data module, else a file; a file's bytes lie in module memory that the
 * caller frees with KvmFreeModuleMemory. */
unsigned nc_get_datobj_data(MC_NC_LIST* list, ErrorRecord* err, const char* name, uint32_t source,
                            const char* device, const char* ext, uint8_t nc_type, uint32_t* ident,
                            uint8_t* mem_type, uint32_t* data_adr, uint32_t* length);
/* The same; a file longer than max_length is refused before it is read, with the
 * number too_long (information: its length). */
unsigned nc_get_datobj_data_max(MC_NC_LIST* list, ErrorRecord* err, const char* name, uint32_t source,
                                const char* device, const char* ext, uint8_t nc_type, uint32_t* ident,
                                uint8_t* mem_type, uint32_t* data_adr, uint32_t* length, uint32_t max_length,
                                uint16_t too_long);
/* A new file replacing name + ext in one step (nc_file_create without a time stamp): a
 * failing write leaves the old file as it was. */
unsigned nc_file_create_replacing(MC_NC_LIST* list, const char* name, const char* device, const char* ext,
                                  uint32_t len, const void* data, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
