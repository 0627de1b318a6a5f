/* The .mtc reader: the configuration of a multi-axis trace from its XML text, for the
 * trace's load command and the diagnostics pages.
 *
 *   <Trace>
 *     <Configuration Type="PARID" Active="true">      the one used; others are skipped
 *       <Sampling SamplingTime=".." TracingTime="..">
 *         <Trigger Delay Threshold Window Condition NetTriggerDelay NcObject ID />
 *       </Sampling>
 *       <Channels> <Channel Traced="True" NcObject=".." ID=".." /> ... </Channels>
 *
 * Every value is read into a bounded attribute buffer; names and conditions longer than
 * their fields are refused, so nothing is ever copied past a field. */
#include "trace/nc_mtc.h"
#include "nc_util.h"
#include "trace/nc_mutrc.h"
#include <stdlib.h>
#include <string.h>

typedef struct MTC_ATTR {
  char name[MTC_ATTR_SIZE];
  char value[MTC_ATTR_SIZE];
  uint32_t len;
} MTC_ATTR;

/* A text attribute as it came: absent (given 0) or the value with its length. */
typedef struct MTC_TEXT {
  int given;
  uint32_t len;
  char text[MTC_ATTR_SIZE];
} MTC_TEXT;

typedef struct MTC_READ {
  MC_NC_LIST* list;
  NC_XML_STATE st;
  MUTRC_CONFIG* cfg;
  ErrorRecord* err;
  unsigned channels;      /* channel slots filled */
  void* last_named;       /* NC object of the last traced channel that named one */
} MTC_READ;

static unsigned fail(MTC_READ* r, uint16_t number, uint32_t info) {
  r->err->Number = number;
  r->err->Info = info;
  return 1;
}

static int next_attr(MTC_READ* r, MTC_ATTR* a) {
  a->len = 0;
  const char* pos = NULL;
  return nc_xmlAttrNext_GetData(&r->st, a->name, sizeof a->name, a->value, sizeof a->value, &a->len, &pos) == 0;
}

static void keep(MTC_TEXT* t, const MTC_ATTR* a) {
  t->given = 1;
  t->len = a->len;
  memcpy(t->text, a->value, sizeof t->text);
}

static float number(const MTC_ATTR* a) { return (float)strtod(a->value, NULL); }

/* The next child element's name: 0 with it, 1 at the end of the level. */
static int next_element(MTC_READ* r, char name[MTC_ELEMENT_SIZE]) {
  return nc_xmlElOpenNext_GetName(&r->st, name, MTC_ELEMENT_SIZE) != 0;
}

static void skip_attrs(MTC_READ* r) {
  MTC_ATTR a;
  while (next_attr(r, &a)) {
  }
}

/* The NC object that a name attribute gives: its data record, or NULL when the name is
 * longer than a name field or names no NC object. */
static void* named_object(MTC_READ* r, const MTC_TEXT* t) {
  return t->len > MTC_NAME_MAX ? NULL : NcObject_for_NcObjectName(r->list, t->text);
}

static unsigned trigger(MTC_READ* r) {
  MUTRC_CONFIG* c = r->cfg;
  MTC_TEXT object = {0}, condition = {0};
  MTC_ATTR a;
  while (next_attr(r, &a)) {
    if (!strcmp(a.name, "Delay")) c->Delay = number(&a);
    else if (!strcmp(a.name, "NetTriggerDelay")) c->NetTriggerDelay = number(&a);
    else if (!strcmp(a.name, "Threshold")) c->Threshold = number(&a);
    else if (!strcmp(a.name, "Window")) c->Window = number(&a);
    else if (!strcmp(a.name, "ID")) c->TriggerParID = nc_text_to_UINT(a.value);
    else if (!strcmp(a.name, "Condition")) keep(&condition, &a);
    else if (!strcmp(a.name, "NcObject")) keep(&object, &a);
  }
  if (object.given && !(c->TriggerNcObject = named_object(r, &object))) return fail(r, NC_ERR_MTC_TRIGGER_OBJECT, 0);
  if (condition.given) {
    const int event = condition.len > MTC_COND_TEXT_MAX ? -1 : ParIDTraceTrigger_EventValue_for_ConditionText(condition.text);
    if (event < 0) return fail(r, NC_ERR_MTC_CONDITION, 0);
    c->TriggerEvent = (uint8_t)event;
  }
  nc_xmlElClose(&r->st);
  return 0;
}

