// WHERE filters: compiling the logic text and evaluating the program for one row with
// a frame per bracket level, so that skipped conditions are never fetched.
#include "kest/query/QueryFilter.hpp"
#include <cmath>
#include <cstring>

namespace kest {
namespace {

constexpr uint8_t kCondition = 128;
constexpr const char* kBlanks = " \t\n\v\f\r";

struct Frame {
  bool result;
  bool notPending;
  char op;  // ' ', '&' or '|'
};

bool skips(const Frame& f) { return (f.op == '&' && !f.result) || (f.op == '|' && f.result); }

void combine(Frame& f, bool v) {
  if (f.notPending) v = !v;
  if (f.op == '&') f.result = f.result && v;
  else if (f.op == '|') f.result = f.result || v;
  else f.result = v;
}

// UTF-16 up to the terminating zero (at most `units` code units) into UTF-8; a lone
// surrogate becomes U+FFFD.
void wideToUtf8(const void* address, size_t units, llvm::SmallVectorImpl<char>& out) {
  auto unit = [address](size_t i) {
    uint16_t u;
    std::memcpy(&u, static_cast<const char*>(address) + 2 * i, 2);
    return u;
  };
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = unit(i);
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  out.push_back('\0');
}

}  // namespace

QueryFilter::QueryFilterCondition& QueryFilter::QueryFilterCondition::operator=(
    const QueryFilterCondition& o) {
  if (this == &o) return *this;
  column = o.column;
  comparator = o.comparator;
  text = o.text;
  pv = o.pv;
  value = o.value.kind() == QueryVariant::KIND_TEXT ? QueryVariant::fromText(text.c_str()) : o.value;
  return *this;
}

QueryFilter::Comparator QueryFilter::comparatorFromWord(llvm::StringRef word) {
  if (word == "eq") return EQ;
  if (word == "gt") return GT;
  if (word == "ge") return GE;
  if (word == "lt") return LT;
  if (word == "le") return LE;
  if (word == "ne") return NE;
  if (word == "LIKE") return LIKE;
  return NONE;
}

namespace {
// Two values of one numeric kind, compared as the general comparison compares them:
// an unsigned value above 2147483647 is neither smaller nor greater than another, a NaN
// neither smaller nor greater than anything, and LIKE between two numbers is equality.
template <class T>
bool orderedBoth(QueryFilter::Comparator comparator, T a, T b, bool comparable, bool equal) {
  switch (comparator) {
    case QueryFilter::EQ: case QueryFilter::LIKE: return equal;
    case QueryFilter::NE: return !equal;
    case QueryFilter::GT: return comparable && a > b;
    case QueryFilter::LT: return comparable && a < b;
    case QueryFilter::GE: return !(comparable && a < b);
    case QueryFilter::LE: return !(comparable && a > b);
    default: return false;
  }
}
}  // namespace

bool QueryFilter::compare(Comparator comparator, const QueryVariant& r, const QueryVariant& c) {
  if (r.kind() == c.kind()) {
    switch (r.kind()) {
      case QueryVariant::KIND_UNSIGNED: {
        const uint32_t a = r.asUnsigned(), b = c.asUnsigned();
        return orderedBoth(comparator, a, b, a <= 2147483647u && b <= 2147483647u, a == b);
      }
      case QueryVariant::KIND_SIGNED:
        return orderedBoth(comparator, r.asSigned(), c.asSigned(), true, r.asSigned() == c.asSigned());
      case QueryVariant::KIND_REAL: {
        const double a = r.asReal(), b = c.asReal();
        return orderedBoth(comparator, a, b, !std::isnan(a) && !std::isnan(b), areFloatsEqual(a, b));
      }
      default:
        break;
    }
  }
  switch (comparator) {
    case EQ: return r == c;
    case GT: return r > c;
    case GE: return !(r < c);
    case LT: return r < c;
    case LE: return !(r > c);
    case NE: return !(r == c);
    case LIKE: return r.like(c);
    default: return false;
  }
}

void QueryFilter::addCondition(llvm::StringRef column, QueryVariant value, Comparator comparator) {
  QueryFilterCondition c;
  c.column = column;
  c.comparator = comparator;
  if (value.kind() == QueryVariant::KIND_TEXT) {
    c.text = value.getStringPtr();
    c.value = QueryVariant::fromText(c.text.c_str());
  } else {
    c.value = value;
  }
  conditions_.push_back(c);  // the copy points its value at its own text
}

void QueryFilter::addPvCondition(llvm::StringRef column, QueryPvReference& pv, Comparator comparator) {
  QueryFilterCondition c;
  c.column = column;
  c.comparator = comparator;
  c.pv = &pv;
  conditions_.push_back(c);
}

bool QueryFilter::setLogic(llvm::StringRef logic) {
  program_.clear();
  if (conditions_.size() > kMaxConditions) return false;
  llvm::StringRef text = logic.trim(kBlanks);
  if (text.empty() || text == "AND" || text == "OR") {
    const uint8_t op = text == "OR" ? '|' : '&';
    for (size_t i = 0; i < conditions_.size(); ++i) {
      if (i) program_.push_back(op);
      program_.push_back(static_cast<uint8_t>(kCondition + i));
    }
    return true;
  }
  return parseLogic_(text);
}

bool QueryFilter::parseLogic_(llvm::StringRef text) {
  int depth = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == ' ') {
      ++i;
    } else if (ch == '#') {
      size_t j = i + 1;
      uint32_t n = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        n = n * 10 + static_cast<uint32_t>(text[j] - '0');
        if (n > kMaxConditions) n = kMaxConditions + 1;  // stays out of range
        ++j;
      }
      if (j == i + 1 || n < 1 || n > conditions_.size()) return false;
      program_.push_back(static_cast<uint8_t>(kCondition + n - 1));
      i = j;
    } else if (text.substr(i).startswith("AND")) {
      program_.push_back('&');
      i += 3;
    } else if (text.substr(i).startswith("OR")) {
      program_.push_back('|');
      i += 2;
    } else if (text.substr(i).startswith("NOT")) {
      program_.push_back('!');
      i += 3;
    } else if (ch == '(') {
      program_.push_back('(');
      ++depth;
      ++i;
    } else if (ch == ')') {
      if (depth == 0) return false;
      program_.push_back(')');
      --depth;
      ++i;
    } else {
      return false;
    }
  }
  return depth == 0;
}

