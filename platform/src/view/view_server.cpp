// The web server "kest.Server": per registry, the named get and set methods that views
// register, and the one request entry (zr/sim/view.h) that decodes a request, runs the
// method with an input of its arguments and writes its data set or status as JSON. The
// HTTP listener and in-process callers both go through zr_view_request. A method runs
// under the server's lock, so removeMethods never pulls a method away while it answers.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>
#include "com/com_internal.hpp"
#include "guard.hpp"
#include "zr/com.h"
#include "com/platform_service.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/ITextService.hpp"
#include "kest/platform/IViewService.hpp"
#include "view/view_request.hpp"
#include "zr/sim/view.h"

namespace zr::view {
namespace {

using kest::View::Value;

// Keeps one process-wide table of get and set methods and answers requests from it. A request
// passes from zr_view_request through answerOnce, which catches exceptions, to answer, which
// decodes it, finds the entry and runs its handler with an Input and either a JsonDataSet or a
// Result. Server adds and removes entries by registry pointer, while requests find them by the
// registry name copied at registration. An entry has one handler, get or set, and the other
// pointer is null; the table does not own the handlers. One lock guards the table and stays held
// while a handler runs.
struct Method {
  kest::IRegistry* registry;
  std::string registryName;
  std::string name;
  kest::View::IGetMethod* get;
  kest::View::ISetMethod* set;
};

// The lock is recursive because a handler runs while it is held and may call the server again on
// the same thread. Lock and table are never deleted, so they stay usable while other static
// objects are destroyed.
std::recursive_mutex& serverLock() { static auto* m = new std::recursive_mutex; return *m; }
std::vector<Method>& methods() { static auto* v = new std::vector<Method>; return *v; }

class Server final : public zr::com::PlatformService<kest::IViewService> {
 public:
  Server() : PlatformService("kest.Server") {}
  int32_t addGetMethod(kest::IRegistry* registry, const char* name, kest::View::IGetMethod* method,
                       uint32_t) override {
    return add(registry, name, method, nullptr);
  }
  int32_t addSetMethod(kest::IRegistry* registry, const char* name, kest::View::ISetMethod* method) override {
    return add(registry, name, nullptr, method);
  }
  int32_t removeMethods(kest::IRegistry* registry) override {
    if (registry == nullptr) return ZR_VIEW_NULL_ARGUMENT;
    std::lock_guard<std::recursive_mutex> g(serverLock());
    auto& all = methods();
    size_t before = all.size();
    // erase returns the entry that follows the removed one, so the iterator advances only when an
    // entry is kept.
    for (auto it = all.begin(); it != all.end();) it = it->registry == registry ? all.erase(it) : it + 1;
    return all.size() != before ? 0 : ZR_VIEW_NOT_FOUND;
  }

