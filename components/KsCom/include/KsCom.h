/* KsCom, the communication base library: the IEC interface that an application calls.
 * Links between function blocks and component registries (KsComGetLink, KsComLink,
 * KsComLinkToParent), configuration export and import (KsComConfigManager), the dump
 * request (KsComDump), the log viewer block and the library's shared enumerations and
 * diagnostic types.
 *
 * Layout: System V i386 (BOOL one byte, STRING[n] char[n+1], enumerations four bytes,
 * members in order with natural alignment capped at 4); a "reference to" input is a
 * pointer word. Every size and offset the interface states is checked below. */
#ifndef KSCOM_H
#define KSCOM_H
#include "kest/KsComIdentType.h"
#include "kest/KsComSeverities.h"
#include "zr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- enumerations (four bytes each) ---- */
typedef enum KsComConfigScopeEnum {
  ksCOM_CONFIG_SCOPE_COMPONENT = 0,
  ksCOM_CONFIG_SCOPE_BRANCH = 1
} KsComConfigScopeEnum;

typedef enum KsComLoggerUIStatusEnum {
  ksCOM_LOGGERUI_IDLE = 0,
  ksCOM_LOGGERUI_REFRESH = 1,
  ksCOM_LOGGERUI_ERROR = 2
} KsComLoggerUIStatusEnum;

typedef enum KsComFacilitiesEnum {
  ksCOM_FAC_UNDEFINED = -1,
  ksCOM_FAC_ZRCORE = 0,
  ksCOM_FAC_SAFETY1 = 1,
  ksCOM_FAC_SAFETY2 = 2,
  ksCOM_FAC_YDN1 = 96,
  ksCOM_FAC_YDN2 = 97,
  ksCOM_FAC_YDNAXIS = 98,
  ksCOM_FAC_YDNAXESGROUP = 99,
  ksCOM_FAC_YDNBOLUDGROUP = 103,
  ksCOM_FAC_DUNAK = 105,
  ksCOM_FAC_KEST_INTERNAL = 144,
  ksCOM_FAC_KEST_CORE = 145,
  ksCOM_FAC_KEST_INFRASTRUCTURE = 146,
  ksCOM_FAC_KEST_MECHATRONIC = 147,
  ksCOM_FAC_KEST_INDUSTRY = 148
} KsComFacilitiesEnum;

/* The library's statuses (DINT values; the faceplate shows them in decimal). */
typedef enum KsComErrorEnum {
  ksCOM_NO_ERROR = 0,
  ksCOM_ERR_ACTIVATION = -1064239103,          /* 0xC0910001 */
  ksCOM_ERR_KSLINK_NULL = -1064239102,         /* 0xC0910002 */
  ksCOM_ERR_KSLINK_INVALID = -1064239101,      /* 0xC0910003 */
  ksCOM_ERR_KSLINK_CHANGED = -1064239100,      /* 0xC0910004 */
  ksCOM_ERR_KSLINK_CORRUPT = -1064239099,      /* 0xC0910005 */
  ksCOM_ERR_LINK_NOT_POSSIBLE = -1064238848,   /* 0xC0910100 */
  ksCOM_ERR_FILE_SYSTEM = -1064238847,         /* 0xC0910101 */
  ksCOM_ERR_INVALID_FILE_DEV = -1064238846,    /* 0xC0910102 */
  ksCOM_ERR_INVALID_FILE_NAME = -1064238845,   /* 0xC0910103 */
  ksCOM_ERR_NO_CONFIG_IMPORT = -1064238844,    /* 0xC0910104 */
  ksCOM_ERR_MISSING_UICONNECT = -1064238843,   /* 0xC0910105 */
  ksCOM_ERR_CONFIG_IMPORT_ERR = -1064238842,   /* 0xC0910106 */
  ksCOM_ERR_WRONG_FILTER_STRING = -1064238841, /* 0xC0910107 */
  ksCOM_ERR_COMPONENT_NOT_FOUND = -1064238840  /* 0xC0910108 */
} KsComErrorEnum;

/* ---- diagnostic types ---- */
/* ID the status, Severity bits 30-31, Facility bits 16-27, Code bits 0-15. */
typedef struct KsComStatusIDType {
  KsComErrorEnum ID;
  KsComSeveritiesEnum Severity;
  KsComFacilitiesEnum Facility;
  UINT Code;
} KsComStatusIDType;

typedef struct KsComDiagType {
  KsComStatusIDType StatusID;
} KsComDiagType;

/* ---- link blocks ---- */
typedef struct KsComGetLink {
  char* ComponentName;   /* in: registry name of the component (reference to STRING) */
  KsComIdentType KsLink; /* out: the link found; both words 0 when none */
  DINT StatusID;         /* out */
  BOOL Enable;           /* in: a rising Enable makes one look-up */
  BOOL Error;            /* out */
  BOOL Active;           /* out: the look-up for the current Enable has been made */
  BOOL LookupMade;       /* internal */
} KsComGetLink_typ;

