// The CSV recipe format: field encoding and rows of the writer, the rows of a
// parameter with its paths, the reader's quoting, line ends and line numbers, the typed
// field reads, the limit on a row, the format's configuration, and the one-pass load
// against a scan of the file per parameter over a table of files.
#include <cstring>
#include "kest/Config.hpp"
#include "kest/KsRecipe/Csv/CsvConfiguration.hpp"
#include "kest/KsRecipe/Csv/CsvRecipeFile.hpp"
#include "kest/KsRecipe/Csv/CsvWriter.hpp"
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "kest/KsRecipe/RecipeCrypto.hpp"
#include "kest/storage/MemoryStream.hpp"
#include "recipe_fixture.hpp"

namespace recipetest {
namespace {

// Checks the CSV code from the outside, by comparing text. The writer writes into this in-memory
// sink, whose bytes are compared exactly, and the reader takes its input from memory streams and
// is compared row by row. Callbacks of the validation listener and of the recipe visitor are
// turned into strings, so their order and content can be compared as lists. For loading, the same
// text goes through a simple scan per parameter and through the table that is loaded once, and
// both must leave the same log, the same events and the same kept status.
struct Text : kest::Storage::IOutStream {
  std::string bytes;
  int flushes = 0;
  void write(const void* d, unsigned long n) override { bytes.append(static_cast<const char*>(d), n); }
  void flush() override { ++flushes; }
};

CsvWriterOptions semicolon() {
  CsvWriterOptions o;
  o.columnSeparator = ';';
  o.decimalMark = ',';
  return o;
}

// The first row fixes the width, here four fields. Later rows are cut or filled up to it when the
// next row begins, so "false" becomes "false;;;", while the last row "z" stays as it is because no
// row follows it.
TEST(CsvWriter, FieldsAreQuotedOnlyWhenTheyMustBeAndRowsArePaddedToTheFirst) {
  Text out;
  {
    // The writer is destroyed at the end of this block, before the checks. They therefore also
    // show that its destruction adds neither bytes nor a second flush.
    CsvWriter w(out, semicolon());
    w.newRow();
    for (const char* c : {"A", "B", "C", "D"}) w.addUtf8(c);
    w.newRow();
    w.addUtf8("a;b");       // separator: quoted as it is
    w.addUtf8("a\"b");      // quote: quoted, doubled
    w.addUtf8("x\r\ny");    // CR LF: quoted
    w.addUtf8("end\"");     // a quote at the end
    w.newRow();
    w.addUtf8("");
    // With ',' as the decimal mark and ';' as the separator, 1.5 becomes 1,5 and needs no quotes.
    w.addFloat64(1.5);
    w.addInt32(-7);
    w.addUInt32(4000000000ul);
    w.addBoolean(true);     // a fifth field: dropped
    w.newRow();
    w.addBoolean(false);    // padded to four fields
    w.newRow();
    w.addUtf8("z");         // the last row: no line end, no padding
    w.flush();
  }
  EXPECT_EQ(out.bytes,
            "A;B;C;D\r\n\"a;b\";\"a\"\"b\";\"x\r\ny\";\"end\"\"\"\r\n;1,5;-7;4000000000\r\nfalse;;;\r\nz");
  EXPECT_EQ(out.flushes, 1);

  Text dot;
  CsvWriterOptions o;  // the writer's own defaults: ',' and '.'
  CsvWriter w(dot, o);
  w.newRow();
  w.addFloat64(1.5);
  // The value is written with 17 significant digits, enough to read the same double back, which is
  // why 0.1 comes out as 0.10000000000000001.
  w.addFloat64(0.1);
  // Here the comma is the separator, so the same text that went unquoted in the row above with ';'
  // must now be quoted.
  w.addUtf8("1,5");
  w.flush();
  EXPECT_EQ(dot.bytes, "1.5,0.10000000000000001,\"1,5\"");
}

// A parameter that writes a structure with a member and an array element, and a
// nested structure in an array.
struct StructParameter : IParameter {
  const char* name() override { return "Recipe.par"; }
  // The names given here are single steps; the writer joins the open structures to a path. "speed"
  // inside "Recipe.par" becomes Recipe.par.speed, and the element "[0]" inside "pos" becomes
  // Recipe.par.pos[0], without a dot before the bracket.
  bool write(StorageContext&, StatusListener&, IParameterWriter* w) override {
    w->beginParameter("Recipe.par", "PvParameter");
    w->beginStructure("Recipe.par");
    w->addNamedFloat("speed", "REAL", 1.5);
    w->beginStructure("pos");
    w->addNamedInt32("[0]", "DINT", 3);
    w->endStructure();
    // Two open structures, the second an index: the member comes out as Recipe.par.axes[1].name.
    // Each beginStructure needs its endStructure, or the later member "on" would get the wrong
    // path.
    w->beginStructure("axes");
    w->beginStructure("[1]");
    w->addNamedString("name", "STRING", "x;y");
    w->endStructure();
    w->endStructure();
    w->addNamedBoolean("on", "BOOL", true);
    w->endStructure();
    w->endParameter();
    return true;
  }
  bool read(StorageContext&, StatusListener&, IParameterReader*) override { return false; }
};

struct Elementary : IParameter {
  const char* name() override { return "gCount"; }
  bool write(StorageContext&, StatusListener&, IParameterWriter* w) override {
    w->beginParameter("gCount", "PvParameter");
    // No structure is open here, so the field's path is just its own name and the row reads
    // gCount;gCount;UDINT;9.
    w->addNamedUInt32("gCount", "UDINT", 9);
    w->endParameter();
    return true;
  }
  bool read(StorageContext&, StatusListener&, IParameterReader*) override { return false; }
};

// The column row comes once, before the first parameter. Each beginParameter then gives a $Type
// row, and each added value gives one row with the parameter's name, the path, the type and the
// value.
TEST(CsvWriter, SaveQueryWritesTheColumnRowTheHeaderAndEachParameterWithItsPaths) {
  HeaderInfo header;
  header.setRecipeName("R1");
  // The time is written as a plain UDINT number and not as a formatted date, so 86400 appears
  // unchanged in the expected text.
  header.setCreatedDateTime(86400);
  HeaderParameter hp(header);
  StructParameter sp;
  Elementary ep;
  Text out;
  StorageContext context("r1", "", true);
  VoidStatusListener quiet;
  CsvWriter w(out, semicolon());
  CsvWriteQuery q(context, quiet, w);
  q.nextParameter(&hp);
  q.nextParameter(&sp);
  q.nextParameter(&ep);
  w.flush();
  // The header is one of the three parameters offered, but it is left out of the count of those
  // written.
  EXPECT_EQ(q.offered, 3u);
  EXPECT_EQ(q.written, 2u);  // the header never counts
  EXPECT_EQ(out.bytes,
            "Parameter;Field;DataType;Value\r\n"
            "KsRecipe.Header;$Type;STRING;HeaderData\r\n"
            "KsRecipe.Header;Name;STRING;R1\r\n"
            "KsRecipe.Header;Description;STRING;\r\n"
            "KsRecipe.Header;Version;STRING;\r\n"
            "KsRecipe.Header;Created;UDINT;86400\r\n"
            "Recipe.par;$Type;STRING;PvParameter\r\n"
            "Recipe.par;Recipe.par.speed;REAL;1,5\r\n"
            "Recipe.par;Recipe.par.pos[0];DINT;3\r\n"
            "Recipe.par;Recipe.par.axes[1].name;STRING;\"x;y\"\r\n"
            "Recipe.par;Recipe.par.on;BOOL;true\r\n"
            "gCount;$Type;STRING;PvParameter\r\n"
            "gCount;gCount;UDINT;9");

  NameBuilder n;  // index elements of both forms ("b[3]", "[4]") join without a '.'
  n.push("a");
  n.push("b[3]");
  n.push("[4]");
  // This name ends with a bracket but has no opening one, so it counts as a plain member and gets
  // the dot: "ab[3][4]" becomes "ab[3][4].c]".
  n.push("c]");
  EXPECT_EQ(std::string(n.path()), "ab[3][4].c]");
  // Each pop must take off exactly what its push added, including the dot. The two pops remove
  // ".c]" and then "[4]".
  n.pop();
  n.pop();
  EXPECT_EQ(std::string(n.path()), "ab[3]");
}

using Rows = std::vector<std::vector<std::string>>;

// Reads the whole text into copied strings, so the rows stay valid after the reader moves on. If a
// list is given, it also collects the line on which each row starts, which has to be asked while
// that row is current.
Rows readAll(const std::string& text, std::vector<unsigned long>* lines = nullptr, char sep = ';') {
  kest::Storage::InStreamMemory in(text.data(), text.size());
  CsvReaderOptions o;
  o.columnSeparator = sep;
  CsvReader r(in, o);
  Rows rows;
  while (r.nextRow()) {
    rows.emplace_back();
    for (size_t i = 0; i < r.fieldCount(); ++i) rows.back().push_back(r.readUtf8(i).str());
    if (lines) lines->push_back(r.rowLine());
  }
  // Asking again after the end must still give no row.
  EXPECT_FALSE(r.nextRow());
  return rows;
}

TEST(CsvReader, QuotesLineEndsAndJoinsFollowTheFormat) {
  struct Case { std::string text; Rows rows; };
  const Case cases[] = {
      {"a;b\r\nc;d", {{"a", "b"}, {"c", "d"}}},
      {"a;b\r\n", {{"a", "b"}}},                                  // a last empty row is no row
      {"", {}},
      {"\r\n\r\n", {{""}, {""}}},                                   // empty rows inside stay
      {"\"a;b\";\"a\"\"b\"", {{"a;b", "a\"b"}}},
      {"\"end\"\"\";\"x\"", {{"end\"", "x"}}},                     // a field ending with a quote
      {"a\"c;d\"e", {{"ac;de"}}},                                   // text around a quoted section
      {"\"x\r\ny\";z\r\nw", {{"x\r\ny", "z"}, {"w"}}},              // CR LF inside quotes
      {"a\rb\nc;d\r\ne", {{"abc", "d"}, {"e"}}},                    // lone CR and LF dropped
      {"\"a\"\r\n", {{"a"}}},
      {std::string("n\0l;v", 5), {{std::string("n\0l", 3), "v"}}},  // NUL is data
      {";;", {{"", "", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.text), c.rows) << c.text;

  std::vector<unsigned long> lines;
  readAll("a\r\n\"b\r\nc\"\r\nd\ne\r\nf", &lines);
  EXPECT_EQ(lines, (std::vector<unsigned long>{1, 2, 4, 6}));
}

// The reader gets the text in pieces of 1 to 7 bytes, so that CR and LF, or the two quotes of a
// doubled quote, arrive in different reads. Its state must carry over from one piece to the next,
// and the rows must equal those of a single read.
TEST(CsvReader, ChunkBoundariesChangeNothing) {
  const std::string text = "P;\"a\"\"b\";\"x\r\ny\";1,5\r\nQ;c;d;e\r\n\"q\"\"\";r";
  const Rows whole = readAll(text);
  for (size_t step = 1; step < 8; ++step) {
    struct Stepper : kest::Storage::IInStream {
      const std::string* t;
      size_t step, at = 0;
      // A return of true means the end of the stream, with no data; false means that a piece was
      // delivered. The last piece may be shorter than the step.
      bool read(const void** d, unsigned long* n) override {
        if (at >= t->size()) return *d = nullptr, *n = 0, true;
        *d = t->data() + at;
        *n = static_cast<unsigned long>(std::min(step, t->size() - at));
        at += *n;
        return false;
      }
    } in;
    in.t = &text, in.step = step;
    CsvReaderOptions o;
    o.columnSeparator = ';';
    CsvReader r(in, o);
    Rows rows;
    while (r.nextRow()) {
      rows.emplace_back();
      for (size_t i = 0; i < r.fieldCount(); ++i) rows.back().push_back(r.readUtf8(i).str());
    }
    EXPECT_EQ(rows, whole) << step;
  }
}

// Keeps each report as line:column:kind:text, with the kind as its number, so a change in the
// order of the enum values shows up as a failed comparison.
struct Recorder : ICsvValidationListener {
  std::vector<std::string> calls;
  void onError(unsigned long line, unsigned long column, CsvValidationEvent::Enum kind, const char* text) override {
    calls.push_back(std::to_string(line) + ":" + std::to_string(column) + ":" + std::to_string(kind) + ":" + text);
  }
};

TEST(CsvReader, TypedReadsAcceptTheirFormsAndReportTheRest) {
  Recorder rec;
  CsvReaderOptions o;
  o.decimalMark = ',';
  o.listener = &rec;
  auto f = [](const std::string& t) {
    static std::string keep;
    keep = t;
    CsvField x;
    x.text = keep;
    x.line = 7;
    x.column = 3;
    return x;
  };
  long i = 0;
  unsigned long u = 0;
  bool b = false;
  double d = 0;
  struct IntCase { const char* text; bool ok; long value; };
  for (const IntCase& c : {IntCase{"12", true, 12}, {" -3 \t", true, -3}, {"12x", false, 0}, {"", false, 0}, {"1 2", false, 0}}) {
    // 99 is a marker: a refused read must leave the caller's variable as it was.
    i = 99;
    EXPECT_EQ(csvReadInt32(f(c.text), o, &i).failed(), !c.ok) << c.text;
    EXPECT_EQ(i, c.ok ? c.value : 99) << c.text;
  }
  // A minus sign is accepted for an unsigned value and wraps in 32 bits, so -1 gives 4294967295
  // and no report.
  EXPECT_EQ(csvReadUInt32(f("-1"), o, &u), 0);
  EXPECT_EQ(u, 4294967295ul);
  EXPECT_EQ(static_cast<uint32_t>(csvReadUInt32(f("x"), o, &u)), 0x8090089Cu);
  struct BoolCase { const char* text; int value; };  // -1: refused
  // Blanks around the word are ignored. A number other than 0 or 1 is refused, and so is text that
  // is empty or blank.
  for (const BoolCase& c : {BoolCase{" yes ", 1}, {"T", 1}, {" 1", 1}, {"no", 0}, {"False", 0}, {"0", 0}, {"2", -1}, {"", -1}, {"  ", -1}}) {
    const kest::Status s = csvReadBoolean(f(c.text), o, &b);
    EXPECT_EQ(s.failed(), c.value < 0) << c.text;
    if (c.value >= 0) {
      EXPECT_EQ(b, c.value == 1) << c.text;
    } else {
      EXPECT_EQ(static_cast<uint32_t>(s), 0x8090089Du);
    }
  }
  EXPECT_EQ(csvReadFloat64(f("1,5"), o, &d), 0);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(static_cast<uint32_t>(csvReadFloat64(f("1,5,0"), o, &d)), 0x8090089Eu);
  // The length limit lies between these two cases: 126 characters are converted, 127 are refused.
  // The status is the same as for bad text, but the report has its own kind, 4 instead of 3.
  EXPECT_EQ(static_cast<uint32_t>(csvReadFloat64(f(std::string(127, '1')), o, &d)), 0x8090089Eu);
  EXPECT_EQ(csvReadFloat64(f(std::string(126, '1')), o, &d), 0);
  EXPECT_EQ(csvReadInt32(f(std::string("5\0\0\0", 4)), o, &i), 0);  // zero padding ends the text
  EXPECT_EQ(i, 5);
  EXPECT_EQ(static_cast<uint32_t>(csvReadInt32(f("q"), o, &i)), 0x8090089Bu);
  // Three refused integers, one unsigned, three booleans, two floats and the final "q" make ten
  // reports. The indexes below depend on this order, so a new refused case above shifts them.
  ASSERT_EQ(rec.calls.size(), 10u);
  EXPECT_EQ(rec.calls[0], "7:3:0:12x");
  EXPECT_EQ(rec.calls[3], "7:3:1:x");
  EXPECT_EQ(rec.calls[4], "7:3:2:2");
  EXPECT_EQ(rec.calls[7], "7:3:3:1,5,0");
  EXPECT_EQ(rec.calls[8].substr(0, 6), "7:3:4:");
  EXPECT_EQ(rec.calls[9], "7:3:0:q");
}

TEST(CsvReader, ARowOverTheLimitIsSkippedAndReported) {
  Recorder rec;
  CsvReaderOptions o;
  o.columnSeparator = ';';
  o.listener = &rec;
  // As long as the limit by itself, so any further character in the row takes it over.
  const std::string longField(CsvReader::kMaxRowBytes, 'x');
  // The long field is quoted and holds a CR LF. Skipping must keep track of the quotes, or the
  // rest of the row, starting at the closing quote, would be read as a row of its own.
  const std::string text = "a;b\r\nP;\"" + longField + "\r\n\";1\r\nc;d\r\n" + longField + "y";
  kest::Storage::InStreamMemory in(text.data(), text.size());
  CsvReader r(in, o);
  ASSERT_TRUE(r.nextRow());
  EXPECT_EQ(r.readUtf8(0), "a");
  ASSERT_TRUE(r.nextRow());  // the long row (over two lines) is passed over
  EXPECT_EQ(r.readUtf8(0), "c");
  EXPECT_EQ(r.rowLine(), 4u);
  EXPECT_FALSE(r.nextRow());  // so is a long last row
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"2:0:5:", "5:0:5:"}));

