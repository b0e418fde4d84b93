/*
 * Plays a scenario's timed steps into the room on a thread of its own. Begin starts Run once; Run
 * waits for each step's time and hands it to Play, which looks up the step's "do" and builds the
 * matching event for the room to broadcast. Growing paths and pointer moves take time themselves
 * through Pause, which holds back the steps after them. Step times and pauses are divided by
 * m_speed, and each wait shares m_mutex and m_wake with Stop, which ends it early.
 */
#include "CScenarioPlayer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <limits>
#include <map>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

const char* kTextFlowOpen =
    R"(<TextFlow whiteSpaceCollapse="preserve" version="3.0.0" xmlns="http://ns.adobe.com/textLayout/2008"><p>)";

// One pass over the bytes, so the "&" of an entity just written is not escaped again. Multi-byte
// UTF-8 passes through unchanged.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// A number is taken as its text, so "state": 1 and "state": "1" mean the same; other types give
// the fallback.
std::string Str(const json& step, const char* key, const std::string& fallback = {}) {
  auto it = step.find(key);
  if (it == step.end())
    return fallback;
  if (it->is_string())
    return it->get<std::string>();
  return it->is_number() ? it->dump() : fallback;
}

// Fractions are cut off (2.9 gives 2) and true counts as 1. The range is checked first because
// casting a double that does not fit an int is undefined.
int Int(const json& step, const char* key, int fallback = 0) {
  auto it = step.find(key);
  if (it == step.end())
    return fallback;
  if (it->is_boolean())
    return it->get<bool>() ? 1 : 0;
  if (!it->is_number())
    return fallback;
  double value = it->get<double>();
  return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
             ? static_cast<int>(value)
             : fallback;
}

// A scenario's seconds on the clock, at most a year: a time beyond that never comes anyway.
std::chrono::microseconds Microseconds(double seconds) {
  // In microseconds, about 3.15e13. The bound keeps both the cast to long long and the later
  // addition to a clock time from overflowing; negative times become 0.
  constexpr double kYear = 365.0 * 24 * 3600 * 1e6;
  double micros = std::min(std::max(seconds * 1e6, 0.0), kYear);
  return std::chrono::microseconds(static_cast<long long>(micros));
}

double Number(const json& step, const char* key, double fallback = 0) {
  auto it = step.find(key);
  return it != step.end() && it->is_number() ? it->get<double>() : fallback;
}

// Text is read as hexadecimal with or without "#", so "#3366ff" gives 3368703. A missing color is
// red, and text without hex digits gives 0.
std::uint32_t Color(const json& step) {
  auto it = step.find("color");
  if (it == step.end())
    return 0xFF0000;
  if (it->is_number_unsigned() || it->is_number_integer())
    return it->get<std::uint32_t>();
  std::string text = it->is_string() ? it->get<std::string>() : "";
  if (!text.empty() && text[0] == '#')
    text.erase(0, 1);
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

int ShapeType(const std::string& name) {
  static const std::map<std::string, int> types = {{"line", 1}, {"rect", 2}, {"path", 3},
                                                   {"text", 4}, {"arrow", 5}, {"circle", 6}};
  auto it = types.find(name);
  return it == types.end() ? 0 : it->second;
}

// [[0, 0], [0.5, 1]] becomes [0, 0, 0.5, 1]. An entry that is not a pair is skipped but still uses
// up one of `count`.
json FlatPoints(const json& points, size_t count) {
  json flat = json::array();
  for (size_t k = 0; k < count && k < points.size(); ++k) {
    if (!points[k].is_array() || points[k].size() != 2)
      continue;
    flat.push_back(points[k][0]);
    flat.push_back(points[k][1]);
  }
  return flat;
}

}  // namespace

CScenarioPlayer::CScenarioPlayer(const CScenario& scenario, CRoomServer& room, CRoomState& state, std::string httpBase,
                                 double speed)
    : m_scenario(scenario), m_room(room), m_state(state), m_httpBase(std::move(httpBase)), m_speed(speed) {}

CScenarioPlayer::~CScenarioPlayer() { Stop(); }

void CScenarioPlayer::Begin() {
  // Only the first caller gets past the exchange; assigning to m_thread while it is still joinable
  // would end the process.
  if (m_begun.exchange(true))
    return;
  m_thread = std::thread(&CScenarioPlayer::Run, this);
}

