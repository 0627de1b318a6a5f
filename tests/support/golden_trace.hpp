// A trace compared with its golden file: `dir`/`name`.txt holds the trace a scenario
// wrote when it was last checked by hand; the test fails at the first line that differs.
// With MC_GOLDEN_REGEN=1 in the environment the file is written anew instead.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace mctest {

inline void golden(const std::string& dir, const std::string& name, const std::string& trace) {
  const std::string path = dir + "/" + name + ".txt";
  if (std::getenv("MC_GOLDEN_REGEN")) {
    std::ofstream(path) << trace;
    return;
  }
  std::ifstream f(path);
  ASSERT_TRUE(f.good()) << path << " (written with MC_GOLDEN_REGEN=1)";
  std::stringstream want;
  want << f.rdbuf();
  if (want.str() == trace) return;
  std::istringstream a(want.str()), b(trace);
  std::string la, lb;
  int line = 0;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  FAIL() << name << ": differs at line " << line + 1 << "\n want " << la << "\n got  " << lb;
}

}  // namespace mctest
