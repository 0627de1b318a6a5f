/* KsRecipe, the recipe library: the IEC interface that an application calls.
 * KsRecipeCsv and KsRecipeXml save and load the registered process variables as a CSV
 * or XML recipe file on a file device; KsRecipeRegPar registers one variable by name,
 * KsRecipeRegParSync does the same and confirms each save (SaveNotification /
 * ConfirmSave). KsRecipeUI serves an operator screen (UIConnect): it lists, pages,
 * previews, loads, saves, creates, renames and deletes the recipe files of the recipe
 * block on its link, each command optionally after a confirmation dialog. Every block shows its status in StatusID and Info.Diag.StatusID.
 *
 * Layout: System V i386 (BOOL one byte, STRING[n] char[n+1], enumerations four bytes,
 * members in order with natural alignment capped at 4); an input given by address
 * ("reference to") is a pointer word. Every offset of the instances is checked below. */
#ifndef KSRECIPE_H
#define KSRECIPE_H
#include "kest/KsComIdentType.h"
#include "kest/KsComSeverities.h"
#include "zr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The statuses of all recipe blocks (DINT values; the faceplate shows them in decimal). */
typedef enum KsRecipeErrorEnum {
  ksRECIPE_NO_ERROR = 0,
  ksRECIPE_ERR_ACTIVATION = -1064239103,          /* 0xC0910001 */
  ksRECIPE_ERR_KSLINK_NULL = -1064239102,         /* 0xC0910002 */
  ksRECIPE_ERR_KSLINK_INVALID = -1064239101,      /* 0xC0910003 */
  ksRECIPE_ERR_KSLINK_CHANGED = -1064239100,      /* 0xC0910004 */
  ksRECIPE_ERR_KSLINK_CORRUPT = -1064239099,      /* 0xC0910005 */
  ksRECIPE_ERR_KSLINK_IN_USE = -1064239098,       /* 0xC0910006 */
  ksRECIPE_ERR_CONFIG_INVALID = -1064239091,      /* 0xC091000D */
  ksRECIPE_ERR_SAVE_DATA = -1064140799,           /* 0xC0928001 */
  ksRECIPE_ERR_LOAD_DATA = -1064140798,           /* 0xC0928002 */
  ksRECIPE_ERR_INVALID_FILE_DEV = -1064140797,    /* 0xC0928003 */
  ksRECIPE_ERR_INVALID_FILE_NAME = -1064140796,   /* 0xC0928004 */
  ksRECIPE_ERR_CMD_IN_PROGRESS = -1064140795,     /* 0xC0928005 */
  ksRECIPE_WRN_SAVE_WITH_WARN = -2137882618,      /* 0x80928006 */
  ksRECIPE_WRN_LOAD_WITH_WARN = -2137882617,      /* 0x80928007 */
  ksRECIPE_ERR_SAVE_WITH_ERRORS = -1064140792,    /* 0xC0928008 */
  ksRECIPE_ERR_LOAD_WITH_ERRORS = -1064140791,    /* 0xC0928009 */
  ksRECIPE_ERR_MISSING_RECIPE = -1064140790,      /* 0xC092800A */
  ksRECIPE_ERR_MISSING_KSFILE = -1064140789,      /* 0xC092800B */
  ksRECIPE_ERR_INVALID_SORT_ORDER = -1064140788,  /* 0xC092800C */
  ksRECIPE_WRN_MISSING_UICONNECT = -2137882611,   /* 0x8092800D */
  ksRECIPE_ERR_INVALID_PV_NAME = -1064140786,     /* 0xC092800E */
  ksRECIPE_ERR_INVALID_LOAD_TYPE = -1064140785,   /* 0xC092800F */
  ksRECIPE_ERR_LISTING_FILES = -1064140784,       /* 0xC0928010 */
  ksRECIPE_ERR_PV_NAME_NULL = -1064140783,        /* 0xC0928011 */
  ksRECIPE_WRN_NO_PV_REGISTERED = -2137882606,    /* 0x80928012 */
  ksRECIPE_ERR_SYNC_SAVE_ACTIVE = -1064140781,    /* 0xC0928013 */
  ksRECIPE_ERR_DELETING_FILE = -1064140780,       /* 0xC0928014 */
  ksRECIPE_WRN_EMPTY_RECIPE = -2137882603,        /* 0x80928015 */
  ksRECIPE_INF_WAIT_RECIPE_FB = 1083342870,       /* 0x40928016 */
  ksRECIPE_ERR_RENAMING_FILE = -1064140777,       /* 0xC0928017 */
  ksRECIPE_WRN_NO_PV_FOUND = -2137882600,         /* 0x80928018 */
  ksRECIPE_WRN_LIST_SIZE = -2137882599            /* 0x80928019 */
} KsRecipeErrorEnum;

