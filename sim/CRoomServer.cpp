/*
 * Runs the room over loopback TCP, one JSON object per line in both directions. A single thread
 * accepts, reads and handles lines through epoll; output is queued per client, sent at once where
 * possible and otherwise when the socket turns writable. Listen must succeed before Start.
 * m_broadcastMutex keeps the room state and the order of events in step, m_clientsMutex guards the
 * client map and the queues, and where both are needed the broadcast mutex is taken first. Other
 * code only shuts sockets down; the serving thread then notices the end and closes them.
 */
#include "CRoomServer.h"

#include "CDiagnosticAnswer.h"
#include "CJsonParser.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Dump(const nlohmann::json& value) {
  // Invalid UTF-8 is replaced because dump would otherwise throw. Line breaks inside strings are
  // escaped, so the added one is the only one and ends the event.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string Text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The fields the room reads with a type; any other type makes the line malformed.
bool FieldsWellTyped(const nlohmann::json& action) {
  using json = nlohmann::json;
  static const std::pair<const char*, bool (json::*)() const noexcept> kTyped[] = {
      {"up", &json::is_boolean}, {"accepted", &json::is_boolean}, {"code", &json::is_number_integer}};
  // A missing field passes, since HandleAction reads these with defaults; value() would throw on a
  // field of the wrong type.
  for (const auto& [key, is] : kTyped) {
    auto it = action.find(key);
    if (it != action.end() && !((*it).*is)())
      return false;
  }
  return true;
}

}  // namespace

CRoomServer::CRoomServer(CRoomState& state, CActionRecorder& recorder, LoginRules rules)
    : m_state(state),
      m_recorder(recorder),
      m_rules(std::move(rules)),
      m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_epoll(epoll_create1(EPOLL_CLOEXEC)) {}

CRoomServer::~CRoomServer() {
  // The serving thread must have ended before the descriptors it waits on are closed.
  Stop();
  if (m_listen >= 0)
    close(m_listen);
  close(m_wake);
  close(m_epoll);
}

bool CRoomServer::Listen(int port, std::string& error) {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listen, SOMAXCONN) != 0) {
    error = std::string("room port: ") + std::strerror(errno);
    return false;
  }
  // With port 0 the kernel picks a free port, so the real one is read back from the socket.
  socklen_t length = sizeof address;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  return true;
}

void CRoomServer::Start(std::function<void()> onFirstLogin) {
  // Set before the thread starts, because the serving thread reads it without a lock.
  m_onFirstLogin = std::move(onFirstLogin);
  for (int fd : {m_listen, m_wake}) {
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.fd = fd;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &watch);
  }
  m_thread = std::thread(&CRoomServer::Serve, this);
}

void CRoomServer::Stop() {
  // Only the first call does the work, so the destructor may follow an explicit Stop.
  if (m_stop.exchange(true))
    return;
  // epoll_wait has no timeout; this write is what brings the serving thread back to see m_stop.
  std::uint64_t one = 1;
  (void)!write(m_wake, &one, sizeof one);
  if (m_thread.joinable())
    m_thread.join();
  std::lock_guard lock(m_clientsMutex);
  for (auto& [fd, client] : m_clients)
    close(fd);
  m_clients.clear();
}

