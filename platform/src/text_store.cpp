// The text store behind textSysFetchText and the text service: a locked map filled by
// the simulation (zr_text_set) and emptied on reset. Look-ups go by views of the caller's
// texts, so textSysFetchText allocates nothing and cannot fail on the host's memory.
#include "text_store.hpp"
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>
#include "zr/sim/eventlog.h"
#include "zr/sim/reset.h"
#include "copy_text.hpp"

namespace {
using Key = std::tuple<std::string, std::string, std::string>;
using KeyView = std::tuple<std::string_view, std::string_view, std::string_view>;
std::mutex g_lock;
std::map<Key, std::string, std::less<>>& store() { static std::map<Key, std::string, std::less<>> s; return s; }

// The stored text in `language`, else in "en"; null when neither exists. Call locked.
const std::string* lookUp(std::string_view ns, std::string_view id, std::string_view language) {
  auto it = store().find(KeyView(ns, id, language.empty() ? std::string_view("en") : language));
  if (it == store().end()) it = store().find(KeyView(ns, id, "en"));
  return it == store().end() ? nullptr : &it->second;
}

void resetStore() {
  std::lock_guard<std::mutex> g(g_lock);
  store().clear();
}
struct RegisterReset {
  RegisterReset() { zr_platform_on_reset(&resetStore, 50); }
} g_registerReset;
}  // namespace

namespace zr::text {
bool find(std::string_view ns, std::string_view id, std::string_view language, std::string& out) {
  std::lock_guard<std::mutex> g(g_lock);
  const std::string* text = lookUp(ns, id, language);
  if (text == nullptr) return false;
  out = *text;
  return true;
}
}  // namespace zr::text

extern "C" {
DINT textSysFetchText(const char* ns, const char* id, const char* language, char* buffer, UDINT size) {
  if (!ns || !id || !buffer || size == 0) return EVLOG_ERR_PARAM;
  std::lock_guard<std::mutex> g(g_lock);
  const std::string* text = lookUp(ns, id, language ? language : "");
  if (text == nullptr) {
    buffer[0] = '\0';
    return TEXTSYS_ERR_NOT_FOUND;
  }
  zr::copyText(buffer, size, *text);
  return 0;
}

void zr_text_set(const char* ns, const char* id, const char* language, const char* text) {
  if (!ns || !id) return;
  std::lock_guard<std::mutex> g(g_lock);
  store()[Key(ns, id, language && *language ? language : "en")] = text ? text : "";
}
}
