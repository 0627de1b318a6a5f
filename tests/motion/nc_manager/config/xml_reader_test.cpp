// The XML pull reader: the walk over elements and attributes, copying and cutting,
// and its bounds at the end of the text.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include "nc_xml.h"

namespace {
// The reader state points into text, so text is this object's own copy and must stay unmoved while
// st is in use; copying a Reader would leave st pointing into the source's string.
struct Reader {
  explicit Reader(const std::string& t) : text(t) {
    EXPECT_NE(nc_xmlMemOpen(text.data(), static_cast<uint32_t>(text.size()), &st, sizeof st), nullptr);
  }
  // Folds name and result code into one string: a positive length gives the name, anything else
  // the number as text, so "0" means no further child.
  std::string open() {
    const char* n = nullptr;
    int32_t l = nc_xmlElOpenNext(&st, &n);
    return l > 0 ? std::string(n, l) : std::to_string(l);
  }
  std::string text;
  NC_XML_STATE st{};
};
}  // namespace

TEST(NcXmlReader, StateBelow16BytesIsRefused) {
  char buf[16];
  EXPECT_EQ(nc_xmlMemOpen("<A/>", 4, buf, 15), nullptr);
  EXPECT_NE(nc_xmlMemOpen("<A/>", 4, buf, 16), nullptr);
}

TEST(NcXmlReader, WalkVisitsChildrenAndClosesEachLevel) {
  Reader r("<A><B x='1'/><C>x</C></A>");
  EXPECT_EQ(r.open(), "A");
  EXPECT_EQ(r.st.depth, 1);
  EXPECT_EQ(r.open(), "B");
  const char* n; const char* v;
  ASSERT_EQ(nc_xmlAttrNext(&r.st, &n), 1);
  EXPECT_EQ(*n, 'x');
  ASSERT_EQ(nc_xmlAttrText(&r.st, &v), 1);
  EXPECT_EQ(*v, '1');
  EXPECT_EQ(nc_xmlAttrNext(&r.st, &n), 0) << "the start tag ends at />";
  // The attribute walk stopped on the slash of "/>", and the close needs that slash to find the
  // end of B.
  EXPECT_EQ(nc_xmlElClose(&r.st), 0);
  EXPECT_EQ(r.open(), "C");
  EXPECT_EQ(nc_xmlElClose(&r.st), 0);
  EXPECT_EQ(r.open(), "0");
  // A result of 0 leaves the position on the slash of "</A>", not on its '<', so the following
  // close ends A at once.
  EXPECT_EQ(*r.st.pos, '/');
  EXPECT_EQ(r.st.pos - r.text.data(), static_cast<long>(r.text.find("</A>") + 1));
  EXPECT_EQ(nc_xmlElClose(&r.st), 0);
  EXPECT_EQ(r.st.depth, 0);
  EXPECT_EQ(nc_xmlElClose(&r.st), -1) << "nothing open";
}

TEST(NcXmlReader, DeclarationAndCommentsAreNotElements) {
  // The comment holds both a start tag and an end tag; reading either as markup would make the
  // first open answer "X" or "0".
  Reader r("<?xml version=\"1.0\"?>\n<!-- <X a='1'/> </Y> -->\n<Root a=\"b\">\n<!-- c --><Kid k='v'/></Root>");
  EXPECT_EQ(r.open(), "Root");
  EXPECT_EQ(r.open(), "Kid");
  EXPECT_EQ(nc_xmlElClose(&r.st), 0);
  EXPECT_EQ(r.open(), "0");
}

TEST(NcXmlReader, GetDataCutsValuesAndKeepsTheirPosition) {
  Reader r("<E Name=\"ABCDEFGHIJ\" Ref=\"&amp;x\" Bad=x>");
  ASSERT_EQ(r.open(), "E");
  // One byte of each buffer goes to the terminator, so three characters of the name and four of
  // the value fit.
  char name[4], value[5];
  uint32_t len = 99; const char* pos = nullptr;
  ASSERT_EQ(nc_xmlAttrNext_GetData(&r.st, name, sizeof name, value, sizeof value, &len, &pos), 0);
  EXPECT_STREQ(name, "Nam");
  EXPECT_STREQ(value, "ABCD");
  EXPECT_EQ(len, 4u);
  ASSERT_NE(pos, nullptr);
  // The length counts the copied characters, while the position leads to the uncut value in the
  // text.
  EXPECT_EQ(std::string(pos, 10), "ABCDEFGHIJ");
  char big[16];
  ASSERT_EQ(nc_xmlAttrNext_GetData(&r.st, name, 1, big, sizeof big, &len, &pos), 0);
  EXPECT_STREQ(name, "") << "a name buffer below 2 gets an empty name";
  EXPECT_STREQ(big, "&amp;x") << "entity references stay as they are";
  ASSERT_EQ(nc_xmlAttrNext_GetData(&r.st, big, sizeof big, value, sizeof value, &len, &pos), 0);
  EXPECT_STREQ(big, "Bad");
  EXPECT_EQ(len, 0u) << "no quote: no value";
  EXPECT_EQ(pos, nullptr);
}

