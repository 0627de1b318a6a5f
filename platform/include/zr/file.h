/* The controller's file library: function blocks on file devices.
 *
 * Calling: fill the record (enable TRUE and the inputs), call the block, and call it
 * again with the same record while status reads FILE_BUSY (65535). Any other status
 * ends the operation: 0 is success, anything else one of the FILE_ERR_* numbers.
 * With enable FALSE a block answers FILE_DISABLED and forgets a started operation.
 * The operation itself runs in the call that ends it, with the record's inputs of then.
 *
 * File devices are names mapped to host directories: the controller's configured devices
 * are declared with zr_file_device_set (tests, the runner); DevLink adds a device below
 * a declared one ("/DEVICE=<device>" or "/DEVICE=<device>/<path>", other "/KEY=value"
 * words are ignored). Every file and folder name is relative to its device: a name that
 * would leave the device's directory is refused with FILE_ERR_INVALID_PATH and never
 * followed: absolute names ('/' or '\' first), a ".." component, a device or drive prefix
 * (any ':'), and any symbolic link met on the way. '/' and '\' both separate components.
 *
 * Access modes of FileOpen: FILE_MODE_READ 0, FILE_MODE_WRITE 1, FILE_MODE_READWRITE 2.
 * FileCreate fails with FILE_ERR_EXISTS on an existing file and opens the new one for
 * reading and writing. FileRead reads exactly len bytes at offset (FILE_ERR_RANGE when the
 * file is shorter, nothing read); FileWrite writes len bytes at offset (the file grows).
 * DirOpen takes a snapshot of the folder's files and folders sorted by name (symbolic
 * links are not listed); DirReadEx hands out one entry per call and
 * FILE_ERR_NO_MORE_ENTRIES at the end. DirDeleteEx removes a folder with its
 * contents (links inside are removed, not followed).
 *
 * Fault points (checked when an operation runs; an armed point answers FILE_ERR_IO):
 * "file.open", "file.create", "file.read", "file.write", "file.close", "file.delete",
 * "file.info", "file.rename", "file.copy", "file.dirinfo", "file.dircreate", "file.dirdelete",
 * "file.diropen", "file.dirread", "file.dirclose", "file.devlink", "file.devunlink".
 * A failed close (and folder close) has released its handle all the same, as a host
 * close that reports an error has. The host running out of memory within an operation
 * answers FILE_ERR_NO_SPACE and leaves nothing of it behind (no handle, no new file).
 *
 * FileCreate, FileOpen, FileClose, FileRead, FileWrite, FileCopy and FileDelete are also
 * entries of the symbol table under their names. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/file.h. */
#ifndef ZR_FILE_H
#define ZR_FILE_H
#include "zr/types.h"
ZR_BEGIN_C

#define FILE_BUSY               65535u
#define FILE_DISABLED           65534u
#define FILE_ERR_INVALID_PATH   20700u  /* name leaves its device, or is malformed */
#define FILE_ERR_NULL_POINTER   20701u
#define FILE_ERR_DEVICE_NOT_FOUND 20702u
#define FILE_ERR_FILE_NOT_FOUND 20703u
#define FILE_ERR_EXISTS         20704u  /* file (or rename target) exists */
#define FILE_ERR_INVALID_IDENT  20705u  /* unknown file, folder or link handle */
#define FILE_ERR_ACCESS         20706u  /* access mode or host permission */
#define FILE_ERR_RANGE          20707u  /* read beyond the end of the file */
#define FILE_ERR_NO_MORE_ENTRIES 20708u
#define FILE_ERR_DEVICE_EXISTS  20709u
#define FILE_ERR_INVALID_PARAM  20710u
#define FILE_ERR_NO_SPACE       20711u
#define FILE_ERR_IO             20712u
#define FILE_ERR_DIR_NOT_FOUND  20723u
#define FILE_ERR_DIR_EXISTS     20725u

#define FILE_MODE_READ      0u
#define FILE_MODE_WRITE     1u
#define FILE_MODE_READWRITE 2u
#define FILE_NAME_MAX 260u

/* Internal state of a block; zero it with the record. */
typedef struct zr_file_internal { UINT state; UINT busy; } zr_file_internal;

/* Addresses (pDevice, pFile, ...) are 32-bit words holding pointers to NUL-terminated
 * texts or to the data, as an IEC application passes them with ADR(). */
