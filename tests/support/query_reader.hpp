// A request's query as the faceplate handlers read it: one element whose "Value"
// attribute is the query text, or no element at all (null).
#pragma once
#include <cstring>
#include "kest/platform/IDataWriter.hpp"

namespace zrtest {

class QueryReader final : public kest::IDataReader {
 public:
  explicit QueryReader(const char* value) : value_(value) {}
  bool exists() const override { return value_ != nullptr; }
  const char* attribute(const char* name, const char* fallback) const override {
    return value_ != nullptr && std::strcmp(name, "Value") == 0 ? value_ : fallback;
  }

 private:
  const char* value_;
};

}  // namespace zrtest
