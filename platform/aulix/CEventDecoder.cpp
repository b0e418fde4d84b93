/*
 * Parses a line as JSON, checks its event number and fills one heap-allocated payload in stages:
 * numbers, strings, then the records whose type the event number selects. The order matters: an
 * array's record count overwrites the `i0` the line sent, and the record pointer is bound last,
 * once the vector is final. A bad number, string or record field refuses the whole line, and the
 * half-filled payload is dropped with it, so the helpers may leave partial results behind. Fields
 * that are not looked up are ignored.
 */
#include "CEventDecoder.h"

#include "CJsonParser.h"
#include "ClassEvent.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

using json = nlohmann::json;

// Singular kinds read one object from "record"; plural kinds read an array from "records".
enum class RecordKind { None, Member, Members, Chats, Attachment, Attachments, Doc, Docs, DocServers, Gift, Pointer, Shapes, Strings };

// Refuses the gaps in the numbering: 5, 28 to 31, 33 to 35 and anything past 50. A new event must
// be admitted here and, if it carries records, given a case in KindOf.
bool IsKnownEvent(int event) {
  return (event >= 0 && event <= 27 && event != 5) || event == 32 || (event >= 36 && event <= 50);
}

// An event without a case here still decodes, but its records are ignored and `p` stays null.
RecordKind KindOf(int event) {
  switch (event) {
    case EV_MEMBER_JOINED:
    case EV_MEMBER_LEFT:
    case EV_MEMBER_FLAG:
    case EV_CHAT_MESSAGE: return RecordKind::Member;
    case EV_MEMBER_LIST:
    case EV_MEMBER_DETAILS: return RecordKind::Members;
    case EV_CHAT_HISTORY: return RecordKind::Chats;
    case EV_ATTACHMENT_LIST: return RecordKind::Attachments;
    case EV_ATTACHMENT_ADDED: return RecordKind::Attachment;
    case EV_DOC_LIST: return RecordKind::Docs;
    case EV_DOC_ADDED: return RecordKind::Doc;
    case EV_DOC_SERVERS: return RecordKind::DocServers;
    case EV_GIFT: return RecordKind::Gift;
    case EV_POINTER: return RecordKind::Pointer;
    case EV_SHAPES: return RecordKind::Shapes;
    case EV_PENDING_PAGES: return RecordKind::Strings;
    default: return RecordKind::None;
  }
}

// Field readers: an absent field keeps the default; a field of the wrong type refuses the record.
bool Read(const json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it == o.end())
    return true;
  if (!it->is_string())
    return false;
  out = it->get_ref<const std::string&>();
  return true;
}

// Tests the unsigned form first: the JSON library stores non-negative literals that way, and one
// above the int64 maximum would wrap if read as signed. That branch checks only `high`, so `low`
// must be zero or negative. A float such as 3.0 is refused. The signed path may write `out` even
// when it returns false.
bool ReadInteger(const json& value, std::int64_t low, std::int64_t high, std::int64_t& out) {
  if (!value.is_number_integer())
    return false;
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(high))
      return false;
    out = static_cast<std::int64_t>(v);
    return true;
  }
  out = value.get<std::int64_t>();
  return out >= low && out <= high;
}

