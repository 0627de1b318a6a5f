// WHERE filters: compiling the logic text into a decision graph over its conditions and
// walking that graph for one row, so that skipped conditions are never fetched. Each
// node carries its comparison resolved at compile time (testOf_): a row value of the
// constant's numeric kind is compared inline with the node's comparator, everything
// else goes through the general comparison.
//
// Why a graph is enough: the program runs left to right, one frame per bracket level,
// and skips an element whose operator is AND while the frame's result is false, or OR
// while it is true. An element that is not skipped therefore always finds the frame's
// result at the one value that makes its operator pass the element's value through:
// after it, the frame's result is that value (a group's value, NOT applied, replaces
// the outer frame's result the same way). Where the program goes on, and with which
// result, thus depends only on the last value evaluated, never on the frames before it:
// each condition has one successor for true and one for false, found at compile time.
#include "kest/query/QueryFilter.hpp"
#include <cmath>
#include <cstring>

namespace kest {
namespace {

constexpr uint8_t kCondition = 128;
constexpr const char* kBlanks = " \t\n\v\f\r";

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
  likePrefix = o.likePrefix;
  likeFolded = o.likeFolded;
  likeLetters = o.likeLetters;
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
template <class T, class Equal>
bool orderedBoth(QueryFilter::Comparator comparator, T a, T b, bool comparable, Equal equal) {
  switch (comparator) {
    case QueryFilter::EQ: case QueryFilter::LIKE: return equal();
    case QueryFilter::NE: return !equal();
    case QueryFilter::GT: return comparable && a > b;
    case QueryFilter::LT: return comparable && a < b;
    case QueryFilter::GE: return !(comparable && a < b);
    case QueryFilter::LE: return !(comparable && a > b);
    default: return false;
  }
}

// Two values of one numeric kind (unsigned, signed, real): compare's answer, true in
// `done`; false in `done` for every other pair.
inline bool compareNumbers(QueryFilter::Comparator comparator, const QueryVariant& r, const QueryVariant& c,
                           bool& done) {
  done = r.kind() == c.kind();
  if (done) {
    switch (r.kind()) {
      case QueryVariant::KIND_UNSIGNED: {
        const uint32_t a = r.asUnsigned(), b = c.asUnsigned();
        return orderedBoth(comparator, a, b, a <= 2147483647u && b <= 2147483647u, [&] { return a == b; });
      }
      case QueryVariant::KIND_SIGNED:
        return orderedBoth(comparator, r.asSigned(), c.asSigned(), true,
                           [&] { return r.asSigned() == c.asSigned(); });
      case QueryVariant::KIND_REAL: {
        const double a = r.asReal(), b = c.asReal();
        return orderedBoth(comparator, a, b, !std::isnan(a) && !std::isnan(b),
                           [&] { return areFloatsEqual(a, b); });
      }
      default:
        break;
    }
  }
  done = false;
  return false;
}

// The tests a node makes (QueryFilter::testOf_): the general comparison, a process
// variable's, a LIKE prefix, or kTestNumber + 8 * k + comparator for a constant of the
// k-th numeric kind (unsigned, signed, real) compared with a row value of the same kind.
enum : uint8_t { kTestGeneral = 0, kTestPv = 1, kTestLikePrefix = 2, kTestNumber = 8 };
constexpr uint8_t numberTest(uint32_t kind, QueryFilter::Comparator comparator) {
  return static_cast<uint8_t>(kTestNumber + 8 * (kind - QueryVariant::KIND_UNSIGNED) + comparator);
}

// A row value of kind K against a constant of kind K: compareNumbers' answer for them,
// the comparator fixed where the node's test was chosen.
template <QueryVariant::Kind K, QueryFilter::Comparator C>
inline bool sameKind(const QueryVariant& r, const QueryVariant& c) {
  if (K == QueryVariant::KIND_UNSIGNED) {
    const uint32_t a = r.asUnsigned(), b = c.asUnsigned();
    return orderedBoth(C, a, b, a <= 2147483647u && b <= 2147483647u, [&] { return a == b; });
  }
  if (K == QueryVariant::KIND_SIGNED) {
    const int32_t a = r.asSigned(), b = c.asSigned();
    return orderedBoth(C, a, b, true, [&] { return a == b; });
  }
  const double a = r.asReal(), b = c.asReal();
  return orderedBoth(C, a, b, !std::isnan(a) && !std::isnan(b), [&] { return areFloatsEqual(a, b); });
}
}  // namespace

bool QueryFilter::compare(Comparator comparator, const QueryVariant& r, const QueryVariant& c) {
  bool done;
  const bool numbers = compareNumbers(comparator, r, c, done);
  if (done) return numbers;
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
    if (comparator == LIKE) {
      const size_t plain = c.text.find_first_of("*?");
      if (plain != std::string::npos && plain > 0 &&
          c.text.find_first_not_of('*', plain) == std::string::npos)
        c.likePrefix = static_cast<int32_t>(plain);
    }
    if (c.likePrefix >= 0) {
      c.likeFolded = c.text.substr(0, static_cast<size_t>(c.likePrefix));
      for (char& ch : c.likeFolded)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      for (const char ch : c.likeFolded) c.likeLetters.push_back(ch >= 'a' && ch <= 'z' ? '\x20' : '\0');
    }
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
    compile_();
    return true;
  }
  const bool valid = parseLogic_(text);
  compile_();
  return valid;
}