/* ---- diagnostic types ---- */
/* ID the status, Severity bits 30-31, Code bits 0-15. */
typedef struct KsRecipeStatusIDType {
  KsRecipeErrorEnum ID;
  KsComSeveritiesEnum Severity;
  UINT Code;
} KsRecipeStatusIDType;

typedef struct KsRecipeDiagType {
  KsRecipeStatusIDType StatusID;
} KsRecipeDiagType;

typedef struct KsRecipeInfoType {
  KsRecipeDiagType Diag;
} KsRecipeInfoType;

/* ---- recipe-file blocks ---- */
/* An enumeration input may hold any value the application writes: C++ reads it as
 * the four-byte integer it is. */
#ifdef __cplusplus
#define KSRECIPE_INPUT_ENUM(name) enum name : int32_t
#else
#define KSRECIPE_INPUT_ENUM(name) enum name
#endif
typedef KSRECIPE_INPUT_ENUM(KsRecipeXmlLoadEnum) {
  ksRECIPE_XML_LOAD_ALL = 0,
  ksRECIPE_XML_LOAD_HEADER = 1
} KsRecipeXmlLoadEnum;

typedef KSRECIPE_INPUT_ENUM(KsRecipeCsvLoadEnum) {
  ksRECIPE_CSV_LOAD_ALL = 0,
  ksRECIPE_CSV_LOAD_HEADER = 1
} KsRecipeCsvLoadEnum;

typedef struct KsRecipeXmlHeaderType {
  char Name[101];        /* STRING[100] */
  char Description[256]; /* STRING[255] */
  char Version[21];      /* STRING[20] */
  DATE_AND_TIME DateTime;
} KsRecipeXmlHeaderType;

typedef struct KsRecipeCsvHeaderType {
  char Name[101];
  char Description[256];
  char Version[21];
  DATE_AND_TIME DateTime;
} KsRecipeCsvHeaderType;

typedef struct KsRecipeXmlInfoType {
  UDINT FileSize;
  UDINT PendingSync;
  KsRecipeDiagType Diag;
  char LastLoadedRecipe[256]; /* STRING[255] */
} KsRecipeXmlInfoType;

typedef struct KsRecipeCsvInfoType {
  UDINT FileSize;
  UDINT PendingSync;
  char LastLoadedRecipe[256];
  KsRecipeDiagType Diag;
} KsRecipeCsvInfoType;

typedef struct KsRecipeXml {
  KsComIdentType* KsLink;         /* in: the registry the block owns */
  char* DeviceName;               /* in: file device (reference to STRING) */
  char* FileName;                 /* in: recipe file name (reference to STRING) */
  KsRecipeXmlHeaderType* Header;  /* in: written by a save, filled by a load */
  char* Category;                 /* in: the category saved and loaded */
  KsRecipeXmlLoadEnum LoadType;   /* in */
  DINT StatusID;                  /* out */
  KsRecipeXmlInfoType Info;       /* out */
  UDINT Internal[2];              /* internal: adapter address, runner state */
  BOOL Enable;                    /* in */
  BOOL ErrorReset;                /* in */
  BOOL Load;                      /* in: a rising edge loads */
  BOOL Save;                      /* in: a rising edge saves */
  BOOL UpdateNotification;        /* in: a rising edge asks the registering blocks to update */
  BOOL Active;                    /* out */
  BOOL Error;                     /* out */
  BOOL CommandBusy;               /* out */
  BOOL CommandDone;               /* out */
} KsRecipeXml_typ;

typedef struct KsRecipeCsv {
  KsComIdentType* KsLink;
  char* DeviceName;
  char* FileName;
  KsRecipeCsvHeaderType* Header;
  char* Category;
  KsRecipeCsvLoadEnum LoadType;
  DINT StatusID;
  KsRecipeCsvInfoType Info;
  UDINT Internal[2];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Load;
  BOOL Save;
  BOOL UpdateNotification;
  BOOL Active;
  BOOL Error;
  BOOL CommandBusy;
  BOOL CommandDone;
} KsRecipeCsv_typ;

