/*
 * Feeds lists of reads to a framer and compares the pieces and the number of drops that come out.
 * The cases differ in where the reads are cut and in how a piece's length relates to kMaxPiece.
 */
#include "MessageFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Fed {
  std::vector<QByteArray> pieces;
  int dropped = 0;
};

Fed FeedAll(MessageFramer& framer, const std::vector<QByteArray>& reads) {
  Fed fed;
  for (const QByteArray& read : reads)
    framer.Feed(read, [&](const QByteArray& piece) { fed.pieces.push_back(piece); }, [&] { ++fed.dropped; });
  return fed;
}

struct Case {
  const char* name;
  std::vector<QByteArray> reads;
  std::vector<QByteArray> pieces;
};

TEST(MessageFramer, CutsPiecesAtFormFeedsAcrossAndWithinReads) {
  const std::vector<Case> cases = {
      {"one message", {"{\"a\":1}\f"}, {"{\"a\":1}"}},
      {"two in one read", {"one\ftwo\f"}, {"one", "two"}},
      {"split over reads", {"on", "e\ft", "w", "o\f"}, {"one", "two"}},
      {"unterminated tail waits", {"one\ftw"}, {"one"}},
      {"form feed alone in a read", {"one", "\f"}, {"one"}},
      {"empty pieces", {"\f\fx\f"}, {"", "", "x"}},
      {"nothing", {"", "abc"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, because the unterminated tail of one would otherwise run into the next.
    MessageFramer framer;
    const Fed fed = FeedAll(framer, c.reads);
    EXPECT_EQ(fed.pieces, c.pieces);
    EXPECT_EQ(fed.dropped, 0);
  }
}

TEST(MessageFramer, KeepsAPieceOfExactlyTheLimitEvenWhenItArrivesInParts) {
  const QByteArray half(MessageFramer::kMaxPiece / 2, 'x');
  MessageFramer framer;
  // The second half fills the buffer to exactly 1048576 bytes; the form feed that opens the third
  // read ends the piece without adding to it.
  const Fed fed = FeedAll(framer, {half, half, "\fnext\f"});
  ASSERT_EQ(fed.pieces.size(), 2u);
  EXPECT_EQ(fed.pieces[0].size(), MessageFramer::kMaxPiece);
  EXPECT_EQ(fed.pieces[1], "next");
  EXPECT_EQ(fed.dropped, 0);
}

TEST(MessageFramer, DropsALongerPieceOnceAndSkipsItsTailUpToTheFormFeed) {
  const QByteArray chunk(64 * 1024, 'g');
  // 1048576 / 65536 = 16 chunks, which together reach the limit without passing it.
  std::vector<QByteArray> reads(MessageFramer::kMaxPiece / chunk.size(), chunk);
  reads.push_back("g{\"type\":\"tail\"}");  // passes the limit by one byte and more
  reads.push_back("{\"looks\":\"valid\"}\fafter\f");
  MessageFramer framer;
  const Fed fed = FeedAll(framer, reads);
  EXPECT_EQ(fed.dropped, 1);
  EXPECT_EQ(fed.pieces, std::vector<QByteArray>{"after"});
}

TEST(MessageFramer, DropsAnOverlongPieceThatArrivesInOneRead) {
  // Both neighbours share the read with the overlong piece, so skipping must begin and end inside
  // one call of Feed.
  QByteArray read = "ok\f" + QByteArray(MessageFramer::kMaxPiece + 1, 'g') + "\fnext\f";
  MessageFramer framer;
  const Fed fed = FeedAll(framer, {read});
  EXPECT_EQ(fed.dropped, 1);
  EXPECT_EQ(fed.pieces, (std::vector<QByteArray>{"ok", "next"}));
}

}  // namespace