// Which operator and NOT apply to an element depends on the program only, never on a
// row: they are fixed here, so that a row's evaluation only keeps the results.
void QueryFilter::compile_() {
  struct Pending {
    char op;
    bool negate;
    size_t open;  // the group's opening step
  };
  llvm::SmallVector<Step, 16> steps;
  llvm::SmallVector<Pending, 8> levels;
  levels.push_back({' ', false, 0});
  for (const uint8_t b : program_) {
    Pending& cur = levels.back();
    if (b >= kCondition) {
      steps.push_back({Step::CONDITION, cur.op, cur.negate, static_cast<uint8_t>(b - kCondition), 0});
      cur.negate = false;
    } else if (b == '(') {
      steps.push_back({Step::OPEN, cur.op, cur.negate, 0, 0});
      levels.push_back({' ', false, steps.size() - 1});
    } else if (b == ')') {
      if (levels.size() < 2) continue;  // not produced by setLogic
      const size_t open = levels.back().open;
      levels.pop_back();
      Pending& outer = levels.back();
      steps.push_back({Step::CLOSE, outer.op, outer.negate, 0, 0});
      steps[open].next = static_cast<uint32_t>(steps.size());
      outer.negate = false;
    } else if (b == '!') {
      cur.negate = true;
    } else {
      cur.op = static_cast<char>(b);
    }
  }
  // A group left open (only in a program that failed) is passed over up to the end.
  for (size_t k = 1; k < levels.size(); ++k) steps[levels[k].open].next = static_cast<uint32_t>(steps.size());

  // From element i with the current frame's result r: the next condition that is not
  // skipped (its node), or the program's result at the end.
  const uint32_t size = static_cast<uint32_t>(steps.size());
  llvm::SmallVector<uint32_t, 16> nodeOf(size, kPass);
  nodes_.clear();
  for (uint32_t i = 0; i < size; ++i)
    if (steps[i].kind == Step::CONDITION) {
      nodeOf[i] = static_cast<uint32_t>(nodes_.size());
      nodes_.push_back(
          {steps[i].condition, steps[i].negate, testOf_(conditions_[steps[i].condition]), kPass, kPass});
    }
  auto reach = [&](uint32_t i, bool r) -> uint32_t {
    while (i < size) {
      const Step& s = steps[i];
      const bool skip = (s.op == '&' && !r) || (s.op == '|' && r);
      if (s.kind == Step::CONDITION) {
        if (!skip) return nodeOf[i];
        ++i;
      } else if (s.kind == Step::OPEN) {
        if (skip) {
          i = s.next;
        } else {
          r = true;
          ++i;
        }
      } else {  // CLOSE: the group's value becomes the outer frame's result
        r = r != s.negate;
        ++i;
      }
    }
    return r ? kPass : kFail;
  };
  start_ = reach(0, true);
  for (uint32_t i = 0; i < size; ++i)
    if (steps[i].kind == Step::CONDITION) {
      Node& n = nodes_[nodeOf[i]];
      n.onTrue = reach(i + 1, true);
      n.onFalse = reach(i + 1, false);
    }
}