/* ---- registration blocks ---- */
typedef struct KsRecipeRegPar {
  KsComIdentType* KsLink;  /* in: the registry below which the variable's registry is made */
  char* PVName;            /* in: the process variable (reference to STRING) */
  char* Category;          /* in: its category (reference to STRING) */
  DINT StatusID;           /* out */
  KsRecipeInfoType Info;   /* out */
  UDINT Internal[2];       /* internal: adapter address, runner state */
  BOOL Enable;             /* in */
  BOOL ErrorReset;         /* in */
  BOOL Active;             /* out */
  BOOL Error;              /* out */
  BOOL UpdateNotification; /* out: TRUE for one call after an update request */
} KsRecipeRegPar_typ;

typedef struct KsRecipeRegParSync {
  KsComIdentType* KsLink;
  char* PVName;
  char* Category;
  DINT StatusID;
  KsRecipeInfoType Info;
  UDINT Internal[2];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL ConfirmSave;        /* in: a rising edge confirms the save announced */
  BOOL Active;
  BOOL Error;
  BOOL UpdateNotification;
  BOOL SaveNotification;   /* out: a save waits for ConfirmSave */
} KsRecipeRegParSync_typ;

/* ---- recipe screen block ---- */
typedef KSRECIPE_INPUT_ENUM(KsRecipeUIStatusEnum) {
  ksRECIPE_UI_STATUS_IDLE = 0,
  ksRECIPE_UI_STATUS_LOAD = 1,
  ksRECIPE_UI_STATUS_SAVE = 2,
  ksRECIPE_UI_STATUS_CREATE = 3,
  ksRECIPE_UI_STATUS_REFRESH = 4,
  ksRECIPE_UI_STATUS_NOTIFY = 5, /* never written by the block */
  ksRECIPE_UI_STATUS_DELETE = 6,
  ksRECIPE_UI_STATUS_RENAME = 7,
  ksRECIPE_UI_STATUS_ERROR = 99
} KsRecipeUIStatusEnum;

typedef KSRECIPE_INPUT_ENUM(KsRecipeUISortOrderEnum) {
  ksRECIPE_UI_SORT_ASCENDING = 0,
  ksRECIPE_UI_SORT_DESCENDING = 1,
  ksRECIPE_UI_SORT_DATE_ASCENDING = 2,
  ksRECIPE_UI_SORT_DATE_DESCENDING = 3
} KsRecipeUISortOrderEnum;

typedef KSRECIPE_INPUT_ENUM(KsRecipeUIMessageEnum) {
  ksRECIPE_UI_MSG_NONE = 0,
  ksRECIPE_UI_MSG_CONFIRM_LOAD = 1,
  ksRECIPE_UI_MSG_CONFIRM_SAVE = 2,
  ksRECIPE_UI_MSG_CONFIRM_CREATE = 3,
  ksRECIPE_UI_MSG_CONFIRM_DELETE = 4,
  ksRECIPE_UI_MSG_CONFIRM_RENAME = 5
} KsRecipeUIMessageEnum;

/* Each TRUE asks the operator to confirm that command in a dialog first. */
typedef struct KsRecipeUISetupConfirmType {
  BOOL RecipeLoad;
  BOOL RecipeSave;
  BOOL RecipeCreate;
  BOOL RecipeDelete;
  BOOL RecipeRename;
} KsRecipeUISetupConfirmType;

/* Read once when the block starts. */
typedef struct KsRecipeUISetupType {
  UINT RecipeListSize;                     /* rows of the page, 1 to 20 */
  USINT RecipeListScrollWindow;            /* rows kept above and below the selection */
  KsRecipeUISetupConfirmType Confirmation;
  BOOL AutoLoadHeader;                     /* preview the selected file's header */
} KsRecipeUISetupType;

typedef struct KsRecipeUIRecipeListType {
  char Names[20][256];        /* STRING[255] */
  UINT SelectedIndex;         /* row within the page */
  UINT MaxSelection;          /* last usable row */
  BOOL PageUp;
  BOOL PageDown;
  BOOL StepUp;
  BOOL StepDown;
  REAL RangeStart;            /* percent, the visible part measured from the list's end */
  REAL RangeEnd;
  UDINT Sizes[20];            /* bytes */
  char LastModified[20][51];  /* STRING[50] */
} KsRecipeUIRecipeListType;

