// The documents of the XML data service (zr/xml.h): a pugixml tree with one root
// element, a writing cursor, a reading cursor, the visitor walk, text conversions and
// the file transfer through the file library.
#pragma once
#include <pugixml.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include "zr/xml.h"

namespace zr::xml {

// XML names as the writer accepts them: a letter, '_' or a non-ASCII byte first, then
// also digits, '-', '.' and ':'.
bool validName(const char* name);

// Typed conversions of attribute texts; false when the text is not of that type.
bool toInt32(const char* text, int32_t& out);
bool toUint32(const char* text, uint32_t& out);
bool toDouble(const char* text, double& out);
bool toBool(const char* text, bool& out);

// The walk inside `start` (see zr/xml.h); iterative, so deep documents cannot exhaust
// the stack.
int32_t walk(pugi::xml_node start, kest::IDataVisitor& visitor);

class Writer final : public kest::IDataNodeWriter {
 public:
  void reset(pugi::xml_node root) { root_ = root; cur_ = root; }
  int32_t endElement() override;
  int32_t addAttribute(const char* name, const char* value) override;
  int32_t beginElement(const char* name) override;
  int32_t addAttributeInt(const char* name, int32_t value) override;
  int32_t addAttributeUint(const char* name, uint32_t value) override;
  int32_t addAttributeDouble(const char* name, double value) override;
  int32_t addAttributeBool(const char* name, bool value) override;

 private:
  pugi::xml_node root_;
  pugi::xml_node cur_;
};

class Reader final : public kest::IDataNodeReader {
 public:
  void reset(pugi::xml_node root, kest::IDataValidator* validator) {
    root_ = root; cur_ = root; validator_ = validator;
  }
  bool exists() const override { return !cur_.empty(); }
  const char* attribute(const char* name, const char* fallback) const override;
  void toRoot() override { cur_ = root_; }
  bool toChild(const char* name) override;
  bool toFirstChild() override;
  bool toNextSibling() override;
  bool toParent() override;
  const char* nodeName() const override { return cur_.empty() ? "" : cur_.name(); }
  bool hasAttribute(const char* name) const override;
  int32_t attributeInt32(const char* name, int32_t fallback) const override;
  uint32_t attributeUint32(const char* name, uint32_t fallback) const override;
  double attributeDouble(const char* name, double fallback) const override;
  bool attributeBool(const char* name, bool fallback) const override;
  int32_t visit(kest::IDataVisitor& visitor) override;

 private:
  const char* text(const char* name) const;  // null when missing
  void fail(const char* name) const;  // a conversion failure, told to the validator
  pugi::xml_node root_;
  pugi::xml_node cur_;
  kest::IDataValidator* validator_ = nullptr;
};

class Document final : public kest::IData {
 public:
  explicit Document(const char* root);
  ~Document() override;
  bool valid() const { return static_cast<bool>(root_); }

  int32_t acquire() override { return count_.fetch_add(1) + 1; }
  int32_t release() override;

  int32_t init() override;
  int32_t load(const char* file, const char* device) override;
  int32_t save(const char* file, const char* device) override;
  int32_t loadText(const char* text, unsigned long length) override;
  int32_t saveText(kest::IDataTextSink& sink) override;
  uint32_t size() const override { return size_; }
  int32_t finalCheck() const override { return last_; }
  const char* rootName() const override { return root_.name(); }
  kest::IDataNodeWriter& writer() override;
  kest::IDataNodeReader& cursor(kest::IDataValidator* validator) override;
  int32_t visit(kest::IDataVisitor& visitor) override { return walk(root_, visitor); }

  static uint32_t live();

 private:
  void adopt(std::unique_ptr<pugi::xml_document> doc);
  // The operations themselves; the public ones answer their exceptions with a status.
  int32_t parse(const char* text, unsigned long length);
  int32_t write(kest::IDataTextSink& sink);
  int32_t clear();
  std::atomic<int32_t> count_{0};
  std::unique_ptr<pugi::xml_document> doc_;
  pugi::xml_node root_;
  Writer writer_;
  Reader reader_;
  uint32_t size_ = 0;
  int32_t last_ = 0;
};

// File transfer through the file library (busy answers are polled).
int32_t readFile(const char* file, const char* device, std::string& out);
int32_t writeFile(const char* file, const char* device, const std::string& text);

}  // namespace zr::xml
