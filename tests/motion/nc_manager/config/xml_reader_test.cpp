// The XML pull reader: the walk over elements and attributes, copying and cutting,
// and its bounds at the end of the text.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "nc_xml.h"

namespace {
struct Reader {
  explicit Reader(const std::string& t) : text(t) {
    EXPECT_NE(nc_xmlMemOpen(text.data(), static_cast<uint32_t>(text.size()), &st, sizeof st), nullptr);
  }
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
  EXPECT_EQ(nc_xmlElClose(&r.st), 0);
  EXPECT_EQ(r.open(), "C");
  EXPECT_EQ(nc_xmlElClose(&r.st), 0);
  EXPECT_EQ(r.open(), "0");
  EXPECT_EQ(*r.st.pos, '/');
  EXPECT_EQ(r.st.pos - r.text.data(), static_cast<long>(r.text.find("</A>") + 1));
  EXPECT_EQ(nc_xmlElClose(&r.st), 0);
  EXPECT_EQ(r.st.depth, 0);
  EXPECT_EQ(nc_xmlElClose(&r.st), -1) << "nothing open";
}

TEST(NcXmlReader, DeclarationAndCommentsAreNotElements) {
  Reader r("<?xml version=\"1.0\"?>\n<!-- <X a='1'/> </Y> -->\n<Root a=\"b\">\n<!-- c --><Kid k='v'/></Root>");
  EXPECT_EQ(r.open(), "Root");
  EXPECT_EQ(r.open(), "Kid");
  EXPECT_EQ(nc_xmlElClose(&r.st), 0);
  EXPECT_EQ(r.open(), "0");
}

TEST(NcXmlReader, GetDataCutsValuesAndKeepsTheirPosition) {
  Reader r("<E Name=\"ABCDEFGHIJ\" Ref=\"&amp;x\" Bad=x>");
  ASSERT_EQ(r.open(), "E");
  char name[4], value[5];
  uint32_t len = 99; const char* pos = nullptr;
  ASSERT_EQ(nc_xmlAttrNext_GetData(&r.st, name, sizeof name, value, sizeof value, &len, &pos), 0);
  EXPECT_STREQ(name, "Nam");
  EXPECT_STREQ(value, "ABCD");
  EXPECT_EQ(len, 4u);
  ASSERT_NE(pos, nullptr);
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