 private:
  // A name is unique within a registry across both kinds: a set method is refused as a duplicate
  // when a get method already has its name.
  int32_t add(kest::IRegistry* registry, const char* name, kest::View::IGetMethod* get,
              kest::View::ISetMethod* set) {
    if (registry == nullptr || name == nullptr || *name == '\0' || (get == nullptr && set == nullptr))
      return ZR_VIEW_NULL_ARGUMENT;
    // Asked before the lock is taken, so the registry's code does not run under it. The entry
    // stores a copy, and requests keep using that name.
    const char* regName = registry->getInstanceName();
    std::lock_guard<std::recursive_mutex> g(serverLock());
    for (const Method& m : methods())
      if (m.registry == registry && m.name == name) return ZR_VIEW_DUPLICATE;
    // Out of host memory the method is refused and the server keeps what it had.
    if (!zr::guarded(false, [&] {
          methods().push_back(Method{registry, regName != nullptr ? regName : "", name, get, set});
          return true;
        }))
      return ZR_COM_ERR_REFUSED;
    return 0;
  }
};

Server& server() { static Server* s = new Server; return *s; }
void resetServer() {
  std::lock_guard<std::recursive_mutex> g(serverLock());
  methods().clear();
}
// Runs during static initialization. server() builds its object on first use, so the order among
// source files does not matter.
const bool g_published = zr::com::publish(&server(), resetServer, 76);

// Looked up again for each text. Null when the service is absent or lacks the interface;
// `formatted` then writes the text as it was given.
kest::ITextService* textService() {
  Tavik::Pointer<KV::IAbstractService> found;
  zr::com::com().findService(found, kest::ITextService::serviceName_, KV::kServiceKind);
  if (!found || !found->hasInterface(kest::ITextService::id_)) return nullptr;
  return static_cast<kest::ITextService*>(found.get());
}

class Collect final : public kest::ITextObserver {
 public:
  // Copies the text during the callback. A null text gives an empty string whatever its length.
  void onText(const char* text, uint32_t length) override { out.assign(text != nullptr ? text : "", text ? length : 0); }
  std::string out;
};

// Writes the data set as JSON into `out`, starting inside the answer's "data" array.
class JsonDataSet final : public kest::View::IDataSet {
 public:
  // The first level stands for the "data" array, whose brackets `answer` writes itself. It starts
  // as empty, so the first value gets no comma.
  JsonDataSet(std::string& out, const std::string& lang) : out_(out), lang_(lang) { levels_.push_back({'[', true}); }
  void beginList() override { open('['); }
  void endList() override { close('['); }
  void beginRecord() override { open('{'); }
  void endRecord() override { close('{'); }
  IDataSet& member(const char* key) override {
    // The key waits here until the next value, list or record takes it in `prefix`. Inside a list
    // it is dropped unused.
    key_ = key != nullptr ? key : "";
    return *this;
  }
  void setValue(const Value& v) override {
    prefix();
    if (v.type == Value::SIGNED) out_ += std::to_string(v.i);
    else if (v.type == Value::UNSIGNED) out_ += std::to_string(v.u);
    else if (v.type == Value::TEXT) appendJsonString(out_, v.text, v.text != nullptr ? v.length : 0);
    else out_ += "null";
  }
  void setText(const char* text) override { formatted(text, nullptr); }
  void setText(const char* text, kest::ITextArgumentProvider& arguments) override { formatted(text, &arguments); }
  void setTime(uint32_t seconds, uint32_t nanoseconds, uint32_t) override {
    prefix();
    out_ += '"';
    out_ += isoTime(seconds, nanoseconds);
    out_ += '"';
  }
  // Closes what the method left open, down to the "data" array (left to the caller).
  void finish() {
    while (levels_.size() > 1) close(levels_.back().kind);
  }

 private:
  struct Level {
    char kind;
    bool first;
  };
  // Has to run once before each value, as it writes the comma and, in a record, the key.
  // member("a").setValue(1) and then member("b").setValue(2) in a record give {"a":1,"b":2}.
  void prefix() {
    Level& l = levels_.back();
    if (!l.first) out_ += ',';
    l.first = false;
    if (l.kind == '{') {
      appendJsonString(out_, key_.data(), static_cast<uint32_t>(key_.size()));
      out_ += ':';
    }
    key_.clear();
  }
  void open(char kind) {
    // The comma and key belong to the enclosing level, so this comes before the new level is
    // pushed.
    prefix();
    out_ += kind;
    levels_.push_back({kind, true});
  }
  void close(char kind) {
    // An end call that does not match the innermost level is ignored, and the base level is never
    // popped. That keeps the brackets paired whatever order a handler uses.
    if (levels_.size() <= 1 || levels_.back().kind != kind) return;
    out_ += kind == '[' ? ']' : '}';
    levels_.pop_back();
  }
  void formatted(const char* text, kest::ITextArgumentProvider* arguments) {
    if (text == nullptr) text = "";
    std::string result = text;
    if (kest::ITextService* ts = textService()) {
      Collect c;
      uint32_t n = static_cast<uint32_t>(std::strlen(text));
      int32_t s = arguments != nullptr
                      ? ts->formatWithArguments(text, n, lang_.data(), static_cast<uint32_t>(lang_.size()), c, *arguments)
                      : ts->formatText(text, n, lang_.data(), static_cast<uint32_t>(lang_.size()), c);
      // On a negative status the unformatted text stays as the result.
      if (s >= 0) result = c.out;
    }
    prefix();
    appendJsonString(out_, result.data(), static_cast<uint32_t>(result.size()));
  }

  std::string& out_;
  const std::string& lang_;
  std::vector<Level> levels_;
  std::string key_;
};

class Input final : public kest::View::IDataGet {
 public:
  explicit Input(const std::vector<Argument>& args) : args_(args) {}
  void begin() override {}
  bool argument(const char* name, Value& out) override {
    if (name == nullptr) return false;
    // The first match wins. Since the query's arguments come first in the list, they take
    // precedence over the body's.
    for (const Argument& a : args_)
      if (a.name == name) {
        out = argumentValue(a);
        return true;
      }
    return false;
  }

