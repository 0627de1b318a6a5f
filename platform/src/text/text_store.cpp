// The text store behind textSysFetchText and the text service: a locked map filled by
// the simulation (zr_text_set) and emptied on reset.
#include "text/text_store.hpp"
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include "zr/sim/eventlog.h"
#include "zr/sim/reset.h"
#include "copy_text.hpp"

namespace {
using Key = std::tuple<std::string, std::string, std::string>;
std::mutex g_lock;
// Built on first use, so a static initialiser in another source file can already store texts.
std::map<Key, std::string>& store() { static std::map<Key, std::string> s; return s; }

void resetStore() {
  std::lock_guard<std::mutex> g(g_lock);
  store().clear();
}
struct RegisterReset {
  RegisterReset() { zr_platform_on_reset(&resetStore, 50); }
} g_registerReset;
}  // namespace

namespace zr::text {
// Asked for "de" where only "en" exists, it gives the "en" text. The text is copied under the
// lock, so a later change or reset does not touch it; `out` is left alone on failure.
bool find(const std::string& ns, const std::string& id, const std::string& language, std::string& out) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = store().find(Key(ns, id, language.empty() ? "en" : language));
  if (it == store().end()) it = store().find(Key(ns, id, "en"));
  if (it == store().end()) return false;
  out = it->second;
  return true;
}
}  // namespace zr::text

extern "C" {
DINT textSysFetchText(const char* ns, const char* id, const char* language, char* buffer, UDINT size) {
  if (!ns || !id || !buffer || size == 0) return EVLOG_ERR_PARAM;
  std::string text;
  if (!zr::text::find(ns, id, language ? language : "", text)) {
    // The size was checked above, so there is room for this terminator.
    buffer[0] = '\0';
    return TEXTSYS_ERR_NOT_FOUND;
  }
  zr::copyText(buffer, size, text);
  return 0;
}

void zr_text_set(const char* ns, const char* id, const char* language, const char* text) {
  if (!ns || !id) return;
  std::lock_guard<std::mutex> g(g_lock);
  // A null text is stored as an empty one and is then found. A missing language is filed under
  // "en", the same default that find applies.
  store()[Key(ns, id, language && *language ? language : "en")] = text ? text : "";
}
}