TEST(NcXmlReader, AttributeResultsAtTheEndOfTheText) {
  // The value result is compared only where a name was found, since name is then its length and
  // the value call has something to continue from.
  struct Case { const char* text; int32_t name; int32_t value; };
  const Case cases[] = {
      {"<E ", -1, 0}, {"<E abc", -2, 0}, {"<E a", -2, 0},
      {"<E a ", 1, -1}, {"<E a b", 1, -2}, {"<E a=", 1, -3}, {"<E a=x", 1, -4}, {"<E a='x", 1, -5},
  };
  for (const Case& c : cases) {
    Reader r(c.text);
    ASSERT_EQ(r.open(), "E") << c.text;
    const char* n; const char* v;
    EXPECT_EQ(nc_xmlAttrNext(&r.st, &n), c.name) << c.text;
    if (c.name > 0) { EXPECT_EQ(nc_xmlAttrText(&r.st, &v), c.value) << c.text; }
  }
  Reader r("<Name");
  EXPECT_EQ(r.open(), "-1") << "the text ends inside the name";
  Reader r2("<A><B>");
  EXPECT_EQ(r2.open(), "A");
  // The scan meets B as a nested start and then runs out of text without an end for A.
  EXPECT_EQ(nc_xmlElClose(&r2.st), -2);
  Reader r3("<A b='c'>");
  r3.open();
  EXPECT_EQ(nc_xmlElAct_PtrAfterLineEnd(&r3.st), r3.text.data() + r3.text.size());
  Reader r4("<A b='c'");
  r4.open();
  EXPECT_EQ(nc_xmlElAct_PtrAfterLineEnd(&r4.st), nullptr);
}

TEST(NcXmlReader, NeverReadsBehindTheGivenLength) {
  // The text continues in memory behind the length given to the reader.
  std::string mem = "<A x='1'><B/></A><C y='2'/>";
  NC_XML_STATE st{};
  // Nine bytes end exactly behind the first '>'. An overrun would find B and return 1 from the
  // next open, and the close would reach "</A>" and return 0.
  nc_xmlMemOpen(mem.data(), 9, &st, sizeof st);  // "<A x='1'>"
  const char* n;
  ASSERT_EQ(nc_xmlElOpenNext(&st, &n), 1);
  char a[8], b[8]; uint32_t l; const char* p;
  EXPECT_EQ(nc_xmlAttrNext_GetData(&st, a, 8, b, 8, &l, &p), 0);
  EXPECT_EQ(nc_xmlAttrNext_GetData(&st, a, 8, b, 8, &l, &p), 1);
  EXPECT_EQ(nc_xmlElOpenNext(&st, &n), 0);
  EXPECT_EQ(st.pos, mem.data() + 9);
  EXPECT_EQ(nc_xmlElClose(&st), -2);
}