void CRoomServer::Serve() {
  epoll_event events[256];
  while (!m_stop && SitOutStall()) {
    int count = epoll_wait(m_epoll, events, 256, -1);
    for (int k = 0; k < count && !m_stop; ++k) {
      int fd = events[k].data.fd;
      if (fd == m_wake) {
        std::uint64_t ignored;
        (void)!read(m_wake, &ignored, sizeof ignored);
        // The rest of the batch is dropped without loss, as epoll is level-triggered and reports
        // those sockets again. Going back to the loop head lets a stop or a stall take effect
        // first.
        break;
      }
      if (fd == m_listen) {
        AcceptAll();
        continue;
      }
      // The shared pointer keeps the client alive through Receive, which may take it out of the
      // map.
      std::shared_ptr<Client> client;
      {
        std::lock_guard lock(m_clientsMutex);
        auto it = m_clients.find(fd);
        if (it == m_clients.end())
          continue;
        client = it->second;
        if (events[k].events & EPOLLOUT)
          FlushLocked(*client);
      }
      // Hang-ups and errors also go to Receive: recv reports them, and that leads to Drop.
      if (events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
        Receive(client);
    }
  }
}

bool CRoomServer::SitOutStall() {
  bool stalled = false;
  // The end is read anew on each pass, since Stall may move it while this thread sleeps and wakes
  // it through m_wake.
  for (;;) {
    std::chrono::steady_clock::duration left;
    {
      std::lock_guard lock(m_clientsMutex);
      left = m_stallEnd - std::chrono::steady_clock::now();
    }
    if (left <= std::chrono::steady_clock::duration::zero())
      break;
    stalled = true;
    pollfd wake{m_wake, POLLIN, 0};
    // Rounded up, so that 0.4 ms left waits 1 ms; rounding down to 0 would make the loop spin.
    poll(&wake, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    std::uint64_t ignored;
    (void)!read(m_wake, &ignored, sizeof ignored);
    if (m_stop)
      return false;
  }
  if (stalled) {
    std::cerr << "lumora-sim: the room goes on after a stall\n";
    std::lock_guard lock(m_clientsMutex);
    // FlushLocked sent nothing during the stall, so every queue is pushed out now rather than at
    // its client's next event.
    for (auto& [fd, client] : m_clients)
      FlushLocked(*client);
  }
  return true;
}

void CRoomServer::Stall(std::chrono::milliseconds length) {
  {
    std::lock_guard lock(m_clientsMutex);
    // Overlapping stalls never shorten one another: 1 s asked for during a 5 s stall leaves the
    // later end in force.
    m_stallEnd = std::max(m_stallEnd, std::chrono::steady_clock::now() + length);
  }
  std::cerr << "lumora-sim: the room stalls for " << length.count() << " ms\n";
  std::uint64_t one = 1;
  (void)!write(m_wake, &one, sizeof one);
}

void CRoomServer::AcceptAll() {
  // Takes all waiting connections, until accept4 fails, normally with EAGAIN.
  for (;;) {
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE)
        PauseAccepting(true);
      return;
    }
    int on = 1;
    // Events are short lines; without this, Nagle's algorithm could hold them back.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto client = std::make_shared<Client>();
    client->fd = fd;
    std::lock_guard lock(m_clientsMutex);
    m_clients[fd] = client;
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.fd = fd;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &watch);
  }
}

void CRoomServer::Receive(const std::shared_ptr<Client>& client) {
  char buffer[65536];
  // Reads at most 64 KiB per event, so one busy student does not keep the others waiting; what is
  // left triggers the next round.
  ssize_t got = recv(client->fd, buffer, sizeof buffer, 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR))
    return;
  // Zero is the end of the stream, either from the student or from the shutdown in ShutLocked.
  if (got <= 0)
    return Drop(client);
  {
    std::lock_guard lock(m_clientsMutex);
    if (client->closing || client->shut)
      return;  // what a closed student still sends is not read
  }
  // Keeps an unfinished line between reads: "ab\ncd" handles "ab" and leaves "cd" for the next
  // call.
  std::string& pending = client->input;
  pending.append(buffer, static_cast<size_t>(got));
  size_t start = 0;
  for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
    HandleLine(*client, pending.substr(start, end - start));
  pending.erase(0, start);
  // Checked after the complete lines were handled, so a login in this very read already gets the
  // larger limit. It bounds only the unfinished rest.
  size_t limit = client->loggedIn ? kMaxLine : kMaxLineBeforeLogin;
  if (pending.size() > limit) {
    std::cerr << "lumora-sim: student line longer than " << limit << " bytes, connection closed\n";
    Drop(client);
  }
}

// Out of descriptors, the waiting connection would wake the loop again and again; it
// waits in the backlog until a student leaves.
void CRoomServer::PauseAccepting(bool pause) {
  // Drop calls this with false on every close, so an unchanged state has to cost nothing.
  if (m_acceptPaused == pause)
    return;
  m_acceptPaused = pause;
  if (pause)
    std::cerr << "lumora-sim: no file descriptor for a new room connection, accepting again when one closes\n";
  epoll_event watch{};
  watch.events = pause ? 0u : static_cast<std::uint32_t>(EPOLLIN);
  watch.data.fd = m_listen;
  epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listen, &watch);
}