void CScenarioPlayer::Stop() {
  {
    // Set under the mutex, or the notify could fall between a waiter's check and its sleep and be
    // lost. The lock is released before the join, because the waiting thread needs it to wake.
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable())
    m_thread.join();
}

// True when the time came, false when Stop cut the wait short, which tells the caller to give up.
// A time already past returns at once, and the predicate absorbs spurious wake-ups.
bool CScenarioPlayer::WaitFor(Clock::time_point when) {
  std::unique_lock lock(m_mutex);
  return !m_wake.wait_until(lock, when, [this] { return m_stop.load(); });
}

bool CScenarioPlayer::Pause(double seconds) {
  return WaitFor(Clock::now() + Microseconds(seconds / m_speed));
}

void CScenarioPlayer::Run() {
  auto start = Clock::now();
  for (const auto& step : m_scenario.Steps()) {
    // Counted from `start` and not from the previous step, so delays do not add up: at speed 2, a
    // step at 10 is due 5 seconds in. A step overtaken by a slow one before it plays at once.
    if (!WaitFor(start + Microseconds(step.at / m_speed)))
      return;
    Play(step.step);
  }
  std::cout << "lumora-sim: scenario finished" << std::endl;
}

// "hi [smile]!" becomes a span "hi ", a picture smile.png under pictureBase and a span "!". A "["
// that is never closed stays plain text with all that follows it.
std::string CScenarioPlayer::TextFlow(const std::string& text, const std::string& pictureBase) {
  std::string body;
  size_t position = 0;
  while (position < text.size()) {
    size_t open = text.find('[', position);
    size_t close = open == std::string::npos ? std::string::npos : text.find(']', open);
    if (close == std::string::npos) {
      body += "<span>" + Escape(text.substr(position)) + "</span>";
      break;
    }
    if (open > position)
      body += "<span>" + Escape(text.substr(position, open - position)) + "</span>";
    body += "<img source=\"" + pictureBase + Escape(text.substr(open + 1, close - open - 1)) + ".png\"></img>";
    position = close + 1;
  }
  return kTextFlowOpen + body + "</p></TextFlow>";
}

// Tries in turn a record written out in the step, a member present under the key, one who has
// left, and at last a record made up from the key alone. Former members count so that a chat from
// someone who has left still carries their name.
json CScenarioPlayer::Member(const json& step, const char* key) {
  auto it = step.find(key);
  if (it != step.end() && it->is_object())
    return *it;
  std::string memberKey = Str(step, key, "teacher");
  if (auto known = m_state.FindMember(memberKey))
    return *known;
  if (auto former = m_state.FindFormerMember(memberKey))
    return *former;
  return {{"key", memberKey}, {"name", memberKey}, {"role", "1"}, {"userId", "0"}};
}

json CScenarioPlayer::DocRecord(const json& doc) const {
  std::string number = Str(doc, "number", "0002");
  // "path" serves the pages from elsewhere on the simulator, e.g. an address that is no
  // picture, to show how the client takes a broken page.
  std::string path = Str(doc, "path", "/docs/" + number + "/xxxx.png");
  return {{"url", m_httpBase + path},
          {"number", number},
          {"name", Str(doc, "name", "document.pdf")},
          {"pages", Int(doc, "pages", 1)},
          {"current", 1}};
}