typedef struct KsRecipeUIHeaderType {
  char Name[101];
  char Description[256];
  char Version[21];
  DATE_AND_TIME DateTime;
} KsRecipeUIHeaderType;

typedef struct KsRecipeUIRecipeType {
  KsRecipeUIRecipeListType List;
  BOOL Load;
  BOOL Save;
  char Filter[256];                  /* file name filter, e.g. "*.csv" */
  KsRecipeUISortOrderEnum SortOrder;
  BOOL Refresh;
  BOOL UpdateNotification;
  BOOL Delete;
  BOOL Rename;
  char NewFileName[256];             /* the name a Rename gives */
  KsRecipeUIHeaderType Header;       /* preview of the selected file */
} KsRecipeUIRecipeType;

typedef struct KsRecipeUINewType {
  char FileName[256];
  BOOL Create;
} KsRecipeUINewType;

/* The confirmation dialog shared by all commands. */
typedef struct KsRecipeUIMessageBoxType {
  UINT LayerStatus;            /* bit 0 hidden, bit 1 locked */
  KsRecipeUIMessageEnum Type;  /* the question shown */
  BOOL Confirm;
  BOOL Cancel;
} KsRecipeUIMessageBoxType;

/* Exchanged with the operator screen every cycle. */
typedef struct KsRecipeUIConnectType {
  KsRecipeUIStatusEnum Status;
  KsRecipeUIRecipeType Recipe;
  KsRecipeUINewType New;
  KsRecipeUIMessageBoxType MessageBox;
  UINT DefaultLayerStatus;
} KsRecipeUIConnectType;

typedef struct KsRecipeUI {
  KsComIdentType* KsLink;            /* in: the registry of the recipe block */
  KsRecipeUISetupType UISetup;       /* in */
  KsRecipeUIConnectType* UIConnect;  /* in: the screen's structure */
  DINT StatusID;                     /* out */
  KsRecipeInfoType Info;             /* out */
  UDINT Internal[2];                 /* internal: adapter address, runner state */
  BOOL Enable;                       /* in */
  BOOL ErrorReset;                   /* in */
  BOOL Active;                       /* out */
  BOOL Error;                        /* out */
} KsRecipeUI_typ;

/* ---- entries ---- */
long libraryInit(long phase);
long libraryExit(long phase);
void KsRecipeXml(struct KsRecipeXml* inst);
void KsRecipeCsv(struct KsRecipeCsv* inst);
void KsRecipeRegPar(struct KsRecipeRegPar* inst);
void KsRecipeRegParSync(struct KsRecipeRegParSync* inst);
void KsRecipeUI(struct KsRecipeUI* inst);

#ifdef __cplusplus
}

#include <cstddef>
static_assert(sizeof(KsRecipeErrorEnum) == 4 && sizeof(KsRecipeXmlLoadEnum) == 4 && sizeof(KsRecipeCsvLoadEnum) == 4,
              "IEC enumerations are four bytes");
static_assert(sizeof(KsRecipeStatusIDType) == 12 && offsetof(KsRecipeStatusIDType, Severity) == 4 &&
                  offsetof(KsRecipeStatusIDType, Code) == 8,
              "status record");
static_assert(sizeof(KsRecipeDiagType) == 12 && sizeof(KsRecipeInfoType) == 12, "diagnostic record");
static_assert(offsetof(KsRecipeXmlHeaderType, Description) == 101 && offsetof(KsRecipeXmlHeaderType, Version) == 357 &&
                  offsetof(KsRecipeXmlHeaderType, DateTime) == 380 && sizeof(KsRecipeXmlHeaderType) == 384 &&
                  sizeof(KsRecipeCsvHeaderType) == 384 && offsetof(KsRecipeCsvHeaderType, DateTime) == 380,
              "recipe header");

