// The event description provider: description texts from the text store with the
// blob's arguments put in for "{1}" to "{9}".
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "eventlog/event_blob.hpp"
#include "text/text_store.hpp"
#include "zr/eventlog.h"
#include "copy_text.hpp"
#include "guard.hpp"

namespace {

std::mutex g_lock;
std::set<UDINT> g_providers;
UDINT g_nextProvider = 1;

std::string expand(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      out += '{';
      ++i;
    } else if (c == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
      if (n < args.size()) out += args[n];
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

DINT writeDescription(UDINT provider, char* buffer, UDINT size, const char* ns, const char* id, const char* language,
                      const void* blob, UDINT blobSize, UDINT format) {
  if (!buffer || size == 0) return EVLOG_ERR_PARAM;
  buffer[0] = '\0';
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_providers.count(provider)) return EVDESC_ERR_PROVIDER;
  }
  if (blobSize && format != EVBLOB_FORMAT) return EVLOG_ERR_PARAM;
  std::vector<std::string> args;
  if (!zr::evblob::argumentTexts(blob, blobSize, args)) return EVLOG_ERR_PARAM;
  std::string text;
  if (!zr::text::find(ns, id, language ? language : "", text)) return EVDESC_ERR_NOT_FOUND;
  zr::copyText(buffer, size, expand(text, args));
  return 0;
}

// The description work builds its texts on the heap: the host running out of memory is
// answered EVDESC_ERR_NO_MEMORY with "" in the buffer.
DINT describe(UDINT provider, char* buffer, UDINT size, const char* ns, const char* id, const char* language,
                      const void* blob, UDINT blobSize, UDINT format) {
  const DINT r = zr::guarded(static_cast<DINT>(EVDESC_ERR_NO_MEMORY), [&] {
    return writeDescription(provider, buffer, size, ns, id, language, blob, blobSize, format);
  });
  if (r == EVDESC_ERR_NO_MEMORY) buffer[0] = '\0';
  return r;
}

}  // namespace

extern "C" {

UDINT evdescInitializeProvider(UDINT) {
  std::lock_guard<std::mutex> g(g_lock);
  UDINT id = g_nextProvider;
  if (!zr::guarded(false, [&] { return g_providers.insert(id).second; })) return 0;
  if (++g_nextProvider == 0) g_nextProvider = 1;
  return id;
}

void evdescReleaseProvider(UDINT provider) {
  std::lock_guard<std::mutex> g(g_lock);
  g_providers.erase(provider);
}

DINT evdescGetFromEventId(UDINT provider, char* buffer, UDINT size, DINT eventId, const char* language,
                          const void* blob, UDINT blobSize, UDINT format) {
  char id[16];
  std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(eventId));
  return describe(provider, buffer, size, "$event", id, language, blob, blobSize, format);
}

DINT evdescGetFromErrorNum(UDINT provider, char* buffer, UDINT size, UDINT errorNumber, const char* language,
                           const void* blob, UDINT blobSize, UDINT format) {
  char id[16];
  std::snprintf(id, sizeof id, "%u", static_cast<unsigned>(errorNumber));
  return describe(provider, buffer, size, "$error", id, language, blob, blobSize, format);
}

}  // extern "C"
