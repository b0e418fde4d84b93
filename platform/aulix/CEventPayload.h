#pragma once
// A posted event: the MsgPayload the window sees and the storage its `p` points into.
#include "AttachmentRecord.h"
#include "ChatRecord.h"
#include "DocRecord.h"
#include "DocServerRecord.h"
#include "GiftRecord.h"
#include "MemberRecord.h"
#include "MsgPayload.h"
#include "PointerRecord.h"
#include "ShapeRecord.h"

#include <string>
#include <variant>
#include <vector>

struct CEventPayload {
  using Storage = std::variant<std::monostate, std::vector<MemberRecord>, std::vector<ChatRecord>,
                               std::vector<AttachmentRecord>, std::vector<DocRecord>, std::vector<DocServerRecord>,
                               std::vector<GiftRecord>, std::vector<PointerRecord>, std::vector<ShapeRecord>,
                               std::vector<std::string>>;

  int event = 0;
  MsgPayload payload;
  Storage records;

  // Points `p` at the stored records (null when there are none).
  void BindRecords();
};
