// The name of a table case as a test name: its `name` with every character that is not
// a letter or digit replaced by '_'.
#pragma once
#include <gtest/gtest.h>
#include <cctype>
#include <string>

namespace mctest {

struct CaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& i) const {
    std::string n = i.param.name;
    for (char& c : n)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
  }
};

}  // namespace mctest
