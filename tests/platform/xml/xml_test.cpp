// The XML data service "kest.Com.XML": documents created with a root name, written
// through the writing cursor, saved and loaded by (file, device) and by stream, read
// through the reading cursor and walked with a visitor; file names that leave their
// device are refused and a failed save keeps the earlier file.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "kest/platform/ComEntry.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/xml.h"
#include "fault_sweep.hpp"

namespace {

// A visitor that records the walk as text and can stop at a given call.
struct Recorder final : kest::IDataVisitor {
  // Holds the walk in a compact form: "<name " on entering, "name=value " for a value and "> " on
  // leaving, with a "!" behind a name that was refused. A Version node with ID 1 reads "<Version
  // ID=1 > ".
  std::string log;
  std::string skip;        // enterNode answers FALSE for nodes of this name
  int stop_after = -1;     // value/leaveNode answer FALSE at this call number
  int calls = 0;
  // Entering is not counted in calls, so stop_after numbers only the value and leaveNode calls.
  bool enterNode(const char* name) override {
    log += std::string("<") + name;
    bool descend = skip != name;
    if (!descend) log += "!";
    log += " ";
    return descend;
  }
  // The log is extended before the answer is given, so the call that stops the walk still shows up
  // as the last entry.
  bool leaveNode() override { log += "> "; return ++calls != stop_after; }
  bool value(const char* name, const kest::IDataValue& v) override {
    log += std::string(name) + "=" + v.asText("") + " ";
    return ++calls != stop_after;
  }
};

// Collects what a reading cursor reports when an attribute's text cannot be converted to the type
// asked for. Both members grow by one entry per report, in the order of the reads.
struct Validator final : kest::IDataValidator {
  std::vector<uint32_t> actions;
  std::string names;  // the attributes that failed, "name:status "
  void error(uint32_t action, int32_t status, const char* name) override {
    actions.push_back(action);
    names += std::string(name) + (status == ZR_XML_ERR_PARSE ? ":parse " : ":other ");
  }
};

// Minimal storage streams (the framework's have the same shape).
struct OutString {
  std::string text;
  void write(const void* d, unsigned long n) { text.append(static_cast<const char*>(d), n); }
  void flush() {}
};
// The return value tells the end, not success: false means a chunk was delivered, true means
// nothing is left. The chunks point into text, so this object must outlive the load that reads
// from it.
struct InChunks {  // hands the text out in chunks of `step` bytes
  std::string text;
  size_t step, pos = 0;
  bool read(const void** d, unsigned long* n) {
    if (pos >= text.size()) { *d = nullptr; *n = 0; return true; }
    *d = text.data() + pos;
    *n = static_cast<unsigned long>(std::min(step, text.size() - pos));
    // n was cut to what remains, so pos ends exactly at text.size() and the next call reports the
    // end. With 10 bytes and a step of 7 the chunks are 7 and 3.
    pos += *n;
    return false;
  }
};

class Xml : public ::testing::Test {
 protected:
  // The reset comes first so that no device or armed fault of an earlier test reaches this one;
  // the device must be set before a test saves or loads by name.
  void SetUp() override {
    zr_platform_reset();
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char templ[] = "/tmp/zrxmltest-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(zr_file_device_set("USER", dir_.c_str()), 0u);
    Tavik::Pointer<KV::IAbstractService> found;
    GetServiceRegistry()->find(found, "kest.Com.XML", 0x300001u);
    ASSERT_TRUE(found);
    // The static_cast below checks nothing by itself; these two interface queries are what justify
    // it.
    ASSERT_TRUE(found->hasInterface(kest::IDataService::id_));
    ASSERT_TRUE(found->hasInterface(kest::IDataServiceV1::id_));
    svc_ = static_cast<kest::IDataService*>(found.get());
  }
  // Locals of the test body are already gone here, so once doc_ is released any document still
  // counted as live is a leaked reference.
  void TearDown() override {
    doc_ = nullptr;
    EXPECT_EQ(zr_xml_live_documents(), 0u);
    std::system(("rm -rf " + dir_).c_str());
    zr_platform_reset();
  }
  // A file that does not exist gives an empty string, just as an empty file does. The checks for
  // leftover temporary and backup files depend on this.
  std::string hostFile(const char* name) {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary and closes at the end of the statement, so the text is on disk when
  // the function returns. The string's whole length is written, including NUL bytes.
  void writeHost(const char* name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
  }
  // Builds Configuration/Version(ID=1)/Element(ID=Line1)/Group(ID=Alarms)/Property(...)
  void buildConfiguration() {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(svc_->create(doc_, "Configuration"), 0);
    kest::IDataNodeWriter& w = doc_->writer();
    EXPECT_EQ(w.beginElement("Version"), 0);
    EXPECT_EQ(w.addAttributeInt("ID", 1), 0);
    EXPECT_EQ(w.endElement(), 0);
    w.beginElement("Element");
    w.addAttribute("ID", "Line1");
    w.beginElement("Group");
    w.addAttribute("ID", "Alarms");
    w.beginElement("Property");
    w.addAttribute("ID", "Code");
    w.addAttribute("DataType", "UDINT");
    // 4000000000 fits an unsigned 32-bit number but is above 2147483647, the signed maximum; the
    // cursor test uses this to provoke a range failure.
    w.addAttributeUint("Value", 4000000000u);
    w.endElement();
    w.endElement();
    w.endElement();
    // The three calls before this closed Property, Group and Element, so the writer stands at the
    // root again and a fourth has nothing to close.
    EXPECT_EQ(w.endElement(), ZR_XML_ERR_NODE) << "the root cannot be left";
  }
  std::string dir_;
  kest::IDataService* svc_ = nullptr;
  Tavik::Pointer<kest::IData> doc_;
};

TEST_F(Xml, SaveLoadVisitRoundTrip) {
  buildConfiguration();
  ASSERT_EQ(doc_->save("cfg.xml", "USER"), 0);
  EXPECT_GT(doc_->size(), 0u);
  std::string text = hostFile("cfg.xml");
  EXPECT_NE(text.find("<Configuration>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Version ID=\"1\" />"), std::string::npos) << text;

  Tavik::Pointer<kest::IData> loaded;
  ASSERT_EQ(svc_->create(loaded, "Configuration"), 0);
  ASSERT_EQ(loaded->load("cfg.xml", "USER"), 0);
  EXPECT_EQ(loaded->finalCheck(), 0);
  // The size after a load counts the bytes of the text that was read, here the complete file.
  EXPECT_EQ(loaded->size(), text.size());
  Recorder r;
  EXPECT_EQ(loaded->visit(r), 0);
  // The root is not reported: the walk starts with its children, and attributes come as values
  // before the child nodes. The three closing marks at the end belong to Property, Group and
  // Element.
  EXPECT_EQ(r.log,
            "<Version ID=1 > <Element ID=Line1 <Group ID=Alarms "
            "<Property ID=Code DataType=UDINT Value=4000000000 > > > ");
}

TEST_F(Xml, VisitorPassesOverRefusedNodesAndStopsOnFalse) {
  buildConfiguration();
  Recorder skip;
  // Refusing Element also suppresses its ID attribute and everything below it, but its leaveNode
  // call still comes, so enter and leave stay paired.
  skip.skip = "Element";  // not descended, still left
  EXPECT_EQ(doc_->visit(skip), 0);
  EXPECT_EQ(skip.log, "<Version ID=1 > <Element! > ");
  Recorder stop;
  stop.stop_after = 3;  // ID=1, leave Version, ID=Line1 -> stop
  // A visitor's FALSE ends the walk at once with a status of its own. Element was entered but is
  // not left, so a visitor that keeps a stack must not expect it to be balanced after a stop.
  EXPECT_EQ(doc_->visit(stop), ZR_XML_STOPPED);
  EXPECT_EQ(stop.log, "<Version ID=1 > <Element ID=Line1 ");
}

TEST_F(Xml, ReadingCursorMovesAndReadsTypedValues) {
  buildConfiguration();
  doc_->writer().beginElement("Typed");
  // Asking for the writer again starts at the root, not inside the Typed element just begun. The
  // document therefore gets two Typed siblings, the first empty and the second with the attributes
  // below.
  kest::IDataNodeWriter& w = doc_->writer();
  w.beginElement("Typed");
  w.addAttributeInt("I", -5);
  w.addAttributeDouble("D", 0.1);
  w.addAttributeBool("B", true);
  // Starts with digits but is no number as a whole: a conversion that stopped at the x would give
  // 12 instead of the default.
  w.addAttribute("Bad", "12x");
  Validator v;
  kest::IDataNodeReader& c = doc_->cursor(&v);
  EXPECT_STREQ(c.nodeName(), "Configuration");
  EXPECT_FALSE(c.toParent());
  ASSERT_TRUE(c.toChild("Version"));
  EXPECT_EQ(c.attributeInt32("ID", 0), 1);
  // An absent attribute gives the default without a report to the validator; the list of names at
  // the end has no entry for it.
  EXPECT_EQ(c.attributeInt32("Missing", 7), 7);
  EXPECT_TRUE(c.toNextSibling());
  EXPECT_STREQ(c.nodeName(), "Element");
  EXPECT_STREQ(c.attribute("ID", ""), "Line1");
  // Two steps down, from Element to Group and from Group to Property.
  ASSERT_TRUE(c.toFirstChild());
  ASSERT_TRUE(c.toFirstChild());
  EXPECT_EQ(c.attributeUint32("Value", 0), 4000000000u);
  // The text 4000000000 exceeds 2147483647, so the default comes back instead of a wrapped
  // negative number, and the validator gets its first report.
  EXPECT_EQ(c.attributeInt32("Value", -1), -1) << "out of range for 32-bit signed";
  EXPECT_FALSE(c.toFirstChild());
  EXPECT_STREQ(c.nodeName(), "Property") << "a failed move stays";
  c.toRoot();
  ASSERT_TRUE(c.toChild("Typed"));
  // The cursor is on the first Typed, and toChild looks among the children only; the second Typed
  // is reached as its sibling.
  EXPECT_FALSE(c.toChild("Typed")) << "the empty Typed was written by the first writer";
  EXPECT_TRUE(c.toNextSibling());
  EXPECT_EQ(c.attributeInt32("I", 0), -5);
  // Exact comparison is intended: 17 significant digits are enough to bring any IEEE double back
  // bit for bit.
  EXPECT_EQ(c.attributeDouble("D", 0), 0.1) << "17 digits round-trip";
  EXPECT_TRUE(c.attributeBool("B", false));
  EXPECT_EQ(c.attributeUint32("Bad", 9), 9u);
  EXPECT_FALSE(c.attributeBool("Bad", false));
  EXPECT_EQ(c.attributeDouble("Bad", 2.5), 2.5);
  // Every type's conversion failure is the one action 7, whatever the type read.
  EXPECT_EQ(v.actions, std::vector<uint32_t>(4, 7u));
  // One entry for Value read as int32, then three for Bad read as uint32, bool and double. Reads
  // that succeed add nothing.
  EXPECT_EQ(v.names, "Value:parse Bad:parse Bad:parse Bad:parse ");
}

// A UTF-8 text ends at its first NUL byte, so the zero padding of a decrypted file after
// the root element is no stray content; a NUL inside the root element leaves it open.
// Wide texts carry NULs of their own and are read whole.
TEST_F(Xml, NulBytesAfterTheRootElementEndTheText) {
  const std::string pad(15, '\0');
  struct Case {
    // Texts with a NUL inside are built with an explicit length, because a string made from a bare
    // literal would end at that NUL.
    std::string text;
    int32_t status;
    // For UTF-8 this counts the bytes before the first NUL: <a x="1"/> has 10, whatever padding
    // follows. For the wide texts it is the full input, byte-order mark included.
    unsigned long size;  // of the text read, 0: not loaded
  } cases[] = {
      {"<a x=\"1\"/>" + pad, 0, 10},
      {"<?xml version=\"1.0\"?>\n<a>\n  <b/>\n</a>\n" + pad, 0, 38},
      {"<a/>" + pad + "<b/>stray", 0, 4},  // nothing after the first NUL is read
      {"<a/>", 0, 4},
      {std::string("<a>\0</a>", 8), ZR_XML_ERR_PARSE, 0},
      {std::string("<a x=\"\0\"/>", 10), ZR_XML_ERR_PARSE, 0},
      {std::string("\0\0\0\0<a/>", 8), ZR_XML_ERR_PARSE, 0},
      {pad, ZR_XML_ERR_PARSE, 0},
      {std::string("\xFF\xFE<\0a\0/\0>\0", 10), 0, 10},  // UTF-16 with its byte-order mark
      {std::string("<\0a\0/\0>\0", 8), 0, 8},              // UTF-16 without
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    // The document is made anew before each of the three ways of loading. Otherwise the root "a"
    // from an earlier success could hide a load that did nothing, and the check that a failure
    // keeps "Old" would mean little.
    ASSERT_EQ(svc_->create(doc_, "Old"), 0);
    EXPECT_EQ(doc_->loadText(c.text.data(), static_cast<unsigned long>(c.text.size())), c.status);
    EXPECT_STREQ(doc_->rootName(), c.status == 0 ? "a" : "Old");
    if (c.status == 0) {
      EXPECT_EQ(doc_->size(), c.size);
    }
    // The same through a stream whose chunks split the padding, and through a file.
    ASSERT_EQ(svc_->create(doc_, "Old"), 0);
    // With 3-byte chunks the first case has its closing bracket at offset 9 and padding from
    // offset 10, so one chunk carries both the end of the text and the first NULs.
    InChunks in{c.text, 3};
    EXPECT_EQ(doc_->load(in), c.status);
    writeHost("nul.xml", c.text);
    ASSERT_EQ(svc_->create(doc_, "Old"), 0);
    EXPECT_EQ(doc_->load("nul.xml", "USER"), c.status);
    EXPECT_STREQ(doc_->rootName(), c.status == 0 ? "a" : "Old");
  }
}

TEST_F(Xml, StreamRoundTripAcrossChunks) {
  buildConfiguration();
  OutString out;
  ASSERT_EQ(doc_->save(out), 0);
  Tavik::Pointer<kest::IData> back;
  // Without a name the root is called "Data"; the load below replaces it with the root of the
  // text.
  ASSERT_EQ(svc_->create(back, nullptr), 0);
  EXPECT_STREQ(back->rootName(), "Data");
  // Chunks of 7 bytes cut through tags and attribute values, so the reader has to join them before
  // it can parse.
  InChunks in{out.text, 7};
  ASSERT_EQ(back->load(in), 0);
  EXPECT_STREQ(back->rootName(), "Configuration");
  OutString again;
  back->save(again);
  EXPECT_EQ(again.text, out.text);
}

TEST_F(Xml, InitEmptiesAndKeepsTheRootName) {
  buildConfiguration();
  // Clears the content below the root, as the empty walk shows, while the document object stays
  // usable.
  EXPECT_EQ(doc_->init(), 0);
  Recorder r;
  EXPECT_EQ(doc_->visit(r), 0);
  EXPECT_EQ(r.log, "");
  EXPECT_STREQ(doc_->rootName(), "Configuration");
}

struct BadName {
  const char* file;
  const char* device;
  int32_t status;
};

TEST_F(Xml, FileNamesThatLeaveTheDeviceAreRefused) {
  buildConfiguration();
  // dir_ lies directly under /tmp, so this resolves to /tmp/zrxml-escape.xml, the place that the
  // names with ".." and the absolute name aim at.
  std::string outside = dir_ + "/../zrxml-escape.xml";
  const BadName cases[] = {
      {"../zrxml-escape.xml", "USER", ZR_XML_FILE_ERROR(FILE_ERR_INVALID_PATH)},
      {"sub/../../zrxml-escape.xml", "USER", ZR_XML_FILE_ERROR(FILE_ERR_INVALID_PATH)},
      {"/tmp/zrxml-escape.xml", "USER", ZR_XML_FILE_ERROR(FILE_ERR_INVALID_PATH)},
      {"C:zrxml-escape.xml", "USER", ZR_XML_FILE_ERROR(FILE_ERR_INVALID_PATH)},
      {"cfg.xml", "NODEV", ZR_XML_FILE_ERROR(FILE_ERR_DEVICE_NOT_FOUND)},
      {"", "USER", ZR_XML_ERR_ARG},
      {"cfg.xml", "", ZR_XML_ERR_ARG},
      {nullptr, "USER", ZR_XML_ERR_ARG},
  };
  for (const BadName& c : cases) {
    EXPECT_EQ(doc_->save(c.file, c.device), c.status) << (c.file ? c.file : "(null)");
    // finalCheck repeats the status of the last operation, so it has to be asked before the load
    // below sets a new one.
    EXPECT_EQ(doc_->finalCheck(), c.status);
    EXPECT_EQ(doc_->load(c.file, c.device), c.status) << (c.file ? c.file : "(null)");
  }
  EXPECT_NE(access(outside.c_str(), F_OK), 0) << "a file was written outside the device";
  EXPECT_NE(access("/tmp/zrxml-escape.xml", F_OK), 0);
}

TEST_F(Xml, FailedSaveKeepsTheEarlierFile) {
  buildConfiguration();
  ASSERT_EQ(doc_->save("cfg.xml", "USER"), 0);
  std::string before = hostFile("cfg.xml");
  // Makes the document differ from the file on disk. Without this change a save that wrongly
  // replaced the file would leave the same text, and the comparison with before could not notice
  // it.
  doc_->writer().beginElement("More");
  for (const char* point : {"file.write", "file.rename", "xml.save"}) {
    // An armed fault is spent by the save it breaks; the plain save after the loop relies on none
    // being left.
    zr_fault_arm(point, 1);
    EXPECT_LT(doc_->save("cfg.xml", "USER"), 0) << point;
    EXPECT_EQ(hostFile("cfg.xml"), before) << point;
    EXPECT_EQ(hostFile("cfg.xml.~tmp"), "") << point << ": temporary file left behind";
    EXPECT_EQ(hostFile("cfg.xml.~bak"), "") << point << ": backup file left behind";
  }
  EXPECT_EQ(zr_file_open_handles(), 0u);
  zr_file_set_busy_calls(3);  // busy answers are waited out
  EXPECT_EQ(doc_->save("cfg.xml", "USER"), 0);
  EXPECT_NE(hostFile("cfg.xml").find("<More />"), std::string::npos);
}

TEST_F(Xml, LoadErrorsLeaveTheDocumentAsItWas) {
  buildConfiguration();
  // Element is still open when the closing tag of Configuration arrives. The next file is well
  // formed up to its second root element.
  writeHost("broken.xml", "<Configuration><Element ID=\"x\"></Configuration>");
  writeHost("two.xml", "<A/><B/>");
  writeHost("empty.xml", "");
  const std::pair<const char*, int32_t> cases[] = {
      {"broken.xml", ZR_XML_ERR_PARSE},
      {"two.xml", ZR_XML_ERR_PARSE},
      {"empty.xml", ZR_XML_ERR_PARSE},
      {"missing.xml", ZR_XML_FILE_ERROR(FILE_ERR_FILE_NOT_FOUND)},
  };
  for (auto& c : cases) {
    EXPECT_EQ(doc_->load(c.first, "USER"), c.second) << c.first;
    Recorder r;
    doc_->visit(r);
    // rfind with position 0 compares only at the start, so this asks whether the log begins with
    // the original content.
    EXPECT_EQ(r.log.rfind("<Version ID=1 > <Element ID=Line1", 0), 0u) << c.first;
  }
  zr_fault_arm("xml.load", 1);
  // This test writes no cfg.xml, yet the answer is the refusal and not "file not found": the fault
  // check comes before the file is looked up.
  EXPECT_EQ(doc_->load("cfg.xml", "USER"), ZR_XML_ERR_REFUSED);
  EXPECT_EQ(zr_file_open_handles(), 0u);
}

TEST_F(Xml, WriterRefusesNamesThatWouldCorruptTheText) {
  ASSERT_EQ(svc_->create(doc_, "Root"), 0);
  kest::IDataNodeWriter& w = doc_->writer();
  for (const char* bad : {"", "1abc", "a b", "a<b", "a\"b"})
    EXPECT_EQ(w.beginElement(bad), ZR_XML_ERR_ARG) << bad;
  EXPECT_EQ(w.addAttribute("x y", "v"), ZR_XML_ERR_ARG);
  // Names are refused but values are not: special characters in a value have to be escaped on
  // saving, and the load further down must give back the same characters.
  EXPECT_EQ(w.addAttribute("Text", "a<b & \"c\""), 0);
  OutString out;
  doc_->save(out);
  Tavik::Pointer<kest::IData> back;
  svc_->create(back, nullptr);
  InChunks in{out.text, 1000};
  ASSERT_EQ(back->load(in), 0);
  EXPECT_STREQ(back->cursor(nullptr).attribute("Text", ""), "a<b & \"c\"");
  Tavik::Pointer<kest::IData> none;
  EXPECT_EQ(svc_->create(none, "bad name"), ZR_XML_ERR_ARG);
  // A failed create leaves the caller's pointer empty, so it can be tested instead of the status.
  EXPECT_FALSE(none);
  zr_fault_arm("xml.create", 1);
  EXPECT_EQ(svc_->create(none, "Root"), ZR_XML_ERR_REFUSED);
  EXPECT_FALSE(none);
}

TEST_F(Xml, DeepDocumentsAreWalkedWithoutRecursion) {
  std::string text;
  // Deep enough that one stack frame per level would be likely to exhaust the stack, in the
  // parser, the walk, the save or the release of the document.
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) text += "<n>";
  for (int i = 0; i < depth; ++i) text += "</n>";
  ASSERT_EQ(svc_->create(doc_, nullptr), 0);
  ASSERT_EQ(doc_->loadText(text.data(), static_cast<unsigned long>(text.size())), 0);
  struct Count final : kest::IDataVisitor {
    int enters = 0, leaves = 0;
    bool enterNode(const char*) override { ++enters; return true; }
    bool leaveNode() override { ++leaves; return true; }
    bool value(const char*, const kest::IDataValue&) override { return true; }
  } count;
  EXPECT_EQ(doc_->visit(count), 0);
  // The outermost n is the root, which is not reported, hence 99999 calls for 100000 levels.
  EXPECT_EQ(count.enters, depth - 1);
  EXPECT_EQ(count.leaves, depth - 1);
  // Written without indentation (which would need some ten billion blanks here), and
  // read back the same.
  OutString out;
  ASSERT_EQ(doc_->save(out), 0);
  // The input has no blanks to spare, so any indentation would make the output longer. It may be
  // shorter, since an empty innermost element can be written in the short form.
  EXPECT_LE(out.text.size(), text.size());
  Tavik::Pointer<kest::IData> back;
  ASSERT_EQ(svc_->create(back, nullptr), 0);
  ASSERT_EQ(back->loadText(out.text.data(), static_cast<unsigned long>(out.text.size())), 0);
  OutString again;
  ASSERT_EQ(back->save(again), 0);
  EXPECT_EQ(again.text, out.text);
}

TEST_F(Xml, IndentationStopsBeyondSixtyFourLevels) {
  auto nested = [](int depth) {
    std::string t;
    for (int i = 0; i < depth; ++i) t += "<n>";
    for (int i = 0; i < depth; ++i) t += "</n>";
    return t;
  };
  struct Case {
    int depth;
    bool indented;
  } cases[] = {{2, true}, {64, true}, {65, false}};
  // The depth includes the root, so 2 means a root with one child. 64 is the last depth that is
  // indented and 65 the first that is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    const std::string text = nested(c.depth);
    ASSERT_EQ(svc_->create(doc_, nullptr), 0);
    ASSERT_EQ(doc_->loadText(text.data(), static_cast<unsigned long>(text.size())), 0);
    OutString out;
    ASSERT_EQ(doc_->save(out), 0);
    // Looks for a line break followed by two blanks and a tag, which is the indentation of the
    // root's child.
    EXPECT_EQ(out.text.find("\n  <n") != std::string::npos, c.indented) << out.text.substr(0, 80);
    // The XML declaration goes together with the indentation: beyond 64 levels the text starts
    // directly with the root.
    EXPECT_EQ(out.text.rfind("<?xml", 0) == 0, c.indented);
  }
}

}  // namespace

