// The platform's tree writer and reader: what a service's dumpInfo writes to, what a
// faceplate handler writes its answer into and reads its query from. Elements nest;
// attributes belong to the element opened last.
#pragma once
#include <cstdint>

namespace kest {

class IDataWriter {
 public:
  virtual int32_t endElement() = 0;                                     // closes the innermost element
  virtual int32_t addAttribute(const char* name, const char* value) = 0;
  virtual int32_t beginElement(const char* name) = 0;                   // opens a child element
  virtual int32_t addAttributeInt(const char* name, int32_t value) = 0;
  virtual int32_t addAttributeUint(const char* name, uint32_t value) = 0;
  virtual ~IDataWriter() {}
};

class IDataReader {
 public:
  virtual bool exists() const = 0;  // whether a current element exists
  // The attribute's text, or `fallback` when the element or the attribute is missing.
  virtual const char* attribute(const char* name, const char* fallback) const = 0;
  virtual ~IDataReader() {}
};

}  // namespace kest
