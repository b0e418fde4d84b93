/*
 * Checks how CEventDecoder::Decode turns one line of JSON into an event number with a filled
 * MsgPayload, a launch string, or a refusal. The accepted lines cover record arrays, a single
 * record, the number and string slots and the 64-bit value. The refused ones each break one rule
 * of the format and must yield no event at all.
 */
#include "CEventDecoder.h"
#include "ClassEvent.h"

#include <gtest/gtest.h>

TEST(EventDecoderTest, ShapesCarryEveryFieldAndTheirCount) {
  auto result = CEventDecoder::Decode(
      R"({"event":46,"i":[99],"records":[{"page":"00020003","id":"s1","author":"t1","op":"shapeAdd","x":1.5,"y":2,)"
      R"("w":30,"h":40,"type":3,"text":"","extra":0.5,"color":16711680,"lineWidth":4,"points":[0,0,0.5,1,1,0.25]},)"
      R"({"page":"00020003","id":"s1","op":"shapeRemove"}]})");
  ASSERT_TRUE(result.event) << result.error;
  const MsgPayload& payload = result.event->payload;
  ASSERT_EQ(payload.i0, 2);  // the array decides, not the sender's claim
  const ShapeRecord* shapes = payload.Records<ShapeRecord>();
  EXPECT_EQ(shapes[0].pageKey, "00020003");
  EXPECT_EQ(shapes[0].author, "t1");
  EXPECT_FLOAT_EQ(shapes[0].x, 1.5f);
  EXPECT_EQ(shapes[0].shapeType, 3u);
  // 16711680 is 0xFF0000 written in decimal, as JSON has no hexadecimal numbers.
  EXPECT_EQ(shapes[0].color, 0xFF0000u);
  EXPECT_EQ(shapes[0].lineWidth, 4);
  // The flat list is read as x, y pairs: six numbers make three points, the last being (1, 0.25).
  ASSERT_EQ(shapes[0].points.size(), 3u);
  EXPECT_FLOAT_EQ(shapes[0].points[2].y, 0.25f);
  // This record gives only page, id and op; the fields it leaves out do not make the line invalid.
  EXPECT_EQ(shapes[1].operation, "shapeRemove");
}

TEST(EventDecoderTest, NumbersStringsAndOneRecord) {
  auto result = CEventDecoder::Decode(
      R"({"event":16,"i":[1],"s":["<TextFlow/>","2026-12-17 10:00:00"],"record":{"key":"k1","name":"王老师","role":"1","userId":"7","mic":true}})");
  ASSERT_TRUE(result.event) << result.error;
  const MsgPayload& payload = result.event->payload;
  // With a single "record" i0 keeps the sender's number, here 1 for a question, whereas a
  // "records" array overwrites it with its count.
  EXPECT_EQ(payload.i0, 1);
  EXPECT_EQ(payload.s1, "2026-12-17 10:00:00");
  const MemberRecord* sender = payload.Records<MemberRecord>();
  EXPECT_EQ(sender->name, "王老师");
  EXPECT_TRUE(sender->mic);
  // The line does not mention cam, so the default of MemberRecord stands.
  EXPECT_FALSE(sender->cam);

  // The value needs more than 32 bits: it splits into i6 = 2 and i5 = 3755744309, so losing either
  // half would show.
  auto count = CEventDecoder::Decode(R"({"event":11,"u64":12345678901,"i":[3],"s":["7"]})");
  ASSERT_TRUE(count.event);
  EXPECT_EQ(count.event->payload.U64(), 12345678901ULL);
}

TEST(EventDecoderTest, EmptyArrayPostsZeroRecordsAndNoPointer) {
  // An empty list is a valid event, not an error: the window must still learn that there are no
  // documents.
  auto result = CEventDecoder::Decode(R"({"event":42,"records":[]})");
  ASSERT_TRUE(result.event);
  EXPECT_EQ(result.event->payload.i0, 0);
  EXPECT_EQ(result.event->payload.p, nullptr);
}

TEST(EventDecoderTest, MalformedLinesAreRefused) {
  // Several entries sit just past a limit: 51 is one above kLastClassEvent, 4294967296 is 2 to the
  // power of 32, and port 70000 exceeds the 65535 that 16 bits hold.
  const char* lines[] = {
      "",
      "not json",
      "[1,2]",
      R"({"i":[1]})",                                   // no event
      R"({"event":5})",                                 // not an event of this engine
      R"({"event":51})",
      R"({"event":-1})",
      R"({"event":"4"})",
      R"({"event":4,"s":[1]})",                         // string slot holds a number
      R"({"event":4,"s":["a","b","c","d","e","f"]})",   // six strings
      R"({"event":3,"i":[4294967296]})",                // beyond int
      R"({"event":3,"i":[1.5]})",
      R"({"event":6})",                                 // member event without its member
      R"({"event":6,"record":{"key":7}})",
      R"({"event":46,"records":{"page":"1"}})",
      R"({"event":46,"records":[{"points":[1,2,3]}]})",  // odd point list
      R"({"event":46,"records":[{"color":-1}]})",
      R"({"event":38,"records":[{"host":"h","port":70000}]})",
      R"({"event":42,"records":[{"pages":-3}]})",
      R"({"event":11,"u64":-5})",
  };
  for (const char* line : lines)
    EXPECT_FALSE(CEventDecoder::Decode(line).event) << line;
  // Nested deeper than any event: refused before anything copies it.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // The nesting is tried under "records" and under "x", a key no other line here uses, so the
  // depth counts wherever it occurs. Checking the error text as well shows that the line was
  // refused for its form and not for a bad record.
  for (const std::string& line : {R"({"event":46,"records":)" + deep + "}", R"({"event":4,"x":)" + deep + "}"}) {
    auto result = CEventDecoder::Decode(line);
    EXPECT_FALSE(result.event);
    EXPECT_EQ(result.error, "not a JSON object");
  }
}

// The launch text must come back unchanged, with its & and | separators left for the receiver to
// split.
TEST(EventDecoderTest, LaunchLineIsNotAnEvent) {
  auto result = CEventDecoder::Decode(R"({"launch":"LoginTy=0&ClassID=5&p=a|b|c|d|e"})");
  EXPECT_FALSE(result.event);
  EXPECT_EQ(result.launch, "LoginTy=0&ClassID=5&p=a|b|c|d|e");
}
