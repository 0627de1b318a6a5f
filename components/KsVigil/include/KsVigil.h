/* KsVigil, the alarm library: the IEC interface that an application calls.
 * The function-style calls that set, reset, acknowledge and test alarms and reactions
 * through a link (KsVigilSet ... KsVigilCheckReaction), the library's status and state
 * enumerations, the diagnostic types every alarm block shares, and the instance types
 * of the exported blocks.
 *
 * Layout: System V i386 (BOOL one byte, STRING[n] char[n+1], enumerations four bytes,
 * members in order with natural alignment capped at 4); a "reference to" input is a
 * pointer word. The platform's IEC compiler puts every member that is not BOOL first,
 * in declaration order (inputs, outputs, internal words), then the BOOL members in
 * declaration order. Every size and offset is checked below. */
#ifndef KSVIGIL_H
#define KSVIGIL_H
#include "kest/KsComIdentType.h"
#include "mapping/MappingConfigType.h"
#include "zr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- enumerations (four bytes each) ---- */
typedef enum KsVigilStateEnum {
  ksVIGIL_STATE_NONE = 0,
  ksVIGIL_STATE_ACTIVE = 1,
  ksVIGIL_STATE_INACTIVE = 2,
  ksVIGIL_STATE_ACKNOWLEDGED = 3,
  ksVIGIL_STATE_UNACKNOWLEDGED = 4
} KsVigilStateEnum;

/* The severities of a status word (bits 30-31), shared with the communication base
 * library's header, which declares the same enumeration. */
#ifndef KSCOM_H
typedef enum KsComSeveritiesEnum {
  ksCOM_SEV_SUCCESS = 0,
  ksCOM_SEV_INFORMATIONAL = 1,
  ksCOM_SEV_WARNING = 2,
  ksCOM_SEV_ERROR = 3
} KsComSeveritiesEnum;
#endif

/* The library's statuses (DINT values; the faceplate shows them in decimal). */
typedef enum KsVigilErrorEnum {
  ksVIGIL_NO_ERROR = 0,
  ksVIGIL_ERR_ACTIVATION = -1064239103,        /* 0xC0910001 */
  ksVIGIL_ERR_KSLINK_NULL = -1064239102,       /* 0xC0910002 */
  ksVIGIL_ERR_KSLINK_INVALID = -1064239101,    /* 0xC0910003 */
  ksVIGIL_ERR_KSLINK_CHANGED = -1064239100,    /* 0xC0910004 */
  ksVIGIL_ERR_KSLINK_CORRUPT = -1064239099,    /* 0xC0910005 */
  ksVIGIL_ERR_KSLINK_IN_USE = -1064239098,     /* 0xC0910006 */
  ksVIGIL_ERR_CONFIG_NULL = -1064239096,       /* 0xC0910008 */
  ksVIGIL_ERR_CONFIG_INVALID = -1064239091,    /* 0xC091000D */
  ksVIGIL_ERR_NAME_NULL = -1064116224,         /* 0xC092E000 */
  ksVIGIL_ERR_NAME_EMPTY = -1064116223,        /* 0xC092E001 */
  ksVIGIL_WRN_MISSING_UICONNECT = -2137858045, /* 0x8092E003 */
  ksVIGIL_ERR_ALARM_NOT_ACTIVE = -1064116220,  /* 0xC092E004 */
  ksVIGIL_ERR_ALARM_NOT_SELECTED = -1064116219, /* 0xC092E005 */
  ksVIGIL_ERR_ACK_NOT_ALLOWED = -1064116218,   /* 0xC092E006 */
  ksVIGIL_ERR_INVALID_FILE_DEV = -1064116217,  /* 0xC092E007 */
  ksVIGIL_INF_WAIT_CORE_FB = 1083367432,       /* 0x4092E008 */
  ksVIGIL_ERR_CORE_INST_EXISTS = -1064116215,  /* 0xC092E009 */
  ksVIGIL_ERR_MEMORY_INIT = -1064116214,       /* 0xC092E00A */
  ksVIGIL_ERR_WRITE_EXPORT_FILE = -1064116213, /* 0xC092E00B */
  ksVIGIL_ERR_NAME_NOT_FOUND = -1064116212,    /* 0xC092E00C */
  ksVIGIL_ERR_QUERY_NOT_FOUND = -1064116211,   /* 0xC092E00D */
  ksVIGIL_INF_QUERY_NO_DATA = 1083367438,      /* 0x4092E00E */
  ksVIGIL_WRN_ALARMS_NO_ACK = -2137858033,     /* 0x8092E00F */
  ksVIGIL_ERR_JOB_DROPPED = -1064116208        /* 0xC092E010: the command's job was dropped unrun */
} KsVigilErrorEnum;

