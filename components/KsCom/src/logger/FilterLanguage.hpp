// The logger's filter language: a text of criteria separated by "," ("Tag=value",
// "Tag=min-max" for the number tags, or a bare component name) parsed into the five
// filter elements "ErrorNumber", "StatusID", "Facility", "Severity" and "Component".
// The entry filter (which events enter the ring) and the search filter (which stored
// entries the screen shows) both parse with ParseFilter and match with these elements.
//
// A wrong text gives ksCOM_ERR_WRONG_FILTER_STRING and one log event (source "KsComLoggerUI") with the
// message of the first fault; the elements keep what the criteria before it put in.
#pragma once
#include <cstdint>
#include "KsCom.h"
#include <string>
#include <vector>
#include "llvm/ADT/StringRef.h"

namespace kest {

constexpr int32_t kNoRange = static_cast<int32_t>(0x40900640u);

class FilterElement {
 public:
  enum Type : uint32_t { Number = 0, Text = 1 };
  FilterElement(const char* tag, Type type) : tag_(tag), type_(type) {}
  virtual ~FilterElement() {}
  virtual Type getType() const { return type_; }
  // TRUE when `text` equals the tag exactly (case-sensitive).
  virtual bool compareTag(llvm::StringRef text) const { return text == tag_; }
  virtual void clear() = 0;

  const char* tag() const { return tag_; }
  bool range() const { return range_ != 0; }

 protected:
  uint8_t range_ = 0;
  const char* tag_;
  Type type_;
};

class FilterNumber final : public FilterElement {
 public:
  explicit FilterNumber(const char* tag) : FilterElement(tag, Number) {}
  void clear() override {
    values_.clear();
    range_ = 0;
    min_ = max_ = 0;
  }
  void add(int32_t v) { values_.push_back(v); }
  void setRange(int32_t lo, int32_t hi) {
    min_ = lo;
    max_ = hi;
    range_ = 1;
  }
  // Range (both bounds included) and list (membership) must both hold where set.
  bool matches(int32_t v) const {
    if (range_ && (v < min_ || v > max_)) return false;
    if (values_.empty()) return true;
    for (int32_t x : values_)
      if (x == v) return true;
    return false;
  }
  const std::vector<int32_t>& values() const { return values_; }
  int32_t minimum() const { return min_; }
  int32_t maximum() const { return max_; }

 private:
  std::vector<int32_t> values_;
  int32_t min_ = 0;
  int32_t max_ = 0;
};

class FilterText final : public FilterElement {
 public:
  explicit FilterText(const char* tag) : FilterElement(tag, Text) {}
  void clear() override {
    values_.clear();
    range_ = 0;
    forgetWords_();
  }
  void add(llvm::StringRef v) {
    values_.emplace_back(v.str());
    forgetWords_();
  }
  // An empty list lets everything pass; a null text passes only an empty list.
  bool matches(const char* v) const;
  // matches(word) for one of four fixed words (index 0..3, the same word for an index
  // every time), worked out once per word after each change of the list.
  bool matchesWord(uint32_t index, const char* word) const {
    int8_t& known = words_[index & 3u];
    if (known < 0) known = matches(word) ? 1 : 0;
    return known != 0;
  }
  bool empty() const { return values_.empty(); }
  const std::vector<std::string>& values() const { return values_; }

 private:
  void forgetWords_() {
    for (int8_t& w : words_) w = -1;
  }
  std::vector<std::string> values_;
  // Written by the thread that matches (the list is only changed while nobody matches).
  mutable int8_t words_[4] = {-1, -1, -1, -1};
};

// The five elements, always in this order.
struct FilterElements {
  FilterNumber errorNumber{"ErrorNumber"};
  FilterNumber statusId{"StatusID"};
  FilterText facility{"Facility"};
  FilterText severity{"Severity"};
  FilterText component{"Component"};

  FilterElement* list[5] = {&errorNumber, &statusId, &facility, &severity, &component};

  FilterElements() = default;
  FilterElements(const FilterElements&) = delete;
  FilterElements& operator=(const FilterElements&) = delete;

  void clear() {
    for (FilterElement* e : list) e->clear();
  }
  // "ErrorNumber", "StatusID", "Facility" and "Severity" of a status. Inline, as it runs
  // once per entry of a walk; a text element without values lets every word pass
  // without its word being named.
  bool matchStatus(int32_t status) const;

 private:
  bool matchFacility_(int32_t status) const;
};

// The severity word of bits 30-31: "SUCCESS", "INFORMATIONAL", "WARNING", "ERROR".
inline const char* severityWord(int32_t status) {
  static const char* const words[4] = {"SUCCESS", "INFORMATIONAL", "WARNING", "ERROR"};
  return words[static_cast<uint32_t>(status) >> 30];
}

inline bool FilterElements::matchStatus(int32_t status) const {
  const uint32_t word = static_cast<uint32_t>(status);
  return errorNumber.matches(static_cast<int32_t>(word & 0xFFFFu)) && statusId.matches(status) &&
         (facility.empty() || matchFacility_(status)) &&
         (severity.empty() || severity.matchesWord(word >> 30, severityWord(status)));
}

class ParseFilter {
 public:
  // Clears the elements and parses the whole text; 0 or the first failure.
  static int32_t parse(FilterElements& elements, llvm::StringRef text);
  // One criterion: 0, or ksCOM_ERR_WRONG_FILTER_STRING after a log event.
  static int32_t filterCriteriaEvaluation_(FilterElements& elements, llvm::StringRef criterion);
  // 0 when a range was set, 0x40900640 when the value is no range, ksCOM_ERR_WRONG_FILTER_STRING after a
  // log event.
  static int32_t parsingRange_(FilterNumber& element, llvm::StringRef value);
};

}  // namespace kest
