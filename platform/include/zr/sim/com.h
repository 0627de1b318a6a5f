/* Driving the simulated communication service (zr/com.h): see there for the contexts and
 * the reset. */
#ifndef ZR_SIM_COM_H
#define ZR_SIM_COM_H
#include "zr/com.h"
ZR_BEGIN_C
/* ---- contexts ---- */
/* Runs one pass of the background queue: every job queued when the call began gets
 * one execute (a job answering 0x4000FFFF goes to the back for the next pass).
 * Returns the number of execute calls. */
ZR_API uint32_t zr_com_pump_background(void);
/* Delivers the events queued when the call began; returns how many. */
ZR_API uint32_t zr_com_pump_events(void);
/* Pumps background and events alternately until both are idle or max_passes passes
 * ran; returns the number of passes that did something. */
ZR_API uint32_t zr_com_pump_all(uint32_t max_passes);
/* Jobs waiting (queued or to be repeated) and events waiting. */
ZR_API uint32_t zr_com_pending_jobs(void);
ZR_API uint32_t zr_com_pending_events(void);
/* Threaded mode on: starts the background and event threads; off: stops them after
 * the work in hand (queued work stays queued for pumping). */
ZR_API void zr_com_set_threaded(BOOL on);
ZR_API BOOL zr_com_is_threaded(void);
/* Threaded mode: waits until both queues are empty (at most timeout_ms of host time);
 * TRUE when idle. In pumped mode: TRUE when both queues are empty. */
ZR_API BOOL zr_com_wait_idle(uint32_t timeout_ms);
/* Delivery at post: while on, the event service's post delivers the event in the
 * poster's context at once, as send does (subscribers run inside the posting call);
 * off, posted events wait for the event context. Off by default and after a reset. */
ZR_API void zr_com_set_deliver_at_post(BOOL on);
ZR_API BOOL zr_com_delivers_at_post(void);

/* ---- live objects ---- */
/* TRUE when word names a live registry, a registered service or a platform service:
 * the check to make before a link word or handle is treated as an object. */
ZR_API BOOL zr_com_is_live_object(uint32_t word);

/* ---- named component registries ---- */
/* Fills `link` (two words, as KsComIdentType holds them) with the registry `name`: the
 * live registry of that name, else a new one registered below "kest.Com.Default", as an
 * application's named component gets its registry. 0, ZR_COM_ERR_NULL, ZR_COM_ERR_NAME
 * (empty name) or the registration's refusal. */
ZR_API int32_t zr_com_named_link(const char* name, uint32_t* link);

/* ---- presence of platform services ---- */
/* Unregisters the platform service of that name ("kest.Com" included) until
 * zr_com_republish or the next reset; FALSE when no such platform service. */
ZR_API BOOL zr_com_withdraw(const char* name);
ZR_API BOOL zr_com_republish(const char* name);

/* ---- a module's code going ---- */
/* Called by the loader before it closes a module (`address` anywhere in the module's
 * image): the tracked references and watches whose objects are of that module's classes
 * are forgotten without a call, since their code goes with it. Objects of a module that
 * stops without having stopped its blocks (a restart of the controller) keep them. */
ZR_API void zr_com_forget_module(const void* address);

/* ---- recorded diagnostic events (every sendEvent, in order; the newest
 * ZR_DIAG_KEEP are kept, index 0 is the oldest kept) ---- */
#define ZR_DIAG_KEEP 4096u
typedef enum zr_diag_arg_kind {
  ZR_DIAG_ARG_INT = 0, ZR_DIAG_ARG_UINT = 1, ZR_DIAG_ARG_DOUBLE = 2, ZR_DIAG_ARG_TEXT = 3,
  ZR_DIAG_ARG_QUANTITY = 4
} zr_diag_arg_kind;
#define ZR_DIAG_MAX_ARGS 10
#define ZR_DIAG_TEXT 256
typedef struct zr_diag_arg {
  zr_diag_arg_kind kind;
  int32_t i;        /* INT; QUANTITY: unit code */
  uint32_t u;       /* UINT */
  double d;         /* DOUBLE, QUANTITY */
  char text[ZR_DIAG_TEXT]; /* TEXT; QUANTITY: unit text */
} zr_diag_arg;
typedef struct zr_diag_record {
  int32_t status;
  char source[ZR_DIAG_TEXT];    /* entered by: registry name or source name */
  char registry[ZR_DIAG_TEXT];  /* registry's instance name, "" when none */
  uint32_t registry_word;       /* registry's address, 0 when none */
  uint32_t record_id;           /* the record number in "$kest": 1, 2, ... in send order */
  uint32_t parent_record_id;    /* record id of the linked parent, 0 when none or unsent */
  int32_t parent_status;        /* status of the linked parent, 0 when none */
  uint32_t arg_count;           /* arguments attached (only the first ZR_DIAG_MAX_ARGS kept) */
  zr_diag_arg args[ZR_DIAG_MAX_ARGS];
} zr_diag_record;
ZR_API uint32_t zr_diag_count(void);
ZR_API BOOL zr_diag_get(uint32_t i, zr_diag_record* out);
ZR_API void zr_diag_clear(void);
/* Events created and not yet released (for leak checks). */
ZR_API uint32_t zr_diag_live_events(void);

