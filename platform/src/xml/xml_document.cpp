// The XML service's documents: cursors, conversions, the visitor walk and text I/O.
#include "xml_document.hpp"
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>
#include "zr/sim/fault.h"

namespace zr::xml {

namespace {

// Wraps a pugixml tree with a writing cursor, a reading cursor, a visitor walk, text conversions
// and text and file I/O. Document owns the tree; Writer and Reader only hold node handles into it,
// so adopt replaces the tree and resets both cursors in one place. A load builds a separate tree
// and adopts it only after its checks, so a refused text leaves the old content. Load, save and
// init run inside guarded, and their status is also kept in last_. This atomic counts the living
// documents.
std::atomic<uint32_t> g_live{0};

bool nameStart(unsigned char c) {
  // Bytes from 0x80 on are accepted, so names with non-ASCII UTF-8 letters pass without being
  // decoded. A ':' is allowed only after the first character.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool nameChar(unsigned char c) {
  return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// Skips text, comments and other nodes. Without a child element it returns a null handle, which
// tests false.
pugi::xml_node firstElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return pugi::xml_node();
}
pugi::xml_node nextElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.next_sibling(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return pugi::xml_node();
}

// The length of a read text: a UTF-8 text ends at its first NUL byte (a cipher's zero
// padding after the root element). A NUL among the first four bytes marks UTF-16 or
// UTF-32 (their byte-order marks and ASCII characters hold NULs), read whole; no UTF-8
// root element is that short.
unsigned long textLength(const char* text, unsigned long length) {
  // The length test comes first because memchr reads four bytes. "<a/>" followed by three NULs has
  // length 7 and is cut to 4.
  if (length <= 4 || std::memchr(text, '\0', 4) != nullptr) return length;
  const void* nul = std::memchr(text, '\0', length);
  return nul != nullptr ? static_cast<unsigned long>(static_cast<const char*>(nul) - text) : length;
}

// Surrounding blanks are allowed around numbers; nothing else may follow them.
bool onlyBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return *p == '\0';
}

// Keeps the pointer and makes no copy, so it is valid only while the attribute's text is. A failed
// conversion gives the fallback without reporting it, unlike Reader.
class TextValue final : public kest::IDataValue {
 public:
  explicit TextValue(const char* text) : text_(text) {}
  const char* asText(const char* fallback) const override { return text_ != nullptr ? text_ : fallback; }
  int32_t asInt32(int32_t fallback) const override {
    int32_t v; return toInt32(text_, v) ? v : fallback;
  }
  uint32_t asUint32(uint32_t fallback) const override {
    uint32_t v; return toUint32(text_, v) ? v : fallback;
  }
  double asDouble(double fallback) const override {
    double v; return toDouble(text_, v) ? v : fallback;
  }
  bool asBool(bool fallback) const override {
    bool v; return toBool(text_, v) ? v : fallback;
  }

 private:
  const char* text_;
};

}  // namespace

bool validName(const char* name) {
  // An empty name fails here too, since its NUL is no start character.
  if (name == nullptr || !nameStart(static_cast<unsigned char>(*name))) return false;
  for (const char* p = name + 1; *p != '\0'; ++p)
    if (!nameChar(static_cast<unsigned char>(*p))) return false;
  return true;
}

// Accepts blanks on both sides, so " 12 " gives 12, while "", "12a" and "2147483648" are refused.
// `out` is written only on success.
bool toInt32(const char* text, int32_t& out) {
  if (text == nullptr) return false;
  // strtoll sets errno on overflow but does not clear it, so an older error would otherwise look
  // like one of this call.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (end == text || errno != 0 || !onlyBlanks(end) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool toUint32(const char* text, uint32_t& out) {
  if (text == nullptr) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // strtoull takes a minus sign and wraps the value: "-18446744073709551615" would come out as 1.
  // So the sign is refused before the conversion.
  if (*p == '-') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(p, &end, 10);
  if (end == p || errno != 0 || !onlyBlanks(end) || v > UINT32_MAX) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool toDouble(const char* text, double& out) {
  if (text == nullptr) return false;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text || !onlyBlanks(end)) return false;
  out = v;
  return true;
}

// Compares exactly: "TRUE" and " 1" are refused. The words match what addAttributeBool writes.
bool toBool(const char* text, bool& out) {
  if (text == nullptr) return false;
  if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) { out = true; return true; }
  if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0) { out = false; return true; }
  return false;
}

