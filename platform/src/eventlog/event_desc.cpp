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

DINT describe(UDINT provider, char* buffer, UDINT size, const char* ns, const std::string& id, const char* language,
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

}  // namespace

extern "C" {

UDINT evdescInitializeProvider(UDINT) {
  std::lock_guard<std::mutex> g(g_lock);
  UDINT id = g_nextProvider++;
  if (g_nextProvider == 0) g_nextProvider = 1;
  g_providers.insert(id);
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
  return describe(provider, buffer, size, "$error", std::to_string(errorNumber), language, blob, blobSize, format);
}

}  // extern "C"