// The socket is closed at once, so a student who leaves frees its connection then.
void CRoomServer::Drop(const std::shared_ptr<Client>& client) {
  // The exchange makes the departure count once. After a logout, a kick or a replaced login the
  // flag is already false, and no second event 7 goes out. This has to come before the lock below,
  // because Broadcast takes m_clientsMutex itself.
  if (client->loggedIn.exchange(false) && !m_stop) {
    m_recorder.Record(client->userId, {{"type", "disconnected"}});
    Broadcast({{"event", 7}, {"record", client->member}});
  }
  std::lock_guard lock(m_clientsMutex);
  // Only the call that removes the entry closes the descriptor, whose number the system may reuse
  // right after.
  if (m_clients.erase(client->fd) == 0)
    return;
  epoll_ctl(m_epoll, EPOLL_CTL_DEL, client->fd, nullptr);
  close(client->fd);
  // A descriptor has just become free, so accepting can go on.
  PauseAccepting(false);
}

void CRoomServer::HandleLine(Client& client, const std::string& line) {
  if (line.empty() || line == "\r")
    return;
  json action = CJsonParser::Parse(line);
  if (action.is_discarded() || !action.is_object() || !action.contains("type") || !action["type"].is_string()) {
    std::cerr << "lumora-sim: ignored malformed student line: " << line.substr(0, 120) << "\n";
    return;
  }
  if (!FieldsWellTyped(action)) {
    std::cerr << "lumora-sim: ignored student line with a field of the wrong type: " << line.substr(0, 120) << "\n";
    return;
  }
  if (action["type"] == "login")
    HandleLogin(client, action);
  else if (!client.loggedIn)
    std::cerr << "lumora-sim: action before login ignored\n";
  else
    HandleAction(client, action);
}

void CRoomServer::HandleLogin(Client& client, const json& login) {
  json recorded = login;
  recorded.erase("launch");  // carries the student's identity parameters; the test needs none of it
  m_recorder.Record(Text(login, "userId"), recorded);
  std::string userId = Text(login, "userId");
  std::string classId = Text(login, "classId");
  // A refuse value of 0 or 1 turns every login away with that number as the result. Otherwise an
  // empty userId or a class other than the configured one is refused with 0; an empty configured
  // class admits any.
  if (m_rules.refuse == 0 || m_rules.refuse == 1 || userId.empty() ||
      (!m_rules.classId.empty() && classId != m_rules.classId)) {
    int result = (m_rules.refuse == 0 || m_rules.refuse == 1) ? m_rules.refuse : 0;
    std::string reason = m_rules.refuse >= 0 ? m_rules.reason : "课堂不存在或已结束";
    Send(client, {{"event", 0}, {"i", {result}}, {"s", {reason}}});
    CloseAfterSending(client);
    return;
  }
  client.userId = userId;
  client.member = {{"key", "s" + userId}, {"name", Text(login, "name")}, {"role", "0"}, {"userId", userId},
                   {"level", 1}, {"device", 1}};
  // Comes before the block below because it locks m_broadcastMutex too. It also clears the old
  // connection's login first, so that its end does not announce the same member key as gone after
  // the newcomer has entered.
  ReplaceEarlierLogin(client);
  bool first;
  {
    std::lock_guard lock(m_broadcastMutex);
    // Applied before the snapshot is taken, so the newcomer's own entry precedes it.
    m_state.Apply({{"event", 6}, {"record", client.member}});
    // Present before the answer goes out: a student that reports right after it must be found
    // in the room. Broadcasts wait for this lock, so none comes before the snapshot.
    client.loggedIn = true;
    Send(client, {{"event", 1}});
    SendState(client, m_state.Snapshot(kClientMaxLine));
    first = !m_anyLogin;
    m_anyLogin = true;
  }
  // Outside the block, as Broadcast takes the same mutex. The newcomer is logged in by now and
  // gets this event as well, after its snapshot.
  Broadcast({{"event", 6}, {"record", client.member}});
  std::cerr << "lumora-sim: student " << userId << " entered class " << classId << "\n";
  // Called with no lock held, so the callback may use the room.
  if (first && m_onFirstLogin)
    m_onFirstLogin();
}

void CRoomServer::ReplaceEarlierLogin(const Client& newcomer) {
  std::lock_guard lock(m_broadcastMutex);
  std::lock_guard clients(m_clientsMutex);
  for (auto& [fd, client] : m_clients)
    if (client.get() != &newcomer && client->loggedIn && client->userId == newcomer.userId) {
      client->loggedIn = false;
      QueueLocked(*client, Dump({{"event", 26}, {"i", {1}}, {"s", {"您的账号已经在其他地点登陆"}}}));
      client->closing = true;
      // QueueLocked may already have sent everything before closing was set; this pass then finds
      // an empty queue and shuts the socket. If output remains, a later flush does it.
      FlushLocked(*client);
    }
}

