// Helpers of the faceplate tests over the shared text writer (faceplate_text.hpp):
// counting a part of an answer and picking one of its top-level elements.
#pragma once
#include <string>
#include <vector>
#include "faceplate_text.hpp"

namespace wardentest {

using zrtest::TextWriter;
using zrtest::topIds;

inline size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The top-level element whose ID is `id`, with its children ("" when none).
inline std::string element(const std::string& text, const std::string& id) {
  const std::string head = "(Element ID=" + id + " ";
  const std::string head2 = "(Element ID=" + id + ")";
  size_t at = text.find(head);
  if (at == std::string::npos) at = text.find(head2);
  if (at == std::string::npos) return "";
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(at, i - at + 1);
  }
  return "";
}

}  // namespace wardentest