// Reports the elements below `start`, not `start` itself. For <r><a x="1"><b/></a><c/></r> from r
// the calls are enter a, value x, enter b, leave b, leave a, enter c, leave c. The explicit stack
// keeps deep documents from using up the call stack.
int32_t walk(pugi::xml_node start, kest::IDataVisitor& visitor) {
  if (!start) return ZR_XML_ERR_NODE;
  std::vector<pugi::xml_node> open;  // nodes descended into, innermost last
  pugi::xml_node n = firstElement(start);
  for (;;) {
    // A null handle means the current row of siblings is finished: its parent is left and the walk
    // goes on behind that parent. With nothing open the walk is complete.
    if (!n) {
      if (open.empty()) return 0;
      pugi::xml_node done = open.back();
      open.pop_back();
      if (!visitor.leaveNode()) return ZR_XML_STOPPED;
      n = nextElement(done);
      continue;
    }
    // False here skips only this node's attributes and children. False from value or leaveNode
    // ends the whole walk, and nodes still open then get no leaveNode.
    if (visitor.enterNode(n.name())) {
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        TextValue v(a.value());
        if (!visitor.value(a.name(), v)) return ZR_XML_STOPPED;
      }
      open.push_back(n);
      n = firstElement(n);
    } else {
      // Not descended; the node is still left, so every enterNode has its leaveNode.
      if (!visitor.leaveNode()) return ZR_XML_STOPPED;
      n = nextElement(n);
    }
  }
}

// ---- writing cursor ----------------------------------------------------------------

int32_t Writer::beginElement(const char* name) {
  if (!cur_) return ZR_XML_ERR_NODE;
  if (!validName(name)) return ZR_XML_ERR_ARG;
  pugi::xml_node c = cur_.append_child(name);
  if (!c) return ZR_XML_ERR_NODE;
  // The cursor moves into the new element, so attributes and children that follow go there until
  // endElement. On an error it stays where it was.
  cur_ = c;
  return 0;
}

int32_t Writer::endElement() {
  // The root cannot be ended, which keeps the cursor from climbing to the document node above it.
  if (!cur_ || cur_ == root_) return ZR_XML_ERR_NODE;
  cur_ = cur_.parent();
  return 0;
}

int32_t Writer::addAttribute(const char* name, const char* value) {
  if (!cur_) return ZR_XML_ERR_NODE;
  if (!validName(name)) return ZR_XML_ERR_ARG;
  // An existing attribute is overwritten, because an element with the same attribute twice is not
  // well-formed XML.
  pugi::xml_attribute a = cur_.attribute(name);
  if (!a) a = cur_.append_attribute(name);
  a.set_value(value != nullptr ? value : "");
  return 0;
}

int32_t Writer::addAttributeInt(const char* name, int32_t value) {
  // The longest value, "-2147483648", needs 11 characters and the NUL.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%" PRId32, value);
  return addAttribute(name, buf);
}

int32_t Writer::addAttributeUint(const char* name, uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%" PRIu32, value);
  return addAttribute(name, buf);
}

int32_t Writer::addAttributeDouble(const char* name, double value) {
  char buf[40];
  // 17 significant digits are enough for a double to read back unchanged; 0.1 is written as
  // 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  return addAttribute(name, buf);
}

int32_t Writer::addAttributeBool(const char* name, bool value) {
  return addAttribute(name, value ? "true" : "false");
}

// ---- reading cursor ----------------------------------------------------------------

const char* Reader::text(const char* name) const {
  if (!cur_ || name == nullptr) return nullptr;
  pugi::xml_attribute a = cur_.attribute(name);
  // Null means there is no such attribute. One that is present but empty gives "", so `attribute`
  // returns that and not the fallback.
  return a ? a.value() : nullptr;
}

// Called only for an attribute that exists but does not convert; a missing one is answered with
// the fallback and no report.
void Reader::fail(const char* name) const {
  if (validator_ != nullptr) validator_->error(kest::IDataValidator::kConversion, ZR_XML_ERR_PARSE, name);
}

const char* Reader::attribute(const char* name, const char* fallback) const {
  const char* t = text(name);
  return t != nullptr ? t : fallback;
}

bool Reader::hasAttribute(const char* name) const { return text(name) != nullptr; }

bool Reader::toChild(const char* name) {
  if (!cur_ || name == nullptr) return false;
  // Finds the first child with this name. Siblings of any name follow through toNextSibling, and a
  // failed move leaves the cursor in place.
  pugi::xml_node c = cur_.child(name);
  if (!c) return false;
  cur_ = c;
  return true;
}

