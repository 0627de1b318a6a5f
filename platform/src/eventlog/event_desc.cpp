// The event description provider: description texts through the provider's text
// function (the text store by default) with the blob's arguments put in for "{1}" to
// "{9}". The calls answer the description's full length, or the negated error number.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <map>
#include <string>
#include <vector>
#include "eventlog/event_blob.hpp"
#include "text_store.hpp"
#include "zr/eventlog.h"
#include "copy_text.hpp"
#include "guard.hpp"

namespace {

std::mutex g_lock;
std::map<UDINT, EVDESC_TEXT_SOURCE> g_providers;  // null: the text store itself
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

// The text through the provider's function: asked again with twice the room while the
// answer fills the room, so that a long text comes whole.
bool fetch(EVDESC_TEXT_SOURCE source, const char* ns, const char* id, const char* language, std::string& out) {
  if (source == nullptr || source == &textSysFetchText) return zr::text::find(ns, id, language, out);
  std::vector<char> room(256);
  for (;;) {
    room[0] = '\0';
    if (source(ns, id, language, room.data(), static_cast<UDINT>(room.size())) != 0) return false;
    const size_t n = strnlen(room.data(), room.size());
    if (n + 1 < room.size() || room.size() >= (1u << 20)) {
      out.assign(room.data(), n < room.size() ? n : room.size() - 1);
      return true;
    }
    room.assign(room.size() * 2, '\0');
  }
}

DINT writeDescription(UDINT provider, char* buffer, UDINT size, const char* ns, const char* id, const char* language,
                      const void* blob, UDINT blobSize, UDINT format) {
  buffer[0] = '\0';
  EVDESC_TEXT_SOURCE source = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_providers.find(provider);
    if (it == g_providers.end()) return -EVDESC_ERR_PROVIDER;
    source = it->second;
  }
  if (blobSize && format != EVBLOB_FORMAT) return -EVLOG_ERR_PARAM;
  std::vector<std::string> args;
  if (!zr::evblob::argumentTexts(blob, blobSize, args)) return -EVLOG_ERR_PARAM;
  std::string text;
  if (!fetch(source, ns, id, language ? language : "", text)) return -EVDESC_ERR_NOT_FOUND;
  const std::string full = expand(text, args);
  zr::copyText(buffer, size, full);
  return static_cast<DINT>(full.size());
}

// The description work builds its texts on the heap: the host running out of memory is
// answered -EVDESC_ERR_NO_MEMORY with "" in the buffer.
DINT describe(UDINT provider, char* buffer, UDINT size, const char* ns, const char* id, const char* language,
              const void* blob, UDINT blobSize, UDINT format) {
  if (!buffer || size == 0) return -EVLOG_ERR_PARAM;
  const DINT r = zr::guarded(static_cast<DINT>(-EVDESC_ERR_NO_MEMORY), [&] {
    return writeDescription(provider, buffer, size, ns, id, language, blob, blobSize, format);
  });
  if (r < 0) buffer[0] = '\0';
  return r;
}

}  // namespace

extern "C" {

UDINT evdescInitializeProvider(EVDESC_TEXT_SOURCE source) {
  std::lock_guard<std::mutex> g(g_lock);
  UDINT id = g_nextProvider;
  if (!zr::guarded(false, [&] { return g_providers.emplace(id, source).second; })) return 0;
  if (++g_nextProvider == 0) g_nextProvider = 1;
  return id;
}

DINT evdescDeInitializeProvider(UDINT provider) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_providers.erase(provider) ? 0 : EVDESC_ERR_PROVIDER;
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
