// What the service tests share: configuration sections opened from a fixture text, a
// reader whose visit fails after it walked the section, and the recorded diagnostic
// events of one status.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "kest/platform/IConfigService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace vigilsvc {

inline kest::IConfigService& configService() {
  static kest::IConfigService* s = zrtest::findAs<kest::IConfigService>("kest.Com.Config").get();
  return *s;
}

// Fixture lines that start with an element group ("[0]/Name : ...") have their '['
// escaped, since a '[' first on a line opens a section.
inline std::string elements(const std::string& lines) {
  std::string out;
  size_t at = 0;
  while (at < lines.size()) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(at, end - at);
    if (line.size() > 1 && line[0] == '[' && line.find("]/") != std::string::npos &&
        line.find("]/") < line.find('/'))
      line = "\\x5B" + line.substr(1);
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

// Loads `items` into the section (element lines escaped); the fixture's answer.
inline int32_t loadSection(const std::string& configuration, const std::string& section, const std::string& items) {
  return zr_config_load_text(("[" + configuration + "/" + section + "]\n" + elements(items)).c_str());
}

// Opens the section for reading, hands its reader to f and closes it again.
template <class F>
void withSection(const char* configuration, const char* section, F f) {
  kest::IConfigReader* r = configService().openForReading(configuration, section, 0);
  ASSERT_NE(r, nullptr) << configuration << "/" << section;
  f(*r);
  configService().closeSection(r);
}

// Walks the section it wraps, then reports the visit as failed.
class FailingVisitReader final : public kest::IConfigReader {
 public:
  explicit FailingVisitReader(kest::IConfigReader& inner) : inner_(inner) {}
  int32_t enterGroup(const char* path) override { return inner_.enterGroup(path); }
  int32_t nextGroup(const char* path) override { return inner_.nextGroup(path); }
  void leaveGroup() override { inner_.leaveGroup(); }
  int32_t deleteGroup(const char* path) override { return inner_.deleteGroup(path); }
  int32_t visit(kest::IConfigVisitor& visitor) override {
    inner_.visit(visitor);
    return static_cast<int32_t>(0xC0090001u);
  }
  kest::IConfigProperty& property(const char* name) override { return inner_.property(name); }

 private:
  kest::IConfigReader& inner_;
};

// The first text argument of every recorded event of that status, in order.
inline std::vector<std::string> loggedTexts(int32_t status) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < zr_diag_count(); ++i) {
    zr_diag_record r;
    if (!zr_diag_get(i, &r) || r.status != status) continue;
    std::string text;
    for (uint32_t a = 0; a < r.arg_count && a < ZR_DIAG_MAX_ARGS; ++a)
      if (r.args[a].kind == ZR_DIAG_ARG_TEXT && std::string(r.args[a].text) != "-") text = r.args[a].text;
    out.push_back(text);
  }
  return out;
}

}  // namespace vigilsvc
