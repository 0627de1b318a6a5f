/* The XML data service "kest.Com.XML" (C++ only): documents of named nodes with named
 * text attributes, created with a root name, written through a writing cursor, read
 * through a reading cursor or walked with a visitor, and loaded from or saved to a file
 * on a file device or a storage stream.
 *
 * Found like every service: communication-service findService("kest.Com.XML",
 * 0x300001), then the cast to kest::IDataService (or kest::IDataServiceV1). Documents are
 * counted objects: a Tavik::Pointer holds one, the last release destroys it.
 *
 * Files: (file, device) names a file on a device of the file library (zr/file.h); a name
 * that would leave the device's folder is refused there and answered with
 * 0xC0000000 | FILE_ERR_INVALID_PATH. A save writes a temporary file next to the target
 * and renames it into place only when everything was written, so a failed save leaves
 * the earlier file as it was. File errors are answered as 0xC0000000 | the file
 * library's number. File calls wait for the file library: use them in background jobs.
 *
 * Text form: UTF-8, an XML declaration, two spaces of indentation per level; a document
 * with elements deeper than 64 levels is written as it is, without declaration, line
 * breaks or indentation (which would grow with the square of the depth). Typed
 * attributes are written as decimal numbers, floating point with 17 significant digits
 * ("%.17g"), Booleans as "true"/"false"; typed reads accept the same and, for Booleans,
 * also "1"/"0". Anything else is a conversion failure: the default is answered and the
 * cursor's validator, when there is one, is told with the action
 * IDataValidator::kConversion (7), whichever the type read, the status ZR_XML_ERR_PARSE
 * and the attribute's name.
 *
 * Read texts (file, stream or memory) are UTF-8, or UTF-16/UTF-32, told by a NUL among
 * their first four bytes (as a byte-order mark or an ASCII character brings). In a UTF-8
 * text the first NUL byte ends the text: what follows it, such as the zero padding that
 * a block cipher leaves after the root element, is not read and not counted in size().
 * A NUL inside the root element therefore leaves it unclosed (ZR_XML_ERR_PARSE).
 *
 * Visitor walk: starts inside the cursor's current node (the root for IData::visit): for
 * every child node in document order enterNode(name); on TRUE the child's attributes in
 * document order (value), then its children the same way; then, descended or not,
 * leaveNode() (every enterNode has its leaveNode). enterNode answering FALSE passes the
 * node over; a FALSE answer of value or leaveNode stops the walk with ZR_XML_STOPPED.
 *
 * Size: a load takes at most ZR_XML_MAX_TEXT bytes of text (file, stream or memory); a
 * longer text is answered with ZR_XML_ERR_TOO_LONG (the file library's "no space") before
 * it is read, and the document stays as it was. No call lets an exception out: running
 * out of memory is answered with ZR_XML_ERR_REFUSED.
 *
 * Fault points: "xml.create" (no document), "xml.load" and "xml.save" (answer
 * ZR_XML_ERR_REFUSED before touching the file or stream). */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/xml.h. */
#ifndef ZR_XML_H
#define ZR_XML_H
#include <cstdint>
#include <string>
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IObject.hpp"
#include "kest/platform/IService.hpp"
#include "kest/platform/Pointer.hpp"
#include "zr/types.h"

/* Statuses of the XML service. */
#define ZR_XML_STOPPED       ((int32_t)0x4090060D) /* a visitor's FALSE answer stopped the walk */
#define ZR_XML_ERR_ARG       ((int32_t)0xC09006E1) /* null or empty argument */
#define ZR_XML_ERR_PARSE     ((int32_t)0xC09006E2) /* the text is no well-formed XML document */
#define ZR_XML_ERR_NODE      ((int32_t)0xC09006E3) /* no current node (cursor at the end, root left) */
#define ZR_XML_ERR_REFUSED   ((int32_t)0xC09006E4) /* refused (fault point armed, out of memory) */
#define ZR_XML_FILE_ERROR(n) ((int32_t)(0xC0000000u | (uint32_t)(n)))
#define ZR_XML_ERR_TOO_LONG  ZR_XML_FILE_ERROR(20711u) /* FILE_ERR_NO_SPACE: text over the limit */
#define ZR_XML_MAX_TEXT      (32ul * 1024ul * 1024ul)  /* longest text a load takes, in bytes */