/* ---- recorded package-version calls ---- */
typedef enum zr_kitfold_kind { ZR_KITFOLD_VERSION = 0, ZR_KITFOLD_REGISTER = 1, ZR_KITFOLD_UNLOADED = 2 } zr_kitfold_kind;
typedef struct zr_kitfold_call {
  zr_kitfold_kind kind;
  char a[ZR_DIAG_TEXT]; /* VERSION: package; REGISTER: package; UNLOADED: library */
  char b[ZR_DIAG_TEXT]; /* VERSION: version; REGISTER: library */
  char c[ZR_DIAG_TEXT]; /* VERSION: origin ("$kest"); REGISTER: library version */
  uint32_t event_id;    /* VERSION */
} zr_kitfold_call;
ZR_API uint32_t zr_kitfold_count(void);
ZR_API BOOL zr_kitfold_get(uint32_t i, zr_kitfold_call* out);

/* ---- recorded build requests of "kest.Builder" ---- */
typedef struct zr_builder_call {
  char type[ZR_DIAG_TEXT]; /* configuration type */
  char path[ZR_DIAG_TEXT]; /* configuration path */
  uint32_t words[4];       /* the request's two further words, then the call's two arguments */
  int32_t status;          /* what the call answered */
} zr_builder_call;
ZR_API uint32_t zr_builder_count(void);
ZR_API BOOL zr_builder_get(uint32_t i, zr_builder_call* out);

/* ---- recorded faceplate calls ---- */
typedef enum zr_faceplate_kind { ZR_FACEPLATE_INIT = 0, ZR_FACEPLATE_CONNECT = 1, ZR_FACEPLATE_DISCONNECT = 2 } zr_faceplate_kind;
typedef struct zr_faceplate_call {
  zr_faceplate_kind kind;
  char a[ZR_DIAG_TEXT]; /* INIT: first text; CONNECT/DISCONNECT: instance name */
  char b[ZR_DIAG_TEXT]; /* INIT: second text */
  uint32_t handler;     /* CONNECT: the handler's address */
  uint32_t argument;    /* CONNECT: the argument */
  int32_t status;       /* what the call answered */
} zr_faceplate_call;
ZR_API uint32_t zr_faceplate_count(void);
ZR_API BOOL zr_faceplate_get(uint32_t i, zr_faceplate_call* out);
/* Connections currently held (connect without a later disconnect). */
ZR_API uint32_t zr_faceplate_connections(void);

/* ---- recorded dump requests and empty-link notices ---- */
ZR_API uint32_t zr_com_dump_count(void);
ZR_API uint32_t zr_com_empty_link_notices(void);

/* ---- configuration fixtures ---- */
/* Loads configurations from a fixture text, one item a line:
 *   # comment                      blank lines and comments are ignored
 *   @Configuration = Type          creates the configuration with that type
 *   [Configuration/Section]        opens that section (creating it, and the configuration
 *                                  untyped, when missing)
 *   Group/Sub/Name : TYPE = value  a property in group Group/Sub of the open section (no
 *                                  group part: in the section itself); TYPE is one of BOOL
 *                                  SINT INT DINT USINT UINT UDINT REAL LREAL STRING WSTRING
 *   Group/Sub/                     a group, possibly empty
 *   Group/Sub/ : GROUP = TypeName  a group of that type (createTypedGroup), possibly empty
 * Groups and properties keep the order of the text. A value is the rest of the line
 * after "= "; "\\", "\n", "\t" and "\xHH" (any byte) are escapes in it and in names.
 * A name holds no unescaped '/', ':', '=' or control byte, no blank at either end and,
 * first on a line, no '#', '[' or '@'; every other byte stands for itself.
 * Returns 0, or the 1-based number of the first faulty line (that line and the rest
 * are not loaded). */
ZR_API int32_t zr_config_load_text(const char* text);
ZR_API int32_t zr_config_load_file(const char* path);
/* Writes every configuration in the fixture format into buf (cut to size, always
 * terminated); returns the full length. Each property and each empty group has a line
 * with its path (a group that holds something is named by its items' lines), names
 * escaped where they must be, so the text reads back into the same tree and its length
 * grows with the items times their depth. */
ZR_API uint32_t zr_config_dump_text(char* buf, uint32_t size);
/* Number of saveConfiguration calls for that configuration since the reset. */
ZR_API uint32_t zr_config_save_count(const char* configuration);
/* The type a configuration was created with ("" untyped), or NULL when it does not exist. */
ZR_API const char* zr_config_type(const char* configuration);
/* Rules added with addRule, in order. */
ZR_API uint32_t zr_config_rule_count(void);
ZR_API BOOL zr_config_rule_get(uint32_t i, const char** pattern, const char** match,
                               const char** relative, const char** value);
ZR_END_C
#endif