void CRoomServer::HandleAction(Client& client, const json& action) {
  // Recorded before any check, so refused and unknown actions show up in the record too.
  m_recorder.Record(client.userId, action);
  std::string type = action["type"];
  if (type == "chat") {
    auto member = m_state.FindMember(client.member["key"]);
    if (!m_state.ChatOn() || (member && member->value("chatBanned", false)))
      return;
    std::string text = Text(action, "text");
    json chat = {{"event", 16}, {"i", {0}}, {"s", {text, Now()}}, {"record", client.member}};
    // A chat no student could read would cost every student that line, and history its place.
    size_t line = Dump(chat).size();
    if (line > kClientMaxLine)
      std::cerr << "lumora-sim: chat of " << text.size() << " bytes refused: its line of " << line
                << " bytes is longer than a student reads\n";
    else
      Broadcast(chat);
  } else if (type == "answer") {
    if (auto stats = m_state.AddAnswer(client.userId, Text(action, "answer")))
      Broadcast(*stats);
  } else if (type == "hand") {
    bool up = action.value("up", false);
    // The flag is stored first and the returned record broadcast, so students see the member as
    // changed. An unknown member gives no record and no event.
    if (auto member = m_state.SetMemberFlag(client.member["key"], "hand", up))
      Broadcast({{"event", 10}, {"i", {2, up ? 1 : 0}}, {"record", *member}});
  } else if (type == "praise") {
    int total = m_state.AddPraise();
    Broadcast({{"event", 12}, {"i", {total}}, {"s", {client.member["name"]}}});
  } else if (type == "invitation") {
    if (action.value("accepted", false)) {
      Broadcast({{"event", 24}, {"i", {1, 1}}, {"s", {client.userId}}});
      // On stage the class hears the student.
      if (auto member = m_state.SetMemberFlag(client.member["key"], "mic", true))
        Broadcast({{"event", 10}, {"i", {0, 1}}, {"record", *member}});
    }
  } else if (type == "fetchShapes") {
    // Holding the lock over both reading and queueing keeps any broadcast from slipping in between
    // the shapes and their delivery.
    std::lock_guard lock(m_broadcastMutex);
    SendState(client, CRoomState::InBatches({{"event", 46}}, m_state.PageShapes(Text(action, "page")), kClientMaxLine));
  } else if (type == "diagnostic") {
    CDiagnosticAnswer::Measures measures;
    measures.rttMicroseconds = CDiagnosticAnswer::RoundTrip(client.fd);
    measures.roomPort = m_port;
    measures.docServers = m_state.DocServers(client.userId);
    // Prefers the room's current record, where flags such as mic may have changed, over the one
    // made at login.
    measures.member = m_state.FindMember(client.member["key"]).value_or(client.member);
    int code = action.value("code", 0);
    std::lock_guard lock(m_broadcastMutex);
    Send(client, CDiagnosticAnswer::Answer(code, measures));
  } else if (type == "docServers") {
    m_state.SetDocServers(client.userId, action.value("servers", json::array()));
  } else if (type == "logout") {
    // Cleared first, so the leaving student does not receive its own departure and the later Drop
    // stays silent.
    client.loggedIn = false;
    Broadcast({{"event", 7}, {"record", client.member}});
  } else if (type != "netLine") {
    std::cerr << "lumora-sim: unknown student action " << type << " recorded\n";
  }
}

void CRoomServer::SendLine(Client& client, const std::string& line) {
  std::lock_guard lock(m_clientsMutex);
  QueueLocked(client, line);
}

void CRoomServer::Send(Client& client, const json& event) { SendLine(client, Dump(event)); }

void CRoomServer::SendState(Client& client, const std::vector<json>& events) {
  // One lock for the whole list keeps other lines from landing between its parts.
  std::lock_guard lock(m_clientsMutex);
  for (const auto& event : events)
    QueueLocked(client, Dump(event), true);
}

void CRoomServer::CloseAfterSending(Client& client) {
  std::lock_guard lock(m_clientsMutex);
  client.closing = true;
  FlushLocked(client);
}

