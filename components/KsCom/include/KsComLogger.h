/* KsComLoggerUI: the logger block of the communication base library. It shows an
 * operator screen a paged, filtered list of the diagnostic log events of one component
 * (or of a component and every component below it), newest first, 20 rows at most.
 *
 * The IEC types below are laid out as the block's instance and the screen structure
 * are in the application's memory (i386 rule of the IEC boundary: BOOL one byte,
 * STRING[n] char[n+1], alignment capped at 4). Every stated layout is checked below. */
#ifndef KSCOM_LOGGER_H
#define KSCOM_LOGGER_H
/* The shared enumerations and KsComDiagType are the library's (KsCom.h). */
#include "KsCom.h"
#include "kest/KsComIdentType.h"
#include "zr/types.h"

ZR_BEGIN_C

/* ---- The logger block's own types ---- */
#define KSCOM_LOGGERUI_ROWS 20

typedef struct KsComLoggerUISetupType {
  UINT LoggerListSize;      /* rows per page, at most 20 (default 20) */
  USINT LoggerScrollWindow; /* rows kept on screen by a page command (default 0) */
} KsComLoggerUISetupType;

typedef struct KsComLoggerUIDateTimeType {
  DATE_AND_TIME DateTime;
  UDINT Microseconds;
} KsComLoggerUIDateTimeType;

typedef struct KsComLoggerUILoggerListType {
  char Message[KSCOM_LOGGERUI_ROWS][256];
  DINT StatusID[KSCOM_LOGGERUI_ROWS];
  UINT ErrorNumber[KSCOM_LOGGERUI_ROWS];
  KsComLoggerUIDateTimeType Time[KSCOM_LOGGERUI_ROWS];
  char Component[KSCOM_LOGGERUI_ROWS][51];
  KsComFacilitiesEnum Facility[KSCOM_LOGGERUI_ROWS];
  KsComSeveritiesEnum Severity[KSCOM_LOGGERUI_ROWS];
  BOOL PageUp;   /* screen commands, reset by the block */
  BOOL PageDown;
  BOOL StepUp;
  BOOL StepDown;
  REAL RangeStart; /* shown window, percent from the oldest entry */
  REAL RangeEnd;
} KsComLoggerUILoggerListType;

typedef struct KsComLoggerUIConnectType {
  KsComLoggerUIStatusEnum Status;
  KsComLoggerUILoggerListType List;
  BOOL Clear;
  char SearchFilter[256];
} KsComLoggerUIConnectType;

typedef struct KsComLoggerUIInfoType {
  UINT CurrentBufferEntries;
  KsComDiagType Diag;
} KsComLoggerUIInfoType;

typedef struct KsComLoggerUI {
  KsComIdentType* KsLink;       /* not connected: the whole tree below the main registry */
  KsComConfigScopeEnum Scope;
  char EntryFilter[256];
  UINT BufferSize;              /* ring capacity; 0 means 100 */
  KsComLoggerUISetupType UISetup;
  KsComLoggerUIConnectType* UIConnect;
  DINT StatusID;
  KsComLoggerUIInfoType Info;
  UDINT Internal[2];            /* the logger object; the block state (0, 3, 4) */
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Clear;
  BOOL Active;
  BOOL Error;
} KsComLoggerUI_typ;

__attribute__((visibility("default"))) void KsComLoggerUI(KsComLoggerUI_typ* inst);

ZR_END_C

#ifdef __cplusplus
#define KSCOM_LAYOUT(cond, what) static_assert(cond, what)
#else
#define KSCOM_LAYOUT(cond, what) _Static_assert(cond, what)
#endif
KSCOM_LAYOUT(sizeof(KsComStatusIDType) == 16, "status record: three enumerations and a UINT");
KSCOM_LAYOUT(sizeof(KsComLoggerUISetupType) == 4, "setup: UINT and USINT");
KSCOM_LAYOUT(sizeof(KsComLoggerUIDateTimeType) == 8, "time: two words");
KSCOM_LAYOUT(offsetof(KsComLoggerUILoggerListType, StatusID) == 5120, "list layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUILoggerListType, ErrorNumber) == 5200, "list layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUILoggerListType, Time) == 5240, "list layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUILoggerListType, Component) == 5400, "list layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUILoggerListType, Facility) == 6420, "list layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUILoggerListType, Severity) == 6500, "list layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUILoggerListType, PageUp) == 6580, "list layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUILoggerListType, RangeStart) == 6584, "list layout");
KSCOM_LAYOUT(sizeof(KsComLoggerUILoggerListType) == 6592, "list layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUIConnectType, List) == 4, "screen structure layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUIConnectType, Clear) == 6596, "screen structure layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUIConnectType, SearchFilter) == 6597, "screen structure layout");
KSCOM_LAYOUT(sizeof(KsComLoggerUIConnectType) == 6856, "screen structure layout");
KSCOM_LAYOUT(sizeof(KsComLoggerUIInfoType) == 20, "info layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, EntryFilter) == 8, "instance layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, BufferSize) == 264, "instance layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, UISetup) == 266, "instance layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, UIConnect) == 272, "instance layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, StatusID) == 276, "instance layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, Info) == 280, "instance layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, Internal) == 300, "instance layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, Enable) == 308, "instance layout");
KSCOM_LAYOUT(offsetof(KsComLoggerUI_typ, Error) == 312, "instance layout");
KSCOM_LAYOUT(sizeof(KsComLoggerUI_typ) == 316, "instance layout");
#undef KSCOM_LAYOUT
#endif