bool Reader::toFirstChild() {
  if (!cur_) return false;
  pugi::xml_node c = firstElement(cur_);
  if (!c) return false;
  cur_ = c;
  return true;
}

bool Reader::toNextSibling() {
  // At the root the cursor moves neither sideways nor, in toParent, upwards, so it stays within
  // the root's tree.
  if (!cur_ || cur_ == root_) return false;
  pugi::xml_node c = nextElement(cur_);
  if (!c) return false;
  cur_ = c;
  return true;
}

bool Reader::toParent() {
  if (!cur_ || cur_ == root_) return false;
  cur_ = cur_.parent();
  return true;
}

// With count="12x" the validator hears of "count" and the caller gets the fallback; the other
// typed readers follow the same pattern.
int32_t Reader::attributeInt32(const char* name, int32_t fallback) const {
  const char* t = text(name);
  int32_t v;
  if (t == nullptr) return fallback;
  if (toInt32(t, v)) return v;
  fail(name);
  return fallback;
}

uint32_t Reader::attributeUint32(const char* name, uint32_t fallback) const {
  const char* t = text(name);
  uint32_t v;
  if (t == nullptr) return fallback;
  if (toUint32(t, v)) return v;
  fail(name);
  return fallback;
}

double Reader::attributeDouble(const char* name, double fallback) const {
  const char* t = text(name);
  double v;
  if (t == nullptr) return fallback;
  if (toDouble(t, v)) return v;
  fail(name);
  return fallback;
}

bool Reader::attributeBool(const char* name, bool fallback) const {
  const char* t = text(name);
  bool v;
  if (t == nullptr) return fallback;
  if (toBool(t, v)) return v;
  fail(name);
  return fallback;
}

// Starts at the cursor's element and does not move the cursor.
int32_t Reader::visit(kest::IDataVisitor& visitor) { return walk(cur_, visitor); }

namespace {
// With two blanks per level, a node at depth 64 already starts with 126 blanks.
constexpr unsigned kMaxIndentedDepth = 64;

// Whether no element lies deeper than `limit` levels (walked without recursion).
bool depthAtMost(const pugi::xml_document& doc, unsigned limit) {
  pugi::xml_node n = doc.first_child();
  unsigned depth = 1;
  while (n) {
    // Any child node counts as a level, text and comments included, so <a>t</a> has depth 2.
    if (n.first_child()) {
      n = n.first_child();
      if (++depth > limit) return false;
      continue;
    }
    // Climbs until a node has a next sibling. At the end of the tree it passes the document node
    // and reaches a null handle, which ends the outer loop; depth is not read after that.
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n) n = n.next_sibling();
  }
  return true;
}

// Runs one operation of a document; memory running out inside it is answered with a
// status, so no exception leaves the service.
template <class Op>
int32_t guarded(Op op) {
  try {
    return op();
  } catch (const std::exception&) {
    return ZR_XML_ERR_REFUSED;
  }
}
}  // namespace

// ---- document ----------------------------------------------------------------------

Document::Document(const char* root) : doc_(std::make_unique<pugi::xml_document>()) {
  g_live.fetch_add(1);
  // With a null or invalid name the document has no root. Both cursors are then null, and the
  // writer's calls return ZR_XML_ERR_NODE.
  if (validName(root)) root_ = doc_->append_child(root);
  writer_.reset(root_);
  reader_.reset(root_, nullptr);
}

Document::~Document() { g_live.fetch_sub(1); }

uint32_t Document::live() { return g_live.load(); }

int32_t Document::release() {
  // fetch_sub returns the count before the call, so n is the new one. It is a local because no
  // member may be read after the delete.
  int32_t n = count_.fetch_sub(1) - 1;
  if (n == 0) delete this;
  return n;
}

void Document::adopt(std::unique_ptr<pugi::xml_document> doc) {
  // Frees the old tree and with it the nodes behind every older handle, so root_ and both cursors
  // must be set again right here. The reader loses its validator too.
  doc_ = std::move(doc);
  root_ = doc_->document_element();
  writer_.reset(root_);
  reader_.reset(root_, nullptr);
}

int32_t Document::init() {
  return last_ = guarded([&] { return clear(); });
}

int32_t Document::clear() {
  // Only the root's name survives; attributes and children go. The new tree is complete before
  // adopt, so running out of memory on the way leaves the old one in place.
  std::string name = root_.name();
  auto fresh = std::make_unique<pugi::xml_document>();
  fresh->append_child(name.c_str());
  adopt(std::move(fresh));
  size_ = 0;
  return 0;
}