bool Read(const json& o, const char* key, int& out) {
  auto it = o.find(key);
  if (it == o.end())
    return true;
  std::int64_t v = 0;
  if (!ReadInteger(*it, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
    return false;
  out = static_cast<int>(v);
  return true;
}

bool Read(const json& o, const char* key, std::uint32_t& out) {
  auto it = o.find(key);
  if (it == o.end())
    return true;
  std::int64_t v = 0;
  if (!ReadInteger(*it, 0, std::numeric_limits<std::uint32_t>::max(), v))
    return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

bool Read(const json& o, const char* key, std::uint16_t& out) {
  // Starting from the current value lets an absent field pass through unchanged. 65535 is stored;
  // 65536 refuses the record instead of wrapping to 0.
  std::uint32_t v = out;
  if (!Read(o, key, v) || v > 65535)
    return false;
  out = static_cast<std::uint16_t>(v);
  return true;
}

bool Read(const json& o, const char* key, float& out) {
  auto it = o.find(key);
  if (it == o.end())
    return true;
  // Integers are accepted too: 3 reads as 3.0f.
  if (!it->is_number())
    return false;
  out = it->get<float>();
  return true;
}

bool Read(const json& o, const char* key, bool& out) {
  auto it = o.find(key);
  if (it == o.end())
    return true;
  // A flag may also come as an integer: 0 is false, any other value is true.
  if (it->is_boolean())
    out = it->get<bool>();
  else if (it->is_number_integer())
    out = it->get<std::int64_t>() != 0;
  else
    return false;
  return true;
}

bool Parse(const json& o, MemberRecord& r) {
  return o.is_object() && Read(o, "key", r.key) && Read(o, "name", r.name) && Read(o, "role", r.role) &&
         Read(o, "userId", r.userId) && Read(o, "level", r.level) && Read(o, "device", r.device) &&
         Read(o, "hand", r.hand) && Read(o, "mic", r.mic) && Read(o, "cam", r.cam) &&
         Read(o, "chatBanned", r.chatBanned);
}

bool Parse(const json& o, ChatRecord& r) {
  if (!o.is_object())
    return false;
  // A chat without a sender keeps the default one, but a sender that is present must parse as a
  // member.
  auto sender = o.find("sender");
  if (sender != o.end() && !Parse(*sender, r.sender))
    return false;
  return Read(o, "message", r.message) && Read(o, "time", r.dateTime);
}

bool Parse(const json& o, AttachmentRecord& r) {
  return o.is_object() && Read(o, "id", r.id) && Read(o, "name", r.name) && Read(o, "location", r.location);
}

// A negative page count refuses the document even though it fits an int.
bool Parse(const json& o, DocRecord& r) {
  return o.is_object() && Read(o, "url", r.pageUrl) && Read(o, "number", r.number) && Read(o, "name", r.name) &&
         Read(o, "pages", r.pageCount) && Read(o, "current", r.currentPage) && r.pageCount >= 0;
}

bool Parse(const json& o, DocServerRecord& r) {
  return o.is_object() && Read(o, "host", r.host) && Read(o, "port", r.port) && Read(o, "rate", r.rate);
}

bool Parse(const json& o, GiftRecord& r) {
  return o.is_object() && Read(o, "sender", r.sender) && Read(o, "receiver", r.receiver) &&
         Read(o, "gift", r.giftName) && Read(o, "picture", r.pictureUrl) && Read(o, "count", r.count);
}

bool Parse(const json& o, PointerRecord& r) { return o.is_object() && Read(o, "x", r.x) && Read(o, "y", r.y); }

bool ParsePoints(const json& o, std::vector<ShapeRecord::Point>& points) {
  auto it = o.find("points");
  if (it == o.end())
    return true;
  // Flat [x0, y0, x1, y1, ...] keeps long strokes compact on the wire.
  if (!it->is_array() || it->size() % 2 != 0)
    return false;
  points.reserve(it->size() / 2);
  // The even size keeps k + 1 in range: [1, 2, 5, 9] yields the points (1, 2) and (5, 9).
  for (size_t k = 0; k < it->size(); k += 2) {
    const json& x = (*it)[k];
    const json& y = (*it)[k + 1];
    if (!x.is_number() || !y.is_number())
      return false;
    points.push_back({x.get<float>(), y.get<float>()});
  }
  return true;
}

bool Parse(const json& o, ShapeRecord& r) {
  return o.is_object() && Read(o, "page", r.pageKey) && Read(o, "id", r.shapeId) && Read(o, "author", r.author) &&
         Read(o, "op", r.operation) && Read(o, "x", r.x) && Read(o, "y", r.y) && Read(o, "w", r.width) &&
         Read(o, "h", r.height) && Read(o, "type", r.shapeType) && Read(o, "text", r.textMarkup) &&
         Read(o, "extra", r.extra) && Read(o, "color", r.color) && Read(o, "lineWidth", r.lineWidth) &&
         ParsePoints(o, r.points);
}

// Lets StoreArray handle plain strings like any other record type.
bool Parse(const json& o, std::string& r) {
  if (!o.is_string())
    return false;
  r = o.get_ref<const std::string&>();
  return true;
}

// Stores the single record as a one-element vector, so `p` points at it just as it would at an
// array's first element. An absent "record" refuses the line. The record type picks the Parse
// overload, and overloads must be declared above these templates to be found.
template <class Record>
bool StoreOne(const json& line, CEventPayload& event) {
  auto it = line.find("record");
  std::vector<Record> records(1);
  if (it == line.end() || !Parse(*it, records[0]))
    return false;
  event.records = std::move(records);
  return true;
}

// An absent "records" counts as an empty list, which gives an `i0` of 0 and a null `p`. One bad
// element refuses the whole list.
template <class Record>
bool StoreArray(const json& line, CEventPayload& event) {
  auto it = line.find("records");
  std::vector<Record> records;
  if (it != line.end()) {
    if (!it->is_array())
      return false;
    records.resize(it->size());
    for (size_t k = 0; k < it->size(); ++k)
      if (!Parse((*it)[k], records[k]))
        return false;
  }
  // Keeps the count within int before the cast below.
  if (records.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return false;
  event.payload.i0 = static_cast<int>(records.size());
  event.records = std::move(records);
  return true;
}

bool StoreRecords(RecordKind kind, const json& line, CEventPayload& event) {
  switch (kind) {
    case RecordKind::None: return true;
    case RecordKind::Member: return StoreOne<MemberRecord>(line, event);
    case RecordKind::Members: return StoreArray<MemberRecord>(line, event);
    case RecordKind::Chats: return StoreArray<ChatRecord>(line, event);
    case RecordKind::Attachment: return StoreOne<AttachmentRecord>(line, event);
    case RecordKind::Attachments: return StoreArray<AttachmentRecord>(line, event);
    case RecordKind::Doc: return StoreOne<DocRecord>(line, event);
    case RecordKind::Docs: return StoreArray<DocRecord>(line, event);
    case RecordKind::DocServers: return StoreArray<DocServerRecord>(line, event);
    case RecordKind::Gift: return StoreOne<GiftRecord>(line, event);
    case RecordKind::Pointer: return StoreOne<PointerRecord>(line, event);
    case RecordKind::Shapes: return StoreArray<ShapeRecord>(line, event);
    case RecordKind::Strings: return StoreArray<std::string>(line, event);
  }
  return false;
}

// Integers fill the slots from the front, so [7, 2] sets `i0` and `i1` and leaves the rest at
// their defaults. A sixth entry has no slot and refuses the line.
bool StoreNumbers(const json& line, MsgPayload& payload) {
  auto ints = line.find("i");
  if (ints != line.end()) {
    if (!ints->is_array() || ints->size() > 5)
      return false;
    int* slots[] = {&payload.i0, &payload.i1, &payload.i2, &payload.i3, &payload.i4};
    for (size_t k = 0; k < ints->size(); ++k) {
      std::int64_t v = 0;
      if (!ReadInteger((*ints)[k], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        return false;
      *slots[k] = static_cast<int>(v);
    }
  }
  auto wide = line.find("u64");
  if (wide != line.end()) {
    // Either stored form will do as long as the value is not negative; -1 is refused instead of
    // turning into a huge unsigned number.
    if (!wide->is_number_unsigned() && !(wide->is_number_integer() && wide->get<std::int64_t>() >= 0))
      return false;
    payload.SetU64(wide->get<std::uint64_t>());
  }
  return true;
}

bool StoreStrings(const json& line, MsgPayload& payload) {
  auto strings = line.find("s");
  if (strings == line.end())
    return true;
  if (!strings->is_array() || strings->size() > 5)
    return false;
  std::string* slots[] = {&payload.s0, &payload.s1, &payload.s2, &payload.s3, &payload.s4};
  for (size_t k = 0; k < strings->size(); ++k) {
    if (!(*strings)[k].is_string())
      return false;
    *slots[k] = (*strings)[k].get_ref<const std::string&>();
  }
  return true;
}

// Leaves `event` null. A launch line comes through here with an empty error, which tells it apart
// from a real refusal.
CEventDecoder::Result Refused(std::string error, std::string launch = {}) {
  CEventDecoder::Result result;
  result.error = std::move(error);
  result.launch = std::move(launch);
  return result;
}

}  // namespace

CEventDecoder::Result CEventDecoder::Decode(std::string_view line) {
  json parsed = CJsonParser::Parse(line);
  if (parsed.is_discarded() || !parsed.is_object())
    return Refused("not a JSON object");
  auto number = parsed.find("event");
  auto launch = parsed.find("launch");
  // The launch string counts only when "event" is absent and the string is not empty; an empty one
  // falls through and is refused for lacking an event number.
  if (number == parsed.end() && launch != parsed.end() && launch->is_string() && !launch->get_ref<const std::string&>().empty())
    return Refused({}, launch->get<std::string>());
  std::int64_t event = -1;
  // The range check comes before the narrowing to int, so a number such as 4294967297 cannot be
  // cut down to event 1.
  if (number == parsed.end() || !ReadInteger(*number, 0, 1000, event))
    return Refused("no event number");
  if (!IsKnownEvent(static_cast<int>(event)))
    return Refused("unknown event " + std::to_string(event));

  auto decoded = std::make_unique<CEventPayload>();
  decoded->event = static_cast<int>(event);
  if (!StoreNumbers(parsed, decoded->payload) || !StoreStrings(parsed, decoded->payload))
    return Refused("bad numbers or strings in event " + std::to_string(event));
  if (!StoreRecords(KindOf(decoded->event), parsed, *decoded))
    return Refused("bad records in event " + std::to_string(event));
  // Binding needs the finished vector. Moving the unique_ptr afterwards leaves the payload and its
  // records where they are, so `p` stays valid.
  decoded->BindRecords();
  Result done;
  done.event = std::move(decoded);
  return done;
}
