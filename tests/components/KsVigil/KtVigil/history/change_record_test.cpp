// The change record: its stored bytes with and without attached values, the round trip
// through streams that cut values apart, the limits and unknown tags of parsing, and
// the record built from a session change (scoped name, values carried by an
// acknowledgement).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "history/SerializedChange.hpp"
#include "history_fixture.hpp"
#include "service/CategoryMap.hpp"
#include "session/AlarmSession.hpp"
#include "session/ChangeFilter.hpp"
#include "session/PropertySet.hpp"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;

// Attaches one value for each of the five stored types, one of them with a unit. The order
// matters: the byte test and the text tests expect the values in the order of attaching.
Ref<KeyValueContainer> fiveValues() {
  Ref<KeyValueContainer> v(new KeyValueContainerBuffer());
  v->attachInt32("n", -2);
  v->attachUnitValue("v", 1.5, "mm");
  v->attachBoolean("b", true);
  v->attachString("s", "x");
  v->attachUInt32("u", 5);
  return v;
}

// Category and both additional texts stay empty here, so each takes only a four-byte zero length
// in the stored bytes. Callers may pass a temporary Ref, which is gone once their statement ends,
// so the record has to keep the values alive itself.
SerializedChange smallRecord(Ref<KeyValueContainer> values) {
  SerializedChange c(values.get());
  c.time = 1000;
  c.name = "T";
  c.message = "m";
  c.kind = 2;
  c.severity = 1;
  c.code = 5;
  c.instanceId = 7;
  return c;
}

std::vector<uint8_t> bytesOf(const SerializedChange& c) {
  BytesOut out;
  c.serializeTo(out);
  return out.bytes;
}

TEST(ChangeRecord, StoredBytesWithAndWithoutValues) {
  // Little-endian fields in stored order: magic, eight bytes of time (1000 = 0x3E8), name and
  // message each behind a four-byte length, kind, severity, code, instance id, and two zero
  // lengths for the additional texts.
  const std::string head =
      "CE CA 00 00 E8 03 00 00 00 00 00 00 01 00 00 00 54 01 00 00 00 6D 02 00 00 00 01 00 00 00 05 00 00 00 "
      "07 00 00 00 00 00 00 00 00 00 00 00";
  // Without values the record ends in a zero count byte and the four-byte length of the empty
  // category.
  EXPECT_EQ(hex(bytesOf(smallRecord(Ref<KeyValueContainer>()))), head + " 00 00 00 00 00");
  // After the count, each value is key length, key, tag and value bytes. A unit puts 0x80 and the
  // unit text before the real tag: "v" stores 80, "mm", then 03 and the eight bytes of 1.5.
  EXPECT_EQ(hex(bytesOf(smallRecord(fiveValues()))),
            head + " 05"
                   " 01 00 00 00 6E 01 FE FF FF FF"
                   " 01 00 00 00 76 80 02 00 00 00 6D 6D 03 00 00 00 00 00 00 F8 3F"
                   " 01 00 00 00 62 04 01"
                   " 01 00 00 00 73 05 01 00 00 00 78"
                   " 01 00 00 00 75 02 05 00 00 00"
                   " 00 00 00 00");
}

// Turns the values into one line of text, so that a single comparison covers key, unit, value and
// order.
struct Seen {
  std::string text;
  // Takes the numbers and the boolean. std::to_string sets the form the tests expect: true becomes
  // 1 and 1.5 becomes 1.500000.
  template <class T>
  void visit(llvm::StringRef key, llvm::StringRef unit, T value) {
    text += key.str() + "[" + unit.str() + "]=" + std::to_string(value) + ";";
  }
  // Text values need this overload, because std::to_string takes no StringRef; as a non-template
  // it wins over the template on an equal match.
  void visit(llvm::StringRef key, llvm::StringRef unit, llvm::StringRef value) {
    text += key.str() + "[" + unit.str() + "]=" + value.str() + ";";
  }
};
std::string valuesText(const SerializedChange& c) {
  Seen s;
  // A record without values gives an empty text, the same as one with an empty container.
  if (c.values) c.values->iterate(s);
  return s.text;
}

TEST(ChangeRecord, ParsesBackAcrossAnyBlockBoundaries) {
  SerializedChange original = smallRecord(fiveValues());
  // A negative time that needs more than 32 bits shows that all eight bytes and the sign survive.
  original.time = -123456789012345;
  original.additionalInformation1 = "first";
  original.additionalInformation2 = "second";
  original.category = "Heat";
  const std::vector<uint8_t> bytes = bytesOf(original);
  // Blocks of 1 cut every multi-byte field; 3 and 7 divide neither 4 nor 8, so the cuts fall at
  // changing places within the fields. The last size hands over the whole record at once.
  for (size_t block : {size_t(1), size_t(3), size_t(7), bytes.size()}) {
    SCOPED_TRACE(block);
    ChoppedIn in(bytes, block);
    SerializedChange back;
    ASSERT_EQ(back.parseFrom(in), 0);
    EXPECT_EQ(back.time, original.time);
    EXPECT_EQ(back.name, "T");
    EXPECT_EQ(back.message, "m");
    EXPECT_EQ(back.kind, 2u);
    EXPECT_EQ(back.severity, 1u);
    EXPECT_EQ(back.code, 5u);
    EXPECT_EQ(back.instanceId, 7u);
    EXPECT_EQ(back.additionalInformation1, "first");
    EXPECT_EQ(back.additionalInformation2, "second");
    EXPECT_EQ(back.category, "Heat");
    EXPECT_EQ(valuesText(back), "n[]=-2;v[mm]=1.500000;b[]=1;s[]=x;u[]=5;");
  }
}