int32_t Document::loadText(const char* text, unsigned long length) {
  // A null text of length 0 is let through and then fails in parse, since it holds no root
  // element.
  if (text == nullptr && length != 0) return last_ = ZR_XML_ERR_ARG;
  if (length > ZR_XML_MAX_TEXT) return last_ = ZR_XML_ERR_TOO_LONG;
  return last_ = guarded([&] { return parse(text, length); });
}

int32_t Document::parse(const char* text, unsigned long length) {
  if (text == nullptr) text = "";
  length = textLength(text, length);
  auto fresh = std::make_unique<pugi::xml_document>();
  pugi::xml_parse_result r = fresh->load_buffer(text, length,
                                                pugi::parse_default, pugi::encoding_auto);
  // Exactly one root element, nothing but comments and declarations beside it.
  int elements = 0;
  bool stray = false;
  // pugixml itself accepts several top-level elements, so they are counted here: "<a/><b/>" gives
  // 2 and is refused.
  for (pugi::xml_node c = fresh->first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) ++elements;
    else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) stray = true;
  }
  if (!r || elements != 1 || stray) return ZR_XML_ERR_PARSE;
  adopt(std::move(fresh));
  // Counts the bytes actually parsed, without any padding that textLength cut off.
  size_ = static_cast<uint32_t>(length);
  return 0;
}

int32_t Document::saveText(kest::IDataTextSink& sink) {
  return last_ = guarded([&] { return write(sink); });
}

int32_t Document::write(kest::IDataTextSink& sink) {
  struct Adapter final : pugi::xml_writer {
    explicit Adapter(kest::IDataTextSink& s) : sink(s) {}
    // pugixml may deliver the output in several chunks; their sum becomes size_.
    void write(const void* data, size_t size) override {
      sink.put(data, static_cast<unsigned long>(size));
      bytes += size;
    }
    kest::IDataTextSink& sink;
    size_t bytes = 0;
  } out(sink);
  // Indentation grows with the square of the depth; a deep document is written without.
  const unsigned flags = depthAtMost(*doc_, kMaxIndentedDepth) ? pugi::format_default
                                                                 : pugi::format_raw | pugi::format_no_declaration;
  // The output is UTF-8 whatever encoding the text was read in. The two-blank indent has no effect
  // in the raw format.
  doc_->save(out, "  ", flags, pugi::encoding_utf8);
  size_ = static_cast<uint32_t>(out.bytes);
  return 0;
}

int32_t Document::load(const char* file, const char* device) {
  if (file == nullptr || *file == '\0' || device == nullptr || *device == '\0')
    return last_ = ZR_XML_ERR_ARG;
  // Comes before any file access, so a hit leaves the document as it is.
  if (zr_fault_hit("xml.load")) return last_ = ZR_XML_ERR_REFUSED;
  return last_ = guarded([&] {
    std::string text;
    int32_t r = readFile(file, device, text);
    // A read failure is passed on unchanged, and the current tree stays.
    if (r != 0) return r;
    return loadText(text.data(), static_cast<unsigned long>(text.size()));
  });
}

int32_t Document::save(const char* file, const char* device) {
  if (file == nullptr || *file == '\0' || device == nullptr || *device == '\0')
    return last_ = ZR_XML_ERR_ARG;
  if (zr_fault_hit("xml.save")) return last_ = ZR_XML_ERR_REFUSED;
  return last_ = guarded([&] {
    struct Collect final : kest::IDataTextSink {
      void put(const void* data, unsigned long length) override {
        text.append(static_cast<const char*>(data), length);
      }
      std::string text;
    } collect;
    // The whole text is gathered in memory first, so a failure while writing the XML never reaches
    // the file.
    const int32_t r = write(collect);
    return r != 0 ? r : writeFile(file, device, collect.text);
  });
}

kest::IDataNodeWriter& Document::writer() {
  // Each call puts the one shared writer back at the root, so a caller that still holds the
  // reference loses its position.
  writer_.reset(root_);
  return writer_;
}

kest::IDataNodeReader& Document::cursor(kest::IDataValidator* validator) {
  // Also rewinds a shared cursor. The validator is kept as a pointer until the next call or a new
  // tree, so it has to live that long.
  reader_.reset(root_, validator);
  return reader_;
}

}  // namespace zr::xml