 private:
  const std::vector<Argument>& args_;
};

class Result final : public kest::View::IResult {
 public:
  void begin() override {}
  void fail(int32_t status) override {
    // Only the first failure's status is kept; later calls change nothing.
    if (!failed) status_ = status;
    failed = true;
  }
  void end() override {}
  bool failed = false;
  int32_t status_ = 0;
};

// The reason goes in without escaping, so pass only fixed texts free of quotes, backslashes and
// control characters.
std::string errorAnswer(const char* reason) { return std::string("{\"error\":\"") + reason + "\"}"; }

}  // namespace

uint32_t answerOnce(const char* verb, const char* target, const char* body, std::string& out) {
  try {
    // An exception thrown by a handler ends in the same 500 answer; unwinding has released the
    // server's lock by then.
    return answer(verb, target, body, out);
  } catch (...) {
    out = "{\"error\":\"out of memory\"}";
    return 500;
  }
}

uint32_t answer(const char* verb, const char* target, const char* body, std::string& out) {
  Request req;
  const char* problem = nullptr;
  uint32_t code = decodeRequest(verb, target, body, req, problem);
  if (code != 200) {
    out = errorAnswer(problem);
    return code;
  }
  std::string lang = "en";
  for (const Argument& a : req.args)
    if (a.name == "lang") {
      // Only the first "lang" counts; if it is empty, "en" stays. The argument remains in the
      // list, so the handler can read it too.
      if (!a.value.empty()) lang = a.value;
      break;
    }
  std::lock_guard<std::recursive_mutex> g(serverLock());
  // Points into the table, which a handler may change on this thread. It must not be used again
  // once onRequest has been called.
  const Method* found = nullptr;
  for (const Method& m : methods())
    if (m.registryName == req.registry && m.name == req.method) {
      found = &m;
      break;
    }
  bool wantGet = !req.post;
  // A method called with the wrong verb is answered like an unknown one, for example a POST to a
  // get method.
  if (found == nullptr || (wantGet ? found->get == nullptr : found->set == nullptr)) {
    out = errorAnswer("no such method");
    return 404;
  }
  Input input(req.args);
  if (wantGet) {
    std::string data;
    JsonDataSet set(data, lang);
    int32_t status = found->get->onRequest(input, set);
    // Must come before `data` is wrapped, or lists and records left open would break the JSON.
    set.finish();
    // One list holding 1 gives {"status":0,"data":[[1]]}. A negative status of the method still
    // travels with HTTP status 200.
    out = "{\"status\":" + std::to_string(status) + ",\"data\":[" + data + "]}";
  } else {
    Result result;
    int32_t status = found->set->onRequest(input, result);
    // A reported failure outranks the return value, and a positive return value counts as success:
    // 5 without a failure is written as 0.
    int32_t s = result.failed ? result.status_ : (status < 0 ? status : 0);
    out = "{\"status\":" + std::to_string(s) + "}";
  }
  return 200;
}

}  // namespace zr::view

extern "C" {
uint32_t zr_view_request(const char* verb, const char* target, const char* body, char* out, uint32_t capacity,
                         uint32_t* length) {
  std::string text;
  const uint32_t code = zr::view::answerOnce(verb, target, body, text);
  // The full length is reported even when the copy below is cut, so a caller sees a cut answer by
  // a length of at least `capacity`. Asking again would run the method again.
  if (length != nullptr) *length = static_cast<uint32_t>(text.size());
  if (out != nullptr && capacity > 0) {
    // One byte is kept for the NUL: a capacity of 8 copies at most 7 bytes.
    size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return code;
}

uint32_t zr_view_methods(const char* registry, char* out, uint32_t capacity) {
  std::string names;
  uint32_t count = 0;
  {
    std::lock_guard<std::recursive_mutex> g(zr::view::serverLock());
    for (const zr::view::Method& m : zr::view::methods())
      if (registry != nullptr && m.registryName == registry) {
        // Counts each match, even names that no longer fit into `out`. A null registry matches
        // nothing and gives 0 with an empty text.
        if (count++ > 0) names += ',';
        names += m.name;
      }
  }
  if (out != nullptr && capacity > 0) {
    size_t n = names.size() < capacity - 1 ? names.size() : capacity - 1;
    std::memcpy(out, names.data(), n);
    out[n] = '\0';
  }
  return count;
}
}