typedef struct FileOpen_typ {
  BOOL enable; UDINT pDevice; UDINT pFile; USINT mode;
  UINT status; UDINT ident; UDINT filelen;
  zr_file_internal i;
} FileOpen_typ;
typedef struct FileCreate_typ {
  BOOL enable; UDINT pDevice; UDINT pFile;
  UINT status; UDINT ident;
  zr_file_internal i;
} FileCreate_typ;
typedef struct FileRead_typ {
  BOOL enable; UDINT ident; UDINT offset; UDINT pDest; UDINT len;
  UINT status;
  zr_file_internal i;
} FileRead_typ;
typedef struct FileWrite_typ {
  BOOL enable; UDINT ident; UDINT offset; UDINT pSrc; UDINT len;
  UINT status;
  zr_file_internal i;
} FileWrite_typ;
typedef struct FileClose_typ {
  BOOL enable; UDINT ident;
  UINT status;
  zr_file_internal i;
} FileClose_typ;
typedef struct FileDelete_typ {
  BOOL enable; UDINT pDevice; UDINT pName;
  UINT status;
  zr_file_internal i;
} FileDelete_typ;
typedef struct fiFILE_INFO {
  UDINT size;
  DATE_AND_TIME date; /* last modification, host file time in seconds since 1970 */
} fiFILE_INFO;
typedef struct FileInfo_typ {
  BOOL enable; UDINT pDevice; UDINT pName; UDINT pInfo; /* fiFILE_INFO* */
  UINT status;
  zr_file_internal i;
} FileInfo_typ;
typedef struct FileRename_typ {
  BOOL enable; UDINT pDevice; UDINT pName; UDINT pNewName;
  UINT status;
  zr_file_internal i;
} FileRename_typ;
/* FileCopy: the source file onto the destination (pDestDev 0: the source's device); an
 * existing destination is replaced only with FILE_COPY_OVERWRITE in option. */
#define FILE_COPY_OVERWRITE 1u
typedef struct FileCopy_typ {
  BOOL enable; UDINT pSrcDev; UDINT pSrc; UDINT pDestDev; UDINT pDest; USINT option;
  UINT status;
  zr_file_internal i;
} FileCopy_typ;
typedef struct DirInfo_typ {
  BOOL enable; UDINT pDevice; UDINT pPath; /* 0 or "" = the device's own folder */
  UINT status; UDINT dirnum; UDINT filenum;
  zr_file_internal i;
} DirInfo_typ;
typedef struct DirCreate_typ {
  BOOL enable; UDINT pDevice; UDINT pName;
  UINT status;
  zr_file_internal i;
} DirCreate_typ;
typedef struct DirDeleteEx_typ {
  BOOL enable; UDINT pDevice; UDINT pName;
  UINT status;
  zr_file_internal i;
} DirDeleteEx_typ;
typedef struct DirOpen_typ {
  BOOL enable; UDINT pDevice; UDINT pName; /* 0 or "" = the device's own folder */
  UINT status; UDINT ident;
  zr_file_internal i;
} DirOpen_typ;
#define FILE_ENTRY_FILE 0u
#define FILE_ENTRY_DIR  1u
typedef struct fiDIR_READ_EX_DATA {
  char Filename[FILE_NAME_MAX];
  DATE_AND_TIME Date;
  UDINT Filelength;
  USINT Mode; /* FILE_ENTRY_FILE or FILE_ENTRY_DIR */
} fiDIR_READ_EX_DATA;
typedef struct DirReadEx_typ {
  BOOL enable; UDINT ident; UDINT pData; /* fiDIR_READ_EX_DATA* */ UDINT data_len;
  UINT status;
  zr_file_internal i;
} DirReadEx_typ;
typedef struct DirClose_typ {
  BOOL enable; UDINT ident;
  UINT status;
  zr_file_internal i;
} DirClose_typ;
typedef struct DevLink_typ {
  BOOL enable; UDINT pDevice; UDINT pParam;
  UINT status; UDINT handle;
  zr_file_internal i;
} DevLink_typ;
typedef struct DevUnlink_typ {
  BOOL enable; UDINT handle;
  UINT status;
  zr_file_internal i;
} DevUnlink_typ;

ZR_API void FileOpen(FileOpen_typ* inst);
ZR_API void FileCreate(FileCreate_typ* inst);
ZR_API void FileRead(FileRead_typ* inst);
ZR_API void FileWrite(FileWrite_typ* inst);
ZR_API void FileClose(FileClose_typ* inst);
ZR_API void FileDelete(FileDelete_typ* inst);
ZR_API void FileInfo(FileInfo_typ* inst);
ZR_API void FileRename(FileRename_typ* inst);
ZR_API void FileCopy(FileCopy_typ* inst);
ZR_API void DirInfo(DirInfo_typ* inst);
ZR_API void DirCreate(DirCreate_typ* inst);
ZR_API void DirDeleteEx(DirDeleteEx_typ* inst);
ZR_API void DirOpen(DirOpen_typ* inst);
ZR_API void DirReadEx(DirReadEx_typ* inst);
ZR_API void DirClose(DirClose_typ* inst);
ZR_API void DevLink(DevLink_typ* inst);
ZR_API void DevUnlink(DevUnlink_typ* inst);


ZR_END_C
#endif
