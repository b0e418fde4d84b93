/*
 * Folds the room's numbered events into its current state and turns that state back into events
 * for someone who enters late. Apply checks an event and hands it to ApplyLocked, which keeps the
 * latest event of some numbers whole and merges others into the member, document, chat and shape
 * collections. Snapshot reads those collections in a fixed order and has InBatches cut the long
 * lists. The public methods that touch the state take m_mutex and hand out copies, while
 * ApplyLocked and ApplyShapes expect it held; the mutex is not recursive, so one locking method
 * must not call another.
 */
#include "CRoomState.h"

#include <algorithm>
#include <iostream>

namespace {

constexpr size_t kChatHistory = 100;
// The order matters: Snapshot sends the kept events in this order. Event 48 is kept too but stands
// outside the list, because the shapes of its page have to follow it.
const int kStateEvents[] = {3, 4, 23, 41, 39, 50, 36, 20, 13};

// The result indexes AddAnswer's four counters, so a new entry must map to 0..3; an unknown answer
// gives -1.
int OptionOf(const std::string& answer) {
  static const std::map<std::string, int> options = {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}, {"1", 0},
                                                     {"2", 1}, {"3", 2}, {"4", 3}, {"dui", 0}, {"cuo", 1},
                                                     {"dong", 0}, {"budong", 1}};
  auto it = options.find(answer);
  return it == options.end() ? -1 : it->second;
}

int IntAt(const nlohmann::json& event, size_t index) {
  auto it = event.find("i");
  return it != event.end() && it->is_array() && it->size() > index && (*it)[index].is_number_integer()
             ? (*it)[index].get<int>()
             : 0;
}

std::string StringAt(const nlohmann::json& event, size_t index) {
  auto it = event.find("s");
  return it != event.end() && it->is_array() && it->size() > index && (*it)[index].is_string()
             ? (*it)[index].get<std::string>()
             : std::string();
}