namespace {

TEST_F(Xml, TextsOverTheSizeLimitAreRefusedBeforeTheyAreRead) {
  buildConfiguration();
  // Sparse host files: their length is what counts, reading them costs nothing.
  const std::pair<const char*, off_t> files[] = {
      {"huge.xml", off_t(1) << 30}, {"over.xml", off_t(ZR_XML_MAX_TEXT) + 1}, {"limit.xml", off_t(ZR_XML_MAX_TEXT)}};
  for (auto& f : files) {
    const std::string host = dir_ + "/" + f.first;
    std::ofstream(host).close();
    // Extending with truncate makes the file read as zero bytes. limit.xml therefore passes the
    // size check and then fails as an empty text, because its first byte is already a NUL.
    ASSERT_EQ(truncate(host.c_str(), f.second), 0);
  }
  // The limit itself is read (and found to be no document).
  const std::pair<const char*, int32_t> cases[] = {
      {"huge.xml", ZR_XML_ERR_TOO_LONG}, {"over.xml", ZR_XML_ERR_TOO_LONG}, {"limit.xml", ZR_XML_ERR_PARSE}};
  for (auto& c : cases) {
    EXPECT_EQ(doc_->load(c.first, "USER"), c.second) << c.first;
    EXPECT_EQ(doc_->finalCheck(), c.second);
    EXPECT_EQ(zr_file_open_handles(), 0u) << c.first;
    Recorder r;
    doc_->visit(r);
    EXPECT_EQ(r.log.rfind("<Version ID=1 > <Element ID=Line1", 0), 0u) << c.first << ": the document stays";
  }
  static const char kTiny[] = "<a/>";
  // The length claimed is far beyond the five bytes of the array, so it must be compared with the
  // limit before the text is touched.
  EXPECT_EQ(doc_->loadText(kTiny, ZR_XML_MAX_TEXT + 1), ZR_XML_ERR_TOO_LONG) << "refused before reading";

  // A stream that never ends is cut at the limit.
  struct Endless {
    std::string block = std::string(1 << 20, ' ');
    bool read(const void** d, unsigned long* n) {
      *d = block.data();
      *n = static_cast<unsigned long>(block.size());
      // Never reports the end, so the load finishes only because it adds up the chunks and gives
      // up once they pass the limit.
      return false;
    }
  } endless;
  EXPECT_EQ(doc_->load(endless), ZR_XML_ERR_TOO_LONG);
  Recorder r;
  doc_->visit(r);
  EXPECT_EQ(r.log.rfind("<Version ID=1 > <Element ID=Line1", 0), 0u);
}

}  // namespace