void CScenarioPlayer::Play(const json& step) {
  // Requires a "do" string; ReadSteps turns away steps without one. The handlers below hold `step`
  // by reference, which is enough because the chosen one runs before Play returns.
  const std::string what = step["do"];
  const std::string pictures = m_httpBase + "/liveclass/teacher/assets/images/chat/";
  using Handler = std::function<void()>;
  const std::map<std::string, Handler> handlers = {
      {"classState", [&] { m_room.Broadcast({{"event", 4}, {"s", {Str(step, "state", "1")}}}); }},
      {"liveMode", [&] { m_room.Broadcast({{"event", 3}, {"i", {Int(step, "mode", 1)}}}); }},
      {"join", [&] { m_room.Broadcast({{"event", 6}, {"record", Member(step, "member")}}); }},
      {"leave", [&] { m_room.Broadcast({{"event", 7}, {"record", Member(step, "key")}}); }},
      {"members", [&] { m_room.Broadcast({{"event", 8}, {"records", step.value("members", json::array())}}); }},
      {"memberFlag",
       [&] {
         static const std::map<std::string, int> flags = {{"mic", 0}, {"cam", 1}, {"hand", 2}, {"chatBanned", 3}};
         std::string flag = Str(step, "flag", "mic");
         bool value = Int(step, "value", 1) != 0;
         // ApplyLocked has no case for event 10, so the flag is stored here, first, and the record
         // sent already carries it. Nothing goes out when nobody has the key or the flag has no
         // number.
         auto member = m_state.SetMemberFlag(Str(step, "key"), flag, value);
         if (member && flags.count(flag))
           m_room.Broadcast({{"event", 10}, {"i", {flags.at(flag), value ? 1 : 0}}, {"record", *member}});
       }},
      {"onlineCount",
       [&] {
         json event = {{"event", 11}, {"u64", Int(step, "count", 1)}};
         json numbers = json::array(), users = json::array();
         // Each group is a [user, count] pair. Both arrays grow together, so entry k of "s"
         // belongs to entry k of "i"; groups past the fifth are dropped.
         for (const auto& group : step.value("groups", json::array()))
           if (group.is_array() && group.size() == 2 && users.size() < 5) {
             users.push_back(group[0].is_string() ? group[0].get<std::string>() : std::string());
             numbers.push_back(group[1].is_number_integer() ? group[1].get<int>() : 0);
           }
         event["i"] = numbers;
         event["s"] = users;
         m_room.Broadcast(event);
       }},
      {"praise", [&] { m_room.Broadcast({{"event", 12}, {"i", {m_state.AddPraise()}}, {"s", {Str(step, "from")}}}); }},
      {"music",
       [&] {
         m_room.Broadcast({{"event", 13},
                           {"i", {Int(step, "play", 1)}},
                           {"s", {m_httpBase + "/music/" + Str(step, "name", "class") + ".wav" + Query(step)}}});
       }},
      {"scroll", [&] { m_room.Broadcast({{"event", 14}, {"i", {Int(step, "percent")}}, {"s", {Str(step, "page")}}}); }},
      {"chat", [&] { Chat(step); }},
      {"voice", [&] { Voice(step); }},
      {"teacherVideo", [&] { Camera(step, "tea", "/video/teacher.mjpg", "TEACHER"); }},
      {"studentVideo", [&] { Camera(step, "stu", "/video/student.mjpg", "STUDENT"); }},
      {"quiz", [&] { m_room.Broadcast({{"event", 17}, {"i", {Int(step, "type", 1), 1, Int(step, "options")}}}); }},
      {"quizEnd", [&] { m_room.Broadcast({{"event", 17}, {"i", {0, 0}}}); }},
      {"quizStats",
       [&] {
         // The total takes the first of five places, so at most four counts follow: total 4 with
         // counts [3, 1] gives [4, 3, 1].
         json values = {Int(step, "total")};
         for (const auto& count : step.value("counts", json::array()))
           if (values.size() < 5)
             values.push_back(count.is_number_integer() ? count.get<int>() : 0);
         m_room.Broadcast({{"event", 18}, {"i", values}});
       }},
      {"classInfo",
       [&] {
         m_room.Broadcast({{"event", 19},
                           {"i", {1}},
                           {"s", {Str(step, "name"), Str(step, "brief"), Str(step, "start"), Str(step, "end")}}});
       }},
      {"teacherInfo",
       [&] {
         // The strings run picture, brief, name here, while classInfo puts the name first. The 0
         // keeps this event apart from classInfo's 1 in m_classInfo.
         m_room.Broadcast({{"event", 19},
                           {"i", {0}},
                           {"s", {m_httpBase + "/pictures/teacher.png", Str(step, "brief"), Str(step, "name")}}});
       }},
      {"attachments",
       [&] {
         json list = json::array();
         for (const auto& item : step.value("list", json::array()))
           list.push_back({{"id", Int(item, "id")},
                           {"name", Str(item, "name")},
                           {"location", Str(item, "location", m_httpBase + "/help/help-mirova.html")}});
         m_room.Broadcast({{"event", 20}, {"records", list}});
       }},
      {"chatSwitch", [&] { m_room.Broadcast({{"event", 23}, {"i", {Int(step, "on", 1)}}}); }},
      {"invite",
       [&] {
         m_room.Note({{"type", "invited"}});  // the time the student's answer is measured from
         m_room.Broadcast({{"event", 25}, {"i", {1}}});
       }},
      {"kick",
       [&] {
         m_room.Kick(Str(step, "user"),
                     {{"event", 26}, {"i", {Int(step, "otherLogin")}}, {"s", {Str(step, "reason", "您被请出了教室")}}});
       }},
      {"drop", [&] { m_room.Drop(Str(step, "user")); }},
      {"stall",
       [&] {
         // Shortened by the speed like the other times: 4 seconds at speed 2 stall the room for 2.
         auto length = Microseconds(Number(step, "seconds", 1) / m_speed);
         m_room.Stall(std::chrono::duration_cast<std::chrono::milliseconds>(length));
       }},
      {"gift",
       [&] {
         m_room.Broadcast({{"event", 32},
                           {"record",
                            {{"sender", Str(step, "sender")},
                             {"receiver", Str(step, "receiver")},
                             {"gift", Str(step, "gift")},
                             {"picture", m_httpBase + "/pictures/gift.png"}}}});
       }},
      {"top",
       [&] {
         std::string text = Str(step, "text");
         std::string title = Str(step, "title");
         std::string flow = text.empty() ? std::string()
                                         : kTextFlowOpen + std::string("<span id=\"title\">") + Escape(title) +
                                               "</span><span>" + Escape(text) + "</span></p></TextFlow>";
         m_room.Broadcast({{"event", 36}, {"s", {flow}}});
       }},
      {"command",
       [&] {
         json strings = json::array();
         for (const auto& s : step.value("s", json::array()))
           if (s.is_string() && strings.size() < 5)
             strings.push_back(s);
         m_room.Broadcast({{"event", 37}, {"i", {Int(step, "kind"), Int(step, "value")}}, {"s", strings}});
       }},
      {"docServers",
       [&] {
         // The delay is passed on before the event goes out, so it is set by the time students
         // hear of the server.
         if (double slow = Number(step, "slow"); slow > 0 && m_slowDocServer)
           m_slowDocServer(std::chrono::duration_cast<std::chrono::milliseconds>(Microseconds(slow / m_speed)));
         // Whatever follows the last colon is the port. std::stoi throws when no digits start
         // there, so m_httpBase must end in its port.
         std::string port = m_httpBase.substr(m_httpBase.rfind(':') + 1);
         m_room.Broadcast({{"event", 38}, {"records", {{{"host", "127.0.0.1"}, {"port", std::stoi(port)}, {"rate", 0}}}}});
       }},
      {"netLines", [&] { m_room.Broadcast({{"event", 39}, {"i", {Int(step, "count", 3)}}}); }},
      {"text", [&] { m_room.Broadcast({{"event", 40}, {"s", {Str(step, "text")}}}); }},
      {"voiceMode", [&] { m_room.Broadcast({{"event", 41}, {"i", {Int(step, "on", 1)}}}); }},
      {"docs",
       [&] {
         json docs = json::array();
         for (const auto& doc : step.value("docs", json::array()))
           docs.push_back(DocRecord(doc));
         m_room.Broadcast({{"event", 42}, {"records", docs}});
       }},
      {"addDoc", [&] { m_room.Broadcast({{"event", 43}, {"record", DocRecord(step.value("doc", json::object()))}}); }},
      {"removeDoc", [&] { m_room.Broadcast({{"event", 44}, {"s", {Str(step, "number")}}}); }},
      {"pendingPages", [&] { m_room.Broadcast({{"event", 45}, {"records", step.value("pages", json::array())}}); }},
      {"draw", [&] { Draw(step); }},
      {"shapeBurst", [&] { DrawBurst(step); }},
      {"erase",
       [&] {
         // Goes out as an ordinary event 46, so ApplyShapes takes the shape out of the stored page
         // as well.
         m_room.Broadcast(
             {{"event", 46}, {"records", {{{"page", Str(step, "page")}, {"id", Str(step, "id")}, {"op", "shapeRemove"}}}}});
       }},
      {"clearPage", [&] { m_room.Broadcast({{"event", 47}, {"s", {Str(step, "page")}}}); }},
      {"page", [&] { m_room.Broadcast({{"event", 48}, {"s", {Str(step, "page")}}}); }},
      {"pointer", [&] { MovePointer(step); }},
      {"boardPages", [&] { m_room.Broadcast({{"event", 50}, {"i", {Int(step, "count", 1)}}}); }},
      {"launch", [&] { m_room.BroadcastRaw(json{{"launch", Str(step, "launch")}}.dump()); }},
      {"raw", [&] { m_room.Broadcast(step.value("event", json::object())); }},
      {"rawText",
       [&] {
         std::string text;
         for (int k = std::max(1, Int(step, "repeat", 1)); k > 0; --k)
           text += Str(step, "text");
         // "nest": 3 around "x" gives [[[x]]]. The text is sent as it is, without being parsed
         // here, so it need not be valid JSON.
         auto nest = static_cast<size_t>(std::clamp(Int(step, "nest"), 0, 1 << 20));
         m_room.BroadcastRaw(std::string(nest, '[') + text + std::string(nest, ']'));
       }},
  };
  auto handler = handlers.find(what);
  if (handler == handlers.end()) {
    std::cerr << "lumora-sim: unknown scenario step \"" << what << "\" skipped\n";
    return;
  }
  handler->second();
}