// A text field of a record; records come from scenarios and may hold anything.
std::string Field(const nlohmann::json& object, const char* key) {
  if (!object.is_object())
    return std::string();
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void CRoomState::Apply(const json& event) {
  if (!event.is_object() || !event.contains("event") || !event["event"].is_number_integer())
    return;
  std::lock_guard lock(m_mutex);
  ApplyLocked(event["event"].get<int>(), event);
}

void CRoomState::ApplyLocked(int number, const json& event) {
  if (std::find(std::begin(kStateEvents), std::end(kStateEvents), number) != std::end(kStateEvents))
    m_latest[number] = event;
  // Shared fallbacks that let `record` and `records` be references without a copy. Field reads an
  // empty string from the null one.
  static const json kNone;
  static const json kEmpty = json::array();
  auto recordIt = event.find("record");
  auto recordsIt = event.find("records");
  const json& record = recordIt != event.end() ? *recordIt : kNone;
  const json& records = recordsIt != event.end() && recordsIt->is_array() ? *recordsIt : kEmpty;
  switch (number) {
    case 6: {
      // A join with a known key overwrites the record in place, so a member who joins again is not
      // listed twice and keeps their position.
      auto same = std::find_if(m_members.begin(), m_members.end(), [&](const json& m) { return Field(m, "key") == Field(record, "key"); });
      if (same != m_members.end())
        *same = record;
      else
        m_members.push_back(record);
      break;
    }
    case 7: {
      // Unlike remove_if, stable_partition keeps the leaving records intact at the tail, so they
      // can be copied to m_former before the erase; those who stay keep their order.
      auto leaving = std::stable_partition(m_members.begin(), m_members.end(), [&](const json& m) { return Field(m, "key") != Field(record, "key"); });
      for (auto it = leaving; it != m_members.end(); ++it)
        m_former[Field(*it, "key")] = *it;
      m_members.erase(leaving, m_members.end());
      break;
    }
    case 15:
      for (const auto& chat : records)
        m_chats.push_back(chat);
      break;
    case 16:
      m_chats.push_back({{"sender", record}, {"message", StringAt(event, 0)}, {"time", StringAt(event, 1)}});
      break;
    case 17:
      // A zero second number ends the quiz whatever the first says: [2, 1] starts type 2, [0, 0]
      // stops it. Answers are cleared both ways, so counts do not carry over.
      m_quizType = IntAt(event, 1) ? IntAt(event, 0) : 0;
      m_answers.clear();
      break;
    case 19: m_classInfo[IntAt(event, 0)] = event; break;
    case 42: m_docs = records; break;
    case 43:
      m_docs.erase(std::remove_if(m_docs.begin(), m_docs.end(), [&](const json& d) { return Field(d, "number") == Field(record, "number"); }),
                   m_docs.end());
      m_docs.push_back(record);
      break;
    case 44: {
      std::string number44 = StringAt(event, 0);
      m_docs.erase(std::remove_if(m_docs.begin(), m_docs.end(), [&](const json& d) { return Field(d, "number") == number44; }),
                   m_docs.end());
      break;
    }
    case 46: ApplyShapes(records); break;
    case 47: m_shapes.erase(StringAt(event, 0)); break;
    case 48: m_latest[48] = event; break;
    default: break;
  }
  if (m_chats.size() > kChatHistory)
    m_chats.erase(m_chats.begin(), m_chats.end() - kChatHistory);
}

void CRoomState::ApplyShapes(const json& records) {
  for (const auto& shape : records) {
    std::string page = Field(shape, "page");
    std::string id = Field(shape, "id");
    ShapeList& shapes = m_shapes[page];
    auto known = shapes.byId.find(id);
    if (known != shapes.byId.end()) {
      // The list node goes first, while the map still holds its iterator. List iterators survive
      // other insertions and removals, which is what lets byId store them.
      shapes.order.erase(known->second);
      shapes.byId.erase(known);
    }
    // A changed shape is added again at the end of the order, behind the shapes already there; a
    // removal stops after the erase above.
    if (Field(shape, "op") != "shapeRemove" && shape.is_object()) {
      json added = shape;
      // A stored change becomes an add, since a newcomer never saw the shape it changes.
      added["op"] = "shapeAdd";
      shapes.byId[id] = shapes.order.insert(shapes.order.end(), std::move(added));
    }
  }
}

std::optional<nlohmann::json> CRoomState::FindMember(const std::string& key) {
  std::lock_guard lock(m_mutex);
  for (const auto& member : m_members)
    if (Field(member, "key") == key)
      return member;
  return std::nullopt;
}

std::optional<nlohmann::json> CRoomState::FindFormerMember(const std::string& key) {
  std::lock_guard lock(m_mutex);
  auto it = m_former.find(key);
  return it == m_former.end() ? std::nullopt : std::optional<json>(it->second);
}

std::optional<nlohmann::json> CRoomState::SetMemberFlag(const std::string& key, const std::string& flag, bool value) {
  std::lock_guard lock(m_mutex);
  for (auto& member : m_members)
    if (Field(member, "key") == key) {
      member[flag] = value;
      return member;
    }
  return std::nullopt;
}

nlohmann::json CRoomState::PageShapes(const std::string& page) {
  std::lock_guard lock(m_mutex);
  auto it = m_shapes.find(page);
  json shapes = json::array();
  if (it != m_shapes.end())
    for (const auto& shape : it->second.order)
      shapes.push_back(shape);
  return shapes;
}

int CRoomState::AddPraise() {
  std::lock_guard lock(m_mutex);
  return ++m_praise;
}

std::optional<nlohmann::json> CRoomState::AddAnswer(const std::string& user, const std::string& answer) {
  std::lock_guard lock(m_mutex);
  int option = OptionOf(answer);
  if (!m_quizType || option < 0)
    return std::nullopt;
  // One entry per user, so a second answer replaces the first. Answers A, C and C from three users
  // give "i" = [3, 1, 0, 2, 0]: the total, then the count per option.
  m_answers[user] = option;
  int counts[4] = {0, 0, 0, 0};
  for (const auto& [who, chosen] : m_answers)
    ++counts[chosen];
  return json{{"event", 18}, {"i", {static_cast<int>(m_answers.size()), counts[0], counts[1], counts[2], counts[3]}}};
}

bool CRoomState::ChatOn() {
  std::lock_guard lock(m_mutex);
  auto it = m_latest.find(23);
  return it == m_latest.end() || IntAt(it->second, 0) != 0;
}

void CRoomState::SetDocServers(const std::string& user, const json& servers) {
  std::lock_guard lock(m_mutex);
  m_docServers[user] = servers.is_array() ? servers : json::array();
}

nlohmann::json CRoomState::DocServers(const std::string& user) {
  std::lock_guard lock(m_mutex);
  auto it = m_docServers.find(user);
  return it == m_docServers.end() ? json::array() : it->second;
}

std::vector<nlohmann::json> CRoomState::InBatches(const json& envelope, const json& records, size_t maxLine) {
  auto size = [](const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace).size(); };
  json batch = envelope;
  batch["records"] = json::array();
  // For event 46 the bare envelope is 25 bytes, so `empty` is 26. With maxLine 100 and records of
  // 30 bytes (cost 31), two fit at 88 and the third, at 119, opens a new batch.
  const size_t empty = size(batch) + 1;  // the line's end
  std::vector<json> events;
  size_t length = empty;
  for (const auto& record : records) {
    size_t cost = size(record) + 1;  // the comma
    if (empty + cost > maxLine) {
      std::cerr << "lumora-sim: a record of " << cost << " bytes left out of event " << envelope.value("event", 0)
                << ": no student reads a line that long\n";
      continue;
    }
    if (length + cost > maxLine) {
      events.push_back(batch);
      batch["records"] = json::array();
      length = empty;
    }
    batch["records"].push_back(record);
    length += cost;
  }
  // An empty list still yields one event with empty records, so the member list is sent even for
  // an empty room.
  if (!batch["records"].empty() || events.empty())
    events.push_back(std::move(batch));
  return events;
}

std::vector<nlohmann::json> CRoomState::Snapshot(size_t maxLine) {
  std::lock_guard lock(m_mutex);
  std::vector<json> events;
  auto add = [&](const json& envelope, const json& records) {
    for (auto& event : InBatches(envelope, records, maxLine))
      events.push_back(std::move(event));
  };
  add({{"event", 8}}, m_members);
  for (int number : kStateEvents)
    if (m_latest.count(number))
      events.push_back(m_latest[number]);
  for (const auto& [flag, info] : m_classInfo)
    events.push_back(info);
  if (!m_docs.empty())
    events.push_back({{"event", 42}, {"records", m_docs}});
  if (!m_chats.empty())
    add({{"event", 15}, {"i", {0, 0}}}, m_chats);
  // Only the current page's shapes are sent, after the event that names the page.
  if (m_latest.count(48)) {
    events.push_back(m_latest[48]);
    std::string page = StringAt(m_latest[48], 0);
    auto shapes = m_shapes.find(page);
    if (shapes != m_shapes.end()) {
      json records = json::array();
      for (const auto& shape : shapes->second.order)
        records.push_back(shape);
      add({{"event", 46}}, records);
    }
  }
  return events;
}
