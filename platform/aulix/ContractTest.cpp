// The contract headers stand on their own and keep the 64-bit count split the client reads.
#include "AulixApi.h"
#include "ChatRecord.h"
#include "ClassEvent.h"
#include "GiftRecord.h"
#include "PointerRecord.h"
#include "ShapeRecord.h"
#include "AttachmentRecord.h"
#include "DocRecord.h"
#include "PeloraApi.h"
#include "UserCommand.h"

#include <gtest/gtest.h>

TEST(MsgPayloadTest, SixtyFourBitValueSpansI5AndI6) {
  MsgPayload payload;
  payload.SetU64(0x0000000500000007ULL);
  EXPECT_EQ(payload.i5, 7u);
  EXPECT_EQ(payload.i6, 5u);
  EXPECT_EQ(payload.U64(), 0x0000000500000007ULL);
}

TEST(MsgPayloadTest, RecordsViewsTheArray) {
  MemberRecord members[2];
  members[1].key = "k2";
  MsgPayload payload;
  payload.i0 = 2;
  payload.p = members;
  EXPECT_EQ(payload.Records<MemberRecord>()[1].key, "k2");
}
