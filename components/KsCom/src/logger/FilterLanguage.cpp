// Parsing and matching of the logger's filter language (see FilterLanguage.hpp).
// Texts are split without removing white space; numbers are whole decimal numbers in
// the sense of strtol with base 10 (leading white space and a sign allowed, the whole
// rest consumed), saturated to the 32-bit range.
#include "FilterLanguage.hpp"
#include <cctype>
#include <cstring>
#include "kest/Log.hpp"
#include "kest/Status.hpp"
#include "llvm/ADT/SmallVector.h"

namespace kest {

namespace {

constexpr unsigned kMaxPieces = 100;  // at most 99 cuts; the rest is the last piece

// The pieces are views into the given text, which must outlive them. There is at least one piece:
// an empty text gives one empty piece, and "a,,b" gives three with an empty middle. The hundredth
// piece keeps any further separators.
void split(llvm::StringRef text, char sep, llvm::SmallVectorImpl<llvm::StringRef>& out) {
  out.clear();
  while (out.size() + 1 < kMaxPieces) {
    size_t at = text.find(sep);
    if (at == llvm::StringRef::npos) break;
    out.push_back(text.substr(0, at));
    text = text.substr(at + 1);
  }
  out.push_back(text);
}

// strtol(text, &end, 10) with *end == NUL and at least one digit; the value saturated
// as strtol saturates a 32-bit long.
bool wholeNumber(llvm::StringRef text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t digits = i;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Growth stops once v is past 2^31, so the 64-bit value can't overflow, while the loop still
    // consumes the remaining digits for the end check. "99999999999" stops at 9999999999 and is
    // then cut to 2147483647.
    if (v <= 0x80000000LL) v = v * 10 + (text[i] - '0');
  }
  // Refuses an empty text, a lone sign and anything after the digits, so "12 " with a trailing
  // space is no number.
  if (i == digits || i != text.size()) return false;
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t fail(const char* message) {
  Log::error(Tavik::Pointer<IRegistry>(), "KsComLoggerUI", ksCOM_ERR_WRONG_FILTER_STRING, "%s", message);
  return ksCOM_ERR_WRONG_FILTER_STRING;
}

}  // namespace

bool FilterText::matches(const char* v) const {
  if (values_.empty()) return true;
  if (v == nullptr) return false;
  for (const std::string& x : values_)
    if (std::strcmp(x.c_str(), v) == 0) return true;
  return false;
}

bool FilterElements::matchFacility_(int32_t status) const {
  return facility.matches(Status(status).facilityByName());
}

int32_t ParseFilter::parse(FilterElements& elements, llvm::StringRef text) {
  elements.clear();
  llvm::SmallVector<llvm::StringRef, 8> criteria;
  // An empty text becomes one empty criterion, which is accepted and leaves the elements empty, so
  // everything passes.
  split(text, ',', criteria);
  for (llvm::StringRef c : criteria) {
    int32_t st = filterCriteriaEvaluation_(elements, c);
    if (st != 0) return st;
  }
  return 0;
}

int32_t ParseFilter::filterCriteriaEvaluation_(FilterElements& elements, llvm::StringRef criterion) {
  llvm::SmallVector<llvm::StringRef, 4> pieces;
  split(criterion, '=', pieces);
  if (pieces.size() > 2) return fail("expected (,) or (-) after value, found (=)");
  if (pieces.size() == 1) {
    llvm::StringRef name = pieces[0];
    // Lets a doubled or trailing comma through.
    if (name.empty()) return 0;
    int32_t ignored;
    if (wholeNumber(name, ignored)) return fail("single string without tag should be a component name and not a number");
    elements.component.add(name);
    return 0;
  }
  FilterElement* element = nullptr;
  // The comparison is exact and pieces keep their white space, so in "Facility=x, Severity=ERROR"
  // the second tag is " Severity" and is refused.
  for (FilterElement* e : elements.list) {
    if (e->compareTag(pieces[0])) {
      element = e;
      break;
    }
  }
  if (element == nullptr) return fail("tag name not valid");
  const llvm::StringRef value = pieces[1];
  // The type decides which cast is valid. Text values skip the range parsing, so a "-" in a
  // component name is kept.
  if (element->getType() == FilterElement::Text) {
    static_cast<FilterText*>(element)->add(value);
    return 0;
  }
  FilterNumber& number = *static_cast<FilterNumber*>(element);
  int32_t st = parsingRange_(number, value);
  // Returns both for a stored range (0) and for a failure already logged; only kNoRange goes on to
  // the single number.
  if (st != kNoRange) return st;
  int32_t v;
  if (!wholeNumber(value, v)) return fail("invalid value (not a number)");
  // Repeated tags collect: "StatusID=1,StatusID=2" passes either status.
  number.add(v);
  return 0;
}

int32_t ParseFilter::parsingRange_(FilterNumber& element, llvm::StringRef value) {
  // A leading "-" is the sign of the minimum, not the separator. "-5--1" is cut at index 2 into
  // "-5" and "-1", while "-5" alone has no further dash and is no range.
  const size_t from = (value.size() > 1 && value[0] == '-') ? 1 : 0;
  const size_t dash = value.find('-', from);
  if (dash == llvm::StringRef::npos) return kNoRange;
  const llvm::StringRef lo = value.substr(0, dash);
  const llvm::StringRef hi = value.substr(dash + 1);
  if (hi.empty()) return fail("invalid range, missing max value");
  int32_t minimum, maximum;
  if (lo.empty() || !wholeNumber(lo, minimum) || !wholeNumber(hi, maximum))
    return fail("invalid range, min or max is not a numbe");
  if (maximum < minimum) return fail("invalid range, min is grater than max");
  // An element holds one range, so a later one replaces the earlier. Equal bounds such as "5-5"
  // are accepted.
  element.setRange(minimum, maximum);
  return 0;
}

}  // namespace kest