/* The two recipe-file blocks: one table, the Info members apart. */
#define KSRECIPE_FILE_BLOCK_OFFSETS(T)                                                                       \
  static_assert(offsetof(T, KsLink) == 0 && offsetof(T, DeviceName) == 4 && offsetof(T, FileName) == 8 &&    \
                    offsetof(T, Header) == 12 && offsetof(T, Category) == 16 && offsetof(T, LoadType) == 20 && \
                    offsetof(T, StatusID) == 24 && offsetof(T, Info) == 28 &&                                \
                    offsetof(T, Info.FileSize) == 28 && offsetof(T, Info.PendingSync) == 32 &&               \
                    offsetof(T, Internal) == 304 && offsetof(T, Internal[1]) == 308 &&                       \
                    offsetof(T, Enable) == 312 && offsetof(T, ErrorReset) == 313 && offsetof(T, Load) == 314 && \
                    offsetof(T, Save) == 315 && offsetof(T, UpdateNotification) == 316 &&                    \
                    offsetof(T, Active) == 317 && offsetof(T, Error) == 318 &&                               \
                    offsetof(T, CommandBusy) == 319 && offsetof(T, CommandDone) == 320 && sizeof(T) == 324,  \
                #T " instance")
KSRECIPE_FILE_BLOCK_OFFSETS(KsRecipeXml_typ);
KSRECIPE_FILE_BLOCK_OFFSETS(KsRecipeCsv_typ);
#undef KSRECIPE_FILE_BLOCK_OFFSETS
static_assert(offsetof(KsRecipeXml_typ, Info.Diag.StatusID.ID) == 36 &&
                  offsetof(KsRecipeXml_typ, Info.Diag.StatusID.Severity) == 40 &&
                  offsetof(KsRecipeXml_typ, Info.Diag.StatusID.Code) == 44 &&
                  offsetof(KsRecipeXml_typ, Info.LastLoadedRecipe) == 48,
              "KsRecipeXml Info");
static_assert(offsetof(KsRecipeCsv_typ, Info.LastLoadedRecipe) == 36 &&
                  offsetof(KsRecipeCsv_typ, Info.Diag.StatusID.ID) == 292 &&
                  offsetof(KsRecipeCsv_typ, Info.Diag.StatusID.Severity) == 296 &&
                  offsetof(KsRecipeCsv_typ, Info.Diag.StatusID.Code) == 300,
              "KsRecipeCsv Info");

/* The two registration blocks: the same up to ErrorReset. */
#define KSRECIPE_REG_BLOCK_OFFSETS(T)                                                                          \
  static_assert(offsetof(T, KsLink) == 0 && offsetof(T, PVName) == 4 && offsetof(T, Category) == 8 &&          \
                    offsetof(T, StatusID) == 12 && offsetof(T, Info.Diag.StatusID.ID) == 16 &&                 \
                    offsetof(T, Info.Diag.StatusID.Severity) == 20 && offsetof(T, Info.Diag.StatusID.Code) == 24 && \
                    offsetof(T, Internal) == 28 && offsetof(T, Internal[1]) == 32 && offsetof(T, Enable) == 36 && \
                    offsetof(T, ErrorReset) == 37,                                                             \
                #T " instance")
KSRECIPE_REG_BLOCK_OFFSETS(KsRecipeRegPar_typ);
KSRECIPE_REG_BLOCK_OFFSETS(KsRecipeRegParSync_typ);
#undef KSRECIPE_REG_BLOCK_OFFSETS
static_assert(offsetof(KsRecipeRegPar_typ, Active) == 38 && offsetof(KsRecipeRegPar_typ, Error) == 39 &&
                  offsetof(KsRecipeRegPar_typ, UpdateNotification) == 40 && sizeof(KsRecipeRegPar_typ) == 44,
              "KsRecipeRegPar outputs");
static_assert(offsetof(KsRecipeRegParSync_typ, ConfirmSave) == 38 && offsetof(KsRecipeRegParSync_typ, Active) == 39 &&
                  offsetof(KsRecipeRegParSync_typ, Error) == 40 &&
                  offsetof(KsRecipeRegParSync_typ, UpdateNotification) == 41 &&
                  offsetof(KsRecipeRegParSync_typ, SaveNotification) == 42 && sizeof(KsRecipeRegParSync_typ) == 44,
              "KsRecipeRegParSync inputs and outputs");
static_assert(sizeof(KsRecipeUIStatusEnum) == 4 && sizeof(KsRecipeUISortOrderEnum) == 4 &&
                  sizeof(KsRecipeUIMessageEnum) == 4,
              "screen enumerations are four bytes");
static_assert(sizeof(KsRecipeUISetupConfirmType) == 5 && offsetof(KsRecipeUISetupConfirmType, RecipeRename) == 4 &&
                  offsetof(KsRecipeUISetupType, RecipeListScrollWindow) == 2 &&
                  offsetof(KsRecipeUISetupType, Confirmation) == 3 && offsetof(KsRecipeUISetupType, AutoLoadHeader) == 8 &&
                  sizeof(KsRecipeUISetupType) == 10,
              "screen setup");
static_assert(offsetof(KsRecipeUIRecipeListType, SelectedIndex) == 5120 &&
                  offsetof(KsRecipeUIRecipeListType, MaxSelection) == 5122 &&
                  offsetof(KsRecipeUIRecipeListType, PageUp) == 5124 && offsetof(KsRecipeUIRecipeListType, PageDown) == 5125 &&
                  offsetof(KsRecipeUIRecipeListType, StepUp) == 5126 && offsetof(KsRecipeUIRecipeListType, StepDown) == 5127 &&
                  offsetof(KsRecipeUIRecipeListType, RangeStart) == 5128 &&
                  offsetof(KsRecipeUIRecipeListType, RangeEnd) == 5132 && offsetof(KsRecipeUIRecipeListType, Sizes) == 5136 &&
                  offsetof(KsRecipeUIRecipeListType, LastModified) == 5216 && sizeof(KsRecipeUIRecipeListType) == 6236,
              "screen list");
static_assert(offsetof(KsRecipeUIHeaderType, Description) == 101 && offsetof(KsRecipeUIHeaderType, Version) == 357 &&
                  offsetof(KsRecipeUIHeaderType, DateTime) == 380 && sizeof(KsRecipeUIHeaderType) == 384,
              "screen header");
static_assert(offsetof(KsRecipeUIRecipeType, Load) == 6236 && offsetof(KsRecipeUIRecipeType, Save) == 6237 &&
                  offsetof(KsRecipeUIRecipeType, Filter) == 6238 && offsetof(KsRecipeUIRecipeType, SortOrder) == 6496 &&
                  offsetof(KsRecipeUIRecipeType, Refresh) == 6500 &&
                  offsetof(KsRecipeUIRecipeType, UpdateNotification) == 6501 &&
                  offsetof(KsRecipeUIRecipeType, Delete) == 6502 && offsetof(KsRecipeUIRecipeType, Rename) == 6503 &&
                  offsetof(KsRecipeUIRecipeType, NewFileName) == 6504 && offsetof(KsRecipeUIRecipeType, Header) == 6760 &&
                  sizeof(KsRecipeUIRecipeType) == 7144,
              "screen recipe part");
static_assert(offsetof(KsRecipeUINewType, Create) == 256 && offsetof(KsRecipeUIMessageBoxType, Type) == 4 &&
                  offsetof(KsRecipeUIMessageBoxType, Confirm) == 8 && offsetof(KsRecipeUIMessageBoxType, Cancel) == 9 &&
                  sizeof(KsRecipeUIMessageBoxType) == 12,
              "screen new file and dialog");
static_assert(offsetof(KsRecipeUIConnectType, Recipe) == 4 && offsetof(KsRecipeUIConnectType, New) == 7148 &&
                  offsetof(KsRecipeUIConnectType, MessageBox) == 7408 &&
                  offsetof(KsRecipeUIConnectType, DefaultLayerStatus) == 7420 && sizeof(KsRecipeUIConnectType) == 7424,
              "screen structure");
static_assert(offsetof(KsRecipeUI_typ, UISetup) == 4 && offsetof(KsRecipeUI_typ, UIConnect) == 16 &&
                  offsetof(KsRecipeUI_typ, StatusID) == 20 && offsetof(KsRecipeUI_typ, Info) == 24 &&
                  offsetof(KsRecipeUI_typ, Info.Diag.StatusID.ID) == 24 &&
                  offsetof(KsRecipeUI_typ, Info.Diag.StatusID.Severity) == 28 &&
                  offsetof(KsRecipeUI_typ, Info.Diag.StatusID.Code) == 32 && offsetof(KsRecipeUI_typ, Internal) == 36 &&
                  offsetof(KsRecipeUI_typ, Internal[1]) == 40 && offsetof(KsRecipeUI_typ, Enable) == 44 &&
                  offsetof(KsRecipeUI_typ, ErrorReset) == 45 && offsetof(KsRecipeUI_typ, Active) == 46 &&
                  offsetof(KsRecipeUI_typ, Error) == 47 && sizeof(KsRecipeUI_typ) == 48,
              "KsRecipeUI instance");
#endif
#endif