void CScenarioPlayer::Camera(const json& step, const char* who, const char* path, const char* label) {
  std::string query = "?label=";
  // A byte that isalnum rejects becomes a space, so "Room 5" turns into Room%205 and the label
  // cannot break the query. The cast matters: isalnum is undefined for negative values, which
  // bytes of UTF-8 text can be.
  for (char c : Str(step, "label", label))
    query += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string("%20");
  if (Number(step, "stall") > 0)
    query += "&stall=" + std::to_string(Number(step, "stall"));
  if (Number(step, "resume") > 0)
    query += "&resume=" + std::to_string(Number(step, "resume"));
  if (Number(step, "end") > 0)
    query += "&end=" + std::to_string(Number(step, "end"));
  m_room.Broadcast({{"event", 27}, {"i", {Int(step, "on", 1)}}, {"s", {who, m_httpBase + path + query}}});
}

void CScenarioPlayer::Chat(const json& step) {
  const std::string pictures = m_httpBase + "/liveclass/teacher/assets/images/chat/";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // The order of the strings is fixed: ApplyLocked stores the first as the message and the second
  // as the time. The sender's record is resolved now, from the room as it stands.
  m_room.Broadcast({{"event", 16},
                    {"i", {Int(step, "question")}},
                    {"s", {TextFlow(Str(step, "text"), pictures), stamp}},
                    {"record", Member(step, "from")}});
}