/* ---- diagnostic types ---- */
/* ID the status, Severity bits 30-31, Code bits 0-15. */
typedef struct KsVigilStatusIDType {
  KsVigilErrorEnum ID;
  KsComSeveritiesEnum Severity;
  UINT Code;
} KsVigilStatusIDType;

typedef struct KsVigilDiagType {
  KsVigilStatusIDType StatusID;
} KsVigilDiagType;

typedef struct KsVigilInfoType {
  KsVigilDiagType Diag;
} KsVigilInfoType;

/* ---- core block ---- */
typedef struct KsVigilCore {
  KsComIdentType* KsLink; /* in: the registry the core owns */
  DINT StatusID;          /* out */
  UDINT ActiveAlarms;     /* out: alarms of the core that are active */
  UDINT PendingAlarms;    /* out: alarms of the core that are active or unacknowledged */
  KsVigilInfoType Info;   /* out */
  UDINT Internal[2];      /* internal: the adapter's address, the runner state */
  BOOL Enable;            /* in */
  BOOL ErrorReset;        /* in: not read by the core */
  BOOL Active;            /* out */
  BOOL Error;             /* out */
} KsVigilCore_typ;

/* ---- history block ---- */
typedef struct KsVigilHistory {
  KsComIdentType* KsLink; /* in: the registry whose alarm history the block keeps */
  char* DeviceName;       /* in: file device of the export (reference to STRING) */
  char* Language;         /* in: language of the export's messages (reference to STRING) */
  DINT StatusID;          /* out */
  KsVigilInfoType Info;   /* out */
  UDINT Internal[2];      /* internal: the adapter's address, the runner state */
  BOOL Enable;            /* in */
  BOOL ErrorReset;        /* in */
  BOOL Export;            /* in: command, a rising edge starts an export */
  BOOL Active;            /* out */
  BOOL Error;             /* out */
  BOOL CommandBusy;       /* out */
  BOOL CommandDone;       /* out */
} KsVigilHistory_typ;

/* ---- acknowledge-all block ---- */
typedef struct KsVigilAcknowledgeAllInfoType {
  UDINT UnacknowledgedAlarms; /* alarms of the linked core still unacknowledged */
  KsVigilDiagType Diag;
} KsVigilAcknowledgeAllInfoType;

typedef struct KsVigilAcknowledgeAll {
  KsComIdentType* KsLink;             /* in: the registry of the core block */
  DINT StatusID;                      /* out */
  KsVigilAcknowledgeAllInfoType Info; /* out */
  UDINT Internal[2];                  /* internal: the adapter's address, the runner state */
  BOOL Enable;                        /* in */
  BOOL ErrorReset;                    /* in: a rising edge clears an error */
  BOOL Execute;                       /* in: a rising edge acknowledges every alarm */
  BOOL Active;                        /* out */
  BOOL Error;                         /* out */
  BOOL CommandBusy;                   /* out */
  BOOL CommandDone;                   /* out */
} KsVigilAcknowledgeAll_typ;

/* ---- query block ---- */
/* 32 bits; in C++ with that type fixed, so that any number the application puts in
 * is a value of it. Shown to the faceplate only. */
