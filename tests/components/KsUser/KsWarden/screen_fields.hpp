// Writing and reading the text fields of a screen's connection structure as the HMI
// does: a WSTRING or STRING field filled with a text (cut to the field, the rest
// zeroed), and a WSTRING field read up to its zero unit.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include "KsWarden.h"

namespace wardentest {

template <size_t N>
void put(WCHAR_T (&field)[N], const std::u16string& s) {
  std::memset(field, 0, sizeof field);
  for (size_t i = 0; i < s.size() && i + 1 < N; ++i) field[i] = static_cast<WCHAR_T>(s[i]);
}
template <size_t N>
void put(char (&field)[N], const std::string& s) {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, s.c_str(), N - 1);
}
template <size_t N>
std::u16string get(const WCHAR_T (&field)[N]) {
  std::u16string s;
  for (size_t i = 0; i < N && field[i] != 0; ++i) s.push_back(static_cast<char16_t>(field[i]));
  return s;
}

}  // namespace wardentest
