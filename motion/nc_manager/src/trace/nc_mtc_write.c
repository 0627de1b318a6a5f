/* The .mtc writer: a multi-axis trace's configuration as the XML text that the reader
 * (nc_mtc_read.c) takes back, one element per line. The same run counts the text's length
 * (no buffer) and writes it, so a caller sizes its buffer by a first run and never gets a
 * text cut short: a buffer that does not hold the whole text is refused. */
#include "trace/nc_mtc.h"
#include "data/nc_datmod.h"
#include "trace/nc_mutrc.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* Longest line: five numbers, a condition, a name and the fixed text. */
#define MTC_LINE_MAX 512u

typedef struct MTC_OUT {
  char* buf;
  uint32_t size;
  uint32_t len;   /* every character asked for */
  int lines;
} MTC_OUT;

static void line(MTC_OUT* o, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void line(MTC_OUT* o, const char* fmt, ...) {
  char text[MTC_LINE_MAX + 1];
  text[0] = '\n';
  const uint32_t lf = o->lines++ ? 1u : 0u;
  va_list ap;
  va_start(ap, fmt);
  const int n = vsnprintf(text + 1, sizeof text - 1, fmt, ap);
  va_end(ap);
  const uint32_t len = lf + (n < 0 ? 0u : (uint32_t)n);
  if (o->buf && o->len + len <= o->size) memcpy(o->buf + o->len, text + 1 - lf, len);
  o->len += len;
}

static unsigned fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->Number = number;
  err->Info = info;
  return 1;
}

/* The NC object name of an axis data record, as "%.*s" arguments. */
typedef struct MTC_NAME {
  int len;
  const char* text;
} MTC_NAME;
static MTC_NAME name_of(const void* data) {
  size_t n = 0;
  const char* s = mtc_object_name(data, &n);
  return (MTC_NAME){(int)n, s};
}

static unsigned trigger_line(MC_NC_LIST* list, const MUTRC_CONFIG* c, MTC_OUT* o, int* with_object,
                             ErrorRecord* err) {
  const char* cond = "ncOFF";
  *with_object = 0;
  if (c->TriggerNcObject) {
    if (!mtc_axis_element(list, c->TriggerNcObject)) return fail(err, NC_ERR_MUTRC_TRIGGER, 0);
    if (!(cond = mtc_condition_text(c->TriggerEvent))) return fail(err, NC_ERR_MUTRC_EVENT, 0);
    if (c->TriggerEvent != MUTRC_EVENT_OFF && !c->TriggerParID) return fail(err, NC_ERR_MUTRC_EVENT_PARID, 0);
    *with_object = c->TriggerEvent != MUTRC_EVENT_OFF;
  }
  if (*with_object) {
    const MTC_NAME n = name_of(c->TriggerNcObject);
    line(o, "<Trigger Delay=\"%g\" Threshold=\"%g\" Window=\"%g\" Condition=\"%s\" NetTriggerDelay=\"%g\" NcObject=\"%.*s\" ID=\"%u\" />",
         (double)c->Delay, (double)c->Threshold, (double)c->Window, cond, (double)c->NetTriggerDelay, n.len, n.text,
         (unsigned)c->TriggerParID);
  } else {
    line(o, "<Trigger Delay=\"%g\" Threshold=\"%g\" Window=\"%g\" Condition=\"%s\" NetTriggerDelay=\"%g\" />",
         (double)c->Delay, (double)c->Threshold, (double)c->Window, cond, (double)c->NetTriggerDelay);
  }
  return 0;
}

static int traced(const MUTRC_CHANNEL* ch) { return ch->NcObject && ch->ParID; }

static int trigger_is_traced(const MUTRC_CONFIG* c) {
  for (unsigned i = 0; i < MUTRC_MAX_CHANNELS; ++i)
    if (traced(&c->channel[i]) && c->channel[i].NcObject == c->TriggerNcObject && c->channel[i].ParID == c->TriggerParID)
      return 1;
  return 0;
}

static unsigned compose(MC_NC_LIST* list, const MUTRC_CONFIG* c, MTC_OUT* o, ErrorRecord* err) {
  line(o, "<Trace>");
  if (c->kind == MUTRC_KIND_DATMOD) line(o, "<FileDescription Name=\"\" />");
  line(o, "<Configuration Type=\"PARID\" Active=\"true\">");
  line(o, "<Sampling SamplingTime=\"%g\" TracingTime=\"%g\">", (double)c->SamplingTime, (double)c->TracingTime);
  int with_object = 0;
  if (trigger_line(list, c, o, &with_object, err)) return 1;
  line(o, "</Sampling>");
  line(o, "<Channels>");
  if (with_object && !trigger_is_traced(c)) {
    const MTC_NAME n = name_of(c->TriggerNcObject);
    line(o, "<Channel Traced=\"False\" NcObject=\"%.*s\" ID=\"%u\" />", n.len, n.text, (unsigned)c->TriggerParID);
  }
  unsigned written = 0;
  for (unsigned i = 0; i < MUTRC_MAX_CHANNELS; ++i) {
    const MUTRC_CHANNEL* ch = &c->channel[i];
    if (!traced(ch)) continue;
    if (!mtc_axis_element(list, ch->NcObject)) return fail(err, NC_ERR_MUTRC_CHANNEL, i);
    const MTC_NAME n = name_of(ch->NcObject);
    line(o, "<Channel Traced=\"True\" NcObject=\"%.*s\" ID=\"%u\" />", n.len, n.text, (unsigned)ch->ParID);
    ++written;
  }
  if (!written) return fail(err, NC_ERR_MUTRC_NO_CHANNEL, 0);
  line(o, "</Channels>");
  line(o, "</Configuration>");
  line(o, "</Trace>");
  return 0;
}

uint32_t write_mutrc_cfg_to_mtc(MC_NC_LIST* list, const MUTRC_CONFIG* cfg, char* buf, uint32_t size, ErrorRecord* err) {
  MTC_OUT o = {buf, size, 0, 0};
  if (compose(list, cfg, &o, err)) return 0;
  if (buf && o.len > size) {
    fail(err, NC_ERR_DATMOD_MEMORY, o.len);
    return 0;
  }
  if (buf && o.len < size) buf[o.len] = '\0';
  return o.len;
}