std::string CScenarioPlayer::Query(const json& step) {
  std::string query = Str(step, "query");
  return query.empty() ? query : "?" + query;
}

void CScenarioPlayer::Voice(const json& step) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // The clip's path is capped at 60 seconds while the markup keeps the full length: 90 gives
  // /voice/60/ with duration "90". Zero and negative lengths become 1.
  int seconds = std::max(1, Int(step, "seconds", 3));
  std::string clip = m_httpBase + "/voice/" + std::to_string(std::min(seconds, 60)) + "/" + Str(step, "name", "clip") + ".wav" +
                     Query(step);
  // The clip address is escaped because its query may hold "&" or quotes, which would break the
  // attribute.
  std::string flow = kTextFlowOpen + std::string("<mp3 duration=\"") + std::to_string(seconds) + "\" source=\"" +
                     Escape(clip) + "\"/></p></TextFlow>";
  m_room.Broadcast({{"event", 16}, {"i", {0}}, {"s", {flow, stamp}}, {"record", Member(step, "from")}});
}

void CScenarioPlayer::Draw(const json& step) {
  // A step without an id gets shape-1, shape-2 and so on. The counter moves on even when the step
  // names its own id, as the fallback is built either way.
  json shape = {{"page", Str(step, "page", "00010001")},
                {"id", Str(step, "id", "shape-" + std::to_string(++m_shapeCounter))},
                {"author", Str(Member(step, "from"), "key", "teacher")},
                {"op", "shapeAdd"},
                {"x", Number(step, "x")},
                {"y", Number(step, "y")},
                {"w", Number(step, "w", 100)},
                {"h", Number(step, "h", 100)},
                {"type", ShapeType(Str(step, "shape", "path"))},
                {"color", Color(step)},
                {"lineWidth", Int(step, "lineWidth", 3)}};
  if (shape["type"] == 4) {
    char markup[64];
    // The buffer holds the worst case: 40 fixed bytes (6 of them the face name in UTF-8), up to 11
    // for the size and 8 for the color, then the ending zero, make 60 of 64.
    std::snprintf(markup, sizeof markup, "<FONT FACE=\"宋体\" SIZE=\"%d\" COLOR=\"#%06x\" > ", Int(step, "size", 24),
                  static_cast<unsigned>(Color(step)));
    shape["text"] = markup + std::string("<P>") + Escape(Str(step, "text")) + "</P></FONT>";
  }
  json points = step.value("points", json::array());
  if (!points.is_array())
    points = json::array();
  double duration = Number(step, "duration");
  // A free-hand path grows point by point over its duration, as the teacher's pen moves.
  size_t shown = shape["type"] == 3 && duration > 0 && points.size() > 2 ? 2 : points.size();
  // The shape goes out at least once, even without points. A path of 5 points over 3 seconds is
  // sent with 2, 3, 4 and 5 points, with a pause of 1 second between; a pause is reached only with
  // more than 2 points, so the divisor is not zero.
  for (;;) {
    shape["points"] = FlatPoints(points, shown);
    m_room.Broadcast({{"event", 46}, {"records", {shape}}});
    if (shown >= points.size())
      return;
    if (!Pause(duration / static_cast<double>(points.size() - 2)))
      return;
    ++shown;
    // The first event adds the shape and later ones change it under the same id, each carrying all
    // the points so far.
    shape["op"] = "shapePropertiesChange";
  }
}

