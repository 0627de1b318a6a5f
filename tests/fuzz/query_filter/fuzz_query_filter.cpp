// Fuzzes the query filter and its values. The input holds up to eight conditions (a
// column of four, a comparator, a value of any kind: a text, a number, a time stamp),
// then after a NUL the logic text. A logic that compiles names only conditions that
// exist; checking rows of every kind asks only for the conditions' columns, gives the
// same answer twice, and "AND" and "OR" agree with every and any condition. Every value
// converts to text and to numbers without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "kest/query/QueryFilter.hpp"

namespace {

using kest::QueryFilter;
using kest::QueryVariant;

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  uint8_t byte() { return p < end ? *p++ : 0; }
  uint32_t word() { return byte() | byte() << 8 | byte() << 16 | static_cast<uint32_t>(byte()) << 24; }
};

QueryVariant value(Reader& r, std::vector<std::string>& texts) {
  switch (r.byte() % 6) {
    case 0: {
      const size_t n = r.byte() % 12;
      std::string t;
      for (size_t i = 0; i < n; ++i) t += static_cast<char>(r.byte() | 1);
      texts.push_back(t);
      return QueryVariant::fromText(texts.back().c_str());
    }
    case 1: return QueryVariant::fromUnsigned(r.word());
    case 2: return QueryVariant::fromSigned(static_cast<int32_t>(r.word()));
    case 3: {
      uint64_t bits = r.word() | static_cast<uint64_t>(r.word()) << 32;
      double d;
      std::memcpy(&d, &bits, 8);
      return QueryVariant::fromReal(d);
    }
    case 4: return QueryVariant::fromTimeStamp(r.word(), static_cast<int16_t>(r.word()), static_cast<int16_t>(r.word()), r.byte() & 1);
    default: return QueryVariant();
  }
}

const char* const kColumns[] = {"a", "b", "Name", "Time"};

class Row final : public kest::IQueryFilter::IGetValue {
 public:
  Row(const QueryVariant* values, const std::vector<std::string>& allowed) : values_(values), allowed_(allowed) {}
  QueryVariant getValue(llvm::StringRef column) override {
    bool known = false;
    for (const std::string& a : allowed_) known = known || column == a;
    if (!known) std::abort();  // only the conditions' columns are asked for
    ++asked;
    for (size_t i = 0; i < 4; ++i)
      if (column == kColumns[i]) return values_[i];
    return QueryVariant();
  }
  unsigned asked = 0;

 private:
  const QueryVariant* values_;
  const std::vector<std::string>& allowed_;
};

void exercise(const QueryVariant& v, const QueryVariant& other) {
  llvm::SmallString<64> s;
  v.getAsString(s);
  double d;
  long l;
  unsigned long u;
  (void)v.tryGetAsDouble(d);
  (void)v.tryGetAsInt32(l);
  (void)v.tryGetAsUint32(u);
  (void)v.like(other);
  for (uint32_t c = QueryFilter::NONE; c <= QueryFilter::LIKE; ++c)
    (void)QueryFilter::compare(static_cast<QueryFilter::Comparator>(c), v, other);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const uint8_t* logicStart = nul ? nul + 1 : data + size;
  Reader r{data, nul ? nul : data + size};
  std::vector<std::string> texts;
  texts.reserve(64);  // the text constants stay where they are
  QueryFilter all, any, logic;
  std::vector<std::string> columns;
  const size_t n = r.byte() % 9;
  for (size_t i = 0; i < n; ++i) {
    const char* column = kColumns[r.byte() % 4];
    const auto comparator = static_cast<QueryFilter::Comparator>(r.byte() % 8);
    const QueryVariant v = value(r, texts);
    for (QueryFilter* f : {&all, &any, &logic}) f->addCondition(column, v, comparator);
    columns.push_back(column);
  }
  QueryVariant row[4];
  for (QueryVariant& v : row) v = value(r, texts);
  for (const QueryVariant& v : row) exercise(v, row[0]);

  if (!all.setLogic("AND") || !any.setLogic("OR")) std::abort();
  const std::string logicText(reinterpret_cast<const char*>(logicStart), data + size - logicStart);
  const bool compiled = logic.setLogic(logicText);
  Row a(row, columns), b(row, columns);
  const bool everyOne = all.check(a), anyOne = any.check(b);
  // AND and OR against the conditions one by one.
  bool every = true, some = false;
  for (size_t i = 0; i < n; ++i) {
    QueryFilter one;
    one.addCondition(columns[i], all.condition(i).value, all.condition(i).comparator);
    if (!one.setLogic("")) std::abort();
    Row c(row, columns);
    const bool passes = one.check(c);
    every = every && passes;
    some = some || passes;
  }
  if (everyOne != every || (n > 0 && anyOne != some)) std::abort();
  if (compiled) {
    Row c(row, columns), d(row, columns);
    if (logic.check(c) != logic.check(d)) std::abort();
  }
  return 0;
}