namespace kest {

// A value handed to a visitor: the attribute's text with typed views.
class IDataValue {
 public:
  virtual const char* asText(const char* fallback) const = 0;
  virtual int32_t asInt32(int32_t fallback) const = 0;
  virtual uint32_t asUint32(uint32_t fallback) const = 0;
  virtual double asDouble(double fallback) const = 0;
  virtual bool asBool(bool fallback) const = 0;
  virtual ~IDataValue() {}
};

class IDataVisitor {
 public:
  virtual ~IDataVisitor() {}
  virtual bool enterNode(const char* name) = 0;  // TRUE: descend into the node
  virtual bool leaveNode() = 0;                  // TRUE: go on
  virtual bool value(const char* name, const IDataValue& value) = 0;  // TRUE: go on
};

// Told by a reading cursor when a typed read cannot convert an attribute's text.
class IDataValidator {
 public:
  enum Action : uint32_t { kConversion = 7 };  // every typed read reports this one action
  virtual void error(uint32_t action, int32_t status, const char* text) = 0;
  virtual ~IDataValidator() {}
};

// The writing cursor: beginElement adds a child node to the current one and moves into
// it, endElement moves back (ZR_XML_ERR_NODE at the root); attributes go to the current
// node (a second attribute of the same name replaces the first).
class IDataNodeWriter : public IDataWriter {
 public:
  virtual int32_t addAttributeDouble(const char* name, double value) = 0;
  virtual int32_t addAttributeBool(const char* name, bool value) = 0;
};

// The reading cursor. exists() tells whether it stands on a node; moves that find
// nothing answer FALSE and leave the cursor where it was.
class IDataNodeReader : public IDataReader {
 public:
  virtual void toRoot() = 0;
  virtual bool toChild(const char* name) = 0;  // first child of that name
  virtual bool toFirstChild() = 0;
  virtual bool toNextSibling() = 0;
  virtual bool toParent() = 0;                 // FALSE at the root
  virtual const char* nodeName() const = 0;    // "" without a node
  virtual bool hasAttribute(const char* name) const = 0;
  virtual int32_t attributeInt32(const char* name, int32_t fallback) const = 0;
  virtual uint32_t attributeUint32(const char* name, uint32_t fallback) const = 0;
  virtual double attributeDouble(const char* name, double fallback) const = 0;
  virtual bool attributeBool(const char* name, bool fallback) const = 0;
  virtual int32_t visit(IDataVisitor& visitor) = 0;  // the walk inside the current node
};

// A sink for a document's text (used by save into a stream).
class IDataTextSink {
 public:
  virtual void put(const void* data, unsigned long length) = 0;
  virtual ~IDataTextSink() {}
};

// A document. Its writing and reading cursor belong to it and live as long as it does.
class IData : public Tavik::IObject {
 public:
  virtual int32_t init() = 0;  // empties the document; the root keeps its name
  virtual int32_t load(const char* file, const char* device) = 0;
  virtual int32_t save(const char* file, const char* device) = 0;
  // Parses `length` bytes of XML text; on failure the document stays as it was.
  virtual int32_t loadText(const char* text, unsigned long length) = 0;
  virtual int32_t saveText(IDataTextSink& sink) = 0;
  virtual uint32_t size() const = 0;        // bytes of the text last loaded or saved
  virtual int32_t finalCheck() const = 0;   // status of the last load or save
  virtual const char* rootName() const = 0;
  virtual IDataNodeWriter& writer() = 0;    // the writing cursor, at the root
  // The reading cursor, moved to the root; typed-read failures go to `validator`.
  virtual IDataNodeReader& cursor(IDataValidator* validator) = 0;
  virtual int32_t visit(IDataVisitor& visitor) = 0;  // the walk inside the root

  // Load from and save into a storage stream (any class with the storage streams'
  // read(const void**, unsigned long*) -> bool end / write(const void*, unsigned long)).
  // The stream is read to its end; a save does not flush the stream.
  template <class InStream>
  int32_t load(InStream& in) {
    std::string text;
    const void* block = nullptr;
    unsigned long length = 0;
    while (!in.read(&block, &length)) {
      if (block == nullptr || length == 0) continue;
      if (length > ZR_XML_MAX_TEXT - text.size()) return ZR_XML_ERR_TOO_LONG;
      text.append(static_cast<const char*>(block), length);
    }
    return loadText(text.data(), static_cast<unsigned long>(text.size()));
  }
  template <class OutStream>
  int32_t save(OutStream& out) {
    struct Sink final : IDataTextSink {
      explicit Sink(OutStream& o) : out(o) {}
      void put(const void* data, unsigned long length) override { out.write(data, length); }
      OutStream& out;
    } sink(out);
    return saveText(sink);
  }
};

class IDataService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xA086CCE6u};
  // A new empty document whose root node is named `root` (null or "": "Data"); `out`
  // stays empty when none can be created. 0 or a negative status.
  virtual int32_t create(Tavik::Pointer<IData>& out, const char* root) = 0;
};

// The earlier interface of the same service; the service answers for both.
class IDataServiceV1 : public IDataService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x8D5BA6CDu};
};

}  // namespace kest


#endif
