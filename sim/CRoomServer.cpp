#include "CRoomServer.h"

#include "CDiagnosticAnswer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Dump(const nlohmann::json& value) {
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

}  // namespace

CRoomServer::CRoomServer(CRoomState& state, CActionRecorder& recorder, LoginRules rules)
    : m_state(state), m_recorder(recorder), m_rules(std::move(rules)), m_wake(eventfd(0, EFD_CLOEXEC)) {}

CRoomServer::~CRoomServer() {
  Stop();
  if (m_listen >= 0)
    close(m_listen);
  close(m_wake);
}

bool CRoomServer::Listen(int port, std::string& error) {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 16) != 0) {
    error = std::string("room port: ") + std::strerror(errno);
    return false;
  }
  socklen_t length = sizeof address;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  return true;
}

void CRoomServer::Start(std::function<void()> onFirstLogin) {
  m_onFirstLogin = std::move(onFirstLogin);
  m_acceptThread = std::thread(&CRoomServer::AcceptLoop, this);
}

void CRoomServer::Stop() {
  if (m_stop.exchange(true))
    return;
  std::uint64_t one = 1;
  (void)!write(m_wake, &one, sizeof one);
  if (m_acceptThread.joinable())
    m_acceptThread.join();
  std::list<std::shared_ptr<Client>> clients;
  {
    std::lock_guard lock(m_clientsMutex);
    clients.swap(m_clients);
  }
  for (auto& client : clients)
    shutdown(client->fd, SHUT_RDWR);
  for (auto& client : clients) {
    if (client->thread.joinable())
      client->thread.join();
    close(client->fd);
  }
}

void CRoomServer::AcceptLoop() {
  while (!m_stop) {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
      continue;
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ReapFinished();
    auto client = std::make_shared<Client>();
    client->fd = fd;
    std::lock_guard lock(m_clientsMutex);
    m_clients.push_back(client);
    client->thread = std::thread(&CRoomServer::Serve, this, client);
  }
}

void CRoomServer::ReapFinished() {
  std::list<std::shared_ptr<Client>> finished;
  {
    std::lock_guard lock(m_clientsMutex);
    for (auto it = m_clients.begin(); it != m_clients.end();)
      if ((*it)->done) {
        finished.push_back(*it);
        it = m_clients.erase(it);
      } else {
        ++it;
      }
  }
  for (auto& client : finished) {
    client->thread.join();
    close(client->fd);
  }
}

void CRoomServer::Serve(std::shared_ptr<Client> client) {
  std::string pending;
  char buffer[65536];
  for (;;) {
    ssize_t got = recv(client->fd, buffer, sizeof buffer, 0);
    if (got <= 0)
      break;
    pending.append(buffer, static_cast<size_t>(got));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
      HandleLine(*client, pending.substr(start, end - start));
    pending.erase(0, start);
    if (pending.size() > kMaxLine) {
      std::cerr << "lumora-sim: student line longer than " << kMaxLine << " bytes, connection closed\n";
      break;
    }
  }
  if (client->loggedIn && !m_stop) {
    m_recorder.Record(client->userId, {{"type", "disconnected"}});
    Broadcast({{"event", 7}, {"record", client->member}});
  }
  client->loggedIn = false;
  shutdown(client->fd, SHUT_RDWR);
  client->done = true;
}