namespace {

// Every fault check a save passes, failed in turn: the target holds the earlier text
// or the whole new one, no temporary or backup file stays, no file stays open, and a
// retry saves.
TEST_F(Xml, SaveSweptOverEveryFaultCheck) {
  buildConfiguration();
  const std::string earlier = "<Configuration><Earlier/></Configuration>";
  std::string saved;
  const uint32_t checks = zrtest::sweepFaults(
      [&] {
        // Puts the same start in place for a run: the earlier text as the target and no leftovers
        // that could be mistaken for this run's.
        writeHost("cfg.xml", earlier);
        std::remove((dir_ + "/cfg.xml.~tmp").c_str());
        std::remove((dir_ + "/cfg.xml.~bak").c_str());
      },
      [&] { return doc_->save("cfg.xml", "USER"); },
      [&](const zrtest::FaultRun& r) {
        SCOPED_TRACE(zrtest::describe(r));
        const std::string now = hostFile("cfg.xml");
        // k is 0 for the run without a fault. Its result is the reference for the successful runs,
        // so it has to come before them.
        if (r.k == 0) saved = now;
        if (r.status == 0) {
          EXPECT_NE(now.find("<Element ID=\"Line1\">"), std::string::npos);
          EXPECT_EQ(now, saved);
        } else {
          // A failure is accepted only in a run that had a fault injected and is not the retry
          // after it.
          EXPECT_TRUE(r.k != 0 && !r.retry) << "the plain run and every retry succeed";
          EXPECT_EQ(now, earlier) << "a failed save keeps the earlier file";
        }
        EXPECT_NE(access((dir_ + "/cfg.xml.~tmp").c_str(), F_OK), 0) << "temporary file left";
        // Only the last step, removing the backup of a saved file, may fail without
        // failing the save: the backup then holds the earlier text until the next save.
        if (r.status == 0 && !r.retry && r.point == "file.delete" && access((dir_ + "/cfg.xml.~bak").c_str(), F_OK) == 0)
          EXPECT_EQ(hostFile("cfg.xml.~bak"), earlier);
        else
          EXPECT_NE(access((dir_ + "/cfg.xml.~bak").c_str(), F_OK), 0) << "backup file left";
        EXPECT_EQ(zr_file_open_handles(), 0u);
      });
  EXPECT_GE(checks, 6u) << "save, delete, create, write, close, renames";
}

// The same for a load: the document is the earlier one or the file's, nothing stays open.
TEST_F(Xml, LoadSweptOverEveryFaultCheck) {
  buildConfiguration();
  writeHost("other.xml", "<Configuration><Other ID=\"7\"/></Configuration>");
  const uint32_t checks = zrtest::sweepFaults(
      [&] {
        // A load that succeeded has replaced the content, so the document is built again and
        // "stays as it was" has something definite to compare with.
        doc_ = nullptr;
        buildConfiguration();
      },
      [&] { return doc_->load("other.xml", "USER"); },
      [&](const zrtest::FaultRun& r) {
        SCOPED_TRACE(zrtest::describe(r));
        Recorder rec;
        doc_->visit(rec);
        if (r.status == 0) {
          // The loaded file and the built document start with different nodes, so the first
          // entries of the log tell which of the two is held.
          EXPECT_EQ(rec.log.rfind("<Other ID=7", 0), 0u) << rec.log;
        } else {
          EXPECT_TRUE(r.k != 0 && !r.retry) << "the plain run and every retry succeed";
          EXPECT_EQ(rec.log.rfind("<Version ID=1 > <Element ID=Line1", 0), 0u) << "the document stays";
        }
        EXPECT_EQ(zr_file_open_handles(), 0u);
      });
  EXPECT_GE(checks, 4u) << "load, open, read, close";
}

}  // namespace