TEST(ChangeRecord, LongTextsAreCutAndTheFieldsBehindThemStillRead) {
  SerializedChange c = smallRecord(Ref<KeyValueContainer>());
  c.name = std::string(300, 'n');
  c.category = std::string(300, 'c');
  c.additionalInformation1 = "after";
  const std::vector<uint8_t> bytes = bytesOf(c);
  ChoppedIn in(bytes, 64);
  SerializedChange back;
  ASSERT_EQ(back.parseFrom(in), 0);
  EXPECT_EQ(back.name, std::string(256, 'n'));
  // The 44 characters beyond the limit of 256 must not shift what follows: if they were left in
  // the stream, the message length would be read out of the middle of the name.
  EXPECT_EQ(back.message, "m");
  EXPECT_EQ(back.code, 5u);
  EXPECT_EQ(back.additionalInformation1, "after");
  EXPECT_EQ(back.category, std::string(256, 'c'));
}

TEST(ChangeRecord, UnknownTagsAddNothingAndReadNoValueBytes) {
  for (uint8_t tag : {uint8_t(0), uint8_t(6)}) {
    SCOPED_TRACE(int(tag));
    std::vector<uint8_t> bytes = bytesOf(smallRecord(Ref<KeyValueContainer>()));
    bytes.resize(bytes.size() - 5);  // count byte and category
    // Two values, then the category. If the parser skipped bytes for the unknown tag of "a", it
    // would eat into the key length of "b" and lose both "b" and the category.
    const std::vector<uint8_t> values = {2, 1, 0, 0, 0, 'a', tag, 1, 0, 0, 0, 'b', 2, 9, 0, 0, 0,
                                         3, 0, 0, 0, 'c', 'a', 't'};
    bytes.insert(bytes.end(), values.begin(), values.end());
    ChoppedIn in(bytes, bytes.size());
    SerializedChange back;
    ASSERT_EQ(back.parseFrom(in), 0);
    EXPECT_EQ(valuesText(back), "b[]=9;");
    EXPECT_EQ(back.category, "cat");
  }
}

TEST(ChangeRecord, WrongMagicLeavesTheRecordAsItWas) {
  std::vector<uint8_t> bytes = bytesOf(smallRecord(Ref<KeyValueContainer>()));
  // Only the second magic byte changes, from 0xCA to 0xCB; all later fields remain well formed, so
  // the magic alone causes the refusal.
  bytes[1] = 0xCB;
  ChoppedIn in(bytes, bytes.size());
  SerializedChange back = change("kept", 4, 77);
  EXPECT_EQ(back.parseFrom(in), -1);
  EXPECT_EQ(back.name, "kept");
  EXPECT_EQ(back.time, 77);
}

TEST(ChangeRecord, MoreThan255ValuesStoreTheFirst255) {
  Ref<KeyValueContainer> v(new KeyValueContainerBuffer());
  // The count is stored in one byte, so 300 values cannot all be announced.
  for (int i = 0; i < 300; ++i) v->attachInt32(("k" + std::to_string(i)).c_str(), i);
  SerializedChange c = smallRecord(v);
  c.category = "end";
  const std::vector<uint8_t> bytes = bytesOf(c);
  ChoppedIn in(bytes, 100);
  SerializedChange back;
  ASSERT_EQ(back.parseFrom(in), 0);
  ASSERT_TRUE(back.values);
  EXPECT_EQ(back.values->count(), 255u);
  // The category lies behind the values, so reading it proves that count and stored values agree.
  // Writing all 300 under a wrapped count of 44 would make the parser look for the category inside
  // value 45.
  EXPECT_EQ(back.category, "end");
}

