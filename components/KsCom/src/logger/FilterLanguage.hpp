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
  bool matches(int32_t v) const;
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
  }
  void add(llvm::StringRef v) { values_.emplace_back(v.str()); }
  // An empty list lets everything pass; a null text passes only an empty list.
  bool matches(const char* v) const;
  bool empty() const { return values_.empty(); }
  const std::vector<std::string>& values() const { return values_; }

 private:
  std::vector<std::string> values_;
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
  // "ErrorNumber", "StatusID", "Facility" and "Severity" of a status.
  bool matchStatus(int32_t status) const;
};

// The severity word of bits 30-31: "SUCCESS", "INFORMATIONAL", "WARNING", "ERROR".
const char* severityWord(int32_t status);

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