void CRoomServer::QueueLocked(Client& client, const std::string& line, bool state) {
  if (client.fd < 0 || client.shut)
    return;
  // Room state does not count towards the limit, only what follows it: with 1000 bytes queued, 200
  // sent and the state ending at 600, unread is 400.
  size_t unread = client.output.size() - std::max(client.outputSent, client.stateEnd);
  if (!state && unread + line.size() > kMaxQueued) {
    std::cerr << "lumora-sim: student " << client.userId << " does not read, connection closed\n";
    client.output.clear();
    client.outputSent = 0;
    client.stateEnd = 0;
    // Only shut down, not removed: callers may be looping over m_clients, and erasing here would
    // break their iteration.
    ShutLocked(client);
    return;
  }
  client.output += line;
  if (state)
    client.stateEnd = client.output.size();
  // While waiting, the socket is known to be full, and the serving thread flushes on EPOLLOUT.
  if (!client.waitingToWrite)
    FlushLocked(client);
}

void CRoomServer::FlushLocked(Client& client) {
  if (StalledLocked())
    return;  // sent when the stall ends
  while (client.outputSent < client.output.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process.
    ssize_t n = send(client.fd, client.output.data() + client.outputSent, client.output.size() - client.outputSent,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // outputSent marks where the next flush resumes, even in the middle of a line.
      WatchWritableLocked(client, true);
      return;
    }
    if (n <= 0) {
      client.output.clear();
      client.outputSent = 0;
      client.stateEnd = 0;
      ShutLocked(client);  // the serving thread sees the end and drops the connection
      return;
    }
    client.outputSent += static_cast<size_t>(n);
  }
  // The three values describe the same buffer and must be reset together, or the unread count
  // would be wrong.
  client.output.clear();
  client.outputSent = 0;
  client.stateEnd = 0;
  WatchWritableLocked(client, false);
  if (client.closing)
    ShutLocked(client);
}

void CRoomServer::ShutLocked(Client& client) {
  if (client.shut)
    return;
  client.shut = true;
  // shutdown keeps the descriptor number taken until Drop closes it, so no new connection can get
  // it while this client is still in the map.
  shutdown(client.fd, SHUT_RDWR);
}

void CRoomServer::WatchWritableLocked(Client& client, bool writable) {
  if (client.waitingToWrite == writable)
    return;
  client.waitingToWrite = writable;
  epoll_event watch{};
  // EPOLLOUT is watched only while output waits; an idle socket is nearly always writable and
  // would wake the loop without end.
  watch.events = writable ? EPOLLIN | EPOLLOUT : EPOLLIN;
  watch.data.fd = client.fd;
  epoll_ctl(m_epoll, EPOLL_CTL_MOD, client.fd, &watch);
}

void CRoomServer::Broadcast(const json& event) {
  std::string line = Dump(event);
  // State change and queueing share this lock, so a student logging in gets each event either
  // through the snapshot or as a line after it.
  std::lock_guard lock(m_broadcastMutex);
  m_state.Apply(event);
  std::lock_guard clients(m_clientsMutex);
  for (auto& [fd, client] : m_clients)
    if (client->loggedIn)
      QueueLocked(*client, line);
}

// Leaves the room state untouched, so a student who enters later does not find this line in the
// snapshot. The line is passed without its line break.
void CRoomServer::BroadcastRaw(const std::string& line) {
  std::lock_guard lock(m_broadcastMutex);
  std::lock_guard clients(m_clientsMutex);
  for (auto& [fd, client] : m_clients)
    if (client->loggedIn)
      QueueLocked(*client, line + "\n");
}

// An empty userId means everyone. loggedIn stays set on purpose here, so the serving thread treats
// it as a lost connection, records it and broadcasts event 7.
void CRoomServer::Drop(const std::string& userId) {
  std::lock_guard clients(m_clientsMutex);
  for (auto& [fd, client] : m_clients)
    if (client->loggedIn && (userId.empty() || client->userId == userId))
      shutdown(fd, SHUT_RDWR);
}

bool CRoomServer::HasStudent(const std::string& userId) {
  std::lock_guard clients(m_clientsMutex);
  for (auto& [fd, client] : m_clients)
    if (client->loggedIn && client->userId == userId)
      return true;
  return false;
}

void CRoomServer::Kick(const std::string& userId, const json& event) {
  std::lock_guard lock(m_broadcastMutex);
  std::lock_guard clients(m_clientsMutex);
  for (auto& [fd, client] : m_clients)
    if (client->loggedIn && (userId.empty() || client->userId == userId)) {
      QueueLocked(*client, Dump(event));
      // Applied directly, since Broadcast would lock both held mutexes again. With loggedIn
      // cleared next, the later Drop neither records a disconnect nor announces one.
      m_state.Apply({{"event", 7}, {"record", client->member}});
      client->loggedIn = false;
      client->closing = true;
      FlushLocked(*client);
    }
}