// The faster way of writing a record (its bytes placed straight into memory) must give
// the bytes the stream gives, for every shape of record, and refuse a room too small.
TEST(ChangeRecord, PlacedBytesEqualTheStreamedOnes) {
  Ref<KeyValueContainer> many(new KeyValueContainerBuffer());
  for (int i = 0; i < 300; ++i) many->attachUnitValue(("k" + std::to_string(i)).c_str(), i * 0.5, "u");
  SerializedChange empty;
  SerializedChange small = smallRecord(fiveValues());
  SerializedChange longTexts = smallRecord(fiveValues());
  longTexts.name = std::string(300, 'n');
  longTexts.message = std::string(1000, 'm');
  longTexts.additionalInformation1 = "a1";
  longTexts.additionalInformation2 = std::string(241, 'b');
  longTexts.category = "cat";
  SerializedChange manyValues = smallRecord(many);
  // An empty container, unlike the null one of the default record, takes the path that has values
  // to walk but finds none.
  SerializedChange noValues = smallRecord(Ref<KeyValueContainer>(new KeyValueContainerBuffer()));
  struct Case { const char* what; const SerializedChange* change; };
  for (const Case& c : {Case{"empty", &empty}, Case{"small", &small}, Case{"long texts", &longTexts},
                        Case{"300 values", &manyValues}, Case{"empty values", &noValues}}) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> streamed = bytesOf(*c.change);
    const uint32_t size = static_cast<uint32_t>(streamed.size());
    // Room to spare, exactly enough, one byte short, none for the magic.
    for (uint32_t room : {size + 10, size, size - 1, 3u}) {
      SCOPED_TRACE(room);
      // One byte more than the room is allocated as a guard, so a write past the end changes 0xA5
      // instead of foreign memory.
      std::vector<uint8_t> placed(room + 1, 0xA5);
      const uint8_t* end = c.change->serializeInto(placed.data(), room);
      EXPECT_EQ(placed[room], 0xA5) << "wrote past its room";
      // A refusal is a null result. What was placed within the room before it is not checked, so
      // callers cannot count on the room being untouched.
      if (room < size) {
        EXPECT_EQ(end, nullptr);
        continue;
      }
      ASSERT_EQ(end, placed.data() + size);
      EXPECT_EQ(hex(placed.data(), size), hex(streamed));
    }
  }
}

class ChangeFromSession : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  Ref<PropertySet> props_{new PropertySet()};
};

TEST_F(ChangeFromSession, ScopedNameDefinitionTextsAndCarriedValues) {
  props_->message = "Too hot: {Value}";
  props_->severity = 3;
  props_->code = 42;
  props_->additionalInformation1 = "ai1";
  Ref<AlarmSession> plain = AlarmSession::create("Temp", *props_, nullptr, Registry());
  // Same name and definition as the first session; only this one gets a context path, so a
  // difference in the record's name can come from nothing else.
  Ref<AlarmSession> scoped = AlarmSession::create("Temp", *props_, nullptr, Registry());
  ASSERT_TRUE(plain && scoped);
  ASSERT_TRUE(scoped->setContextPath("Line1"));

  SessionChanged set;
  set.session = scoped;
  set.kind = 2;
  set.values = fiveValues();
  // Building the record also changes the session: the compact copy becomes its latest values. The
  // acknowledgement below depends on this record being built first.
  const SerializedChange activation(set);
  EXPECT_EQ(activation.name, "Line1.Temp");
  EXPECT_EQ(activation.message, "Too hot: {Value}");
  EXPECT_EQ(activation.severity, 3u);
  EXPECT_EQ(activation.code, 42u);
  EXPECT_EQ(activation.instanceId, scoped->getId());
  EXPECT_EQ(activation.additionalInformation1, "ai1");
  EXPECT_EQ(activation.category, "");  // no category map
  ASSERT_TRUE(activation.values);
  EXPECT_NE(activation.values.get(), set.values.get());  // a compact copy
  EXPECT_EQ(scoped->latestValues().get(), activation.values.get());

  SessionChanged ack;
  ack.session = scoped;
  ack.kind = 4;
  const SerializedChange acknowledgement(ack);
  // The change itself brings no values, so the record shares the container the session kept from
  // the activation.
  EXPECT_EQ(acknowledgement.values.get(), activation.values.get());
  EXPECT_EQ(valuesText(acknowledgement), "n[]=-2;v[mm]=1.500000;b[]=1;s[]=x;u[]=5;");

  SessionChanged other;
  other.session = plain;
  other.kind = 2;
  EXPECT_EQ(SerializedChange(other).name, "Temp");
  // This session never had values, so there is nothing to carry over and the pointer stays null.
  EXPECT_FALSE(SerializedChange(other).values);

  // The category that the definition's map gives for its severity and code.
  CategoryMap categories({Category{"Info", {0, 1}, 0}, Category{"Heat", {40, 49}, 1}});
  // Set after the sessions were created and still effective, since the definition is read when a
  // record is built.
  props_->categoryMap = &categories;
  // Code 42 lies in the range 40 to 49 of "Heat"; code 7 below lies in neither range and gives an
  // empty category.
  EXPECT_EQ(SerializedChange(other).category, "Heat");
  props_->code = 7;
  EXPECT_EQ(SerializedChange(other).category, "");
  // The map is a local that is destroyed before the definition and the sessions, so the plain
  // pointer to it is cleared first.
  props_->categoryMap = nullptr;
}

}  // namespace