bool QueryFilter::check(IGetValue& row) {
  llvm::SmallVector<Frame, 8> frames;
  frames.push_back({true, false, ' '});
  for (size_t i = 0; i < program_.size(); ++i) {
    const uint8_t b = program_[i];
    Frame& top = frames.back();
    if (b >= kCondition) {
      if (!skips(top)) combine(top, checkCondition_(conditions_[b - kCondition], row));
      top.notPending = false;
    } else if (b == '(') {
      if (skips(top)) {
        int depth = 1;
        while (depth > 0 && ++i < program_.size()) {
          if (program_[i] == '(') ++depth;
          else if (program_[i] == ')') --depth;
        }
        top.notPending = false;
      } else {
        frames.push_back({true, false, ' '});
      }
    } else if (b == ')') {
      if (frames.size() < 2) continue;  // not produced by setLogic
      const bool v = top.result;
      frames.pop_back();
      combine(frames.back(), v);
      frames.back().notPending = false;
    } else if (b == '!') {
      top.notPending = true;
    } else {
      top.op = static_cast<char>(b);
    }
  }
  return frames.back().result;
}

bool QueryFilter::checkCondition_(const QueryFilterCondition& condition, IGetValue& row) const {
  const QueryVariant r = row.getValue(condition.column.str());
  if (!condition.pv) return compare(condition.comparator, r, condition.value);
  const QueryPvReference& pv = *condition.pv;
  if (!pv.valid()) return true;
  const void* address = pv.address();
  QueryVariant c;
  if (pv.type() == ZR_IEC_WSTRING) {
    llvm::SmallString<100> utf8;
    if (address) wideToUtf8(address, pv.size() / 2, utf8);
    else utf8.push_back('\0');
    c = QueryVariant::fromText(utf8.data());
    return compare(condition.comparator, r, c);
  }
  if (address) c.assign(pv.type(), address);
  return compare(condition.comparator, r, c);
}

}  // namespace kest