static unsigned sampling(MTC_READ* r) {
  char name[MTC_ELEMENT_SIZE];
  if (next_element(r, name) || strcmp(name, "Sampling")) return fail(r, NC_ERR_MTC_ORDER, 0);
  MTC_ATTR a;
  while (next_attr(r, &a)) {
    if (!strcmp(a.name, "SamplingTime")) r->cfg->SamplingTime = number(&a);
    else if (!strcmp(a.name, "TracingTime")) r->cfg->TracingTime = number(&a);
  }
  if (!next_element(r, name)) {
    if (strcmp(name, "Trigger")) return fail(r, NC_ERR_MTC_ORDER, 0);
    if (trigger(r)) return 1;
  }
  nc_xmlElClose(&r->st);
  return 0;
}

static unsigned channel(MTC_READ* r) {
  MTC_TEXT object = {0};
  int traced = 0;
  uint16_t id = 0;
  MTC_ATTR a;
  while (next_attr(r, &a)) {
    if (!strcmp(a.name, "Traced")) traced = mtc_is_true(a.value);
    else if (!strcmp(a.name, "ID")) id = nc_text_to_UINT(a.value);
    else if (!strcmp(a.name, "NcObject")) keep(&object, &a);
  }
  nc_xmlElClose(&r->st);
  if (!traced) return 0;
  void* obj;
  if (object.given) {
    if (!(obj = named_object(r, &object))) return fail(r, NC_ERR_MTC_CHANNEL_OBJECT, 0);
    r->last_named = obj;
  } else {
    obj = r->last_named ? r->last_named : r->cfg->TriggerNcObject;
  }
  if (id == 0) return 0;
  if (r->channels >= MUTRC_MAX_CHANNELS) return fail(r, NC_ERR_MTC_TOO_MANY, MUTRC_MAX_CHANNELS);
  r->cfg->channel[r->channels].NcObject = obj;
  r->cfg->channel[r->channels].ParID = id;
  ++r->channels;
  return 0;
}

static unsigned channels(MTC_READ* r) {
  char name[MTC_ELEMENT_SIZE];
  if (next_element(r, name) || strcmp(name, "Channels")) return fail(r, NC_ERR_MTC_ORDER, 0);
  skip_attrs(r);
  while (!next_element(r, name)) {
    if (strcmp(name, "Channel")) return fail(r, NC_ERR_MTC_ORDER, 0);
    if (channel(r)) return 1;
  }
  nc_xmlElClose(&r->st);
  return 0;
}

/* A Configuration element's attributes: 1 when it is the one to use, 0 when it is to be
 * skipped, -1 when it lacks Type or Active. */
static int configuration_used(MTC_READ* r) {
  int type = 0, active = 0, parid = 0, on = 0;
  MTC_ATTR a;
  while (next_attr(r, &a)) {
    if (!strcmp(a.name, "Type")) {
      type = 1;
      parid = !strcmp(a.value, "PARID");
    } else if (!strcmp(a.name, "Active")) {
      active = 1;
      on = mtc_is_true(a.value);
    }
  }
  if (!type || !active) return -1;
  return parid && on;
}

unsigned read_xml_mtc_mutrc(MC_NC_LIST* list, const char* text, uint32_t length, MUTRC_CONFIG* cfg, ErrorRecord* err) {
  MTC_READ r;
  memset(&r, 0, sizeof r);
  r.list = list;
  r.cfg = cfg;
  r.err = err;
  if (init_xml_mtc(text, length, &r.st, err)) return 1;
  skip_attrs(&r);
  int found = 0;
  char name[MTC_ELEMENT_SIZE];
  while (!next_element(&r, name)) {
    if (!strcmp(name, "Configuration")) {
      const int used = configuration_used(&r);
      if (used < 0) return fail(&r, NC_ERR_MTC_CONFIG, 0);
      if (used) {
        if (found) return fail(&r, NC_ERR_MTC_TWO_CONFIGS, 0);
        found = 1;
        if (sampling(&r) || channels(&r)) return 1;
      }
    }
    nc_xmlElClose(&r.st);
  }
  return found ? 0u : fail(&r, NC_ERR_MTC_NO_CONFIG, 0);
}