void CScenarioPlayer::DrawBurst(const json& step) {
  // A load test: lines are written directly and the shapes are not kept for late joiners,
  // unless `keep` asks for a page that the room holds as it stands.
  bool keep = Int(step, "keep") != 0;
  int count = Int(step, "count", 1000);
  int batch = std::max(1, Int(step, "batch", 100));
  std::string page = Str(step, "page", "00010001");
  // Text of that many bytes makes each record larger: many megabytes from few records.
  std::string text(static_cast<size_t>(std::clamp(Int(step, "textBytes"), 0, 1 << 20)), 't');
  std::string line;
  int inLine = 0;
  // There is no Pause in this loop, so m_stop is checked directly; a line still being built when
  // it turns true is not sent.
  for (int k = 0; k < count && !m_stop; ++k) {
    char record[320];
    float f = static_cast<float>(k % 100) / 100.0f;
    // The first record of a line also opens the event and its array; later ones start with a
    // comma.
    std::snprintf(record, sizeof record,
                  "%s{\"page\":\"%s\",\"id\":\"b%d\",\"author\":\"teacher\",\"op\":\"shapeAdd\",\"x\":%d,\"y\":%d,"
                  "\"w\":120,\"h\":80,\"type\":3,\"color\":3368703,\"lineWidth\":3,"
                  "\"points\":[0,0,%.2f,0.2,0.4,%.2f,0.6,0.9,1,1]}",
                  inLine ? "," : "{\"event\":46,\"records\":[", page.c_str(), k, 10 + k % 500, 10 + k % 300, f, f);
    line += record;
    if (!text.empty()) {
      line.pop_back();
      line += ",\"text\":\"" + text + "\"}";
    }
    // The last record closes its line even when the batch is not full: 250 shapes in batches of
    // 100 go out as 100, 100 and 50.
    if (++inLine == batch || k + 1 == count) {
      line += "]}";
      // Broadcast needs a parsed event because the room state follows it; the raw line skips both
      // the parsing and the state.
      if (keep)
        m_room.Broadcast(json::parse(line));
      else
        m_room.BroadcastRaw(line);
      line.clear();
      inLine = 0;
    }
  }
}

void CScenarioPlayer::MovePointer(const json& step) {
  json path = step.value("path", json::array());
  if (path.empty()) {
    m_room.Broadcast({{"event", 49}, {"i", {Int(step, "show", 1)}}, {"record", {{"x", Number(step, "x")}, {"y", Number(step, "y")}}}});
    return;
  }
  // Four points over 2 seconds are half a second apart, before m_speed. The path is not empty
  // here, so the division holds; malformed points are skipped without a pause.
  double interval = Number(step, "duration", 1) / static_cast<double>(path.size());
  for (const auto& point : path) {
    if (!point.is_array() || point.size() != 2)
      continue;
    m_room.Broadcast({{"event", 49}, {"i", {1}}, {"record", {{"x", point[0]}, {"y", point[1]}}}});
    if (!Pause(interval))
      return;
  }
  // Closes the move with a 0 in "i", where the points had 1. It is not sent when Stop interrupts
  // the path.
  m_room.Broadcast({{"event", 49}, {"i", {0}}, {"record", {{"x", 0}, {"y", 0}}}});
}
