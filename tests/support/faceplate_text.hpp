// A faceplate answer as text, for tests of the blocks' faceplate handlers: the data
// writer writes "(Name a=v ...)" per element, children inside, and `topIds` lists the
// IDs of the answer's top-level elements.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "kest/platform/IDataWriter.hpp"

namespace zrtest {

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

}  // namespace zrtest
