// The text service "kest.Com.Text" over the platform's text store: texts by namespace
// and id, and formatting of named-argument and text-reference placeholders (syntax in
// kest/ITextService.hpp).
#include <cstdio>
#include <string>
#include "../com/platform_service.hpp"
#include "../guard.hpp"
#include "kest/platform/ITextService.hpp"
#include "text_store.hpp"
#include "zr/sim/fault.h"

namespace zr::text {
namespace {

// The outermost text has depth 0 and a reference expands only below depth 4. In a chain of five
// references the first four expand and the fifth stays as written.
constexpr int kMaxDepth = 4;
// Text references expanded in one formatting, all levels together: texts that refer to
// each other many times over cannot multiply the result beyond this many copies.
constexpr int kMaxReferences = 64;

// Collects the value that a provider gives one argument.
class Argument final : public kest::ITextArgument {
 public:
  void setBoolean(bool v) override { value_ = v ? "TRUE" : "FALSE"; }
  // The length decides, not a terminating zero; a null pointer gives an empty value whatever the
  // length.
  void setText(const char* t, uint32_t n) override { value_.assign(t ? t : "", t ? n : 0); }
  // "%g" keeps six significant digits: 1234567.0 becomes 1.23457e+06.
  void setFloat64(double v, const char* u, uint32_t n) override { number("%g", v, u, n); }
  void setNone() override { value_.clear(); }
  void setInt32(int32_t v, const char* u, uint32_t n) override { number("%ld", static_cast<long>(v), u, n); }
  void setUint32(uint32_t v, const char* u, uint32_t n) override {
    number("%lu", static_cast<unsigned long>(v), u, n);
  }
  const std::string& value() const { return value_; }

 private:
  template <class T>
  void number(const char* format, T v, const char* unit, uint32_t n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    value_ = buf;
    // 3.5 with the unit "mm" becomes "3.5 mm"; without a unit no trailing space is added.
    if (unit && n) {
      value_ += ' ';
      value_.append(unit, n);
    }
  }
  std::string value_;
};

// Appends to `out` in one pass. Whatever cannot be replaced is copied as written, so formatting
// has no error answer. Argument values are not scanned for placeholders, while the texts behind
// references are.
void format(const std::string& text, const std::string& language, kest::ITextArgumentProvider* provider,
            int depth, int& references, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A brace at the very end has no kind character after it and is plain text.
    if (c != '{' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char kind = text[i + 1];
    // Only the opening brace has an escape: "{{x}}" gives "{x}}".
    if (kind == '{') {
      out += '{';
      ++i;
      continue;
    }
    const size_t close = text.find('}', i + 2);
    // Only the brace itself is copied here; the characters after it are scanned as usual and may
    // hold a placeholder.
    if ((kind != '&' && kind != '$') || close == std::string::npos) {
      out += c;
      continue;
    }
    // For "{&speed}" at i = 0, close is 7 and the name is the 5 characters from position 2.
    const std::string name = text.substr(i + 2, close - i - 2);
    const std::string whole = text.substr(i, close - i + 1);
    // Leaves the loop's own ++i to step past the closing brace.
    i = close;
    if (kind == '&') {
      if (!provider) {
        out += whole;
        continue;
      }
      // A new object for each placeholder, so a provider that sets nothing yields an empty value
      // and not the previous one.
      Argument arg;
      provider->onArgument(name.data(), static_cast<uint32_t>(name.size()), arg);
      out += arg.value();
      continue;
    }
    // The last slash divides, so a namespace may contain slashes: "a/b/c" is id "c" in namespace
    // "a/b".
    const size_t slash = name.rfind('/');
    std::string nested;
    // The limits and the form are tested before the store is searched. An empty namespace or id, a
    // missing text and an exhausted limit all leave the placeholder visible in the result.
    if (depth >= kMaxDepth || references >= kMaxReferences || slash == std::string::npos || slash == 0 ||
        slash + 1 == name.size() || !zr::text::find(name.substr(0, slash), name.substr(slash + 1), language, nested)) {
      out += whole;
      continue;
    }
    ++references;
    // The depth belongs to this branch, while `references` is shared, so sibling references draw
    // on the same allowance of 64.
    format(nested, language, provider, depth + 1, references, out);
  }
}

std::string str(const char* p, uint32_t n) { return p ? std::string(p, n) : std::string(); }

class TextService final : public zr::com::PlatformService<kest::ITextService> {
 public:
  TextService() : PlatformService("kest.Com.Text") {}

  int32_t getText(const char* ns, uint32_t nsLength, const char* id, uint32_t idLength, const char* language,
                  uint32_t languageLength, kest::ITextObserver& observer) override {
    if (!ns || !id) return kest::TextStatus::NULL_ARGUMENT;
    if (zr_fault_hit("text.getText")) return kest::TextStatus::REFUSED;
    return zr::guarded(static_cast<int32_t>(kest::TextStatus::REFUSED), [&]() -> int32_t {
      std::string text;
      if (!zr::text::find(str(ns, nsLength), str(id, idLength), str(language, languageLength), text))
        return kest::TextStatus::NOT_FOUND;
      // The pointer is into a local string and holds only during the callback. The store's lock
      // was released when find returned, so the observer may look up further texts.
      observer.onText(text.data(), static_cast<uint32_t>(text.size()));
      return 0;
    });
  }
  int32_t formatText(const char* text, uint32_t length, const char* language, uint32_t languageLength,
                     kest::ITextObserver& observer) override {
    return run(text, length, language, languageLength, observer, nullptr);
  }
  int32_t formatWithArguments(const char* text, uint32_t length, const char* language, uint32_t languageLength,
                              kest::ITextObserver& observer, kest::ITextArgumentProvider& provider) override {
    return run(text, length, language, languageLength, observer, &provider);
  }
  // The unnamed number before the observer is ignored, so the result equals that of
  // formatWithArguments.
  int32_t formatWithUnits(const char* text, uint32_t length, const char* language, uint32_t languageLength,
                          uint32_t, kest::ITextObserver& observer, kest::ITextArgumentProvider& provider) override {
    return run(text, length, language, languageLength, observer, &provider);
  }

 private:
  int32_t run(const char* text, uint32_t length, const char* language, uint32_t languageLength,
              kest::ITextObserver& observer, kest::ITextArgumentProvider* provider) {
    // A null text of length 0 counts as an empty text, and the observer receives an empty result.
    if (!text && length) return kest::TextStatus::NULL_ARGUMENT;
    if (zr_fault_hit("text.format")) return kest::TextStatus::REFUSED;
    return zr::guarded(static_cast<int32_t>(kest::TextStatus::REFUSED), [&]() -> int32_t {
      std::string out;
      int references = 0;
      format(str(text, length), str(language, languageLength), provider, 0, references, out);
      observer.onText(out.data(), static_cast<uint32_t>(out.size()));
      return 0;
    });
  }
};

// Built on first use, which is the static initialisation of g_published below.
TextService& service() {
  static TextService s;
  return s;
}

const bool g_published = zr::com::publish(&service(), nullptr, 50);

}  // namespace
}  // namespace zr::text