namespace {
// The element scans as they were, testing every character for markup, an element and
// an element end, and isspace for the blanks.
namespace reference {
// The cast matters for bytes such as 0xA0: a negative char passed to isspace is undefined.
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool eleBegin(const char* p, const char* end) {
  return p && end - p >= 2 && p[0] == '<' && (std::isalpha(static_cast<unsigned char>(p[1])) || p[1] == ':' || p[1] == '_');
}
// Returns p itself when no comment or declaration starts there, which callers take as "nothing
// skipped"; an unterminated one runs to the end. The search starts behind the opening characters,
// so "<!-->" does not close itself.
const char* skipMarkup(const char* p, const char* end) {
  if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
    for (const char* q = p + 4; end - q >= 3; ++q)
      if (q[0] == '-' && q[1] == '-' && q[2] == '>') return q + 3;
    return end;
  }
  if (end - p >= 2 && p[0] == '<' && p[1] == '?') {
    for (const char* q = p + 2; end - q >= 2; ++q)
      if (q[0] == '?' && q[1] == '>') return q + 2;
    return end;
  }
  return p;
}
// A slash ends an element in "</" or "/>"; the bounds checks keep both neighbours inside the text.
bool endSlash(const NC_XML_STATE* st, const char* p) {
  return *p == '/' && ((p > st->start && p[-1] == '<') || (st->end - p >= 2 && p[1] == '>'));
}
int32_t openNext(NC_XML_STATE* st, const char** name) {
  *name = nullptr;
  const char* p = st->pos;
  while (p < st->end) {
    const char* q = skipMarkup(p, st->end);
    if (q != p) { p = q; continue; }
    // The position stays on the slash, so repeated opens keep answering 0 until a close steps over
    // it.
    if (endSlash(st, p)) { st->pos = p; return 0; }
    if (eleBegin(p, st->end)) {
      const char* n = p + 1;
      const char* e = n;
      while (e < st->end && !space(*e) && *e != '>') ++e;
      // A name cut off by the end of the text does not raise the depth.
      if (e >= st->end) { st->pos = st->end; return -1; }
      st->depth++;
      st->pos = e;
      *name = n;
      return static_cast<int32_t>(e - n);
    }
    ++p;
  }
  // Also 0, as at an element end; only the position tells the two apart.
  st->pos = st->end;
  return 0;
}
int32_t close(NC_XML_STATE* st) {
  if (st->depth == 0) return -1;
  const char* p = st->pos;
  // Counts elements opened during the search. From behind "<A" in "<A><B x='1'/></A>", "<B" makes
  // it 1, "/>" 0, and the slash of "</A>" then closes A.
  st->nest = 0;
  while (p < st->end) {
    const char* q = skipMarkup(p, st->end);
    if (q != p) { p = q; continue; }
    if (eleBegin(p, st->end)) { st->nest++; p += 2; continue; }
    if (endSlash(st, p)) {
      if (st->nest > 0) st->nest--;
      else { st->pos = p + 1; st->depth--; return 0; }
    }
    ++p;
  }
  // Depth is kept here, so the element still counts as open.
  st->pos = st->end;
  return -2;
}
int32_t attrNext(NC_XML_STATE* st, const char** name) {
  *name = nullptr;
  const char* p = st->pos;
  while (p < st->end && space(*p)) ++p;
  if (p >= st->end) { st->pos = p; return -1; }
  // A slash without '>' behind it is not the tag's end and begins a name instead.
  if (*p == '>' || (*p == '/' && st->end - p >= 2 && p[1] == '>')) { st->pos = p; return 0; }
  const char* n = p;
  while (p < st->end && !space(*p) && *p != '=') ++p;
  if (p >= st->end) { st->pos = p; return -2; }
  // The position rests on the '=' or blank behind the name, where reading the value resumes.
  st->pos = p;
  *name = n;
  return static_cast<int32_t>(p - n);
}
}  // namespace reference
}  // namespace

TEST(NcXmlReader, ScansAnswerAsTheCharacterByCharacterScansOnRandomTexts) {
  // Markup characters, blanks of every kind, letters and quotes, so that elements,
  // comments, declarations, ends and broken pieces of all of them turn up.
  const char alphabet[] = {'<', '<', '/', '>', '>', '!', '-', '-', '?', 'a', 'b', '_', ':', '=', '"', ' ',
                           '\t', '\n', '\v', '\f', '\r', '1', '\xA0'};
  // The fixed seed repeats the same texts and steps in each run, so a reported failure can be
  // reproduced.
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Lengths run from 0 to 59, so the empty text is covered too.
    for (size_t k = rng() % 60; k > 0; --k) text += alphabet[rng() % sizeof alphabet];
    NC_XML_STATE a{}, b{};
    ASSERT_NE(nc_xmlMemOpen(text.data(), static_cast<uint32_t>(text.size()), &a, sizeof a), nullptr);
    ASSERT_NE(nc_xmlMemOpen(text.data(), static_cast<uint32_t>(text.size()), &b, sizeof b), nullptr);
    for (int step = 0; step < 12; ++step) {
      const char *na = nullptr, *nb = nullptr;
      int32_t ra = 0, rb = 0;
      // One draw picks the same operation for both states, and each step continues from where the
      // last one left them.
      switch (rng() % 3) {
        case 0: ra = nc_xmlElOpenNext(&a, &na); rb = reference::openNext(&b, &nb); break;
        case 1: ra = nc_xmlElClose(&a); rb = reference::close(&b); break;
        default: ra = nc_xmlAttrNext(&a, &na); rb = reference::attrNext(&b, &nb); break;
      }
      ASSERT_EQ(ra, rb) << "text \"" << text << "\" step " << step;
      // Both states read the same buffer, so names and positions can be compared as pointers.
      ASSERT_EQ(na, nb);
      ASSERT_EQ(a.pos, b.pos);
      ASSERT_EQ(a.depth, b.depth);
      // Comparing the inner state as well shows a divergence at the step that causes it, even when
      // the results still agree.
      ASSERT_EQ(a.nest, b.nest);
    }
  }
}