  // Together with the separator this row is exactly kMaxRowBytes long, and it must still be
  // delivered.
  const std::string fits = "a;" + std::string(CsvReader::kMaxRowBytes - 2, 'x');  // fields' text at the limit
  EXPECT_EQ(readAll(fits).size(), 1u);
}

class CsvFormat : public ::testing::Test {
 protected:
  void SetUp() override { resetPlatform(); }
};

TEST_F(CsvFormat, ConfigurationTakesSingleCharactersOnly) {
  ASSERT_EQ(zr_config_load_text("[Line1/kest.Recipe.Csv]\nFormat/DecimalMark : STRING = .\n"
                                "Format/ColumnSeparator : STRING = ,,\nEncryption : BOOL = TRUE\n"),
            0);
  kest::ConfigReader r("Line1", "kest.Recipe.Csv");
  ASSERT_NE(r.reader(), nullptr);
  CsvConfiguration c;
  // A separator of two characters is passed over without an error: the result is still 0, ';'
  // stays in force, and the other settings are taken.
  EXPECT_EQ(c.readFrom(*r.reader()), 0);
  EXPECT_EQ(c.decimalMark, '.');
  EXPECT_EQ(c.columnSeparator, ';');
  EXPECT_TRUE(c.encryption);
  // The configuration starts with ',' as its decimal mark, whereas a bare CsvWriterOptions writes
  // '.', so the two sets of defaults can't be exchanged.
  CsvConfiguration unread;
  EXPECT_EQ(unread.decimalMark, ',');
}

// What a load hands a parameter: each visitValue with the value taken in the form of
// its type, and each visitFailed.
struct RecordingParameter : IParameter, IRecipeVisitor {
  std::string name_;
  // Not owned. The parameters of one load share the list, so it also records the order in which
  // they were served.
  std::vector<std::string>* log;
  RecordingParameter(std::string n, std::vector<std::string>* l) : name_(std::move(n)), log(l) {}
  const char* name() override { return name_.c_str(); }
  bool write(StorageContext&, StatusListener&, IParameterWriter*) override { return false; }
  bool read(StorageContext&, StatusListener&, IParameterReader* reader) override {
    // Logged before the rows are visited, so a parameter that is found but has no values still
    // leaves an entry, and one that is not found leaves none.
    log->push_back("read " + name_);
    reader->traverse("PvParameter", *this);
    return true;
  }
  // The conversion happens here, during the visit. A bad value is therefore reported once for
  // every parameter that visits it, and not when the row is read.
  void visitValue(const char* path, const char* type, IParameterValue& v) override {
    std::string got;
    const std::string t = type;
    if (t == "REAL" || t == "LREAL") {
      double d = 0;
      got = v.valueAsFloat(&d).failed() ? "refused" : std::to_string(d);
    } else if (t == "DINT" || t == "INT") {
      long i = 0;
      got = v.valueAsInt32(&i).failed() ? "refused" : std::to_string(i);
    } else if (t == "BOOL") {
      bool b = false;
      got = v.valueAsBoolean(&b).failed() ? "refused" : (b ? "true" : "false");
    } else {
      const char* s = nullptr;
      v.valueAsString(&s);
      got = s;
    }
    log->push_back(std::string(path) + " " + t + " = " + got);
  }
  void visitFailed(const char* text, long status) override { log->push_back("failed " + std::string(text) + " " + std::to_string(status)); }
};

// The scan of the file from its beginning per parameter, as a reference.
struct StreamParameterReader : IParameterReader {
  CsvReader& r;
  llvm::StringRef name;
  StreamParameterReader(CsvReader& reader, llvm::StringRef n) : r(reader), name(n) {}
  // Starts at the row after the one that rescanLoad matched, so the $Type row itself is not
  // visited. It stops at the first complete row of another parameter.
  void traverse(const char*, IRecipeVisitor& visitor) override {
    while (r.nextRow()) {
      // The field count is checked before the name, so a row of the wrong length is charged to the
      // parameter being read, whatever its first field says. In the third file the row "zz" after
      // A's rows is reported to A.
      if (r.fieldCount() != 4) {
        visitor.visitFailed(("Line: " + std::to_string(r.rowLine())).c_str(), static_cast<long>(0x8090089Au));
        continue;
      }
      // Ends the block for good. In the second file A gets A.x = 1 and stops at the row of B; the
      // later rows of A are not reached.
      if (r.readUtf8(0) != name) return;
      CsvValue value(r.field(3), r.options());
      visitor.visitValue(r.readUtf8(1).data(), r.readUtf8(2).data(), value);
    }
  }
};

void rescanLoad(const std::string& bytes, std::vector<IParameter*> params, StatusListener& listener) {
  StorageContext context("r.csv", "", false);
  for (IParameter* p : params) {
    // A new stream and reader for each parameter, so every scan starts at the top of the file and
    // the order of the parameters doesn't matter.
    kest::Storage::InStreamMemory in(bytes.data(), bytes.size());
    ValidationLogger logger(listener, "r.csv");
    CsvReaderOptions o;
    o.columnSeparator = ';', o.decimalMark = ',', o.listener = &logger;
    CsvReader r(in, o);
    // Passes over the column row, whatever it contains.
    r.nextRow();
    // The registered name is trimmed but the name in the file is not: " A " finds rows of "A",
    // while a row starting with " A" matches nothing.
    const llvm::StringRef name = trimmedParameterName(p->name());
    while (r.nextRow()) {
      // The first row with the name counts as the start of the block, even if it isn't a $Type
      // row. In the second file that is B's only row, so B is read but gets no value.
      if (r.readUtf8(0) != name) continue;
      StreamParameterReader reader(r, name);
      p->read(context, listener, &reader);
      break;
    }
  }
}

// The file is read once into the table, which must be loaded before the query is asked. The
// options match those of rescanLoad, since the two results are compared. The count of parameters
// found goes to the caller.
void onePassLoad(const std::string& bytes, std::vector<IParameter*> params, StatusListener& listener,
                                     uint32_t* found) {
  StorageContext context("r.csv", "", false);
  kest::Storage::InStreamMemory in(bytes.data(), bytes.size());
  ValidationLogger logger(listener, "r.csv");
  CsvReaderOptions o;
  o.columnSeparator = ';', o.decimalMark = ',', o.listener = &logger;
  CsvReader r(in, o);
  CsvTable table;
  table.load(r);
  CsvReadQuery q(context, listener, table, 0);
  for (IParameter* p : params) q.nextParameter(p);
  *found = q.found;
}

// Returns the text after encryption and decryption, not the encrypted bytes. Both sides need the
// same pass phrase.
std::string encrypted(const std::string& plain) {
  Text out;
  RecipeEncryption e;
  e.setPassPhrase("s3cret");
  kest::Storage::IOutStream* s = e.addEncryption(out);
  s->write(plain.data(), plain.size());
  // Must come before the bytes are used below, so that the end of the text has been passed on to
  // the sink.
  s->flush();
  RecipeDecryption d;  // what a load reads: the plain text and its zero padding
  d.setPassPhrase("s3cret");
  kest::Storage::InStreamMemory in(out.bytes.data(), out.bytes.size());
  kest::Storage::IInStream* ds = d.addDecryption(in);
  std::string back;
  const void* p;
  unsigned long n;
  while (!ds->read(&p, &n)) back.append(static_cast<const char*>(p), n);
  return back;
}

TEST_F(CsvFormat, OnePassLoadGivesTheValuesAndEventsOfAScanPerParameter) {
  const std::string head = "Parameter;Field;DataType;Value\r\n";
  // The checks at the end of the loop pick files by position (0, 2 and 5), so new cases belong
  // after the existing ones.
  const std::string files[] = {
      head + "A;$Type;STRING;PvParameter\r\nA;A.x;REAL;1,5\r\nA;A.y;DINT;3\r\nB;$Type;STRING;PvParameter\r\nB;B;BOOL;yes",
      // duplicates: a second block of A and a row of B inside A's
      head + "A;$Type;STRING;PvParameter\r\nA;A.x;REAL;1\r\nB;B;BOOL;1\r\nA;A.y;DINT;4\r\nA;$Type;STRING;PvParameter\r\nA;A.x;REAL;9",
      // bad rows: short, long, bad values, a bad row of another parameter before the end
      head + "A;$Type;STRING;PvParameter\r\nA;A.x\r\nA;A.x;REAL;1,5,0\r\nA;A.y;DINT;z;extra\r\nA;A.y;DINT;q\r\nzz\r\nB;$Type;STRING;PvParameter\r\nB;B;BOOL;maybe",
      // quoted CR LF and separators in fields
      head + "A;$Type;STRING;PvParameter\r\nA;A.s;STRING;\"x\r\ny;z\"\r\n\"B\";$Type;STRING;PvParameter\r\nB;B;STRING;\"q\"\"\"",
      // names: a parameter field with a space does not match, the registered name is trimmed
      head + " A;$Type;STRING;PvParameter\r\n A;A.x;REAL;2\r\nB;$Type;STRING;PvParameter\r\nB;B.c;DINT;7",
      // LF only: one single row
      "Parameter;Field;DataType;Value\nA;$Type;STRING;PvParameter\nA;A.x;REAL;1",
  };
  const std::string plainEnd = head + "A;$Type;STRING;PvParameter\r\nA;A.y;DINT;5\r\nB;$Type;STRING;PvParameter\r\nB;B;DINT;67";
  std::vector<std::string> all(std::begin(files), std::end(files));
  all.push_back(encrypted(plainEnd));  // the padding lands in the last value
  // If the round trip added nothing, this case would no longer test the padding, so the test stops
  // here.
  ASSERT_NE(all.back(), plainEnd);
  int index = 0;
  for (const std::string& file : all) {
    std::vector<std::string> seenRescan, seenOnce;
    // " A " and "A" name the same block, so it is loaded twice and must give the same values both
    // times. "C" occurs in none of the files and must leave no trace.
    RecordingParameter a1(" A ", &seenRescan), b1("B", &seenRescan), a2("A", &seenRescan), c1("C", &seenRescan);
    RecordingParameter a3(" A ", &seenOnce), b3("B", &seenOnce), a4("A", &seenOnce), c3("C", &seenOnce);
    zr_diag_clear();
    LoggingStatusListener l1("load");
    rescanLoad(file, {&a1, &b1, &a2, &c1}, l1);
    // Copied before the log is cleared for the second load, so each list holds the events of one
    // load.
    const std::vector<Logged> rescanEvents = logged();
    zr_diag_clear();
    LoggingStatusListener l2("load");
    uint32_t found = 0;
    onePassLoad(file, {&a3, &b3, &a4, &c3}, l2, &found);
    const std::vector<Logged> onceEvents = logged();
    EXPECT_EQ(seenOnce, seenRescan) << index;
    // An assertion and not an expectation, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(onceEvents.size(), rescanEvents.size()) << index;
    for (size_t i = 0; i < onceEvents.size(); ++i) {
      EXPECT_EQ(onceEvents[i].status, rescanEvents[i].status) << index;
      EXPECT_EQ(onceEvents[i].texts, rescanEvents[i].texts) << index;
    }
    EXPECT_EQ(static_cast<uint32_t>(l2.keptStatus), static_cast<uint32_t>(l1.keptStatus)) << index;
    if (index == 0) {
      EXPECT_EQ(seenOnce, (std::vector<std::string>{"read  A ", "A.x REAL = 1.500000", "A.y DINT = 3", "read B",
                                                    "B BOOL = true", "read A", "A.x REAL = 1.500000", "A.y DINT = 3"}));
      // Counts parameters served and not blocks in the file: A twice and B once, without C.
      EXPECT_EQ(found, 3u);
    }
    // Rows of the wrong length reach the parameter as "failed Line: ..." entries in its own log
    // and are not among these events.
    if (index == 2) {
      EXPECT_EQ(onceEvents.size(), 5u);  // two field failures per scan of A (twice), one of B
    }
    // Lone LFs don't end a row, so the whole file is one row. It is taken as the column row, and
    // nothing is left to read.
    if (index == 5) {
      EXPECT_TRUE(seenOnce.empty());
    }
    ++index;
  }
}

}  // namespace
}  // namespace recipetest
