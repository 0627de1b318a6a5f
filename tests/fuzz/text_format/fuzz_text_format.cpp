// Fuzzes the text service's formatting. The input's lines before the last are stored
// texts of namespace "F" ("id=text"), the last line is formatted with an argument
// provider that answers every kind of value by the name's first letter. The result
// stays within what its depth and reference budget allow: no stored text is copied
// more often than the 64 references one formatting may expand, whatever the texts'
// fan-out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "kest/platform/ITextService.hpp"
#include "zr/sim/eventlog.h"
#include "zr/sim/reset.h"

namespace {

struct Result final : kest::ITextObserver {
  void onText(const char* text, uint32_t length) override {
    ++calls;
    out.assign(text, length);
  }
  std::string out;
  int calls = 0;
};

struct Values final : kest::ITextArgumentProvider {
  void onArgument(const char* name, uint32_t length, kest::ITextArgument& arg) override {
    switch (length == 0 ? 'n' : name[0]) {
      case 'b': arg.setBoolean(true); break;
      case 'i': arg.setInt32(-2147483647 - 1, "mm", 2); break;
      case 'u': arg.setUint32(4294967295u, nullptr, 0); break;
      case 'r': arg.setFloat64(-1.5e300, "bar", 3); break;
      case 't': arg.setText(name, length); break;
      default: arg.setNone(); break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos) return 0;
  zr_platform_reset();
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t nl; (nl = input.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(input.substr(from, nl - from));
  const std::string text = input.substr(from);
  size_t longest = 0;
  for (const std::string& l : lines) {
    const size_t eq = l.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string stored = l.substr(eq + 1);
    zr_text_set("F", l.substr(0, eq).c_str(), "en", stored.c_str());
    if (stored.size() > longest) longest = stored.size();
  }
  auto service = zrtest::findAs<kest::ITextService>("kest.Com.Text");
  if (!service) std::abort();
  Result r;
  Values v;
  if (service->formatWithArguments(text.data(), static_cast<uint32_t>(text.size()), "en", 2, r, v) != 0 ||
      r.calls != 1)
    std::abort();
  // Every character of the result comes from the formatted text, one of at most 64
  // expanded stored texts, or an argument's value (at most 40 characters each, one per
  // placeholder of at least 3 characters).
  const size_t budget = text.size() + 64 * longest;
  if (r.out.size() > budget + (budget / 3 + 1) * 40) std::abort();
  Result plain;
  if (service->formatText(text.data(), static_cast<uint32_t>(text.size()), "en", 2, plain) != 0) std::abort();
  return 0;
}