uint8_t QueryFilter::testOf_(const QueryFilterCondition& c) {
  if (c.pv != nullptr) return kTestPv;
  if (c.likePrefix >= 0) return kTestLikePrefix;
  const uint32_t kind = c.value.kind();
  if (c.comparator == NONE || c.comparator > LIKE ||
      (kind != QueryVariant::KIND_UNSIGNED && kind != QueryVariant::KIND_SIGNED && kind != QueryVariant::KIND_REAL))
    return kTestGeneral;
  return numberTest(kind, c.comparator);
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

namespace {
// The row value against a LIKE constant of `n` plain characters and a trailing '*':
// what the general pattern match answers for it, folding case the same way.
// `folded` is the prefix with its letters folded beforehand.
// `letters` marks the prefix's letters: setting bit 0x20 folds exactly A-Z onto a-z
// among the characters that can equal a letter, and other characters compare as they are.
inline bool likePrefix(const QueryVariant& r, const char* folded, const char* letters, size_t n) {
  const char* text = r.getStringPtr();
  for (size_t k = 0; k < n; ++k)
    if ((text[k] | letters[k]) != folded[k]) return false;  // also at the text's end: no NUL in the prefix
  return true;
}
}  // namespace

// The decision graph over one row; fetch(c, i) gives the row value of condition i, c.
// The row cannot change the filter: its nodes and conditions are read from where they
// were before the row's calls.
template <class Fetch>
bool QueryFilter::evaluate_(Fetch&& fetch) const {
  const Node* const nodes = nodes_.data();
  const QueryFilterCondition* const conditions = conditions_.data();
  uint32_t n = start_;
  while (n < kFail) {
    const Node& x = nodes[n];
    const QueryFilterCondition& c = conditions[x.condition];
    const QueryVariant r = fetch(c, x.condition);
    bool v;
    switch (x.test) {
#define KT_QUERY_SAME_KIND(K, C)                                                \
  case numberTest(QueryVariant::K, C):                                           \
    v = r.kind() == QueryVariant::K ? sameKind<QueryVariant::K, C>(r, c.value) \
                                    : compare(C, r, c.value);                  \
    break;
#define KT_QUERY_SAME_KIND_ALL(K)                                                              \
  KT_QUERY_SAME_KIND(K, EQ) KT_QUERY_SAME_KIND(K, GT) KT_QUERY_SAME_KIND(K, GE)                \
  KT_QUERY_SAME_KIND(K, LT) KT_QUERY_SAME_KIND(K, LE) KT_QUERY_SAME_KIND(K, NE) \
  KT_QUERY_SAME_KIND(K, LIKE)
      KT_QUERY_SAME_KIND_ALL(KIND_UNSIGNED)
      KT_QUERY_SAME_KIND_ALL(KIND_SIGNED)
      KT_QUERY_SAME_KIND_ALL(KIND_REAL)
#undef KT_QUERY_SAME_KIND_ALL
#undef KT_QUERY_SAME_KIND
      case kTestLikePrefix:
        v = r.kind() == QueryVariant::KIND_TEXT
                ? likePrefix(r, c.likeFolded.data(), c.likeLetters.data(), c.likeFolded.size())
                : compare(c.comparator, r, c.value);
        break;
      case kTestPv:
        v = checkCondition_(c, r);
        break;
      default:
        v = compare(c.comparator, r, c.value);
        break;
    }
    v = v != x.negate;
    n = v ? x.onTrue : x.onFalse;
  }
  return n == kPass;
}

bool QueryFilter::check(IGetValue& row) {
  return evaluate_([&](const QueryFilterCondition& c, size_t) { return row.getValue(c.column.str()); });
}

bool QueryFilter::check(IGetValue& row, QueryColumnPositions& positions) {
  positions.bind(row);
  return evaluate_([&](const QueryFilterCondition&, size_t i) { return positions.condition(row, i); });
}


bool QueryFilter::checkCondition_(const QueryFilterCondition& condition, const QueryVariant& r) const {
  if (!condition.pv) {
    if (condition.likePrefix >= 0 && r.kind() == QueryVariant::KIND_TEXT)
      return likePrefix(r, condition.likeFolded.data(), condition.likeLetters.data(),
                        condition.likeFolded.size());
    return compare(condition.comparator, r, condition.value);
  }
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

QueryColumnPositions::QueryColumnPositions(const QueryFilter* filter,
                                           const llvm::SmallVectorImpl<llvm::StringRef>& columns) {
  if (filter)
    for (size_t i = 0; i < filter->conditionCount(); ++i) names_.push_back(filter->condition(i).column.str());
  conditions_ = names_.size();
  names_.append(columns.begin(), columns.end());
  positions_.assign(names_.size(), -1);
}

void QueryColumnPositions::resolve_(IQueryFilter::IGetValue& row) {
  for (size_t i = 0; i < names_.size(); ++i) positions_[i] = row.columnPosition(names_[i]);
  bound_ = true;
}

}  // namespace kest
