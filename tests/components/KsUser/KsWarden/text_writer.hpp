// A reply writer for the faceplate tests: the answer as text, "(Tag a=v ...)" per
// element with its children inside, and helpers that count and pick parts of it.
#pragma once
#include <string>
#include <vector>
#include "kest/platform/IDataWriter.hpp"

namespace wardentest {

class TextWriter final : public kest::IDataWriter {
 public:
  int32_t beginElement(const char* name) override {
    text += "(";
    text += name;
    return 0;
  }
  int32_t addAttribute(const char* name, const char* value) override {
    text += " ";
    text += name;
    text += "=";
    text += value;
    return 0;
  }
  int32_t endElement() override {
    text += ")";
    return 0;
  }
  int32_t addAttributeInt(const char* name, int32_t value) override {
    return addAttribute(name, std::to_string(value).c_str());
  }
  int32_t addAttributeUint(const char* name, uint32_t value) override {
    return addAttribute(name, std::to_string(value).c_str());
  }
  std::string text;
};

inline size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The IDs of the top-level elements of an answer.
inline std::vector<std::string> topIds(const std::string& text) {
  std::vector<std::string> ids;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      if (depth++ == 0 && text.compare(i, 12, "(Element ID=") == 0) {
        size_t end = text.find_first_of(" ()", i + 12);
        ids.push_back(text.substr(i + 12, end - i - 12));
      }
    } else if (text[i] == ')') {
      --depth;
    }
  }
  return ids;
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