void CRoomServer::HandleLine(Client& client, const std::string& line) {
  if (line.empty() || line == "\r")
    return;
  json action = json::parse(line, nullptr, false);
  if (action.is_discarded() || !action.is_object() || !action.contains("type") || !action["type"].is_string()) {
    std::cerr << "lumora-sim: ignored malformed student line: " << line.substr(0, 120) << "\n";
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
  if (m_rules.refuse == 0 || m_rules.refuse == 1 || userId.empty() ||
      (!m_rules.classId.empty() && classId != m_rules.classId)) {
    int result = (m_rules.refuse == 0 || m_rules.refuse == 1) ? m_rules.refuse : 0;
    std::string reason = m_rules.refuse >= 0 ? m_rules.reason : "课堂不存在或已结束";
    Send(client, {{"event", 0}, {"i", {result}}, {"s", {reason}}});
    shutdown(client.fd, SHUT_RDWR);
    return;
  }
  client.userId = userId;
  client.member = {{"key", "s" + userId}, {"name", Text(login, "name")}, {"role", "0"}, {"userId", userId},
                   {"level", 1}, {"device", 1}};
  ReplaceEarlierLogin(client);
  bool first;
  {
    std::lock_guard lock(m_broadcastMutex);
    m_state.Apply({{"event", 6}, {"record", client.member}});
    Send(client, {{"event", 1}});
    for (const auto& event : m_state.Snapshot())
      Send(client, event);
    client.loggedIn = true;
    first = !m_anyLogin;
    m_anyLogin = true;
  }
  Broadcast({{"event", 6}, {"record", client.member}});
  std::cerr << "lumora-sim: student " << userId << " entered class " << classId << "\n";
  if (first && m_onFirstLogin)
    m_onFirstLogin();
}

void CRoomServer::ReplaceEarlierLogin(const Client& newcomer) {
  std::lock_guard lock(m_broadcastMutex);
  std::lock_guard clients(m_clientsMutex);
  for (auto& client : m_clients)
    if (client.get() != &newcomer && client->loggedIn && client->userId == newcomer.userId) {
      client->loggedIn = false;
      SendLine(*client, Dump({{"event", 26}, {"i", {1}}, {"s", {"您的账号已经在其他地点登陆"}}}));
      shutdown(client->fd, SHUT_RDWR);
    }
}

void CRoomServer::HandleAction(Client& client, const json& action) {
  m_recorder.Record(client.userId, action);
  std::string type = action["type"];
  if (type == "chat") {
    auto member = m_state.FindMember(client.member["key"]);
    if (m_state.ChatOn() && !(member && member->value("chatBanned", false)))
      Broadcast({{"event", 16}, {"i", {0}}, {"s", {Text(action, "text"), Now()}}, {"record", client.member}});
  } else if (type == "answer") {
    if (auto stats = m_state.AddAnswer(client.userId, Text(action, "answer")))
      Broadcast(*stats);
  } else if (type == "hand") {
    bool up = action.value("up", false);
    if (auto member = m_state.SetMemberFlag(client.member["key"], "hand", up))
      Broadcast({{"event", 10}, {"i", {2, up ? 1 : 0}}, {"record", *member}});
  } else if (type == "praise") {
    int total = m_state.AddPraise();
    Broadcast({{"event", 12}, {"i", {total}}, {"s", {client.member["name"]}}});
  } else if (type == "invitation") {
    if (action.value("accepted", false))
      Broadcast({{"event", 24}, {"i", {1, 1}}, {"s", {client.userId}}});
  } else if (type == "fetchShapes") {
    std::lock_guard lock(m_broadcastMutex);
    Send(client, {{"event", 46}, {"records", m_state.PageShapes(Text(action, "page"))}});
  } else if (type == "diagnostic") {
    CDiagnosticAnswer::Measures measures;
    measures.rttMicroseconds = CDiagnosticAnswer::RoundTrip(client.fd);
    measures.roomPort = m_port;
    measures.docServers = m_state.DocServers(client.userId);
    measures.member = m_state.FindMember(client.member["key"]).value_or(client.member);
    int code = action.value("code", 0);
    std::lock_guard lock(m_broadcastMutex);
    Send(client, CDiagnosticAnswer::Answer(code, measures));
  } else if (type == "docServers") {
    m_state.SetDocServers(client.userId, action.value("servers", json::array()));
  } else if (type == "logout") {
    client.loggedIn = false;
    Broadcast({{"event", 7}, {"record", client.member}});
  } else if (type != "netLine") {
    std::cerr << "lumora-sim: unknown student action " << type << " recorded\n";
  }
}

bool CRoomServer::SendLine(Client& client, const std::string& line) {
  std::lock_guard lock(client.writeMutex);
  size_t sent = 0;
  while (sent < line.size()) {
    ssize_t n = send(client.fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool CRoomServer::Send(Client& client, const json& event) { return SendLine(client, Dump(event)); }

void CRoomServer::Broadcast(const json& event) {
  std::string line = Dump(event);
  std::lock_guard lock(m_broadcastMutex);
  m_state.Apply(event);
  std::lock_guard clients(m_clientsMutex);
  for (auto& client : m_clients)
    if (client->loggedIn)
      SendLine(*client, line);
}

void CRoomServer::BroadcastRaw(const std::string& line) {
  std::lock_guard lock(m_broadcastMutex);
  std::lock_guard clients(m_clientsMutex);
  for (auto& client : m_clients)
    if (client->loggedIn)
      SendLine(*client, line + "\n");
}

void CRoomServer::Drop(const std::string& userId) {
  std::lock_guard clients(m_clientsMutex);
  for (auto& client : m_clients)
    if (client->loggedIn && (userId.empty() || client->userId == userId))
      shutdown(client->fd, SHUT_RDWR);
}

void CRoomServer::Kick(const std::string& userId, const json& event) {
  std::lock_guard lock(m_broadcastMutex);
  std::lock_guard clients(m_clientsMutex);
  for (auto& client : m_clients)
    if (client->loggedIn && (userId.empty() || client->userId == userId)) {
      SendLine(*client, Dump(event));
      m_state.Apply({{"event", 7}, {"record", client->member}});
      client->loggedIn = false;
      shutdown(client->fd, SHUT_RDWR);
    }
}