typedef struct KsComLinkToParent {
  KsComIdentType ParentLink; /* in: the parent's link */
  KsComIdentType* KsLink;    /* in-out: the component's link */
  KsComIdentType Link;       /* out: copy of the component's link after the call */
  DINT StatusID;             /* out: result of KsComLink */
} KsComLinkToParent_typ;

/* ---- dump block ---- */
typedef struct KsComDump {
  char DeviceName[21]; /* in: STRING[20] */
  char FileName[43];   /* in: STRING[42] */
  DINT StatusID;       /* out */
  BOOL ExecuteOld;     /* internal: Execute of the previous call */
  BOOL Enable;         /* in */
  BOOL Execute;        /* in: a rising edge requests one dump */
  BOOL Active;         /* out */
  BOOL Error;          /* out */
  BOOL Busy;           /* a request is running */
  BOOL Done;           /* out */
} KsComDump_typ;

/* ---- configuration manager block ---- */
typedef struct KsComConfigManagerInfoType {
  KsComDiagType Diag;
} KsComConfigManagerInfoType;

typedef struct KsComConfigManager {
  KsComIdentType* KsLink; /* in: the component; not connected: the whole configuration */
  char* DeviceName;       /* in: file device (reference to STRING) */
  char* FileName;         /* in: file name; for an import a pattern with '*' */
  KsComConfigScopeEnum Scope; /* in */
  DINT StatusID;          /* out */
  KsComConfigManagerInfoType Info; /* out */
  void* Job;              /* internal: the job */
  DINT State;             /* internal: 0 idle, 3 job created */
  BOOL Enable;            /* in */
  BOOL ErrorReset;        /* in */
  BOOL Export;            /* in: a rising edge starts an export */
  BOOL Import;            /* in: a rising edge starts an import */
  BOOL Active;            /* out */
  BOOL Error;             /* out */
  BOOL CommandBusy;       /* out: a job runs */
  BOOL CommandDone;       /* out: the last job has ended */
} KsComConfigManager_typ;

/* Logger block types: */

/* ---- entries ---- */
long lib_init(long phase);
long libraryExit(long phase);
void KsComGetLink(struct KsComGetLink* inst);
DINT KsComLink(KsComIdentType* ParentLink, KsComIdentType* KsLink);
void KsComLinkToParent(struct KsComLinkToParent* inst);
void KsComDump(struct KsComDump* inst);
void KsComConfigManager(struct KsComConfigManager* inst);

#ifdef __cplusplus
}

#include <cstddef>
static_assert(sizeof(KsComConfigScopeEnum) == 4 && sizeof(KsComErrorEnum) == 4 &&
                  sizeof(KsComFacilitiesEnum) == 4 && sizeof(KsComSeveritiesEnum) == 4 &&
                  sizeof(KsComLoggerUIStatusEnum) == 4,
              "IEC enumerations are four bytes");
static_assert(sizeof(KsComStatusIDType) == 16 && offsetof(KsComStatusIDType, Code) == 12, "status record");
static_assert(sizeof(KsComDiagType) == 16, "diagnostic record");
static_assert(offsetof(KsComGetLink_typ, KsLink) == 4 && offsetof(KsComGetLink_typ, StatusID) == 12 &&
                  offsetof(KsComGetLink_typ, Enable) == 16 && offsetof(KsComGetLink_typ, LookupMade) == 19 &&
                  sizeof(KsComGetLink_typ) == 20,
              "KsComGetLink instance");
static_assert(offsetof(KsComLinkToParent_typ, KsLink) == 8 && offsetof(KsComLinkToParent_typ, Link) == 12 &&
                  offsetof(KsComLinkToParent_typ, StatusID) == 20 && sizeof(KsComLinkToParent_typ) == 24,
              "KsComLinkToParent instance");
static_assert(offsetof(KsComDump_typ, FileName) == 21 && offsetof(KsComDump_typ, StatusID) == 64 &&
                  offsetof(KsComDump_typ, Enable) == 69 && offsetof(KsComDump_typ, Done) == 74 &&
                  sizeof(KsComDump_typ) == 76,
              "KsComDump instance");
static_assert(offsetof(KsComConfigManager_typ, Scope) == 12 && offsetof(KsComConfigManager_typ, StatusID) == 16 &&
                  offsetof(KsComConfigManager_typ, Info) == 20 && offsetof(KsComConfigManager_typ, Job) == 36 &&
                  offsetof(KsComConfigManager_typ, State) == 40 && offsetof(KsComConfigManager_typ, Enable) == 44 &&
                  offsetof(KsComConfigManager_typ, CommandDone) == 51 && sizeof(KsComConfigManager_typ) == 52,
              "KsComConfigManager instance");
#endif
#endif