#ifdef __cplusplus
typedef enum KsVigilQueryModeEnum : int32_t {
#else
typedef enum KsVigilQueryModeEnum {
#endif
  ksVIGIL_QUERY_MODE_ALL = 0,
  ksVIGIL_QUERY_MODE_NEW = 1
} KsVigilQueryModeEnum;

typedef struct KsVigilQueryInfoType {
  UDINT AvailableSpace; /* rows the query's target arrays take */
  UDINT RowsRead;       /* rows the last run wrote into them */
  BOOL HasMoreRows;     /* further matching rows follow the last run's */
  KsVigilDiagType Diag;
} KsVigilQueryInfoType;

typedef struct KsVigilQuery {
  KsComIdentType* KsLink;     /* in: the registry of a core or history block */
  char* Language;             /* in: display setting of the run (reference to STRING, may be 0) */
  KsVigilQueryModeEnum Mode;  /* in: command */
  char* Name;                 /* in: command, the configured query to run (reference to STRING) */
  DINT StatusID;              /* out */
  KsVigilQueryInfoType Info;  /* out */
  UDINT Internal[2];          /* internal: the adapter's address, the runner state */
  BOOL Enable;                /* in */
  BOOL ErrorReset;            /* in */
  BOOL Execute;               /* in: command, a rising edge runs the query from its first row */
  BOOL Next;                  /* in: command, a rising edge runs it from behind the last run's rows */
  BOOL Active;                /* out */
  BOOL Error;                 /* out */
  BOOL CommandBusy;           /* out */
  BOOL CommandDone;           /* out */
} KsVigilQuery_typ;

/* ---- alarm configuration block ---- */
/* 32 bits; in C++ with that type fixed, so that any number the application puts in
 * is a value of it. */
#ifdef __cplusplus
typedef enum KsVigilAcknowledgeConfigEnum : int32_t {
#else
typedef enum KsVigilAcknowledgeConfigEnum {
#endif
  ksVIGIL_ACK_DISABLED = 0,
  ksVIGIL_ACK_REQ = 1,
  ksVIGIL_ACK_REQ_AFTER_ACTIVE = 2
} KsVigilAcknowledgeConfigEnum;

typedef struct KsVigilHistoryReportType {
  BOOL InactiveToActive;
  BOOL ActiveToInactive;
  BOOL UnacknowledgedToAcknowledged;
  BOOL AcknowledgedToUnacknowledged;
  BOOL Reactivation;
} KsVigilHistoryReportType;

typedef struct KsVigilDataUpdateActivationType {
  BOOL TimeStamp;
  BOOL Snippets;
} KsVigilDataUpdateActivationType;

typedef struct KsVigilDataUpdateType {
  KsVigilDataUpdateActivationType Activation;
} KsVigilDataUpdateType;

typedef struct KsVigilBehaviorType {
  BOOL AutoReset;
  KsVigilAcknowledgeConfigEnum Acknowledge;
  BOOL MultipleInstances;
  BOOL ReactionUntilAcknowledged;
  KsVigilHistoryReportType HistoryReport;
  KsVigilDataUpdateType DataUpdate;
} KsVigilBehaviorType;

typedef struct KsVigilAlarmConfigType {
  char Message[256];
  UDINT Code;
  UDINT Severity;
  KsVigilBehaviorType Behavior;
  BOOL Disable;
  char AdditionalInformation1[256];
  char AdditionalInformation2[256];
} KsVigilAlarmConfigType;

typedef struct KsVigilConfigAlarm {
  KsComIdentType* KsLink;                /* in: the registry whose configuration is used */
  char* Name;                            /* in: name of the alarm definition (reference to STRING) */
  KsVigilAlarmConfigType* Configuration; /* in: what Load fills and Save writes */
  DINT StatusID;                         /* out */
  KsVigilInfoType Info;                  /* out */
  UDINT Internal[2];                     /* internal: the adapter's address, the block body's state */
  BOOL Enable;                           /* in */
  BOOL ErrorReset;                       /* in */
  BOOL Load;                             /* in: command */
  BOOL Save;                             /* in: command */
  BOOL Active;                           /* out */
  BOOL Error;                            /* out */
  BOOL CommandBusy;                      /* out */
  BOOL CommandDone;                      /* out */
} KsVigilConfigAlarm_typ;

/* ---- mapping configuration block ---- */
/* 32 bits; in C++ with that type fixed, so that any number the application puts in
 * is a value of it. */
#ifdef __cplusplus
typedef enum KsVigilMappingTypeEnum : int32_t {
#else
typedef enum KsVigilMappingTypeEnum {
#endif
  ksVIGIL_MAPPING_TYPE_ALARM_NAME = 0,
  ksVIGIL_MAPPING_TYPE_SEVERITY = 1,
  ksVIGIL_MAPPING_TYPE_DEFAULT = 2
} KsVigilMappingTypeEnum;

typedef struct KsVigilConfigMapping {
  KsComIdentType* KsLink;                  /* in: the registry whose configuration is used */
  KsVigilMappingTypeEnum Type;             /* in: kind of mapping */
  char* Name;                              /* in: alarm name or severity text (reference to STRING) */
  KsVigilMappingConfigType* Configuration; /* in: what Load fills and Save writes */
  DINT StatusID;                           /* out */
  KsVigilInfoType Info;                    /* out */
  UDINT Internal[2];                       /* internal: the adapter's address, the block body's state */
  BOOL Enable;                             /* in */
  BOOL ErrorReset;                         /* in */
  BOOL Load;                               /* in: command */
  BOOL Save;                               /* in: command */
  BOOL Active;                             /* out */
  BOOL Error;                              /* out */
  BOOL CommandBusy;                        /* out */
  BOOL CommandDone;                        /* out */
} KsVigilConfigMapping_typ;

/* ---- alarm-list screen block ----
 * The screen's structures use natural alignment: 32-bit members and the structures on
 * 4-byte boundaries, UINT and WSTRING units on 2, BOOL and STRING on 1. WSTRING[255] is
 * 256 UTF-16 units with the terminating 0 inside. */
typedef enum KsVigilListUIStatusEnum {
  ksVIGIL_LIST_UI_STATUS_IDLE = 0,
  ksVIGIL_LIST_UI_STATUS_ERROR = 99
} KsVigilListUIStatusEnum;

typedef struct KsVigilListUISetupType {
  UINT AlarmListSize;          /* rows of the page, 1 to 50 (0 or above 50: 50) */
  USINT AlarmListScrollWindow; /* rows kept above and below the selection when paging */
  char TimeStampPattern[53];   /* STRING(52): pattern of the time stamps (empty: the default) */
} KsVigilListUISetupType;

typedef struct KsVigilListUIAlarmListType {
  UDINT Severity[50];
  UDINT Code[50];
  UINT Message[50][256];
  UINT AdditionalInformation1[50][256];
  UINT AdditionalInformation2[50][256];
  UDINT InstanceID[50];
  char Scope[50][256];
  char Name[50][256];
  BOOL StateActive[50];
  BOOL StateAcknowledged[50];
  char Timestamp[50][51];
  UINT SelectedIndex;
  UINT MaxSelection;
  BOOL PageUp;
  BOOL PageDown;
  BOOL StepUp;
  BOOL StepDown;
  REAL RangeStart;
  REAL RangeEnd;
} KsVigilListUIAlarmListType;

/* The event-logbook records that led to the selected alarm, its own first. */
typedef struct KsVigilListUIBacktraceType {
  UDINT RecordID[5];
  char LogbookName[5][101];
  DINT EventID[5];
  char Description[5][256];
} KsVigilListUIBacktraceType;

typedef struct KsVigilListUIDetailsType {
  UDINT Severity;
  UDINT Code;
  UINT Message[256];
  UINT AdditionalInformation1[256];
  UINT AdditionalInformation2[256];
  UDINT InstanceID;
  char Scope[256];
  char Name[256];
  BOOL StateActive;
  BOOL StateAcknowledged;
  char Timestamp[51];
  KsVigilListUIBacktraceType Backtrace;
} KsVigilListUIDetailsType;

typedef struct KsVigilListUIConnectType {
  KsVigilListUIStatusEnum Status; /* 0 after a command or ErrorReset, 99 after a failed command */
  KsVigilListUIAlarmListType AlarmList;
  BOOL Acknowledge;    /* command: the selected row */
  BOOL AcknowledgeAll; /* command: every row that may be acknowledged */
  KsVigilListUIDetailsType Details;
  char Language[24];   /* STRING(23): "language" or "language|units" */
  UDINT AcknowledgeID; /* command: the alarm of this instance id (0: none) */
} KsVigilListUIConnectType;

typedef struct KsVigilListUI {
  KsComIdentType* KsLink;             /* in: the registry of the core block */
  KsVigilListUISetupType UISetup;     /* in */
  KsVigilListUIConnectType* UIConnect; /* in and out: the screen's structure (may be null) */
  DINT StatusID;                      /* out */
  KsVigilInfoType Info;               /* out */
  UDINT Internal[2];                  /* internal: the adapter's address, the runner state */
  BOOL Enable;                        /* in */
  BOOL ErrorReset;                    /* in */
  BOOL Active;                        /* out */
  BOOL Error;                         /* out */
} KsVigilListUI_typ;

/* ---- history screen block ----
 * The members of its structures lie in the order given, with natural alignment as
 * above; the block's instance puts its BOOL members last. */
typedef enum KsVigilHistoryUIStatusEnum {
  ksVIGIL_HISTORY_UI_STATUS_IDLE = 0,
  ksVIGIL_HISTORY_UI_STATUS_ERROR = 99
} KsVigilHistoryUIStatusEnum;

typedef struct KsVigilHistoryUISetupType {
  UINT AlarmListSize;          /* rows of the page, 1 to 50 (0 or above 50: 50) */
  USINT AlarmListScrollWindow; /* rows kept above and below the selection when paging */
  char TimeStampPattern[53];   /* STRING(52): pattern of the time stamps (empty: the default) */
} KsVigilHistoryUISetupType;

typedef struct KsVigilHistoryUIAlarmListType {
  UDINT Severity[50];
  UDINT Code[50];
  UINT Message[50][256];
  UINT AdditionalInformation1[50][256];
  UINT AdditionalInformation2[50][256];
  char Scope[50][256];
  char Name[50][256];
  KsVigilStateEnum OldState[50];
  KsVigilStateEnum NewState[50];
  char Timestamp[50][51];
  UINT SelectedIndex;
  UINT MaxSelection;
  BOOL PageUp;
  BOOL PageDown;
  BOOL StepUp;
  BOOL StepDown;
  REAL RangeStart;
  REAL RangeEnd;
} KsVigilHistoryUIAlarmListType;

typedef struct KsVigilHistoryUIDetailsType {
  UDINT Severity;
  UDINT Code;
  UINT Message[256];
  UINT AdditionalInformation1[256];
  UINT AdditionalInformation2[256];
  char Scope[256];
  char Name[256];
  KsVigilStateEnum OldState;
  KsVigilStateEnum NewState;
  char Timestamp[51];
  char DataDescriptions[10][51]; /* the screen's own: never written by the block */
  char DataValues[10][256];      /* the screen's own: never written by the block */
} KsVigilHistoryUIDetailsType;

typedef struct KsVigilHistoryUIConnectType {
  KsVigilHistoryUIStatusEnum Status; /* never written by the block */
  KsVigilHistoryUIAlarmListType AlarmList;
  KsVigilHistoryUIDetailsType Details;
  char Language[24]; /* STRING(23): "language" or "language|units" */
} KsVigilHistoryUIConnectType;

typedef struct KsVigilHistoryUI {
  KsComIdentType* KsLink;                 /* in: the registry of the history block */
  KsVigilHistoryUISetupType UISetup;      /* in */
  KsVigilHistoryUIConnectType* UIConnect; /* in and out: the screen's structure (may be null) */
  DINT StatusID;                          /* out */
  KsVigilInfoType Info;                   /* out */
  UDINT Internal[2];                      /* internal: the adapter's address, the runner state */
  BOOL Enable;                            /* in */
  BOOL ErrorReset;                        /* in */
  BOOL Active;                            /* out */
  BOOL Error;                             /* out */
} KsVigilHistoryUI_typ;

/* ---- entries ---- */
long libraryInit(long phase);
long libraryExit(long phase);
UDINT KsVigilSet(KsComIdentType* KsLink, const char* Name);
DINT KsVigilReset(KsComIdentType* KsLink, const char* Name);
DINT KsVigilResetID(KsComIdentType* KsLink, UDINT InstanceID);
DINT KsVigilAcknowledge(KsComIdentType* KsLink, const char* Name);
DINT KsVigilAcknowledgeID(KsComIdentType* KsLink, UDINT InstanceID);
BOOL KsVigilCheckState(KsComIdentType* KsLink, const char* Name, KsVigilStateEnum State);
BOOL KsVigilCheckStateID(KsComIdentType* KsLink, UDINT InstanceID, KsVigilStateEnum State);
BOOL KsVigilCheckReaction(KsComIdentType* KsLink, const char* Name);
DINT KsVigilClearHistory(KsComIdentType* KsLink);
void KsVigilCore(struct KsVigilCore* inst);
void KsVigilHistory(KsVigilHistory_typ* inst);
void KsVigilAcknowledgeAll(struct KsVigilAcknowledgeAll* inst);
void KsVigilQuery(struct KsVigilQuery* inst);
void KsVigilConfigMapping(struct KsVigilConfigMapping* inst);
void KsVigilConfigAlarm(struct KsVigilConfigAlarm* inst);
void KsVigilListUI(struct KsVigilListUI* inst);
void KsVigilHistoryUI(struct KsVigilHistoryUI* inst);

#ifdef __cplusplus
}

#include <cstddef>
static_assert(sizeof(KsVigilStateEnum) == 4 && sizeof(KsVigilErrorEnum) == 4 && sizeof(KsComSeveritiesEnum) == 4,
              "IEC enumerations are four bytes");
static_assert(offsetof(KsVigilStatusIDType, Severity) == 4 && offsetof(KsVigilStatusIDType, Code) == 8 &&
                  sizeof(KsVigilStatusIDType) == 12,
              "status record");
static_assert(sizeof(KsVigilDiagType) == 12 && sizeof(KsVigilInfoType) == 12, "diagnostic records");
static_assert(offsetof(KsVigilCore_typ, StatusID) == 4 && offsetof(KsVigilCore_typ, ActiveAlarms) == 8 &&
                  offsetof(KsVigilCore_typ, PendingAlarms) == 12 && offsetof(KsVigilCore_typ, Info) == 16 &&
                  offsetof(KsVigilCore_typ, Internal) == 28 && offsetof(KsVigilCore_typ, Enable) == 36 &&
                  offsetof(KsVigilCore_typ, ErrorReset) == 37 && offsetof(KsVigilCore_typ, Active) == 38 &&
                  offsetof(KsVigilCore_typ, Error) == 39 && sizeof(KsVigilCore_typ) == 40,
              "KsVigilCore instance");
static_assert(offsetof(KsVigilHistory_typ, DeviceName) == 4 && offsetof(KsVigilHistory_typ, Language) == 8 &&
                  offsetof(KsVigilHistory_typ, StatusID) == 12 && offsetof(KsVigilHistory_typ, Info) == 16 &&
                  offsetof(KsVigilHistory_typ, Internal) == 28 && offsetof(KsVigilHistory_typ, Enable) == 36 &&
                  offsetof(KsVigilHistory_typ, Export) == 38 && offsetof(KsVigilHistory_typ, CommandDone) == 42 &&
                  sizeof(KsVigilHistory_typ) == 44,
              "KsVigilHistory instance");
static_assert(offsetof(KsVigilAcknowledgeAll_typ, StatusID) == 4 && offsetof(KsVigilAcknowledgeAll_typ, Info) == 8 &&
                  offsetof(KsVigilAcknowledgeAll_typ, Internal) == 24 &&
                  offsetof(KsVigilAcknowledgeAll_typ, Enable) == 32 &&
                  offsetof(KsVigilAcknowledgeAll_typ, Execute) == 34 &&
                  offsetof(KsVigilAcknowledgeAll_typ, CommandDone) == 38 && sizeof(KsVigilAcknowledgeAll_typ) == 40,
              "KsVigilAcknowledgeAll instance");
static_assert(sizeof(KsVigilQueryModeEnum) == 4 && offsetof(KsVigilQueryInfoType, RowsRead) == 4 &&
                  offsetof(KsVigilQueryInfoType, HasMoreRows) == 8 && offsetof(KsVigilQueryInfoType, Diag) == 12 &&
                  sizeof(KsVigilQueryInfoType) == 24,
              "query info record");
static_assert(offsetof(KsVigilQuery_typ, Language) == 4 && offsetof(KsVigilQuery_typ, Mode) == 8 &&
                  offsetof(KsVigilQuery_typ, Name) == 12 && offsetof(KsVigilQuery_typ, StatusID) == 16 &&
                  offsetof(KsVigilQuery_typ, Info) == 20 && offsetof(KsVigilQuery_typ, Internal) == 44 &&
                  offsetof(KsVigilQuery_typ, Enable) == 52 && offsetof(KsVigilQuery_typ, Next) == 55 &&
                  offsetof(KsVigilQuery_typ, Active) == 56 && offsetof(KsVigilQuery_typ, CommandDone) == 59 &&
                  sizeof(KsVigilQuery_typ) == 60,
              "KsVigilQuery instance");
static_assert(sizeof(KsVigilMappingTypeEnum) == 4 && offsetof(KsVigilConfigMapping_typ, Name) == 8 &&
                  offsetof(KsVigilConfigMapping_typ, StatusID) == 16 && offsetof(KsVigilConfigMapping_typ, Info) == 20 &&
                  offsetof(KsVigilConfigMapping_typ, Internal) == 32 &&
                  offsetof(KsVigilConfigMapping_typ, Enable) == 40 &&
                  offsetof(KsVigilConfigMapping_typ, CommandDone) == 47 && sizeof(KsVigilConfigMapping_typ) == 48,
              "KsVigilConfigMapping instance");
static_assert(offsetof(KsVigilBehaviorType, Acknowledge) == 4 && offsetof(KsVigilBehaviorType, HistoryReport) == 10 &&
                  offsetof(KsVigilBehaviorType, DataUpdate) == 15 && sizeof(KsVigilBehaviorType) == 20,
              "behaviour record");
static_assert(offsetof(KsVigilAlarmConfigType, Code) == 256 && offsetof(KsVigilAlarmConfigType, Behavior) == 264 &&
                  offsetof(KsVigilAlarmConfigType, Disable) == 284 &&
                  offsetof(KsVigilAlarmConfigType, AdditionalInformation2) == 541 &&
                  sizeof(KsVigilAlarmConfigType) == 800,
              "alarm definition record");
static_assert(offsetof(KsVigilConfigAlarm_typ, StatusID) == 12 && offsetof(KsVigilConfigAlarm_typ, Internal) == 28 &&
                  offsetof(KsVigilConfigAlarm_typ, Enable) == 36 &&
                  offsetof(KsVigilConfigAlarm_typ, CommandDone) == 43 && sizeof(KsVigilConfigAlarm_typ) == 44,
              "KsVigilConfigAlarm instance");
static_assert(sizeof(KsVigilListUIStatusEnum) == 4 && offsetof(KsVigilListUISetupType, AlarmListScrollWindow) == 2 &&
                  offsetof(KsVigilListUISetupType, TimeStampPattern) == 3 && sizeof(KsVigilListUISetupType) == 56,
              "list screen setup");
static_assert(offsetof(KsVigilListUIAlarmListType, Code) == 200 && offsetof(KsVigilListUIAlarmListType, Message) == 400 &&
                  offsetof(KsVigilListUIAlarmListType, AdditionalInformation1) == 26000 &&
                  offsetof(KsVigilListUIAlarmListType, AdditionalInformation2) == 51600 &&
                  offsetof(KsVigilListUIAlarmListType, InstanceID) == 77200 &&
                  offsetof(KsVigilListUIAlarmListType, Scope) == 77400 &&
                  offsetof(KsVigilListUIAlarmListType, Name) == 90200 &&
                  offsetof(KsVigilListUIAlarmListType, StateActive) == 103000 &&
                  offsetof(KsVigilListUIAlarmListType, StateAcknowledged) == 103050 &&
                  offsetof(KsVigilListUIAlarmListType, Timestamp) == 103100 &&
                  offsetof(KsVigilListUIAlarmListType, SelectedIndex) == 105650 &&
                  offsetof(KsVigilListUIAlarmListType, MaxSelection) == 105652 &&
                  offsetof(KsVigilListUIAlarmListType, PageUp) == 105654 &&
                  offsetof(KsVigilListUIAlarmListType, StepDown) == 105657 &&
                  offsetof(KsVigilListUIAlarmListType, RangeStart) == 105660 &&
                  offsetof(KsVigilListUIAlarmListType, RangeEnd) == 105664 && sizeof(KsVigilListUIAlarmListType) == 105668,
              "list screen rows");
static_assert(offsetof(KsVigilListUIBacktraceType, LogbookName) == 20 && offsetof(KsVigilListUIBacktraceType, EventID) == 528 &&
                  offsetof(KsVigilListUIBacktraceType, Description) == 548 && sizeof(KsVigilListUIBacktraceType) == 1828,
              "backtrace");
static_assert(offsetof(KsVigilListUIDetailsType, Message) == 8 &&
                  offsetof(KsVigilListUIDetailsType, AdditionalInformation1) == 520 &&
                  offsetof(KsVigilListUIDetailsType, AdditionalInformation2) == 1032 &&
                  offsetof(KsVigilListUIDetailsType, InstanceID) == 1544 && offsetof(KsVigilListUIDetailsType, Scope) == 1548 &&
                  offsetof(KsVigilListUIDetailsType, Name) == 1804 &&
                  offsetof(KsVigilListUIDetailsType, StateActive) == 2060 &&
                  offsetof(KsVigilListUIDetailsType, StateAcknowledged) == 2061 &&
                  offsetof(KsVigilListUIDetailsType, Timestamp) == 2062 &&
                  offsetof(KsVigilListUIDetailsType, Backtrace) == 2116 && sizeof(KsVigilListUIDetailsType) == 3944,
              "list screen details");
static_assert(offsetof(KsVigilListUIConnectType, AlarmList) == 4 && offsetof(KsVigilListUIConnectType, Acknowledge) == 105672 &&
                  offsetof(KsVigilListUIConnectType, AcknowledgeAll) == 105673 &&
                  offsetof(KsVigilListUIConnectType, Details) == 105676 &&
                  offsetof(KsVigilListUIConnectType, Language) == 109620 &&
                  offsetof(KsVigilListUIConnectType, AcknowledgeID) == 109644 && sizeof(KsVigilListUIConnectType) == 109648,
              "list screen connection");
static_assert(offsetof(KsVigilListUI_typ, UISetup) == 4 && offsetof(KsVigilListUI_typ, UIConnect) == 60 &&
                  offsetof(KsVigilListUI_typ, StatusID) == 64 && offsetof(KsVigilListUI_typ, Info) == 68 &&
                  offsetof(KsVigilListUI_typ, Internal) == 80 && offsetof(KsVigilListUI_typ, Enable) == 88 &&
                  offsetof(KsVigilListUI_typ, ErrorReset) == 89 && offsetof(KsVigilListUI_typ, Active) == 90 &&
                  offsetof(KsVigilListUI_typ, Error) == 91 && sizeof(KsVigilListUI_typ) == 92,
              "KsVigilListUI instance");
static_assert(sizeof(KsVigilHistoryUIStatusEnum) == 4 && offsetof(KsVigilHistoryUISetupType, AlarmListScrollWindow) == 2 &&
                  offsetof(KsVigilHistoryUISetupType, TimeStampPattern) == 3 && sizeof(KsVigilHistoryUISetupType) == 56,
              "history screen setup");
static_assert(offsetof(KsVigilHistoryUIAlarmListType, Code) == 200 &&
                  offsetof(KsVigilHistoryUIAlarmListType, Message) == 400 &&
                  offsetof(KsVigilHistoryUIAlarmListType, AdditionalInformation1) == 26000 &&
                  offsetof(KsVigilHistoryUIAlarmListType, AdditionalInformation2) == 51600 &&
                  offsetof(KsVigilHistoryUIAlarmListType, Scope) == 77200 &&
                  offsetof(KsVigilHistoryUIAlarmListType, Name) == 90000 &&
                  offsetof(KsVigilHistoryUIAlarmListType, OldState) == 102800 &&
                  offsetof(KsVigilHistoryUIAlarmListType, NewState) == 103000 &&
                  offsetof(KsVigilHistoryUIAlarmListType, Timestamp) == 103200 &&
                  offsetof(KsVigilHistoryUIAlarmListType, SelectedIndex) == 105750 &&
                  offsetof(KsVigilHistoryUIAlarmListType, MaxSelection) == 105752 &&
                  offsetof(KsVigilHistoryUIAlarmListType, PageUp) == 105754 &&
                  offsetof(KsVigilHistoryUIAlarmListType, StepDown) == 105757 &&
                  offsetof(KsVigilHistoryUIAlarmListType, RangeStart) == 105760 &&
                  offsetof(KsVigilHistoryUIAlarmListType, RangeEnd) == 105764 &&
                  sizeof(KsVigilHistoryUIAlarmListType) == 105768,
              "history screen rows");
static_assert(offsetof(KsVigilHistoryUIDetailsType, Message) == 8 &&
                  offsetof(KsVigilHistoryUIDetailsType, AdditionalInformation1) == 520 &&
                  offsetof(KsVigilHistoryUIDetailsType, AdditionalInformation2) == 1032 &&
                  offsetof(KsVigilHistoryUIDetailsType, Scope) == 1544 &&
                  offsetof(KsVigilHistoryUIDetailsType, Name) == 1800 &&
                  offsetof(KsVigilHistoryUIDetailsType, OldState) == 2056 &&
                  offsetof(KsVigilHistoryUIDetailsType, NewState) == 2060 &&
                  offsetof(KsVigilHistoryUIDetailsType, Timestamp) == 2064 &&
                  offsetof(KsVigilHistoryUIDetailsType, DataDescriptions) == 2115 &&
                  offsetof(KsVigilHistoryUIDetailsType, DataValues) == 2625 &&
                  sizeof(KsVigilHistoryUIDetailsType) == 5188,
              "history screen details");
static_assert(offsetof(KsVigilHistoryUIConnectType, AlarmList) == 4 &&
                  offsetof(KsVigilHistoryUIConnectType, Details) == 105772 &&
                  offsetof(KsVigilHistoryUIConnectType, Language) == 110960 &&
                  sizeof(KsVigilHistoryUIConnectType) == 110984,
              "history screen connection");
static_assert(offsetof(KsVigilHistoryUI_typ, UISetup) == 4 && offsetof(KsVigilHistoryUI_typ, UIConnect) == 60 &&
                  offsetof(KsVigilHistoryUI_typ, StatusID) == 64 && offsetof(KsVigilHistoryUI_typ, Info) == 68 &&
                  offsetof(KsVigilHistoryUI_typ, Internal) == 80 && offsetof(KsVigilHistoryUI_typ, Enable) == 88 &&
                  offsetof(KsVigilHistoryUI_typ, ErrorReset) == 89 && offsetof(KsVigilHistoryUI_typ, Active) == 90 &&
                  offsetof(KsVigilHistoryUI_typ, Error) == 91 && sizeof(KsVigilHistoryUI_typ) == 92,
              "KsVigilHistoryUI instance");
#endif
#endif
