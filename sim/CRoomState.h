#pragma once
// What the room knows at this moment, so that a student who enters late (or comes back
// after a lost connection) gets the class as it stands.
#include <nlohmann/json.hpp>

#include <list>
#include <map>
#include <unordered_map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CRoomState {
public:
  using json = nlohmann::json;

  // Keeps the latest event of the kinds that describe a state (class state, documents,
  // current page, ...) and follows members, documents and shapes.
  void Apply(const json& event);

  std::optional<json> FindMember(const std::string& key);
  // A member who has left, as the room last knew them: their messages still speak as them.
  std::optional<json> FindFormerMember(const std::string& key);
  // Sets one flag of a member ("mic", "cam", "hand", "chatBanned"); the updated member.
  std::optional<json> SetMemberFlag(const std::string& key, const std::string& flag, bool value);
  json PageShapes(const std::string& page);
  int AddPraise();
  // Counts an answer to the running quiz; the statistics event, or nothing without a quiz.
  std::optional<json> AddAnswer(const std::string& user, const std::string& answer);
  bool ChatOn();
  // The document server list a student's speed test reported last (empty array: none yet).
  void SetDocServers(const std::string& user, const json& servers);
  json DocServers(const std::string& user);

  // Events that bring a newcomer up to date, in the order they are sent; none of their lines
  // longer than `maxLine` (see InBatches).
  std::vector<json> Snapshot(size_t maxLine);

  // `envelope` with its "records" split over as many events as it takes for each one's line
  // to stay within `maxLine`. A record that cannot fit on its own is left out and logged:
  // no student could read it.
  static std::vector<json> InBatches(const json& envelope, const json& records, size_t maxLine);

private:
  void ApplyLocked(int number, const json& event);
  void ApplyShapes(const json& records);

  std::mutex m_mutex;
  std::vector<json> m_members;
  std::map<std::string, json> m_former;  // key -> record of a member who left
  std::map<int, json> m_latest;  // event number -> latest event of that kind
  std::map<int, json> m_classInfo;  // i0 -> event 19
  json m_docs = json::array();
  struct ShapeList {
    std::list<json> order;  // as drawn
    std::unordered_map<std::string, std::list<json>::iterator> byId;
  };
  std::map<std::string, ShapeList> m_shapes;
  std::vector<json> m_chats;
  int m_praise = 0;
  int m_quizType = 0;
  std::map<std::string, int> m_answers;  // user -> option 0..3
  std::map<std::string, json> m_docServers;  // user -> measured list
};
