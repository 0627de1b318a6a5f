// What the recipe engine's tests share: a parameter writer that records its calls as
// text, file values and a reader that offers them, the diagnostic events logged since
// the fixture's reset, and the switch between a controller with and without the
// extended element information.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kest/pv/PvAccess.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace recipetest {

using namespace kest::KsRecipe;  // NOLINT: the tests speak the engine's names
using V = std::vector<std::string>;

// Each writer call as one line, e.g. addNamedInt32("[0]", "DINT", 3).
class RecordingWriter : public IParameterWriter {
 public:
  std::vector<std::string> calls;

  bool addNamedInt32(const char* n, const char* t, long v) override { return add("addNamedInt32", n, t, std::to_string(v)); }
  bool addNamedUInt32(const char* n, const char* t, unsigned long v) override {
    return add("addNamedUInt32", n, t, std::to_string(v));
  }
  bool addNamedBoolean(const char* n, const char* t, bool v) override { return add("addNamedBoolean", n, t, v ? "TRUE" : "FALSE"); }
  bool addNamedFloat(const char* n, const char* t, double v) override {
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return add("addNamedFloat", n, t, b);
  }
  bool addNamedString(const char* n, const char* t, const char* v) override {
    return add("addNamedString", n, t, "\"" + std::string(v) + "\"");
  }
  bool beginStructure(const char* n) override { return line("beginStructure(\"" + std::string(n) + "\")"); }
  bool endStructure() override { return line("endStructure"); }
  bool beginParameter(const char* n, const char* t) override {
    return line("beginParameter(\"" + std::string(n) + "\", \"" + t + "\")");
  }
  bool endParameter() override { return line("endParameter"); }

 private:
  bool line(std::string s) {
    calls.push_back(std::move(s));
    return true;
  }
  bool add(const char* op, const char* n, const char* t, const std::string& v) {
    return line(std::string(op) + "(\"" + n + "\", \"" + t + "\", " + v + ")");
  }
};

// One value of a file: every form it can be asked in (a form left unset refuses).
struct FileValue : IParameterValue {
  std::string name, type;
  bool hasInt = false, hasUint = false, hasBool = false, hasFloat = false, hasText = false;
  long i = 0;
  unsigned long u = 0;
  bool b = false;
  double d = 0;
  std::string text;

  static FileValue ofInt(const char* n, const char* t, long v) {
    FileValue f{n, t};
    f.hasInt = true, f.i = v;
    if (v >= 0) f.hasUint = true, f.u = static_cast<unsigned long>(v);
    return f;
  }
  static FileValue ofUint(const char* n, const char* t, unsigned long v) {
    FileValue f{n, t};
    f.hasUint = true, f.u = v;
    return f;
  }
  static FileValue ofFloat(const char* n, const char* t, double v) {
    FileValue f{n, t};
    f.hasFloat = true, f.d = v;
    return f;
  }
  static FileValue ofBool(const char* n, const char* t, bool v) {
    FileValue f{n, t};
    f.hasBool = true, f.b = v;
    return f;
  }
  static FileValue ofText(const char* n, const char* t, std::string v) {
    FileValue f{n, t};
    f.hasText = true, f.text = std::move(v);
    return f;
  }
  FileValue(std::string n = "", std::string t = "") : name(std::move(n)), type(std::move(t)) {}

  static constexpr int32_t kRefused = static_cast<int32_t>(0x8090089Au);
  kest::Status valueAsInt32(long* v) override { return hasInt ? (*v = i, 0) : kRefused; }
  kest::Status valueAsUInt32(unsigned long* v) override { return hasUint ? (*v = u, 0) : kRefused; }
  kest::Status valueAsBoolean(bool* v) override { return hasBool ? (*v = b, 0) : kRefused; }
  kest::Status valueAsFloat(double* v) override { return hasFloat ? (*v = d, 0) : kRefused; }
  kest::Status valueAsString(const char** v) override { return hasText ? (*v = text.c_str(), 0) : kRefused; }
};

// Offers its values (and failures) to whichever visitor traverses it.
struct ListReader : IParameterReader {
  std::vector<FileValue> values;
  std::vector<std::string> traversedTypes;
  void traverse(const char* typeName, IRecipeVisitor& visitor) override {
    traversedTypes.push_back(typeName);
    for (FileValue& v : values) visitor.visitValue(v.name.c_str(), v.type.c_str(), v);
  }
};

// A logged event: its status, who entered it, and its text arguments in order.
struct Logged {
  uint32_t status;
  std::string source;
  std::vector<std::string> texts;
};

inline std::vector<Logged> logged() {
  std::vector<Logged> out;
  zr_diag_record r;
  for (uint32_t i = 0; zr_diag_get(i, &r); ++i) {
    Logged l{static_cast<uint32_t>(r.status), r.source, {}};
    for (uint32_t a = 0; a < r.arg_count && a < ZR_DIAG_MAX_ARGS; ++a)
      if (r.args[a].kind == ZR_DIAG_ARG_TEXT) l.texts.push_back(r.args[a].text);
    out.push_back(std::move(l));
  }
  return out;
}

inline std::vector<uint32_t> loggedStatuses() {
  std::vector<uint32_t> s;
  for (const Logged& l : logged()) s.push_back(l.status);
  return s;
}

inline UDINT addr(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

// A fresh platform; `extended` FALSE takes the extended element information away.
inline void resetPlatform(bool extended = true) {
  zr_platform_reset();
  if (!extended) zr_pv_set_extended(FALSE);
  kest::Internal::PveiDelegateProvider::forgetResolvedForTest();
  zr_diag_clear();
}

// Test names of the suites that run on both kinds of controller (parameter: extended).
inline std::string controllerName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "ElementWalk" : "TreeWalk";
}

}  // namespace recipetest
